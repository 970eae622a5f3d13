#pragma once

#include "catalogue/scratchrows.h"

#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class ValvesGroup;
}

class QTableView;

namespace kvartson {
class DataGrid;
}
class QToolButton;

namespace kvartson {

class BoundField;
class Catalogue;
class Dataset;
class PlateDialog;
class ValveDialog;
struct Configuration;

// Group 7 of the configurator page: the unit's stack of subplates and
// directional valves, kept in the configuration's own lists (the scratch
// tables userplate and uservalve), and the A01 plate, which follows the motor
// type through its dataset. The switch opens the lists; switching it off
// empties them. Rows are added and changed only through the two dialogs.
class ValvesGroup : public QGroupBox
{
    Q_OBJECT

public:
    ValvesGroup(Catalogue *catalogue, QWidget *parent = nullptr);
    ~ValvesGroup() override;

    // The pictures beside the grids, which the group reads as it is made.
    static QStringList fixedPictureFiles();

    // Where the plate and valve dialogs come from: each is made when its
    // button first opens it, and the same one is given every time after.
    void setDialogs(std::function<PlateDialog *()> plateDialog, std::function<ValveDialog *()> valveDialog);

    DataGrid *plateGrid() const;
    DataGrid *valveGrid() const;

    // The group's switch and its A01 plate as part of the configuration, and
    // applying the switch with its rule running. The plate and valve rows
    // themselves live in the scratch tables, which are read and restored as
    // a whole after every group has applied its part.
    void writeTo(Configuration &configuration) const;
    void applyFrom(const Configuration &configuration, QStringList &skipped);

private:
    void configureGrid(DataGrid *grid, Dataset *rows, const QList<int> &widths);
    void onSwitched(bool on);
    void addPlate();
    void editPlate();
    void addValve();
    void editValve();
    void removeRow(ScratchRows::List list);
    void setGridEnabledLook(QTableView *grid, bool on);
    void setButtonsEnabled(bool on);
    void showFixedPictures();

    std::unique_ptr<Ui::ValvesGroup> m_ui;
    Catalogue *m_catalogue;
    Dataset *m_userPlates;
    Dataset *m_userValves;
    ScratchRows m_rows;
    BoundField *m_a01Field = nullptr;
    std::function<PlateDialog *()> m_plateDialog;
    std::function<ValveDialog *()> m_valveDialog;
};

} // namespace kvartson
