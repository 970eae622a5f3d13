#pragma once

#include "configurator/scratchrowdialog.h"

#include <memory>

namespace Ui {
class Tf_userplate;
}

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
class PlateDialog : public ScratchRowDialog
{
    Q_OBJECT

public:
    PlateDialog(Catalogue *catalogue, const QString &imagesFolder, QWidget *parent);
    ~PlateDialog() override;

public slots:
    void reject() override;

private:
    void startRow() override;
    bool itemChosen() const override;
    void takeItem() override;
    void hidePicture() override;
    void onPlateChanged();
    void onCancel();
    void showPlatePicture();

    std::unique_ptr<Ui::Tf_userplate> m_ui;
    Dataset *m_plates;
    Dataset *m_userPlates;
    LookupList *m_plateList;
};

} // namespace kvartson
