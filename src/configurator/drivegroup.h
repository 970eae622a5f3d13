#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class DriveGroup;
}

namespace kvartson {

class BoundField;
class Catalogue;
class Dataset;
class LookupList;
struct Configuration;

// The drive of the unit, groups 1 to 3 of the first page: motor type, motor,
// starter, pump group, pump, central plate with its unloading option, relief
// valve and coil. Ties these lists together and computes flow and pressure;
// what lies outside the groups (the coupling, the status bar, the throttle,
// the dimensions) follows its signals.
class DriveGroup : public QWidget
{
    Q_OBJECT

public:
    DriveGroup(Catalogue *catalogue, QWidget *parent);
    ~DriveGroup() override;

    // No value while the motor list is empty; else `motor.dimid` of the chosen
    // motor, an empty one counting as 0.
    std::optional<int> motorDimension() const;

    // The drive's part of the configuration, and applying it with the rules
    // running as after the user's own choices, master before detail.
    void writeTo(Configuration &configuration) const;
    void applyFrom(const Configuration &configuration, QStringList &skipped);

public slots:
    // Puts the first motor type and pump group into their lists.
    void showFirstTypes();

signals:
    // The motor list's text changed: first step of the motor rule, for the
    // coupling.
    void motorListChanged();
    // The motor list changed; runs after the coupling and the flow and pressure.
    void motorChanged();
    // The motor type's key changed; sent after the motor and starter lists are
    // cleared, for the coupling list to be cleared last.
    void motorTypeKeyChanged();
    // "С разгрузкой" changed; the throttle box follows it.
    void unloadingChanged(bool checked);
    // New texts for the two status panels: flow and pressure.
    void statusTextsChanged(const QString &flow, const QString &pressure);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitPlateHeight();
    void configureLists();
    void connectRules();

    void onMotorTypeTextChanged();
    void onMotorTypeKeyChanged();
    void onMotorTextChanged();
    void onPumpGroupTextChanged();
    void onPumpGroupKeyChanged();
    void onPumpTextChanged();
    void onUnloadingToggled(bool checked);
    void onReliefValveTextChanged();

    void applyStarterRule();
    void showFlowAndPressure(LookupList *changedList);
    void clearStatusPanels();

    Dataset *dataset(const char *name) const;

    std::unique_ptr<Ui::DriveGroup> m_ui;
    Catalogue *m_catalogue;
    BoundField *m_plateField = nullptr;

    LookupList *m_motorTypeList;
    LookupList *m_motorList;
    LookupList *m_starterList;
    LookupList *m_pumpGroupList;
    LookupList *m_pumpList;
    LookupList *m_reliefValveList;
    LookupList *m_coilList;
};

} // namespace kvartson
