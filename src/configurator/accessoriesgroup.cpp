#include "configurator/accessoriesgroup.h"

#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "common/captions.h"
#include "common/configuration.h"
#include "common/errorguard.h"
#include "configurator/configurationkeys.h"
#include "configurator/listappearance.h"
#include "ui_accessoriesgroup.h"

#include <QCheckBox>

namespace kvartson {

AccessoriesGroup::AccessoriesGroup(Catalogue *catalogue, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AccessoriesGroup>()), m_catalogue(catalogue)
{
    m_ui->setupUi(this);
    m_throttleBox = m_ui->CheckBox2;
    m_throttleList = m_ui->DBLookupComboboxEh9;
    m_feetBox = m_ui->CheckBox3;
    m_returnPipeBox = m_ui->CheckBox5;
    m_fillerCapBox = m_ui->CheckBox6;
    m_fillerCapList = m_ui->DBLookupComboboxEh11;
    m_gaugeBox = m_ui->CheckBox7;
    m_gaugeList = m_ui->DBLookupComboboxEh10;
    m_remoteControlBox = m_ui->CheckBox8;
    m_remoteControlList = m_ui->DBLookupComboboxEh13;
    makeCaptionBold(m_ui->GroupBox5);

    auto dataset = [this](const char *name) { return m_catalogue->dataset(QLatin1String(name)); };
    m_throttleList->configure(dataset("flow"), componentListSettings(10, 209));
    m_fillerCapList->configure(dataset("gorl"), componentListSettings(0, 0, outOfStockRed));
    // Under its check box across the group, two lines high: filler caps
    // differ at the end of their texts ("с сапуном и щупом").
    m_fillerCapList->setTextLines(2);
    m_gaugeList->configure(dataset("manometr"), componentListSettings(6, 209));
    m_remoteControlList->configure(dataset("control"), componentListSettings(0, 300));
    m_remoteControlList->setTextLines(2);

    // Each box with a list starts in the state its rule gives it.
    for (auto [box, list] : {std::pair{m_throttleBox, m_throttleList}, std::pair{m_fillerCapBox, m_fillerCapList},
                             std::pair{m_gaugeBox, m_gaugeList}, std::pair{m_remoteControlBox, m_remoteControlList}}) {
        setListEnabled(list, nullptr, box->isChecked());
        connect(box, &QCheckBox::toggled, this, [this, box, list] {
            guarded(this, [this, box, list] { switchList(box, list); });
        });
    }
    connect(m_feetBox, &QCheckBox::toggled, this, &AccessoriesGroup::feetToggled);
    // The return pipe belongs to every unit: its box cannot be unchecked.
    connect(m_returnPipeBox, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked)
            m_returnPipeBox->setChecked(true);
    });
}

AccessoriesGroup::~AccessoriesGroup() = default;

void AccessoriesGroup::writeTo(Configuration &c) const
{
    using ConfigurationKeys::chosenKey;
    c.throttle = {m_throttleBox->isChecked(), chosenKey(m_throttleList, QStringLiteral("Дроссель"), c)};
    c.feet = m_feetBox->isChecked();
    // A filler cap gives a line only with its box checked; a disabled list
    // showing a stale text is nothing to tell the user about.
    c.fillerCap.checked = m_fillerCapBox->isChecked();
    c.fillerCap.key = c.fillerCap.checked ? chosenKey(m_fillerCapList, QStringLiteral("Заливная горловина"), c)
                                          : ConfigurationKeys::keyOf(m_fillerCapList);
    c.gauge = {m_gaugeBox->isChecked(), chosenKey(m_gaugeList, QStringLiteral("Манометр"), c)};
    c.remoteControl = {m_remoteControlBox->isChecked(),
                       chosenKey(m_remoteControlList, QStringLiteral("Пульт выносной"), c)};
}

void AccessoriesGroup::applyFrom(const Configuration &c, QStringList &skipped)
{
    using ConfigurationKeys::setChecked;
    using ConfigurationKeys::setKey;
    setChecked(m_throttleBox, c.throttle.checked);
    setKey(m_throttleList, c.throttle.key, QStringLiteral("дроссель"), skipped);
    setChecked(m_feetBox, c.feet);
    setChecked(m_fillerCapBox, c.fillerCap.checked);
    setKey(m_fillerCapList, c.fillerCap.key, QStringLiteral("заливная горловина"), skipped);
    setChecked(m_gaugeBox, c.gauge.checked);
    setKey(m_gaugeList, c.gauge.key, QStringLiteral("манометр"), skipped);
    setChecked(m_remoteControlBox, c.remoteControl.checked);
    setKey(m_remoteControlList, c.remoteControl.key, QStringLiteral("пульт выносной"), skipped);
}

void AccessoriesGroup::followRefilteredGauges(bool gaugeKept)
{
    guarded(this, [this, gaugeKept] {
        if (gaugeKept)
            m_gaugeList->setKey(m_gaugeList->key());
        else
            m_gaugeList->clearChoice();
    });
}

void AccessoriesGroup::switchList(QCheckBox *box, LookupList *list)
{
    const bool checked = box->isChecked();
    setListEnabled(list, nullptr, checked);
    if (!checked)
        list->clearChoice();
}

void AccessoriesGroup::fitTankType(int typeKey)
{
    // Type 3 stands the motor on the tank and type 5 has no tank at all.
    if (typeKey == 3 || typeKey == 5) {
        m_fillerCapBox->setChecked(false);
        m_fillerCapBox->setEnabled(false);
        m_feetBox->setChecked(false);
        m_feetBox->setEnabled(false);
    } else {
        m_fillerCapBox->setChecked(true);
        m_fillerCapBox->setEnabled(true);
        m_feetBox->setEnabled(true);
    }
}

void AccessoriesGroup::showFirstFillerCap()
{
    guarded(this, [this] {
        Dataset *fillerCaps = m_catalogue->dataset(QStringLiteral("gorl"));
        const bool any = fillerCaps->isOpen() && fillerCaps->currentRow() >= 0;
        m_fillerCapList->setText(any ? fillerCaps->text(QStringLiteral("description")) : QString());
    });
}

void AccessoriesGroup::keepFillerCapRow()
{
    guarded(this, [this] {
        if (!m_fillerCapList->isChosen() || m_fillerCapList->showsCurrentRow() || m_fillerCapList->key().isNull())
            return;
        // A cap that does not fit the new tank keeps its text and is named
        // as left out when the specification is built.
        const Dataset *fillerCaps = m_catalogue->dataset(QStringLiteral("gorl"));
        if (fillerCaps->isOpen() && fillerCaps->findRow(m_fillerCapList->keyColumn(), m_fillerCapList->key()) >= 0)
            m_fillerCapList->setKey(m_fillerCapList->key());
    });
}

void AccessoriesGroup::followUnloading(bool unloading)
{
    m_throttleBox->setEnabled(unloading);
    if (!unloading)
        m_throttleBox->setChecked(false);
}

} // namespace kvartson
