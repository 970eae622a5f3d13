/*
 * Builds the tank type list, the tank list and the suction filter box from the generated form. It
 * turns a change of tank type into three signals in a fixed order, tankTypeChanged, tankTypeChosen
 * and then fillerCapsChanged, and afterwards puts the current tank of the re-read tank dataset
 * into the tank list. A tank change only emits tankChanged. writeTo and applyFrom carry the three
 * values to and from a Configuration, the type before the tank.
 */
#include "configurator/tankgroup.h"

#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "common/captions.h"
#include "common/configuration.h"
#include "common/errorguard.h"
#include "configurator/configurationkeys.h"
#include "configurator/listappearance.h"
#include "ui_tankgroup.h"

#include <QCheckBox>

namespace kvartson {

TankGroup::TankGroup(Catalogue *catalogue, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TankGroup>()), m_catalogue(catalogue)
{
    m_ui->setupUi(this);
    m_tankTypeList = m_ui->DBLookupComboboxEh7;
    m_tankList = m_ui->DBLookupComboboxEh8;
    m_suctionFilterBox = m_ui->CheckBox4;
    makeCaptionBold(m_ui->GroupBox4);
    makeCaptionBold(m_ui->GroupBox6);

    m_tankTypeList->configure(dataset("tanktype"), typeListSettings(QStringLiteral("type")));
    m_tankList->configure(dataset("tank"), componentListSettings(10, 400));
    // Each tank entry in the list shows two lines of text.
    m_tankList->setTextLines(2);

    connect(m_tankTypeList, &LookupList::listTextChanged, this, [this] {
        guarded(this, [this] { onTankTypeTextChanged(); });
    });
    // Choosing a tank touches no other list: only the dimensions follow it.
    connect(m_tankList, &LookupList::listTextChanged, this, &TankGroup::tankChanged);
}

TankGroup::~TankGroup() = default;

Dataset *TankGroup::dataset(const char *name) const
{
    return m_catalogue->dataset(QLatin1String(name));
}

std::optional<int> TankGroup::tankDimension() const
{
    // There are three outcomes: nullopt when no tank is chosen, 0 when the tank dataset is closed
    // or has no current row, and otherwise that row's dimid.
    if (!m_tankList->isChosen())
        return std::nullopt;
    Dataset *tank = dataset("tank");
    if (!tank->isOpen() || tank->currentRow() < 0)
        return 0;
    return tank->integer(QStringLiteral("dimid"));
}

void TankGroup::writeTo(Configuration &c) const
{
    c.tankType = ConfigurationKeys::keyOf(m_tankTypeList);
    c.tank = ConfigurationKeys::chosenKey(m_tankList, QStringLiteral("Бак"), c);
    c.suctionFilter = m_suctionFilterBox->isChecked();
}

void TankGroup::applyFrom(const Configuration &c, QStringList &skipped)
{
    // The type is set first because setting it runs its rule, which puts that type's tanks on
    // offer; only then can the saved tank be looked up. Each setKey gets the skipped list and a
    // caption.
    ConfigurationKeys::setKey(m_tankTypeList, c.tankType, QStringLiteral("тип бака"), skipped);
    ConfigurationKeys::setKey(m_tankList, c.tank, QStringLiteral("бак"), skipped);
    ConfigurationKeys::setChecked(m_suctionFilterBox, c.suctionFilter);
}

void TankGroup::showFirstType()
{
    // Only the text is set here; the tank-type rule runs from the list's text change, not from
    // this method.
    guarded(this, [this] {
        Dataset *tankTypes = dataset("tanktype");
        if (tankTypes->isOpen())
            m_tankTypeList->setText(tankTypes->text(QStringLiteral("type")));
    });
}

// By now the tanks of the chosen type are on offer, the first (smallest) one
// current, and the filler caps follow that tank.
void TankGroup::onTankTypeTextChanged()
{
    // toInt gives 0 for a null or non-numeric key, so an empty type list signals type 0.
    const int typeKey = m_tankTypeList->key().toInt();
    // The signals are emitted before the tank dataset is read, so the tank picked below is the
    // current row the receivers have left.
    emit tankTypeChanged(typeKey);
    emit tankTypeChosen(typeKey);
    emit fillerCapsChanged();
    Dataset *tanks = dataset("tank");
    const bool any = tanks->isOpen() && tanks->currentRow() >= 0;
    // An empty tank dataset clears the tank list, so no tank of the previous type stays shown.
    m_tankList->setText(any ? tanks->text(QStringLiteral("description")) : QString());
}

} // namespace kvartson
