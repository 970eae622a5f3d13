#include "configurator/platedialog.h"

#include "common/errorguard.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "configurator/componentpicture.h"
#include "ui_platedialog.h"

#include <QDataWidgetMapper>

namespace kvartson {

namespace {

const QString description = QStringLiteral("description");
const QString code = QStringLiteral("code");

} // namespace

PlateDialog::PlateDialog(Catalogue *catalogue, const QString &imagesFolder, QWidget *parent)
    : ScratchRowDialog(catalogue, ScratchRows::List::Plates, catalogue->dataset(QStringLiteral("userplate")),
                       imagesFolder, parent),
      m_ui(std::make_unique<Ui::Tf_userplate>()),
      m_plates(catalogue->dataset(QStringLiteral("subplate"))),
      m_userPlates(m_scratchList)
{
    m_ui->setupUi(this);
    m_plateList = m_ui->DBLookupComboboxEh2;

    LookupList::Settings plate;
    plate.listColumn = description;
    plate.keyColumn = description;
    plate.columns = {{code, 200}, {description}};
    plate.rows = 10;
    plate.width = 350;
    plate.autoDrop = false;
    plate.dropDownOnClick = true;
    plate.outOfStock = QColor(192, 192, 192);
    m_plateList->configure(m_plates, plate);

    m_mapper->addMapping(m_plateList, m_row.columnOf(description), "key");
    setUpForm(m_ui->DBEditEh1, m_ui->quantityHint, m_ui->Image1, m_ui->SpeedButton1, m_ui->SpeedButton2);

    onPick(m_plateList, [this] { onPlateChanged(); });
    connect(m_plates, &Dataset::currentRowChanged, this, [this] {
        if (isVisible())
            showPlatePicture();
    });
}

PlateDialog::~PlateDialog() = default;

// Add mode, and edit mode on an empty list, start a new row at the end of the
// list; edit mode otherwise changes the current row, and the plate list then
// stands on that row's plate.
void PlateDialog::startRow()
{
    m_loading = true;
    if (editsCurrentRow())
        m_row.startEditing(m_userPlates);
    else
        m_row.startNew();
    m_mapper->toFirst();
    m_loading = false;
    m_ui->Image1->hide();
    if (m_plateList->isChosen())
        showPlatePicture();
    updateOkButton();
    m_plateList->setFocus();
}

bool PlateDialog::itemChosen() const
{
    return m_plateList->isChosen() && !m_plateList->key().isNull();
}

void PlateDialog::onPlateChanged()
{
    // The picked description goes into the row through the binding; the
    // plate's code and price come from its catalogue row.
    commit(m_plateList);
    const bool chosen = itemChosen() && m_plates->text(description) == m_plateList->key().toString();
    m_row.setValue(code, chosen ? m_plates->value(code) : QVariant());
    m_row.setValue(QStringLiteral("euro"), chosen ? m_plates->value(QStringLiteral("euro")) : QVariant());
    // Picking the row the list already stood on moves nothing.
    if (chosen)
        showPlatePicture();
    updateOkButton();
}

void PlateDialog::takeItem()
{
    const bool unchanged = !m_row.isNew() && m_plateList->key() == m_row.storedValue(description);
    if (unchanged) {
        // An untouched plate field keeps the row's plate and id.
    } else if (itemChosen() && m_plates->text(description) == m_plateList->key().toString()) {
        m_row.setValue(QStringLiteral("id"), m_plates->value(QStringLiteral("id")));
    } else {
        // No catalogue plate chosen: the row keeps its own plate.
        keepStoredValues({"id", "code", "description", "euro"});
    }
}

void PlateDialog::hidePicture()
{
    m_ui->Image1->hide();
}

void PlateDialog::reject()
{
    guarded(this, [this] { onCancel(); });
    hidePicture();
    QDialog::reject();
}

// Отмена, Esc and the window's close button alike: the pending row is dropped
// and the list is re-read, which makes its first row current.
void PlateDialog::onCancel()
{
    m_row.discard();
    if (m_userPlates->isOpen())
        m_userPlates->requery();
}

void PlateDialog::showPlatePicture()
{
    const QString file = m_plates->isOpen() && m_plates->currentRow() >= 0
                             ? componentPictureFile(m_imagesFolder, m_plates->text(code))
                             : QString();
    showComponentPicture(m_ui->Image1, file, false);
}

} // namespace kvartson
