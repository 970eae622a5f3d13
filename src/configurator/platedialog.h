#pragma once

#include "catalogue/pendingrow.h"
#include "catalogue/scratchrows.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tf_userplate;
}

class QDataWidgetMapper;

namespace kvartson {

class Catalogue;
class Dataset;
class LookupList;

// The subplate dialog f_userplate: adds a plate of the catalogue with its
// quantity to the configuration's plate list, or changes one. Its fields are
// bound to the pending row; the plate field is keyed by the plate's
// description. A row the catalogue did not supply never reaches the list:
// adding needs a chosen plate, and a changed row with no plate chosen keeps
// its own plate. Closing the window in any other way than ОК is Отмена.
class PlateDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };

    PlateDialog(Catalogue *catalogue, const QString &imagesFolder, QWidget *parent);
    ~PlateDialog() override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Opens the pending row for the mode and shows the dialog modally.
    int exec() override;

    const PendingRow &pendingRow() const { return m_row; }

public slots:
    void reject() override;

private:
    void startRow();
    void onPlateChanged();
    void onOk();
    void onCancel();
    void showPlatePicture();
    void updateOkButton();
    bool plateChosen() const;

    std::unique_ptr<Ui::Tf_userplate> m_ui;
    Catalogue *m_catalogue;
    Dataset *m_plates;
    Dataset *m_userPlates;
    ScratchRows m_rows;
    PendingRow m_row;
    QDataWidgetMapper *m_mapper;
    LookupList *m_plateList;
    QString m_imagesFolder;
    Mode m_mode = Mode::Add;
    bool m_loading = false;
};

} // namespace kvartson
