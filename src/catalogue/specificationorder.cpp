/*
 * Turns a Configuration into the ordered lines of a specification. collect reads catalogue rows
 * through a SpecificationSource and appends them, through the Lines helper, to a LineOrder. It
 * adds lines in the order of its steps and a left-out entry with a reason wherever a choice gives
 * no line. It keeps rows that lack a quantity apart, and sets the list filters for gauges and
 * adapters. LineOrder's lookups then find a line's 1-based number, or its quantity-less entry, by
 * origin and row.
 */
#include "catalogue/specificationorder.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace kvartson {

namespace {

using Component = SpecificationSource::Component;

// Key values and kinds of the catalogue data the rules name.
constexpr int levelTankType = 2;        // its tanks take level gauges
constexpr int verticalTankType = 3;     // its tanks come with filler neck and level indicator
constexpr int tankWithCoverBolts = 30;  // ...and this one also with the cover bolts
// Gauges whose key is below this get adapter lines (see the gauge step in collect).
constexpr int firstGaugeWithoutAdapters = 18;
// The kinds below are id_type values: kindFilter turns them into list filters, and accessories()
// reads the rows of each.
constexpr int gaugeAdapterKind = 0;
constexpr int plainGaugeKind = 1;
constexpr int filterAccessoryKind = 2;
constexpr int subplateAccessoryKind = 3;
constexpr int levelGaugeKind = 4;

QString kindFilter(int kind)
{
    // Kind 4 gives "id_type=4".
    return QStringLiteral("id_type=%1").arg(kind);
}

class Lines
{
public:
    // Lines holds a reference: every line goes straight into the caller's LineOrder, which must
    // outlive it.
    explicit Lines(LineOrder &order) : m_order(order) {}

    void add(LineOrigin origin, int id, QString description, QString code, int kol, double euro, int row = -1)
    {
        m_order.ordered << line(origin, id, std::move(description), std::move(code), kol, euro, row);
    }
    // Catalogue lines always count one piece; set() keeps the item's own quantity.
    void catalogue(LineOrigin origin, const CatalogueItem &item, int row = -1)
    {
        add(origin, item.id, item.description, item.code, 1, item.euro, row);
    }
    void set(LineOrigin origin, const CatalogueItem &item, int row = -1)
    {
        add(origin, item.id, item.description, item.code, item.kol, item.euro, row);
    }
    void leftOut(const QString &list, const QString &reason) { m_order.leftOut.append({list, reason}); }
    // These entries go to withoutQuantity only, never into ordered, so such a row has no line
    // number.
    void withoutQuantity(LineOrigin origin, const CatalogueItem &item, int row)
    {
        m_order.withoutQuantity << line(origin, item.id, item.description, item.code, item.kol, item.euro, row);
    }

private:
    static OrderedLine line(LineOrigin origin, int id, QString description, QString code, int kol, double euro, int row)
    {
        OrderedLine line;
        line.origin = origin;
        // The row stays -1 for lines that do not come from a row of a list.
        line.row = row;
        line.id = id;
        line.description = std::move(description);
        line.code = std::move(code);
        line.kol = kol;
        line.euro = euro;
        return line;
    }

    LineOrder &m_order;
};

QString missingReason(int id)
{
    return QStringLiteral("строки с ключом %1 нет в каталоге").arg(id);
}

} // namespace

int LineOrder::lineNumberOf(LineOrigin origin, int row) const
{
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        // Numbers are 1-based positions in ordered, and 0 means no such line. A negative row
        // matches the first line of the origin, whatever its row. Example: a match at index 2
        // returns 3.
        if (ordered[i].origin == origin && (row < 0 || ordered[i].row == row))
            return int(i) + 1;
    }
    return 0;
}

const OrderedLine *LineOrder::withoutQuantityOf(LineOrigin origin, int row) const
{
    for (const OrderedLine &line : withoutQuantity) {
        // Returns a pointer into withoutQuantity, valid only while that list is unchanged; null
        // when no entry matches.
        if (line.origin == origin && line.row == row)
            return &line;
    }
    return nullptr;
}

QString LineOrder::leftOutMessage() const
{
    // When nothing is left out the message is empty, not the heading alone.
    if (leftOut.isEmpty())
        return {};
    QStringList rows;
    for (const LeftOut &entry : leftOut)
        rows << QStringLiteral("«%1»: %2").arg(entry.list, entry.reason);
    return QStringLiteral("В спецификацию не вошли:\n") + rows.join(QLatin1Char('\n'));
}

SpecificationOrder::SpecificationOrder(const QSqlDatabase &db)
    : m_db(db)
{
}

int SpecificationOrder::gaugeKindFor(int tankType)
{
    // Only the level tank type takes level gauges; every other type, 0 included, takes plain
    // gauges.
    return tankType == levelTankType ? levelGaugeKind : plainGaugeKind;
}

QString SpecificationOrder::gaugeListFilterOfKind(int kind)
{
    // Kinds other than plain and level give an empty filter.
    return kind == plainGaugeKind || kind == levelGaugeKind ? kindFilter(kind) : QString();
}

void SpecificationOrder::collect(const Configuration &c, LineOrder &into) const
{
    const SpecificationSource source(m_db);
    Lines lines(into);

    // Lists whose text matched no row are reported first, with a generic reason when the
    // configuration gives none.
    for (const Configuration::UnmatchedList &list : c.unmatched)
        lines.leftOut(list.list, list.reason.isEmpty()
                                     ? QStringLiteral("текст «%1» не совпадает ни с одной строкой списка").arg(list.text)
                                     : list.reason);

    // A chosen component: its line, or what the user is told when its key
    // names no catalogue row. Each list goes by its caption on the page, so
    // that the user finds the list the message names.
    const auto chosen = [&](Component component, int key, const QString &list) -> std::optional<CatalogueItem> {
        // Key 0 means nothing was chosen: no line and no message.
        if (key == 0)
            return std::nullopt;
        std::optional<CatalogueItem> item = source.byKey(component, key);
        if (!item)
            lines.leftOut(list, missingReason(key));
        return item;
    };
    const auto catalogueLine = [&](LineOrigin origin, Component component, int key, const QString &list) {
        if (const auto item = chosen(component, key, list))
            lines.catalogue(origin, *item);
    };
    const auto accessories = [&](int kind) {
        // Each call overwrites adapterFilter, so it holds the kind of the last accessories read in
        // collect.
        into.adapterFilter = kindFilter(kind);
        return source.gaugeTableRows(kind);
    };

    catalogueLine(LineOrigin::Motor, Component::Motor, c.motor, QStringLiteral("Электродвигатель"));
    if (const auto starter = chosen(Component::Starter, c.starter, QStringLiteral("Стартер"))) {
        lines.catalogue(LineOrigin::Starter, *starter);
        // The cable line follows only a starter that was found in the catalogue.
        if (const auto cable = source.cable())
            lines.catalogue(LineOrigin::Cable, *cable);
    }
    catalogueLine(LineOrigin::Pump, Component::Pump, c.pump, QStringLiteral("Насос"));
    catalogueLine(LineOrigin::CentralPlate, Component::CentralPlate, c.centralPlate, QStringLiteral("Центральная плита"));
    catalogueLine(LineOrigin::ReliefValve, Component::ReliefValve, c.reliefValve, QStringLiteral("Разгрузочный клапан"));
    if (const auto coil = chosen(Component::Coil, c.coil, QStringLiteral("Катушка"))) {
        lines.catalogue(LineOrigin::Coil, *coil);
        // The socket is looked up by the coil that was found, so there is no socket without a coil
        // line.
        if (const auto socket = source.socketFor(coil->id))
            lines.catalogue(LineOrigin::Socket, *socket);
    }
    if (const auto tank = chosen(Component::Tank, c.tank, QStringLiteral("Бак"))) {
        QString description = tank->description;
        if (c.tankType == verticalTankType) {
            // Only a vertical tank's description gets a suffix, and only tank key 30 gets the
            // cover-bolt text.
            description += tank->id == tankWithCoverBolts
                ? QStringLiteral(" (заливная горловина, маслоуказатель, болты крепления крышки в к-те) ")
                : QStringLiteral(" (заливная горловина, маслоуказатель в к-те) ");
        }
        lines.add(LineOrigin::Tank, tank->id, description, tank->code, 1, tank->euro);
    }
    if (c.suctionFilter) {
        if (const auto filter = source.first(SpecificationSource::FirstOf::SuctionFilter))
            lines.catalogue(LineOrigin::SuctionFilter, *filter);
        // The filter tube is a fixed line with key 0. It is added whenever a suction filter is
        // asked for, even if the catalogue has no filter row.
        lines.add(LineOrigin::FilterTube, 0, QStringLiteral("Трубка фильтра"), QStringLiteral("TU.12x1,5"), 1, 2.00);
        for (const CatalogueItem &item : accessories(filterAccessoryKind))
            lines.set(LineOrigin::FilterAccessory, item);
    }
    catalogueLine(LineOrigin::Coupling, Component::Coupling, c.coupling, QStringLiteral("Муфта соединительная"));
    if (c.valvesAndPlates) {
        catalogueLine(LineOrigin::FirstPlate, Component::Plate, c.firstPlate, QStringLiteral("Плита A01"));
        // A row read from an older file may hold no quantity (0): it stays
        // in its list to be given one, but no document says "0 ×".
        const auto setLine = [&](LineOrigin origin, CatalogueItem item, int quantity, int row, const QString &list) {
            item.kol = quantity;
            if (quantity < 1) {
                lines.leftOut(list, QStringLiteral("«%1»: количество %2, укажите его в строке списка")
                                        .arg(item.code).arg(quantity));
                // The row index goes with the entry, so the list's row can be found again through
                // withoutQuantityOf.
                lines.withoutQuantity(origin, item, row);
                return;
            }
            lines.set(origin, item, row);
        };
        // Each list's rows are read at once, not one by one: a server's user
        // waited for a look-up per row.
        const auto rowLines = [&](LineOrigin origin, Component component, const auto &rows, const QString &list) {
            QList<int> ids;
            for (const auto &row : rows) {
                if (row.id != 0)
                    ids << row.id;
            }
            const QHash<int, CatalogueItem> items = source.byKeys(component, ids);
            // Rows with key 0 are skipped, but i still counts them, so the row passed on is the
            // row's position in the configuration's list.
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const int id = rows[i].id;
                if (id == 0)
                    continue;
                const auto item = items.constFind(id);
                // A key that the batch did not return is reported like a single missing choice.
                if (item == items.cend())
                    lines.leftOut(list, missingReason(id));
                else
                    setLine(origin, *item, rows[i].quantity, int(i), list);
            }
        };
        rowLines(LineOrigin::Plate, Component::Plate, c.plates, QStringLiteral("Плита"));
        rowLines(LineOrigin::Valve, Component::Valve, c.valves, QStringLiteral("Распределитель"));
    }
    catalogueLine(LineOrigin::Throttle, Component::Throttle, c.throttle.key, QStringLiteral("Дроссель"));
    if (c.feet) {
        if (const auto feet = source.first(SpecificationSource::FirstOf::Feet))
            lines.catalogue(LineOrigin::Feet, *feet);
    }
    // The return pipe is added whenever the catalogue has one, whatever the configuration says.
    if (const auto pipe = source.first(SpecificationSource::FirstOf::ReturnPipe))
        lines.catalogue(LineOrigin::ReturnPipe, *pipe);
    if (c.fillerCap.checked)
        catalogueLine(LineOrigin::FillerCap, Component::FillerCap, c.fillerCap.key, QStringLiteral("Заливная горловина"));

    // The gauge list offers the gauges of the tank type's kind; a gauge of
    // another kind is no longer chosen and gives no line.
    bool gaugeChosen = false;
    int gaugeId = 0;
    if (c.gauge.key != 0) {
        const int kind = gaugeKindFor(c.tankType);
        // gaugeFilter and gaugeKept are set only when a gauge key is given; otherwise they keep
        // what the caller's LineOrder held.
        into.gaugeFilter = kindFilter(kind);
        if (const auto gauge = chosen(Component::Gauge, c.gauge.key, QStringLiteral("Манометр"))) {
            // A gauge of another kind than the tank type's is reported, not listed, and leaves
            // gaugeChosen false.
            if (gauge->idType == kind) {
                gaugeChosen = true;
                gaugeId = gauge->id;
                lines.catalogue(LineOrigin::Gauge, *gauge);
            } else {
                lines.leftOut(QStringLiteral("Манометр"),
                              QStringLiteral("«%1» не подходит к выбранному типу бака").arg(gauge->description));
            }
        }
        into.gaugeKept = gaugeChosen;
    }
    // Adapters need the gauge box checked, a kept gauge and a key below 18: key 17 gets them, key
    // 18 does not.
    if (c.gauge.checked && gaugeChosen && gaugeId < firstGaugeWithoutAdapters) {
        for (const CatalogueItem &item : accessories(gaugeAdapterKind))
            lines.set(LineOrigin::GaugeAccessory, item);
    }
    if (c.valvesAndPlates && !c.plates.isEmpty()) {
        // Each subplate accessory counts one with a checked, kept gauge and two otherwise; an
        // unchecked gauge gives 2.
        const int kol = c.gauge.checked && gaugeChosen ? 1 : 2;
        for (const CatalogueItem &item : accessories(subplateAccessoryKind))
            lines.add(LineOrigin::SubplateAccessory, item.id, item.description, item.code, kol, item.euro);
    }
    // When chosen and found, the remote control line is the last line of the ordered list.
    catalogueLine(LineOrigin::RemoteControl, Component::RemoteControl, c.remoteControl.key, QStringLiteral("Пульт выносной"));
}

} // namespace kvartson
