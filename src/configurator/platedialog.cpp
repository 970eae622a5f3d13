#include "configurator/platedialog.h"

#include "common/errorguard.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "configurator/componentpicture.h"
#include "configurator/quantityfield.h"
#include "ui_platedialog.h"

#include <QAbstractItemDelegate>
#include <QDataWidgetMapper>

namespace kvartson {

namespace {

const QString description = QStringLiteral("description");
const QString code = QStringLiteral("code");

} // namespace

PlateDialog::PlateDialog(Catalogue *catalogue, const QString &imagesFolder, QWidget *parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::Tf_userplate>()),
      m_catalogue(catalogue),
      m_plates(catalogue->dataset(QStringLiteral("subplate"))),
      m_userPlates(catalogue->dataset(QStringLiteral("userplate"))),
      m_rows(catalogue->database()),
      m_row(ScratchRows::List::Plates),
      m_mapper(new QDataWidgetMapper(this)),
      m_imagesFolder(imagesFolder)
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

    makeQuantityField(m_ui->DBEditEh1);
    QSizePolicy picturePolicy = m_ui->Image1->sizePolicy();
    picturePolicy.setRetainSizeWhenHidden(true);
    m_ui->Image1->setSizePolicy(picturePolicy);

    m_mapper->setModel(&m_row);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    m_mapper->addMapping(m_plateList, m_row.columnOf(description), "key");
    m_mapper->addMapping(m_ui->DBEditEh1, m_row.columnOf(QStringLiteral("kol")));

    connect(m_plateList, &LookupList::listKeyChanged, this, [this] {
        if (!m_loading)
            guarded(this, [this] { onPlateChanged(); });
    });
    connect(m_plates, &Dataset::currentRowChanged, this, [this] {
        if (isVisible())
            showPlatePicture();
    });
    connect(m_ui->SpeedButton1, &QPushButton::clicked, this, [this] { guarded(this, [this] { onOk(); }); });
    connect(m_ui->SpeedButton2, &QPushButton::clicked, this, &PlateDialog::reject);
}

PlateDialog::~PlateDialog() = default;

int PlateDialog::exec()
{
    if (!guarded(parentWidget(), [this] { startRow(); }))
        return Rejected;
    return QDialog::exec();
}

// Add mode, and edit mode on an empty list, start a new row at the end of the
// list; edit mode otherwise changes the current row, and the plate list then
// stands on that row's plate.
void PlateDialog::startRow()
{
    m_loading = true;
    if (m_mode == Mode::Edit && m_userPlates->isOpen() && m_userPlates->count() > 0)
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

bool PlateDialog::plateChosen() const
{
    return m_plateList->isChosen() && !m_plateList->key().isNull();
}

void PlateDialog::onPlateChanged()
{
    // The picked description goes into the row through the binding; the
    // plate's code and price come from its catalogue row.
    emit m_mapper->itemDelegate()->commitData(m_plateList);
    const bool chosen = plateChosen() && m_plates->text(description) == m_plateList->key().toString();
    m_row.setValue(code, chosen ? m_plates->value(code) : QVariant());
    m_row.setValue(QStringLiteral("euro"), chosen ? m_plates->value(QStringLiteral("euro")) : QVariant());
    // Picking the row the list already stood on moves nothing.
    if (chosen)
        showPlatePicture();
    updateOkButton();
}

void PlateDialog::updateOkButton()
{
    m_ui->SpeedButton1->setEnabled(!m_row.isNew() || plateChosen());
}

void PlateDialog::onOk()
{
    if (m_row.isNew() && !plateChosen())
        return;
    m_mapper->submit();
    const bool unchanged = !m_row.isNew() && m_plateList->key() == m_row.storedValue(description);
    if (unchanged) {
        // An untouched plate field keeps the row's plate and id.
    } else if (plateChosen() && m_plates->text(description) == m_plateList->key().toString()) {
        m_row.setValue(QStringLiteral("id"), m_plates->value(QStringLiteral("id")));
    } else {
        // No catalogue plate chosen: the row keeps its own plate.
        m_loading = true;
        for (const char *column : {"id", "code", "description", "euro"})
            m_row.setValue(QLatin1String(column), m_row.storedValue(QLatin1String(column)));
        m_loading = false;
    }
    m_row.store(m_rows);
    m_userPlates->requery();
    m_userPlates->last();
    m_ui->Image1->hide();
    QDialog::accept();
}

void PlateDialog::reject()
{
    guarded(this, [this] { onCancel(); });
    m_ui->Image1->hide();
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
