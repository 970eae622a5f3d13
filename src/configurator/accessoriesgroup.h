#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class AccessoriesGroup;
}

class QCheckBox;

namespace kvartson {

class Catalogue;
class LookupList;
struct Configuration;

// Group 8 of the first page, the accessories: throttle, feet, return pipe,
// filler cap, pressure gauge and remote control. A box with a list enables its
// list while checked and disables and clears it while unchecked. The tank type
// decides whether a filler cap and feet fit; the unloading option whether a
// throttle does.
class AccessoriesGroup : public QWidget
{
    Q_OBJECT

public:
    AccessoriesGroup(Catalogue *catalogue, QWidget *parent);
    ~AccessoriesGroup() override;

    // The accessories' part of the configuration, and applying it: each box
    // before its list, so that the box's rule has enabled or emptied the list
    // before the list's key is set.
    void writeTo(Configuration &configuration) const;
    void applyFrom(const Configuration &configuration, QStringList &skipped);

public slots:
    // Tank types 3 and 5 take neither a filler cap nor feet; any other type
    // takes a filler cap and leaves the feet as the user chose them.
    void fitTankType(int typeKey);
    // Shows the first filler cap that fits the tank, also in a disabled list.
    void showFirstFillerCap();
    // Another tank re-reads the filler caps onto the first that fits it: a
    // cap the list still shows that fits too stays chosen, the dataset
    // standing on it, so that it is saved and priced as the user sees it.
    void keepFillerCapRow();
    // Without unloading there is no throttle.
    void followUnloading(bool unloading);
    // A specification build has re-filtered the gauges by the tank type: the
    // list keeps its gauge when it is among them, the dataset standing on it,
    // and else shows no choice.
    void followRefilteredGauges(bool gaugeKept);

signals:
    // "Лапы" changed, by the user or by the program.
    void feetToggled(bool checked);

private:
    void switchList(QCheckBox *box, LookupList *list);

    std::unique_ptr<Ui::AccessoriesGroup> m_ui;
    Catalogue *m_catalogue;

    QCheckBox *m_throttleBox;
    LookupList *m_throttleList;
    QCheckBox *m_feetBox;
    QCheckBox *m_returnPipeBox;
    QCheckBox *m_fillerCapBox;
    LookupList *m_fillerCapList;
    QCheckBox *m_gaugeBox;
    LookupList *m_gaugeList;
    QCheckBox *m_remoteControlBox;
    LookupList *m_remoteControlList;
};

} // namespace kvartson
