#pragma once

#include "catalogue/pendingrow.h"
#include "catalogue/scratchrows.h"

#include <QDialog>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QDataWidgetMapper;
class QLabel;
class QLineEdit;

namespace kvartson {

class Catalogue;
class Dataset;
class LookupList;
class QuantityField;

// What the plate and valve dialogs share: a dialog that adds a catalogue item
// with its quantity to one of the configuration's scratch lists, or changes
// the list's current row. Its fields are bound to the pending row, which
// reaches the list only through ОК. Each dialog says how its row starts, when
// its item counts as chosen and what ОК takes from the catalogue.
class ScratchRowDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Add, Edit };

    ~ScratchRowDialog() override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Opens the pending row for the mode and shows the dialog modally.
    int exec() override;

    const PendingRow &pendingRow() const { return m_row; }

protected:
    ScratchRowDialog(Catalogue *catalogue, ScratchRows::List list, Dataset *scratchList,
                     const QString &imagesFolder, QWidget *parent);

    // Binds the quantity field last, with its hint, keeps the picture's room
    // when it is hidden and wires ОК and Отмена; called once the form is set up.
    void setUpForm(QLineEdit *quantity, QLabel *quantityHint, QLabel *picture, QAbstractButton *ok,
                   QAbstractButton *cancel);
    // Runs the step on each pick in the list, but not while the fields are
    // being loaded from the row.
    void onPick(LookupList *list, std::function<void()> step);
    // Writes a field's value into the pending row through the binding.
    void commit(QWidget *field);
    // Edit mode on a list with rows changes its current row; otherwise a new
    // row is started.
    bool editsCurrentRow() const;
    // Puts the row's stored values back without running the fields' steps.
    void keepStoredValues(std::initializer_list<const char *> columns);
    void updateOkButton();

    virtual void startRow() = 0;
    virtual bool itemChosen() const = 0;
    // ОК on a chosen item, or on a changed row: settles the row's catalogue
    // values before it is stored.
    virtual void takeItem() = 0;
    virtual void hidePicture() = 0;

    ScratchRows m_rows;
    PendingRow m_row;
    QDataWidgetMapper *m_mapper;
    Dataset *m_scratchList;
    QString m_imagesFolder;
    Mode m_mode = Mode::Add;
    bool m_loading = false;

private:
    void onOk();

    QAbstractButton *m_okButton = nullptr;
    QuantityField *m_quantity = nullptr;
};

} // namespace kvartson
