/*
 * Turns a configuration into a circuit model. The specification's line order gives each element
 * its line number and code, and the catalogue source supplies figures, voltages and valve schemes.
 * Builder appends elements and connections to the model and looks lines up in the order. Elements
 * are added in a fixed sequence (power section, central plate parts, stack, return pipe), and the
 * layout walks them in this order. Each valve scheme's symbol file is read at most once and
 * recorded in either symbols or missingSymbols.
 */
#include "circuit/circuitmodel.h"

#include "catalogue/circuitsource.h"
#include "catalogue/specificationorder.h"
#include "common/numbers.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

namespace kvartson {

namespace {

using Kind = CircuitElement::Kind;

// Holds the model and the order by reference, so both must outlive it.
class Builder
{
public:
    Builder(CircuitModel &model, const LineOrder &order) : m_model(model), m_order(order) {}

    // The element of an origin's line, with the line's code and number.
    int add(Kind kind, LineOrigin origin, int row = -1)
    {
        CircuitElement element;
        element.kind = kind;
        // Line numbers are 1-based, so line n sits at ordered[n - 1]. A number of 0 or less leaves
        // the element unnumbered and without a code.
        element.line = m_order.lineNumberOf(origin, row);
        if (element.line > 0)
            element.code = m_order.ordered[element.line - 1].code;
        return add(std::move(element));
    }
    int add(CircuitElement element)
    {
        m_model.elements << std::move(element);
        // The returned index is what connect and the layout's Symbol refer to.
        return int(m_model.elements.size()) - 1;
    }
    bool has(LineOrigin origin) const { return m_order.lineNumberOf(origin) > 0; }
    const OrderedLine *line(LineOrigin origin, int row = -1) const
    {
        const int n = m_order.lineNumberOf(origin, row);
        return n > 0 ? &m_order.ordered[n - 1] : nullptr;
    }
    void connect(int from, const QString &fromPort, int to, const QString &toPort)
    {
        m_model.connections.append({from, fromPort, to, toPort});
    }

private:
    CircuitModel &m_model;
    const LineOrder &m_order;
};

// Port names shared by several connections.
const QString P = QStringLiteral("P");
const QString T = QStringLiteral("T");

} // namespace

// The first element of that kind, or -1 when there is none.
int CircuitModel::indexOf(CircuitElement::Kind kind) const
{
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (elements[i].kind == kind)
            return int(i);
    }
    return -1;
}

const CircuitElement *CircuitModel::find(CircuitElement::Kind kind) const
{
    const int i = indexOf(kind);
    return i < 0 ? nullptr : &elements[i];
}

int CircuitModel::count(CircuitElement::Kind kind) const
{
    return int(std::count_if(elements.begin(), elements.end(),
                             [kind](const CircuitElement &e) { return e.kind == kind; }));
}

QString circuitSymbolFolder(const QString &workingDirectory)
{
    return QDir(workingDirectory).filePath(QStringLiteral("Images/circuit"));
}

bool readCircuitSymbol(const QString &path, CircuitSymbol &symbol)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    symbol.svg = file.readAll();
    QXmlStreamReader xml(symbol.svg);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            // Only the first start element is examined, and it must be the svg root.
            if (xml.name() != QLatin1String("svg"))
                return false;
            const QString positions = xml.attributes().value(QLatin1String("data-positions")).toString();
            // E.g. "ab" draws both positions, and "a" drops position b. An absent or empty
            // attribute leaves the defaults, both drawn.
            if (!positions.isEmpty()) {
                symbol.leftPosition = positions.contains(QLatin1Char('a'));
                symbol.rightPosition = positions.contains(QLatin1Char('b'));
            }
            return true;
        }
    }
    // Reached when the file holds no start element at all.
    return false;
}

CircuitModel buildCircuit(const QSqlDatabase &db, const Configuration &c, const QString &symbolFolder,
                          const CircuitTitle &title)
{
    LineOrder order;
    // Every line number and code below comes from this order, so it must be collected first.
    SpecificationOrder(db).collect(c, order);
    const CircuitSource source(db);

    CircuitModel model;
    model.title = title;
    Builder add(model, order);

    // Power section: a unit always has a motor, a pump and a tank, drawn
    // unlabelled while they are not chosen.
    const int motor = add.add(Kind::Motor, LineOrigin::Motor);
    // A note is added only when a motor is chosen, its power is known and the motor has a
    // specification line.
    if (const auto power = c.motor ? source.motorPower(c.motor) : std::nullopt; power && add.has(LineOrigin::Motor))
        model.elements[motor].note = Numbers::show(*power) + QStringLiteral(" кВт");
    // The element the pump's shaft joins: the motor, or the coupling when one sits between them.
    int shaft = motor;
    if (add.has(LineOrigin::Coupling)) {
        const int coupling = add.add(Kind::Coupling, LineOrigin::Coupling);
        add.connect(motor, QStringLiteral("shaft"), coupling, QStringLiteral("shaft"));
        shaft = coupling;
    }
    const int pump = add.add(Kind::Pump, LineOrigin::Pump);
    if (const auto volume = c.pump ? source.pumpDisplacement(c.pump) : std::nullopt; volume && add.has(LineOrigin::Pump))
        model.elements[pump].note = Numbers::show(*volume) + QStringLiteral(" см³/об");
    add.connect(shaft, QStringLiteral("shaft"), pump, QStringLiteral("shaft"));

    const int tank = add.add(Kind::Tank, LineOrigin::Tank);
    if (const auto volume = c.tank ? source.tankVolume(c.tank) : std::nullopt; volume && add.has(LineOrigin::Tank))
        model.elements[tank].note = QStringLiteral("%1 л").arg(*volume);
    // A chosen filter is drawn even without a specification line of its own.
    if (add.has(LineOrigin::SuctionFilter) || c.suctionFilter) {
        const int filter = add.add(Kind::SuctionFilter, LineOrigin::SuctionFilter);
        add.connect(tank, QStringLiteral("S"), filter, QStringLiteral("in"));
        add.connect(filter, QStringLiteral("out"), pump, QStringLiteral("S"));
    } else {
        add.connect(tank, QStringLiteral("S"), pump, QStringLiteral("S"));
    }
    if (add.has(LineOrigin::FillerCap))
        add.add(Kind::FillerCap, LineOrigin::FillerCap);

    // The central plate: its relief valve, unloaded by a solenoid when a coil
    // is chosen, the gauge on P and the throttle in P.
    if (add.has(LineOrigin::CentralPlate))
        add.add(Kind::CentralPlate, LineOrigin::CentralPlate);
    // The relief valve is always present, and stays unnumbered when it is not in the
    // specification.
    const int relief = add.add(Kind::ReliefValve, LineOrigin::ReliefValve);
    add.connect(pump, P, relief, P);
    add.connect(relief, T, tank, T);
    // A coil makes the relief valve solenoid-unloaded. Its voltage is copied to the coil element
    // as well.
    if (const OrderedLine *coil = add.line(LineOrigin::Coil)) {
        model.elements[relief].actuation = CircuitElement::Actuation::Solenoid;
        model.elements[relief].voltage = source.coilVoltage(coil->id);
        const int coilElement = add.add(Kind::Coil, LineOrigin::Coil);
        model.elements[coilElement].voltage = model.elements[relief].voltage;
        add.connect(coilElement, QStringLiteral("solenoid"), relief, QStringLiteral("solenoid"));
    }
    if (add.has(LineOrigin::Gauge)) {
        const int gauge = add.add(Kind::Gauge, LineOrigin::Gauge);
        add.connect(pump, P, gauge, P);
    }
    // The throttle, when present, takes the pump's place as the source of the stack's P.
    int pressure = pump; // the element whose P feeds what follows
    QString pressurePort = P;
    if (add.has(LineOrigin::Throttle)) {
        const int throttle = add.add(Kind::Throttle, LineOrigin::Throttle);
        add.connect(pump, P, throttle, QStringLiteral("in"));
        pressure = throttle;
        pressurePort = QStringLiteral("out");
    }

    // The stack: the inlet plate, then a station per valve (k per row of
    // quantity k) with the sandwich plates between them, then the end plate.
    int returning = relief; // the element whose T the return pipe carries
    // The stack is built only when valves and plates are enabled and something would stand on it.
    if (c.valvesAndPlates && (!c.valves.isEmpty() || !c.plates.isEmpty() || add.has(LineOrigin::FirstPlate))) {
        QList<int> stack;
        if (add.has(LineOrigin::FirstPlate))
            stack << add.add(Kind::InletPlate, LineOrigin::FirstPlate);
        const QStringList levers = source.leverVoltages();
        QList<CircuitElement> stations;
        for (qsizetype row = 0; row < c.valves.size(); ++row) {
            // A row without a quantity has no numbered line. The order's fallback still names its
            // catalogue item.
            const OrderedLine *line = add.line(LineOrigin::Valve, int(row));
            if (!line)
                line = order.withoutQuantityOf(LineOrigin::Valve, int(row));
            if (!line)
                continue;
            CircuitElement valve;
            valve.kind = Kind::Valve;
            valve.line = order.lineNumberOf(LineOrigin::Valve, int(row));
            // A row without a quantity has no line to name: drawn unlabelled.
            valve.code = valve.line > 0 ? line->code : QString();
            valve.scheme = source.valveScheme(line->id);
            valve.voltage = c.valves[row].voltage;
            // A voltage text listed among the lever voltages means a lever. Any other text,
            // including an empty one, means a solenoid.
            valve.actuation = levers.contains(valve.voltage) ? CircuitElement::Actuation::Lever
                                                            : CircuitElement::Actuation::Solenoid;
            // Each scheme code is looked up once. An empty scheme or an unreadable file puts the
            // code in missingSymbols.
            if (!model.symbols.contains(valve.scheme) && !model.missingSymbols.contains(valve.scheme)) {
                CircuitSymbol symbol;
                if (!valve.scheme.isEmpty()
                    && readCircuitSymbol(QDir(symbolFolder).filePath(valve.scheme + QStringLiteral(".svg")), symbol))
                    model.symbols.insert(valve.scheme, symbol);
                else
                    model.missingSymbols << valve.scheme;
            }
            // An empty quantity still names a valve the stack carries.
            for (int k = 0; k < std::max(1, c.valves[row].quantity); ++k)
                stations << valve;
        }
        QList<CircuitElement> plates;
        for (qsizetype row = 0; row < c.plates.size(); ++row) {
            const OrderedLine *line = add.line(LineOrigin::Plate, int(row));
            if (!line)
                line = order.withoutQuantityOf(LineOrigin::Plate, int(row));
            if (!line)
                continue;
            CircuitElement plate;
            plate.kind = Kind::Subplate;
            plate.line = order.lineNumberOf(LineOrigin::Plate, int(row));
            plate.code = plate.line > 0 ? line->code : QString();
            for (int k = 0; k < std::max(1, c.plates[row].quantity); ++k)
                plates << plate;
        }
        // Interleaves stations and plates: two valves and three plates give S1 P1 S2 P2 P3.
        for (qsizetype i = 0; i < std::max(stations.size(), plates.size()); ++i) {
            if (i < stations.size()) {
                // Station numbers follow the stations' positions, counted from 1.
                stations[i].station = int(i) + 1;
                stack << add.add(stations[i]);
            }
            if (i < plates.size())
                stack << add.add(plates[i]);
        }
        CircuitElement end;
        end.kind = Kind::EndPlate;
        stack << add.add(end);
        // The stack is fed at its first element, which is the inlet plate when there is one.
        add.connect(pressure, pressurePort, stack.first(), P);
        // P passes forward along the stack and T comes back, so the return leaves from the stack's
        // first element.
        for (qsizetype i = 1; i < stack.size(); ++i) {
            add.connect(stack[i - 1], P, stack[i], P);
            add.connect(stack[i], T, stack[i - 1], T);
        }
        returning = stack.first();
    }
    // The return pipe is always present, carrying T from the stack or the relief valve into the
    // tank.
    const int pipe = add.add(Kind::ReturnPipe, LineOrigin::ReturnPipe);
    add.connect(returning, T, pipe, QStringLiteral("in"));
    add.connect(pipe, QStringLiteral("out"), tank, QStringLiteral("R"));
    return model;
}

} // namespace kvartson
