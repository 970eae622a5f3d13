#pragma once

#include "catalogue/pendingrow.h"
#include "catalogue/scratchrows.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tf_uservalve;
}

class QDataWidgetMapper;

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
class ValveDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };

    ValveDialog(Catalogue *catalogue, const QString &imagesFolder, QWidget *parent);
    ~ValveDialog() override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Opens the pending row for the mode and shows the dialog modally.
    int exec() override;

    const PendingRow &pendingRow() const { return m_row; }

public slots:
    void reject() override;

private:
    void startRow();
    void loadEditedRow();
    void showEditedRow();
    void onMakerChanged();
    void onVoltageChanged();
    void onValveChanged();
    void onOk();
    void showValvePicture();
    void hideValvePicture();
    void setUpValveColumns(int volt);
    void updateOkButton();
    bool valveChosen() const;
    // Writes a list's key into the pending row through the binding.
    void commit(LookupList *list);
    // Moves the maker list's catalogue row to the maker of the valve row
    // current in the main window.
    void followScratchRow();

    std::unique_ptr<Ui::Tf_uservalve> m_ui;
    Dataset *m_valves;
    Dataset *m_makers;
    Dataset *m_voltages;
    Dataset *m_userValves;
    ScratchRows m_rows;
    PendingRow m_row;
    QDataWidgetMapper *m_mapper;
    LookupList *m_makerList;
    LookupList *m_voltageList;
    LookupList *m_valveList;
    QString m_imagesFolder;
    Mode m_mode = Mode::Add;
    bool m_loading = false;
};

} // namespace kvartson
