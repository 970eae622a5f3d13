#pragma once

#include "catalogue/specificationsource.h"
#include "common/configuration.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace kvartson {

// What a line of the specification comes from.
enum class LineOrigin {
    Motor, Starter, Cable, Pump, CentralPlate, ReliefValve, Coil, Socket, Tank, SuctionFilter,
    FilterTube, FilterAccessory, Coupling, FirstPlate, Plate, Valve, Throttle, Feet, ReturnPipe,
    FillerCap, Gauge, GaugeAccessory, SubplateAccessory, RemoteControl
};

// One line as the catalogue gives it, before it is priced and numbered.
struct OrderedLine
{
    LineOrigin origin = LineOrigin::Motor;
    int row = -1;      // Plate and Valve lines: the index of their row in the configuration
    int id = 0;        // the catalogue row's key; 0 for the filter tube
    QString description;
    QString code;
    int kol = 1;
    double euro = 0.0;
};

// The lines a configuration gives, in their order, with what the order
// decided on the way.
struct LineOrder
{
    // A list or row that gave no line although something was chosen, and why.
    struct LeftOut
    {
        QString list;
        QString reason;
        friend bool operator==(const LeftOut &, const LeftOut &) = default;
    };

    QList<OrderedLine> ordered;   // line n is ordered[n - 1]
    // The gauge kind the gauge list offers after the build ("id_type=1" or
    // "id_type=4"), empty when the build did not look at the gauge.
    QString gaugeFilter;
    // Whether the chosen gauge is among the rows of gaugeFilter; when not,
    // the gauge list shows no choice after the build.
    bool gaugeKept = true;
    // The last accessory kind the build walked ("id_type=2", "id_type=0",
    // "id_type=3"), empty when none.
    QString adapterFilter;
    QList<LeftOut> leftOut;
    // Plate and valve rows whose quantity is below 1: named in leftOut and
    // given no line, so no document says "0 ×"; the diagram still draws them.
    QList<OrderedLine> withoutQuantity;

    // The number of the first line of an origin (and of a plate or valve
    // row), 0 when the configuration gives no such line.
    int lineNumberOf(LineOrigin origin, int row = -1) const;
    // The plate or valve row's entry in withoutQuantity; null when it has a line.
    const OrderedLine *withoutQuantityOf(LineOrigin origin, int row) const;
    // One message naming every left-out list with its reason; empty when none.
    QString leftOutMessage() const;
};

// The fixed order of the specification's lines: motor, starter and its cable,
// pump, central plate, relief valve, coil and its socket, tank, suction filter
// with its tube and accessories, coupling, A01 plate, plates, valves,
// throttle, feet, return pipe, filler cap, gauge with its accessories,
// subplate accessories, remote control. It reads the catalogue and writes
// nothing, so that the specification builder and the circuit diagram, which
// labels each symbol with its line's number, follow one order: a change to
// it reaches both.
class SpecificationOrder
{
public:
    explicit SpecificationOrder(const QSqlDatabase &db);

    // Appends the configuration's lines to `into`. A failing read throws;
    // `into` then holds the lines made before it.
    void collect(const Configuration &configuration, LineOrder &into) const;

    // The gauge kind the gauge list offers for a tank type.
    static int gaugeKindFor(int tankType);
    // The filter that offers the gauges of a kind, for the kinds the gauge
    // list offers (plain and level gauges); empty for any other kind.
    static QString gaugeListFilterOfKind(int kind);

private:
    QSqlDatabase m_db;
};

} // namespace kvartson
