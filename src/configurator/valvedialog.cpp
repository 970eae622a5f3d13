#include "configurator/valvedialog.h"

#include "common/errorguard.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "configurator/componentpicture.h"
#include "ui_valvedialog.h"

#include <QDataWidgetMapper>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kvartson {

namespace {

const QString id = QStringLiteral("id");
const QString code = QStringLiteral("code");
const QString description = QStringLiteral("description");
const QString euro = QStringLiteral("euro");
const QString spoold = QStringLiteral("spoold");
const QString spooll = QStringLiteral("spooll");
const QString idCode = QStringLiteral("id_code");

class CentredDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignCenter;
    }
};

} // namespace

ValveDialog::ValveDialog(Catalogue *catalogue, const QString &imagesFolder, QWidget *parent)
    : ScratchRowDialog(catalogue, ScratchRows::List::Valves, catalogue->dataset(QStringLiteral("uservalve")),
                       imagesFolder, parent),
      m_ui(std::make_unique<Ui::Tf_uservalve>()),
      m_valves(catalogue->dataset(QStringLiteral("valve"))),
      m_makers(catalogue->dataset(QStringLiteral("v_brand"))),
      m_voltages(catalogue->dataset(QStringLiteral("v_volt"))),
      m_userValves(m_scratchList)
{
    m_ui->setupUi(this);
    m_makerList = m_ui->DBLookupComboboxEh2;
    m_voltageList = m_ui->DBLookupComboboxEh1;
    m_valveList = m_ui->DBLookupComboboxEh3;

    LookupList::Settings maker;
    maker.listColumn = QStringLiteral("brand");
    maker.pickOnly = true;
    maker.autoDrop = false;
    m_makerList->configure(m_makers, maker);

    LookupList::Settings voltage;
    voltage.listColumn = QStringLiteral("tex");
    voltage.keyColumn = QStringLiteral("tex");
    voltage.pickOnly = true;
    voltage.autoDrop = false;
    voltage.dropDownOnClick = true;
    m_voltageList->configure(m_voltages, voltage);

    LookupList::Settings valve;
    valve.listColumn = code;
    valve.rows = 10;
    valve.width = 350;
    valve.autoDrop = true;
    valve.dropDownOnClick = true;
    valve.outOfStock = QColor(192, 192, 192);
    m_valveList->configure(m_valves, valve);
    setUpValveColumns(1);
    m_valveList->dropDownView()->setShowGrid(true);
    m_valveList->setListEnabled(false);

    m_mapper->addMapping(m_makerList, m_row.columnOf(QStringLiteral("id_type")), "key");
    m_mapper->addMapping(m_voltageList, m_row.columnOf(QStringLiteral("volt")), "key");
    m_mapper->addMapping(m_valveList, m_row.columnOf(idCode), "key");
    setUpForm(m_ui->DBEditEh1, m_ui->quantityHint, m_ui->Image1, m_ui->SpeedButton1, m_ui->SpeedButton2);

    onPick(m_makerList, [this] { onMakerChanged(); });
    onPick(m_voltageList, [this] { onVoltageChanged(); });
    onPick(m_valveList, [this] { onValveChanged(); });
    connect(m_valves, &Dataset::currentRowChanged, this, [this] {
        if (isVisible())
            showValvePicture();
    });
    connect(m_userValves, &Dataset::currentRowChanged, this, [this] { guarded(this, [this] { followScratchRow(); }); });
    // Made when first opened: the maker stands where following the rows
    // since the start would have left it.
    guarded(this, [this] { followScratchRow(); });
}

ValveDialog::~ValveDialog() = default;

// Add mode, and edit mode on an empty list, start a new row at the end of the
// list with the maker the maker list stands on; edit mode otherwise changes
// the current row.
void ValveDialog::startRow()
{
    hidePicture();
    if (editsCurrentRow()) {
        loadEditedRow();
    } else {
        m_loading = true;
        m_row.startNew();
        m_mapper->toFirst();
        m_loading = false;
        m_valveList->setListEnabled(false);
        if (m_makers->isOpen() && m_makers->currentRow() >= 0)
            m_makerList->setKey(m_makers->value(id));
    }
    updateOkButton();
    m_makerList->setFocus();
}

// The valve list is re-filtered by the row's own maker and voltage, so that
// the row's valve is found whatever maker and voltage were chosen last. A row
// whose valve is still not found keeps its own values.
void ValveDialog::loadEditedRow()
{
    showEditedRow();
    // A row restored from a file has no id_code yet: the valve found by its
    // code fills it in.
    if (itemChosen() && !(m_valveList->key() == m_row.storedValue(idCode)))
        onValveChanged();
    if (itemChosen())
        showValvePicture();
}

// The fields take the row's values without running their steps.
void ValveDialog::showEditedRow()
{
    QScopedValueRollback<bool> loading(m_loading, true);
    m_row.startEditing(m_userValves);
    m_mapper->toFirst();
    const bool voltageChosen = m_makerList->isChosen() && m_voltageList->isChosen();
    if (voltageChosen) {
        m_rows.setValveMaker(m_makerList->key());
        m_rows.setValveVoltage(m_voltages->value(QStringLiteral("volt")));
        m_valves->requery();
        setUpValveColumns(m_voltages->integer(QStringLiteral("volt")));
        const QVariant valveKey = m_row.value(idCode);
        if (!valveKey.isNull())
            m_valveList->setKey(valveKey);
        else
            m_valveList->setText(m_row.value(code).toString());
    } else {
        m_valveList->clearChoice();
    }
    m_valveList->setListEnabled(voltageChosen);
}

bool ValveDialog::itemChosen() const
{
    return m_valveList->isEnabled() && m_valveList->isChosen() && !m_valveList->key().isNull()
        && m_valves->isOpen() && m_valves->currentRow() >= 0 && m_valves->value(id) == m_valveList->key();
}

void ValveDialog::onMakerChanged()
{
    commit(m_makerList);
    if (m_makerList->isChosen())
        m_rows.setValveMaker(m_makerList->key());
    m_voltageList->clearChoice();
    m_valveList->clearChoice();
    m_valveList->setListEnabled(false);
    hidePicture();
    updateOkButton();
}

void ValveDialog::onVoltageChanged()
{
    commit(m_voltageList);
    const bool chosen = m_voltageList->isChosen()
        && m_voltages->text(QStringLiteral("tex")) == m_voltageList->key().toString();
    if (chosen) {
        const QVariant volt = m_voltages->value(QStringLiteral("volt"));
        m_rows.setValveVoltage(volt);
        m_valves->requery();
        setUpValveColumns(volt.toInt());
    }
    m_valveList->clearChoice();
    m_valveList->setListEnabled(chosen);
    hidePicture();
    updateOkButton();
}

void ValveDialog::onValveChanged()
{
    // The picked valve's id goes into id_code through the binding; its code,
    // description and price come from its catalogue row.
    commit(m_valveList);
    const bool chosen = itemChosen();
    for (const QString &column : {code, description, euro})
        m_row.setValue(column, chosen ? m_valves->value(column) : QVariant());
    // Picking the row the list already stood on moves nothing.
    if (chosen)
        showValvePicture();
    updateOkButton();
}

// Without a coil (voltage 0) valves are told apart by their descriptions; with
// one, by code and scheme.
void ValveDialog::setUpValveColumns(int volt)
{
    if (volt == 0)
        m_valveList->setDropDownColumns({{description}, {spoold, 30, false}, {spooll, 30}});
    else
        m_valveList->setDropDownColumns({{code}, {spoold, 30}, {spooll, 30}});
    QTableView *view = m_valveList->dropDownView();
    // Found by name: without Q_OBJECT of its own, findChild<CentredDelegate *>
    // would take any styled delegate of the dialog for it.
    const QString centredName = QStringLiteral("centredDelegate");
    QStyledItemDelegate *centred = findChild<QStyledItemDelegate *>(centredName, Qt::FindDirectChildrenOnly);
    if (!centred) {
        centred = new CentredDelegate(this);
        centred->setObjectName(centredName);
    }
    for (const QString &column : {spoold, spooll}) {
        const int index = m_valves->columnIndex(column);
        if (index >= 0)
            view->setItemDelegateForColumn(index, centred);
    }
}

void ValveDialog::takeItem()
{
    if (itemChosen()) {
        m_row.setValue(id, m_valves->value(id));
    } else {
        // No catalogue valve chosen: the row keeps its own valve.
        keepStoredValues({"id", "id_code", "code", "description", "euro", "id_type", "volt"});
    }
}

// Отмена, Esc and the window's close button alike: the pending row is
// dropped; the list is not re-read, so its current row stays.
void ValveDialog::reject()
{
    m_row.discard();
    hidePicture();
    QDialog::reject();
}

void ValveDialog::showValvePicture()
{
    const QString file = m_valves->isOpen() && m_valves->currentRow() >= 0
                             ? componentPictureFile(m_imagesFolder, m_valves->text(spoold))
                             : QString();
    showComponentPicture(m_ui->Image1, file, true);
}

void ValveDialog::hidePicture()
{
    m_ui->Image1->clear();
    m_ui->Image1->hide();
}

void ValveDialog::followScratchRow()
{
    if (m_row.isPending() || !m_userValves->isOpen() || m_userValves->currentRow() < 0 || !m_makers->isOpen())
        return;
    const int maker = m_makers->findRow(id, m_userValves->value(QStringLiteral("id_type")));
    if (maker >= 0 && maker != m_makers->currentRow())
        m_makers->setCurrentRow(maker);
}

} // namespace kvartson
