/*
 * Builds the drive lists from the catalogue and enforces the dependencies between them. Each list
 * change runs a rule inside guarded(): type keys clear their dependent lists, the motor type
 * enables or disables the starter, and the relief valve enables or disables the coil. Motor and
 * pump changes compute the flow and pressure shown in the status panels. The unloading box swaps
 * the table behind the central plate. writeTo and applyFrom move the same choices to and from a
 * Configuration.
 */
#include "configurator/drivegroup.h"

#include "catalogue/boundfield.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "common/captions.h"
#include "common/configuration.h"
#include "common/errorguard.h"
#include "common/numbers.h"
#include "configurator/configurationkeys.h"
#include "configurator/listappearance.h"
#include "ui_drivegroup.h"

#include <QGroupBox>
#include <QPlainTextEdit>

namespace kvartson {

namespace {

// This column name is used by most lists and by the plate field.
const QString description = QStringLiteral("description");

} // namespace

DriveGroup::DriveGroup(Catalogue *catalogue, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::DriveGroup>()), m_catalogue(catalogue)
{
    m_ui->setupUi(this);
    m_motorTypeList = m_ui->DBLookupComboboxEh1;
    m_motorList = m_ui->DBLookupComboboxEh2;
    m_starterList = m_ui->DBLookupComboboxEh3;
    m_pumpGroupList = m_ui->DBLookupComboboxEh4;
    m_pumpList = m_ui->DBLookupComboboxEh5;
    m_reliefValveList = m_ui->DBLookupComboboxEh6;
    m_coilList = m_ui->DBLookupComboboxEh14;

    for (QGroupBox *group : {m_ui->GroupBox1, m_ui->GroupBox2, m_ui->GroupBox3})
        makeCaptionBold(group);
    // The central plate's description is shown whole, never cut: the field
    // is as many lines high as the text needs (two at least). What sets the
    // plates apart often stands at the end ("порты P/T G1/4"). Disabled, it
    // still reads dark on the button face, not grey on grey.
    QPlainTextEdit *plate = m_ui->DBEditEh2;
    // With no document margin, fitPlateHeight's arithmetic of lines times line spacing plus frame
    // matches the field's real height.
    plate->document()->setDocumentMargin(0);
    // The vertical size is fixed because fitPlateHeight sets the height itself; only the width
    // follows the layout.
    plate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette platePalette = plate->palette();
    platePalette.setColor(QPalette::Disabled, QPalette::Text, platePalette.color(QPalette::Active, QPalette::WindowText));
    platePalette.setColor(QPalette::Disabled, QPalette::Base, platePalette.color(QPalette::Active, QPalette::Button));
    plate->setPalette(platePalette);
    fitPlateHeight();
    connect(plate, &QPlainTextEdit::textChanged, this, &DriveGroup::fitPlateHeight);
    // Resizes change the wrap width, so eventFilter refits the height whenever the field is
    // resized.
    plate->installEventFilter(this);

    // The lists are configured before the rules are connected, so configuring them does not
    // trigger any rule.
    configureLists();
    connectRules();
    m_plateField = new BoundField(plate, dataset("block"), description, this);
    // The coil list starts disabled until a relief valve that takes a coil is chosen.
    setListEnabled(m_coilList, m_ui->Label21, false);
}

DriveGroup::~DriveGroup() = default;

void DriveGroup::fitPlateHeight()
{
    QPlainTextEdit *plate = m_ui->DBEditEh2;
    const QFontMetrics metrics = plate->fontMetrics();
    // The text area's width: the field less its frame and the editor's own
    // few pixels of cursor room.
    const int width = qMax(plate->width() - 2 * plate->frameWidth() - 4, 20);
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, plate->toPlainText());
    // This is a ceiling division. With a line spacing of 16, a text 33 pixels high gives (33 + 15)
    // / 16 = 3 lines, while an empty text or a single line still gives 2.
    const int lines = qMax(2, (needed.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
    plate->setFixedHeight(lines * metrics.lineSpacing() + 2 * plate->frameWidth() + 4);
}

bool DriveGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->DBEditEh2 && event->type() == QEvent::Resize)
        fitPlateHeight();
    // The event is only observed, never consumed.
    return QWidget::eventFilter(watched, event);
}

// A chosen motor with a closed dataset or no current row yields 0, not an empty value, so the
// dimension tables are still read.
std::optional<int> DriveGroup::motorDimension() const
{
    if (!m_motorList->isChosen())
        return std::nullopt;
    Dataset *motor = dataset("motor");
    if (!motor->isOpen() || motor->currentRow() < 0)
        return 0;
    return motor->integer(QStringLiteral("dimid"));
}

void DriveGroup::writeTo(Configuration &c) const
{
    using ConfigurationKeys::chosenKey;
    using ConfigurationKeys::keyOf;
    // The type lists keep their plain key. The component lists go through chosenKey with a caption
    // and the configuration.
    c.motorType = keyOf(m_motorTypeList);
    c.motor = chosenKey(m_motorList, QStringLiteral("Электродвигатель"), c);
    c.starter = chosenKey(m_starterList, QStringLiteral("Стартер"), c);
    c.pumpGroup = keyOf(m_pumpGroupList);
    c.pump = chosenKey(m_pumpList, QStringLiteral("Насос"), c);
    c.unloading = m_ui->CheckBox1->isChecked();
    // The relief valve is written only with unloading on; otherwise it and the coil are 0.
    c.reliefValve = c.unloading ? chosenKey(m_reliefValveList, QStringLiteral("Разгрузочный клапан"), c) : 0;
    if (c.reliefValve != 0) {
        c.coil = chosenKey(m_coilList, QStringLiteral("Катушка"), c);
    } else {
        // A coil still shown once the relief valve is gone (a new pump group
        // clears it) is ordered with no valve to sit on: the user is told.
        c.coil = 0;
        if (c.unloading && m_coilList->isChosen())
            c.unmatched.append({QStringLiteral("Катушка"), m_coilList->text(),
                                QStringLiteral("«%1» без разгрузочного клапана").arg(m_coilList->text())});
    }
    const Dataset *plate = dataset("block");
    // The plate's id is taken only while the field shows a description and the block dataset
    // stands on a row.
    c.centralPlate = !m_ui->DBEditEh2->toPlainText().isEmpty() && plate->isOpen() && plate->currentRow() >= 0
                         ? plate->integer(QStringLiteral("id"))
                         : 0;
}

void DriveGroup::applyFrom(const Configuration &c, QStringList &skipped)
{
    using ConfigurationKeys::setKey;
    // Masters are set before their details, because a motor type's key change clears the motor and
    // starter, and a pump group's change clears the pump and relief valve.
    setKey(m_motorTypeList, c.motorType, QStringLiteral("питание"), skipped);
    setKey(m_motorList, c.motor, QStringLiteral("электродвигатель"), skipped);
    setKey(m_starterList, c.starter, QStringLiteral("стартер"), skipped);
    setKey(m_pumpGroupList, c.pumpGroup, QStringLiteral("группа насосов"), skipped);
    setKey(m_pumpList, c.pump, QStringLiteral("насос"), skipped);
    // The box is set before the valve and coil because toggling it reopens the plate table and
    // enables or clears those lists.
    ConfigurationKeys::setChecked(m_ui->CheckBox1, c.unloading);
    if (c.unloading) {
        setKey(m_reliefValveList, c.reliefValve, QStringLiteral("разгрузочный клапан"), skipped);
        setKey(m_coilList, c.coil, QStringLiteral("катушка"), skipped);
    }
}

Dataset *DriveGroup::dataset(const char *name) const
{
    return m_catalogue->dataset(QLatin1String(name));
}

void DriveGroup::configureLists()
{
    m_motorTypeList->configure(dataset("motortype"), typeListSettings(QStringLiteral("type")));

    LookupList::Settings motor = componentListSettings(10, 380);
    motor.columns = {{QStringLiteral("brand"), 520}, {description}, {QStringLiteral("stock"), 0, false}};
    m_motorList->configure(dataset("motor"), motor);
    // Two text lines leave room for long motor descriptions.
    m_motorList->setTextLines(2);

    m_starterList->configure(dataset("starter"), componentListSettings(10));
    m_pumpGroupList->configure(dataset("pumptype"), typeListSettings(description));

    LookupList::Settings pump = componentListSettings(10);
    pump.columns = {{description}, {QStringLiteral("brand"), 0, false}, {QStringLiteral("stock"), 0, false}};
    m_pumpList->configure(dataset("pump"), pump);

    LookupList::Settings poppet = componentListSettings(10, 281);
    poppet.columns = {{description, 400}, {QStringLiteral("brand"), 0, false}, {QStringLiteral("stock"), 0, false}};
    m_reliefValveList->configure(dataset("poppet"), poppet);

    LookupList::Settings coil = componentListSettings();
    // The coil list is filled by onReliefValveTextChanged, so it does not drop down on its own.
    coil.autoDrop = false;
    m_coilList->configure(dataset("coil"), coil);
}

void DriveGroup::connectRules()
{
    // This turns a member rule into a slot that runs it inside guarded(this, ...).
    auto guard = [this](void (DriveGroup::*rule)()) {
        return [this, rule] { guarded(this, [this, rule] { (this->*rule)(); }); };
    };
    connect(m_motorTypeList, &LookupList::listTextChanged, this, guard(&DriveGroup::onMotorTypeTextChanged));
    connect(m_motorTypeList, &LookupList::listKeyChanged, this, guard(&DriveGroup::onMotorTypeKeyChanged));
    connect(m_motorList, &LookupList::listTextChanged, this, guard(&DriveGroup::onMotorTextChanged));
    connect(m_pumpGroupList, &LookupList::listTextChanged, this, guard(&DriveGroup::onPumpGroupTextChanged));
    connect(m_pumpGroupList, &LookupList::listKeyChanged, this, guard(&DriveGroup::onPumpGroupKeyChanged));
    connect(m_pumpList, &LookupList::listTextChanged, this, guard(&DriveGroup::onPumpTextChanged));
    connect(m_reliefValveList, &LookupList::listTextChanged, this, guard(&DriveGroup::onReliefValveTextChanged));
    // toggled carries the new state, so this rule needs its own lambda instead of guard.
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        guarded(this, [this, checked] { onUnloadingToggled(checked); });
    });
}

void DriveGroup::showFirstTypes()
{
    // Each list gets its own guarded call, and a closed dataset leaves its list as it was.
    guarded(this, [&] {
        Dataset *motorTypes = dataset("motortype");
        if (motorTypes->isOpen())
            m_motorTypeList->setText(motorTypes->text(QStringLiteral("type")));
    });
    guarded(this, [&] {
        Dataset *pumpGroups = dataset("pumptype");
        if (pumpGroups->isOpen())
            m_pumpGroupList->setText(pumpGroups->text(description));
    });
}

void DriveGroup::clearStatusPanels()
{
    emit statusTextsChanged(QString(), QString());
}

void DriveGroup::onMotorTypeTextChanged()
{
    applyStarterRule();
}

void DriveGroup::applyStarterRule()
{
    clearStatusPanels();
    const QVariant key = m_motorTypeList->key();
    // Motor types 1 and 2 run without a starter.
    const bool noStarter = !key.isNull() && (key.toLongLong() == 1 || key.toLongLong() == 2);
    setListEnabled(m_starterList, m_ui->Label3, !noStarter);
}

void DriveGroup::onMotorTypeKeyChanged()
{
    m_motorList->clearChoice();
    m_starterList->clearChoice();
    emit motorTypeKeyChanged();
}

void DriveGroup::onMotorTextChanged()
{
    // The coupling gets motorListChanged first, then flow and pressure are shown, and only then is
    // motorChanged sent.
    emit motorListChanged();
    showFlowAndPressure(m_motorList);
    emit motorChanged();
}

void DriveGroup::showFlowAndPressure(LookupList *changedList)
{
    // Panels update only for the list being edited; changes made by code, such as applyFrom, leave
    // them as they are.
    if (!m_pumpList->isChosen() || !m_motorList->isChosen() || !changedList->hasInputFocus())
        return;
    // A typed text that names no row leaves the dataset on the row chosen
    // before: a reading from it would be for an item the list does not show.
    if (!m_pumpList->showsCurrentRow() || !m_motorList->showsCurrentRow()) {
        clearStatusPanels();
        return;
    }
    Dataset *motor = dataset("motor");
    Dataset *pump = dataset("pump");
    const long double rpm = motor->real(QStringLiteral("rpm"));
    const long double volume = pump->real(QStringLiteral("vol"));
    const long double power = motor->real(QStringLiteral("pow"));
    // For example, 1000 rpm and a displacement of 10 give 1000 * 10 * 0.95 / 1000 = 9.5 l/min.
    const double flow = Numbers::onePlace(rpm * volume * 0.95L / 1000.0L);
    const QString flowText = QStringLiteral("Подача: ") + Numbers::show(flow) + QStringLiteral(" л/мин");
    // A motor without speed or a pump without displacement gives no flow, and
    // without flow there is no pressure to show.
    if (flow == 0) {
        emit statusTextsChanged(flowText, QString());
        return;
    }
    // With that flow of 9.5, a power of 1.9 gives 1.9 * 550 / 9.5, about 110 bar.
    const double pressure = Numbers::onePlace(power * 550.0L / flow);
    emit statusTextsChanged(flowText, QStringLiteral("Давление: ") + Numbers::show(pressure) + QStringLiteral(" бар"));
}

void DriveGroup::onPumpGroupTextChanged()
{
    clearStatusPanels();
}

void DriveGroup::onPumpGroupKeyChanged()
{
    // A new pump group invalidates both the pump and the relief valve chosen for the old group.
    m_pumpList->clearChoice();
    m_reliefValveList->clearChoice();
}

void DriveGroup::onPumpTextChanged()
{
    showFlowAndPressure(m_pumpList);
}

void DriveGroup::onUnloadingToggled(bool checked)
{
    Dataset *block = dataset("block");
    // The block dataset is reopened on table block1 or block0, so the plate field shows plates for
    // the new unloading state.
    block->close();
    block->setTable(checked ? QStringLiteral("block1") : QStringLiteral("block0"));
    block->open();
    if (checked) {
        setListEnabled(m_reliefValveList, m_ui->Label20, true);
        // Only the coil's label looks enabled here; the coil list itself is enabled by
        // onReliefValveTextChanged once a valve that takes a coil is chosen.
        setLabelEnabledLook(m_ui->Label21, true);
    } else {
        setListEnabled(m_reliefValveList, m_ui->Label20, false);
        m_reliefValveList->clearChoice();
        setListEnabled(m_coilList, m_ui->Label21, false);
        m_coilList->clearChoice();
    }
    // The throttle box follows this signal after the lists have been updated.
    emit unloadingChanged(checked);
}

void DriveGroup::onReliefValveTextChanged()
{
    Dataset *poppet = dataset("poppet");
    // A relief valve of kind 0 has no solenoid and so takes no coil.
    const bool takesCoil = poppet->isOpen() && poppet->currentRow() >= 0
        && poppet->integer(QStringLiteral("id_type")) != 0;
    if (!takesCoil) {
        setListEnabled(m_coilList, m_ui->Label21, false);
        m_coilList->clearChoice();
        return;
    }
    setListEnabled(m_coilList, m_ui->Label21, true);
    Dataset *coil = dataset("coil");
    // The coil dataset's current row, if there is one, becomes the list's text; otherwise the text
    // is emptied.
    m_coilList->setText(coil->isOpen() && coil->currentRow() >= 0 ? coil->text(description) : QString());
}

} // namespace kvartson
