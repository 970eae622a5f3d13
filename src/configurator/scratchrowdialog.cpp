/*
 * Implements what the plate and valve dialogs share. exec asks the subclass to start its row, the
 * fields edit the pending row through an auto-submitting mapper, and ОК settles, stores and
 * re-reads the list. While m_loading is set, the pick steps registered through onPick are skipped,
 * so filling the fields from a row is never taken for a user's choice. setUpForm must have run
 * before updateOkButton or onOk, since both use the ОК button and quantity field it stores.
 */
#include "configurator/scratchrowdialog.h"

#include "common/errorguard.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "common/quantityfield.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QDataWidgetMapper>
#include <QLabel>
#include <QLineEdit>

namespace kvartson {

ScratchRowDialog::ScratchRowDialog(Catalogue *catalogue, ScratchRows::List list, Dataset *scratchList,
                                   const QString &imagesFolder, QWidget *parent)
    : QDialog(parent),
      m_rows(catalogue->database()),
      m_row(list),
      m_mapper(new QDataWidgetMapper(this)),
      m_scratchList(scratchList),
      m_imagesFolder(imagesFolder)
{
    m_mapper->setModel(&m_row);
    // With AutoSubmit the mapper writes a field into the pending row as soon as its editor
    // commits, so the row follows the form without an explicit submit.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
}

ScratchRowDialog::~ScratchRowDialog() = default;

void ScratchRowDialog::setUpForm(QLineEdit *quantity, QLabel *quantityHint, QLabel *picture, QAbstractButton *ok,
                                 QAbstractButton *cancel)
{
    m_okButton = ok;
    m_quantity = QuantityField::attach(quantity, quantityHint);
    connect(m_quantity, &QuantityField::validityChanged, this, &ScratchRowDialog::updateOkButton);
    QSizePolicy picturePolicy = picture->sizePolicy();
    picturePolicy.setRetainSizeWhenHidden(true);
    picture->setSizePolicy(picturePolicy);
    m_mapper->addMapping(quantity, m_row.columnOf(QStringLiteral("kol")));
    connect(ok, &QAbstractButton::clicked, this, [this] { guarded(this, [this] { onOk(); }); });
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void ScratchRowDialog::onPick(LookupList *list, std::function<void()> step)
{
    // The step is copied into the lambda, so the caller's function object need not outlive this
    // call.
    connect(list, &LookupList::listKeyChanged, this, [this, step] {
        if (!m_loading)
            guarded(this, step);
    });
}

int ScratchRowDialog::exec()
{
    // If starting the row fails inside guarded, the dialog is never shown and exec returns
    // Rejected, just as Отмена would.
    if (!guarded(parentWidget(), [this] { startRow(); }))
        return Rejected;
    return QDialog::exec();
}

void ScratchRowDialog::commit(QWidget *field)
{
    // The mapper listens to its delegate's commitData, so emitting it writes the widget's value
    // into the row at once, without waiting for focus to leave the widget.
    emit m_mapper->itemDelegate()->commitData(field);
}

bool ScratchRowDialog::editsCurrentRow() const
{
    // Edit on a closed or empty list gives false, so startRow begins a new row instead; for
    // example, Edit with count() == 0 behaves as Add.
    return m_mode == Mode::Edit && m_scratchList->isOpen() && m_scratchList->count() > 0;
}

void ScratchRowDialog::keepStoredValues(std::initializer_list<const char *> columns)
{
    // The flag is raised around the writes so that pick steps fired by values reaching the bound
    // fields are skipped.
    m_loading = true;
    for (const char *column : columns)
        m_row.setValue(QLatin1String(column), m_row.storedValue(QLatin1String(column)));
    m_loading = false;
}

void ScratchRowDialog::updateOkButton()
{
    // No row reaches the list without a quantity a document can show; a row
    // read from an older file with none is asked for one here.
    m_okButton->setEnabled((!m_row.isNew() || itemChosen()) && m_quantity->isValid());
}

void ScratchRowDialog::onOk()
{
    // This is the same rule as the button's: a new row needs a chosen item and any row a valid
    // quantity. Otherwise ОК does nothing and the dialog stays open.
    if ((m_row.isNew() && !itemChosen()) || !m_quantity->isValid())
        return;
    // The order matters: submit flushes the fields into the row, takeItem settles its catalogue
    // values, and only then is the row stored. requery re-reads the list and last moves to its
    // final row.
    m_mapper->submit();
    takeItem();
    m_row.store(m_rows);
    m_scratchList->requery();
    m_scratchList->last();
    hidePicture();
    QDialog::accept();
}

} // namespace kvartson
