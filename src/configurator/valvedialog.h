#pragma once

#include "configurator/scratchrowdialog.h"

#include <memory>

namespace Ui {
class Tf_uservalve;
}

namespace kvartson {

class Catalogue;
class Dataset;
class LookupList;

// The valve dialog f_uservalve: adds a directional valve with its quantity to
// the configuration's valve list, or changes one. The user chooses the maker,
// then the voltage, then the valve among those of that maker and voltage; the
// catalogue's valve list follows the maker and voltage held in vv_brand and
// vv_volt. The fields are bound to the pending row. A row the catalogue did
// not supply never reaches the list: adding needs a chosen valve, and a
// changed row with no valve chosen keeps its own valve. Closing the window in
// any other way than ОК is Отмена.
class ValveDialog : public ScratchRowDialog
{
    Q_OBJECT

public:
    ValveDialog(Catalogue *catalogue, const QString &imagesFolder, QWidget *parent);
    ~ValveDialog() override;

public slots:
    void reject() override;

private:
    void startRow() override;
    bool itemChosen() const override;
    void takeItem() override;
    void hidePicture() override;
    void loadEditedRow();
    void showEditedRow();
    void onMakerChanged();
    void onVoltageChanged();
    void onValveChanged();
    void showValvePicture();
    void setUpValveColumns(int volt);
    // Moves the maker list's catalogue row to the maker of the valve row
    // current in the main window.
    void followScratchRow();

    std::unique_ptr<Ui::Tf_uservalve> m_ui;
    Dataset *m_valves;
    Dataset *m_makers;
    Dataset *m_voltages;
    Dataset *m_userValves;
    LookupList *m_makerList;
    LookupList *m_voltageList;
    LookupList *m_valveList;
};

} // namespace kvartson
