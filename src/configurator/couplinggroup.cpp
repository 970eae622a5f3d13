/*
 * Builds the coupling group from its form and binds its single list to the catalogue's coupling
 * dataset. The list's key goes to and from the configuration through ConfigurationKeys. prefill
 * shows the description of whatever row the dataset currently stands on, so what it shows depends
 * on where the dataset was last left.
 */
#include "configurator/couplinggroup.h"

#include "catalogue/catalogue.h"
#include "catalogue/dataset.h"
#include "catalogue/lookuplist.h"
#include "common/captions.h"
#include "common/configuration.h"
#include "common/errorguard.h"
#include "configurator/configurationkeys.h"
#include "configurator/listappearance.h"
#include "ui_couplinggroup.h"

namespace kvartson {

CouplingGroup::CouplingGroup(Catalogue *catalogue, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::CouplingGroup>()), m_catalogue(catalogue)
{
    m_ui->setupUi(this);
    m_couplingList = m_ui->DBLookupComboboxEh12;
    makeCaptionBold(m_ui->GroupBox7);
    // The list is styled like the other component lists: out-of-stock rows in red, with a width of
    // 320.
    m_couplingList->configure(m_catalogue->dataset(QStringLiteral("coupling")),
                             componentListSettings(0, 320, outOfStockRed));
    // The group has room for a second line, and what tells couplings apart
    // (the pump end) stands at the end of their texts.
    m_couplingList->setTextLines(2);
}

CouplingGroup::~CouplingGroup() = default;

void CouplingGroup::prefill()
{
    guarded(this, [this] {
        Dataset *couplings = m_catalogue->dataset(QStringLiteral("coupling"));
        // A closed dataset, or one with no current row (currentRow below 0), gives an empty text
        // instead of reading a field.
        const bool any = couplings->isOpen() && couplings->currentRow() >= 0;
        m_couplingList->setText(any ? couplings->text(QStringLiteral("description")) : QString());
    });
}

void CouplingGroup::writeTo(Configuration &c) const
{
    c.coupling = ConfigurationKeys::chosenKey(m_couplingList, QStringLiteral("Муфта соединительная"), c);
}

void CouplingGroup::applyFrom(const Configuration &c, QStringList &skipped)
{
    // Key 0 empties the list. A key matching no coupling also leaves it empty and adds the list's
    // name with the key to skipped.
    ConfigurationKeys::setKey(m_couplingList, c.coupling, QStringLiteral("муфта"), skipped);
}

void CouplingGroup::clearChoice()
{
    m_couplingList->clearChoice();
}

} // namespace kvartson
