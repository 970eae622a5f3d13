#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TankGroup;
}

class QCheckBox;

namespace kvartson {

class Catalogue;
class Dataset;
class LookupList;
struct Configuration;

// Groups 4 and 5 of the first page: the tank type and the tank, and the
// suction filter. The tank type decides which accessories fit and which
// drawing shows; the groups that own those follow this group's signals, in the
// order of the tank-type rule.
class TankGroup : public QWidget
{
    Q_OBJECT

public:
    TankGroup(Catalogue *catalogue, QWidget *parent);
    ~TankGroup() override;

    // No value while the tank list is empty; else `tank.dimid` of the chosen
    // tank, an empty one counting as 0.
    std::optional<int> tankDimension() const;

    // The tank and suction filter's part of the configuration, and applying
    // it: the tank type first, so that its rule has run (filler cap, feet,
    // first tank, drawing) before the tank is set.
    void writeTo(Configuration &configuration) const;
    void applyFrom(const Configuration &configuration, QStringList &skipped);

public slots:
    // Puts the first tank type into its list, which runs the tank-type rule.
    void showFirstType();

signals:
    // The tank type changed (first step of its rule): the filler cap and the
    // feet follow the type key.
    void tankTypeChanged(int typeKey);
    // The drawing of the tank type is due.
    void tankTypeChosen(int typeKey);
    // The filler caps on offer now fit the type's first tank: the filler-cap
    // list shows the first of them.
    void fillerCapsChanged();
    // The tank list's text changed.
    void tankChanged();

private:
    void onTankTypeTextChanged();

    Dataset *dataset(const char *name) const;

    std::unique_ptr<Ui::TankGroup> m_ui;
    Catalogue *m_catalogue;
    LookupList *m_tankTypeList;
    LookupList *m_tankList;
    QCheckBox *m_suctionFilterBox;
};

} // namespace kvartson
