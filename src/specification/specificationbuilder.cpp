#include "specification/specificationbuilder.h"

#include "catalogue/specificationsource.h"
#include "specification/pricing.h"

#include <exception>

namespace kvartson {

namespace {

using Component = SpecificationSource::Component;

// Key values and kinds of the catalogue data the rules name.
constexpr int levelTankType = 2;        // its tanks take level gauges
constexpr int verticalTankType = 3;     // its tanks come with filler neck and level indicator
constexpr int tankWithCoverBolts = 30;  // ...and this one also with the cover bolts
constexpr int firstGaugeWithoutAdapters = 18;
constexpr int gaugeAdapterKind = 0;
constexpr int plainGaugeKind = 1;
constexpr int filterAccessoryKind = 2;
constexpr int subplateAccessoryKind = 3;
constexpr int levelGaugeKind = 4;

QString kindFilter(int kind)
{
    return QStringLiteral("id_type=%1").arg(kind);
}

class Lines
{
public:
    explicit Lines(SpecificationBuild &build) : m_build(build) {}

    void add(QString description, QString code, int kol, double euro)
    {
        ReportLine line;
        line.n = int(m_build.lines.size()) + 1;
        line.description = std::move(description);
        line.code = std::move(code);
        line.kol = kol;
        line.cenap = euro;
        line.cena = euro;
        line.summa = Pricing::lineSum(kol, euro);
        m_build.lines << line;
    }
    void catalogue(const CatalogueItem &item) { add(item.description, item.code, 1, item.euro); }
    void set(const CatalogueItem &item) { add(item.description, item.code, item.kol, item.euro); }
    void leftOut(const QString &list, const QString &reason) { m_build.leftOut.append({list, reason}); }

private:
    SpecificationBuild &m_build;
};

QString missingReason(int id)
{
    return QStringLiteral("строки с ключом %1 нет в каталоге").arg(id);
}

} // namespace

QString SpecificationBuild::leftOutMessage() const
{
    if (leftOut.isEmpty())
        return {};
    QStringList rows;
    for (const LeftOut &entry : leftOut)
        rows << QStringLiteral("«%1»: %2").arg(entry.list, entry.reason);
    return QStringLiteral("В спецификацию не вошли:\n") + rows.join(QLatin1Char('\n'));
}

SpecificationBuilder::SpecificationBuilder(const QSqlDatabase &db)
    : m_db(db)
{
}

int SpecificationBuilder::gaugeKindFor(int tankType)
{
    return tankType == levelTankType ? levelGaugeKind : plainGaugeKind;
}

QString SpecificationBuilder::gaugeListFilterOfKind(int kind)
{
    return kind == plainGaugeKind || kind == levelGaugeKind ? kindFilter(kind) : QString();
}

void SpecificationBuilder::collect(const Configuration &c, SpecificationBuild &into) const
{
    const SpecificationSource source(m_db);
    Lines lines(into);

    for (const Configuration::UnmatchedList &list : c.unmatched)
        lines.leftOut(list.list, QStringLiteral("текст «%1» не совпадает ни с одной строкой списка").arg(list.text));

    // A chosen component: its line, or what the user is told when its key
    // names no catalogue row.
    const auto chosen = [&](Component component, int key, const QString &list) -> std::optional<CatalogueItem> {
        if (key == 0)
            return std::nullopt;
        std::optional<CatalogueItem> item = source.byKey(component, key);
        if (!item)
            lines.leftOut(list, missingReason(key));
        return item;
    };
    const auto catalogueLine = [&](Component component, int key, const QString &list) {
        if (const auto item = chosen(component, key, list))
            lines.catalogue(*item);
    };
    const auto accessories = [&](int kind) {
        into.adapterFilter = kindFilter(kind);
        return source.gaugeTableRows(kind);
    };

    catalogueLine(Component::Motor, c.motor, QStringLiteral("Двигатель"));
    if (const auto starter = chosen(Component::Starter, c.starter, QStringLiteral("Пускатель"))) {
        lines.catalogue(*starter);
        if (const auto cable = source.cable())
            lines.catalogue(*cable);
    }
    catalogueLine(Component::Pump, c.pump, QStringLiteral("Насос"));
    catalogueLine(Component::CentralPlate, c.centralPlate, QStringLiteral("Центральная плита"));
    catalogueLine(Component::ReliefValve, c.reliefValve, QStringLiteral("Клапан разгрузки"));
    if (const auto coil = chosen(Component::Coil, c.coil, QStringLiteral("Катушка"))) {
        lines.catalogue(*coil);
        if (const auto socket = source.socketFor(coil->id))
            lines.catalogue(*socket);
    }
    if (const auto tank = chosen(Component::Tank, c.tank, QStringLiteral("Бак"))) {
        QString description = tank->description;
        if (c.tankType == verticalTankType) {
            description += tank->id == tankWithCoverBolts
                ? QStringLiteral(" (заливная горловина, маслоуказатель, болты крепления крышки в к-те) ")
                : QStringLiteral(" (заливная горловина, маслоуказатель в к-те) ");
        }
        lines.add(description, tank->code, 1, tank->euro);
    }
    if (c.suctionFilter) {
        if (const auto filter = source.first(SpecificationSource::FirstOf::SuctionFilter))
            lines.catalogue(*filter);
        lines.add(QStringLiteral("Трубка фильтра"), QStringLiteral("TU.12x1,5"), 1, 2.00);
        for (const CatalogueItem &item : accessories(filterAccessoryKind))
            lines.set(item);
    }
    catalogueLine(Component::Coupling, c.coupling, QStringLiteral("Муфта"));
    if (c.valvesAndPlates) {
        catalogueLine(Component::Plate, c.firstPlate, QStringLiteral("Плита A01"));
        for (const Configuration::PlateRow &row : c.plates) {
            if (auto plate = chosen(Component::Plate, row.id, QStringLiteral("Плита"))) {
                plate->kol = row.quantity;
                lines.set(*plate);
            }
        }
        for (const Configuration::ValveRow &row : c.valves) {
            if (auto valve = chosen(Component::Valve, row.id, QStringLiteral("Распределитель"))) {
                valve->kol = row.quantity;
                lines.set(*valve);
            }
        }
    }
    catalogueLine(Component::Throttle, c.throttle.key, QStringLiteral("Дроссель"));
    if (c.feet) {
        if (const auto feet = source.first(SpecificationSource::FirstOf::Feet))
            lines.catalogue(*feet);
    }
    if (const auto pipe = source.first(SpecificationSource::FirstOf::ReturnPipe))
        lines.catalogue(*pipe);
    if (c.fillerCap.checked)
        catalogueLine(Component::FillerCap, c.fillerCap.key, QStringLiteral("Заливная горловина"));

    // The gauge list offers the gauges of the tank type's kind; a gauge of
    // another kind is no longer chosen and gives no line.
    bool gaugeChosen = false;
    int gaugeId = 0;
    if (c.gauge.key != 0) {
        const int kind = gaugeKindFor(c.tankType);
        into.gaugeFilter = kindFilter(kind);
        if (const auto gauge = chosen(Component::Gauge, c.gauge.key, QStringLiteral("Манометр"))) {
            if (gauge->idType == kind) {
                gaugeChosen = true;
                gaugeId = gauge->id;
                lines.catalogue(*gauge);
            } else {
                lines.leftOut(QStringLiteral("Манометр"),
                              QStringLiteral("«%1» не подходит к выбранному типу бака").arg(gauge->description));
            }
        }
        into.gaugeKept = gaugeChosen;
    }
    if (c.gauge.checked && gaugeChosen && gaugeId < firstGaugeWithoutAdapters) {
        for (const CatalogueItem &item : accessories(gaugeAdapterKind))
            lines.set(item);
    }
    if (c.valvesAndPlates && !c.plates.isEmpty()) {
        const int kol = c.gauge.checked && gaugeChosen ? 1 : 2;
        for (const CatalogueItem &item : accessories(subplateAccessoryKind))
            lines.add(item.description, item.code, kol, item.euro);
    }
    catalogueLine(Component::RemoteControl, c.remoteControl.key, QStringLiteral("Пульт выносной"));
}

SpecificationBuild SpecificationBuilder::build(const Configuration &configuration) const
{
    SpecificationBuild result;
    std::exception_ptr failure;
    try {
        collect(configuration, result);
    } catch (...) {
        failure = std::current_exception();
    }
    ReportLines(m_db).replaceAll(result.lines);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

} // namespace kvartson
