/*
 * Places a circuit model's symbols, lines, junctions, texts, balloons and title block on a plan in
 * millimetres, in one pass over the elements. Power-section elements go to fixed coordinates taken
 * from the constants below. Stack elements (inlet and sub plates, valves, end plate) go left to
 * right from stackLeft, and each one moves a running x on by its own width. After the pass, the P
 * and T lines are drawn out to where the stack ended, then the suction line and the title block
 * are placed, and the bounds are taken around everything. Placer only appends to the layout's
 * lists.
 */
#include "circuit/circuitlayout.h"

#include <QLocale>

#include <algorithm>

namespace kvartson {

namespace {

using Kind = CircuitElement::Kind;

// The power section's fixed places: the motor left of the pump, the relief
// valve right of the pump's riser draining straight into the tank, the gauge
// and the throttle on P before the stack.
constexpr double pressureY = 62;     // the P line
// 8 mm below P. The relief valve taps the pump's riser at this height, and each valve's B port
// drops to it.
constexpr double returnY = 70;       // the T line
constexpr double pumpX = 50;
constexpr double pumpY = 104;
constexpr double motorX = 22;
// Radius of the motor's and the pump's circles.
constexpr double symbolRadius = 6;
// The tank is the rectangle from x 5 to 125 and y 120 to 142. Its bottom is the lowest point the
// bounds allow for, unless the title block reaches lower.
constexpr double tankTop = 120;
constexpr double tankBottom = 142;
constexpr double tankLeft = 5;
constexpr double tankRight = 125;
constexpr double reliefX = 80;
// The relief body spans y 74 to 84, between T at 70 and the tank at 120.
constexpr double reliefTop = 74;
constexpr double gaugeX = 96;
constexpr double throttleX = 108;
constexpr double returnX = 120;
// 15 mm right of returnX. With no stack, P and T stop 6 mm before this point, at x 129.
constexpr double stackLeft = 135;

// The stack's.
constexpr double stationWidth = 46;  // a valve with its operators and room for texts
constexpr double bodyWidth = 30;     // the symbol set's 180 x 60 at 6 units to the millimetre
constexpr double bodyHeight = 10;
constexpr double bodyTop = 30;
// A and B lie 5 mm apart, either side of the body's middle at 15.
constexpr double portA = 12.5;       // from the body's left edge
constexpr double portB = 17.5;
// Port stubs rise from the body's top at 30 to here, and their labels sit just above.
constexpr double portsTop = 20;
constexpr double plateWidth = 14;
// Plates span y 54 to 78, so they cross both P at 62 and T at 70.
constexpr double plateTop = 54;
constexpr double plateBottom = 78;
constexpr double endWidth = 8;

// The same letter height as the default of CircuitLayout::Text.
constexpr double textSize = 2.5;
constexpr double titleWidth = 130;
// Height of one title-block row. The block's height is this times the row count.
constexpr double titleRow = 6;

// Holds the layout by reference, so it must not outlive it. It keeps no state of its own.
class Placer
{
public:
    explicit Placer(CircuitLayout &layout) : m_layout(layout) {}

    void symbol(int element, const QRectF &rect) { m_layout.symbols.append({element, rect}); }
    void line(std::initializer_list<QPointF> points) { m_layout.lines << QPolygonF(points); }
    void pilot(std::initializer_list<QPointF> points) { m_layout.pilotLines << QPolygonF(points); }
    void junction(const QPointF &at) { m_layout.junctions << at; }
    void text(const QPointF &at, const QString &text, Qt::Alignment align, double size = textSize,
              bool bold = false, bool vertical = false)
    {
        // Empty codes, notes and voltages leave no text, so unchosen elements are drawn bare.
        if (!text.isEmpty())
            m_layout.texts.append({at, text, align, size, bold, vertical});
    }
    void balloon(const CircuitElement &element, const QPointF &centre, const QPointF &leaderTo)
    {
        // Only elements with a specification line get a numbered balloon.
        if (element.line > 0)
            m_layout.balloons.append({centre, element.line, leaderTo});
    }

private:
    CircuitLayout &m_layout;
};

const Qt::Alignment leftBottom = Qt::AlignLeft | Qt::AlignBottom;
const Qt::Alignment centreBottom = Qt::AlignHCenter | Qt::AlignBottom;
const Qt::Alignment centreTop = Qt::AlignHCenter | Qt::AlignTop;
const Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
const Qt::Alignment rightTop = Qt::AlignRight | Qt::AlignTop;
const Qt::Alignment leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

// Elements are placed in model order. For the stack this order becomes the left-to-right order,
// because x only grows.
CircuitLayout layOutCircuit(const CircuitModel &model)
{
    CircuitLayout layout;
    Placer place(layout);

    // Starting at stackLeft means no stack elements give the stack zero width.
    double stackRight = stackLeft;
    bool hasStack = false;
    bool throttle = false;
    double x = stackLeft;
    for (qsizetype i = 0; i < model.elements.size(); ++i) {
        const CircuitElement &e = model.elements[i];
        const int index = int(i);
        switch (e.kind) {
        case Kind::Motor: {
            place.symbol(index, QRectF(motorX - symbolRadius, pumpY - symbolRadius, 2 * symbolRadius, 2 * symbolRadius));
            place.text({4, pumpY - symbolRadius - 5}, e.code, leftBottom);
            place.text({4, pumpY - symbolRadius - 1.5}, e.note, leftBottom);
            place.balloon(e, {motorX - symbolRadius - 5, pumpY}, {motorX - symbolRadius, pumpY});
            // The shaft to the pump, drawn as the double line of a mechanical link.
            place.line({{motorX + symbolRadius, pumpY - 0.6}, {pumpX - symbolRadius, pumpY - 0.6}});
            // The second rail of the shaft, 1.2 mm from the first.
            place.line({{motorX + symbolRadius, pumpY + 0.6}, {pumpX - symbolRadius, pumpY + 0.6}});
            break;
        }
        case Kind::Coupling: {
            // (22 + 50) / 2 = 36, halfway along the shaft between motor and pump.
            const double middle = (motorX + pumpX) / 2;
            place.symbol(index, QRectF(middle - 3.5, pumpY - 3, 7, 6));
            place.balloon(e, {middle, pumpY + 10}, {middle, pumpY + 3});
            place.text({middle, pumpY + 13.5}, e.code, centreTop, 2.2);
            break;
        }
        case Kind::Pump:
            place.symbol(index, QRectF(pumpX - symbolRadius, pumpY - symbolRadius, 2 * symbolRadius, 2 * symbolRadius));
            // The riser goes from the pump circle's top at 98 up to P at 62.
            place.line({{pumpX, pumpY - symbolRadius}, {pumpX, pressureY}});
            place.text({pumpX + symbolRadius + 2, pumpY + 1.5}, e.code, leftBottom);
            place.text({pumpX + symbolRadius + 2, pumpY + 2.5}, e.note, leftTop);
            place.balloon(e, {pumpX + symbolRadius + 4, pumpY - 8}, {pumpX + symbolRadius * 0.7, pumpY - symbolRadius * 0.7});
            break;
        case Kind::Tank:
            place.symbol(index, QRectF(tankLeft, tankTop, tankRight - tankLeft, tankBottom - tankTop));
            place.text({returnX - 3, tankBottom - 2}, e.note, Qt::AlignRight | Qt::AlignBottom);
            // The code goes 4 mm above the note. Both are right-aligned 3 mm left of the return
            // pipe.
            place.text({returnX - 3, tankBottom - 6}, e.code, Qt::AlignRight | Qt::AlignBottom);
            place.balloon(e, {tankRight + 5, tankBottom - 4}, {tankRight, tankBottom - 4});
            break;
        case Kind::SuctionFilter:
            // The filter spans y 127 to 135 under the pump. The suction lines drawn after the loop
            // end at exactly these edges.
            place.symbol(index, QRectF(pumpX - 4, 127, 8, 8));
            place.text({pumpX + 6, 131}, e.code, leftMiddle);
            place.balloon(e, {pumpX - 9, 131}, {pumpX - 4, 131});
            break;
        case Kind::FillerCap:
            place.symbol(index, QRectF(tankLeft + 5, tankTop - 6, 8, 6));
            place.text({tankLeft + 4, tankTop + 2}, e.code, leftTop, 2.2);
            place.balloon(e, {tankLeft + 9, tankTop - 11}, {tankLeft + 9, tankTop - 6});
            break;
        case Kind::ReturnPipe:
            // 12 mm down from the tank's top, the same depth at which the T line ends.
            place.symbol(index, QRectF(returnX - 1, tankTop, 2, 12));
            place.text({returnX + 2, tankTop - 15}, e.code, leftMiddle);
            place.balloon(e, {returnX + 6, tankTop - 8}, {returnX, tankTop - 5});
            break;
        case Kind::CentralPlate:
            // A fixed frame, x 54 to 124 and y 36 to 92. It encloses the fixed places of the
            // relief valve, the gauge and the throttle.
            place.symbol(index, QRectF(54, 36, 70, 56));
            place.text({64, 35}, e.code, leftBottom);
            place.balloon(e, {59, 32}, {59, 36});
            break;
        case Kind::ReliefValve: {
            place.symbol(index, QRectF(reliefX - 5, reliefTop, 10, 10));
            // Taps the riser at T's height, runs right to reliefX, then goes down to the body's
            // top at 74.
            place.line({{pumpX, returnY}, {reliefX, returnY}, {reliefX, reliefTop}});
            place.junction({pumpX, returnY});
            // From the body's bottom at 84 into the tank at 126.
            place.line({{reliefX, reliefTop + 10}, {reliefX, tankTop + 6}});
            place.text({reliefX + 11, reliefTop + 6}, e.code, leftMiddle);
            place.balloon(e, {reliefX + 10, reliefTop - 5.5}, {reliefX + 5, reliefTop});
            if (e.actuation == CircuitElement::Actuation::Solenoid)
                place.text({reliefX - 12, reliefTop + 8}, e.voltage, Qt::AlignRight | Qt::AlignTop, 2.2);
            break;
        }
        // The coil has no symbol of its own. Its code ends just above the relief's voltage text,
        // at 7 versus 8, so the two stack on the relief's left.
        case Kind::Coil:
            place.text({reliefX - 12, reliefTop + 7}, e.code, Qt::AlignRight | Qt::AlignBottom, 2.2);
            place.balloon(e, {reliefX - 7.5, reliefTop + 14}, {reliefX - 7.5, reliefTop + 9});
            break;
        case Kind::Gauge:
            place.symbol(index, QRectF(gaugeX - 5, 40, 10, 10));
            // The stem runs from P up to the gauge's bottom edge at 50.
            place.line({{gaugeX, pressureY}, {gaugeX, 50}});
            place.junction({gaugeX, pressureY});
            place.text({gaugeX + 6, 45}, e.code, leftMiddle);
            place.balloon(e, {gaugeX - 10, 42}, {gaugeX - 5, 44});
            break;
        case Kind::Throttle:
            // Remembered so that P is drawn in two pieces around the throttle after the loop.
            throttle = true;
            place.symbol(index, QRectF(throttleX - 4, pressureY - 4, 8, 8));
            place.text({throttleX, pressureY + 4.5}, e.code, centreTop, 2.2);
            place.balloon(e, {throttleX, pressureY - 9}, {throttleX, pressureY - 4});
            break;
        case Kind::InletPlate:
        case Kind::Subplate: {
            hasStack = true;
            // Inset 2 mm on each side of its 14 mm slot, so 10 mm wide.
            const QRectF rect(x + 2, plateTop, plateWidth - 4, plateBottom - plateTop);
            place.symbol(index, rect);
            place.text({rect.center().x(), plateBottom + 1}, e.code, centreTop, 2.2);
            place.balloon(e, {rect.center().x(), plateTop - 6}, {rect.center().x(), plateTop});
            x += plateWidth;
            break;
        }
        case Kind::Valve: {
            hasStack = true;
            // Centres the body in its station: (46 - 30) / 2 = 8. For example, a first valve at x
            // 149 has its body at 157, A at 169.5 and B at 174.5.
            const double left = x + (stationWidth - bodyWidth) / 2;
            place.symbol(index, QRectF(left, bodyTop, bodyWidth, bodyHeight));
            const double a = left + portA;
            const double b = left + portB;
            // A drops from the body's bottom at 40 to P, and B drops to T, each with a junction
            // dot.
            place.line({{a, bodyTop + bodyHeight}, {a, pressureY}});
            place.line({{b, bodyTop + bodyHeight}, {b, returnY}});
            place.junction({a, pressureY});
            place.junction({b, returnY});
            place.line({{a, bodyTop}, {a, portsTop}});
            place.line({{b, bodyTop}, {b, portsTop}});
            // Port labels carry the station number, e.g. A1 and B1 for the first valve.
            place.text({a - 0.5, portsTop - 0.5}, QStringLiteral("A%1").arg(e.station), Qt::AlignRight | Qt::AlignBottom);
            place.text({b + 0.5, portsTop - 0.5}, QStringLiteral("B%1").arg(e.station), leftBottom);
            place.text({left + bodyWidth / 2, portsTop - 5}, e.code, centreBottom, 2.2);
            if (e.actuation == CircuitElement::Actuation::Solenoid)
                place.text({b + 1.5, bodyTop + bodyHeight + 1.5}, e.voltage, leftTop, 2.2);
            // The leader ends in the neutral position, which every symbol draws.
            place.balloon(e, {left + 5, 51}, {left + 11, bodyTop + bodyHeight});
            x += stationWidth;
            break;
        }
        case Kind::EndPlate:
            hasStack = true;
            // Inset 1 mm at the sides and 2 mm at the top and bottom of its 8 mm slot.
            place.symbol(index, QRectF(x + 1, plateTop + 2, endWidth - 2, plateBottom - plateTop - 4));
            x += endWidth;
            break;
        }
    }
    stackRight = x;

    // P from the pump, through the throttle, into the stack (or to the
    // central plate's outlet); T from the stack back into the tank.
    const double pressureEnd = hasStack ? stackRight - endWidth + 1 : stackLeft - 6;
    if (throttle) {
        place.line({{pumpX, pressureY}, {throttleX - 4, pressureY}});
        place.line({{throttleX + 4, pressureY}, {pressureEnd, pressureY}});
    } else {
        place.line({{pumpX, pressureY}, {pressureEnd, pressureY}});
    }
    const double returnEnd = hasStack ? stackRight - endWidth + 1 : stackLeft - 6;
    // T runs left to the return pipe, then down to its bottom at 132.
    place.line({{returnEnd, returnY}, {returnX, returnY}, {returnX, tankTop + 12}});
    // With no stack, P and T are labelled at their open ends. With a stack, they are labelled just
    // left of it.
    if (!hasStack) {
        place.text({stackLeft - 5, pressureY}, QStringLiteral("P"), leftMiddle);
        place.text({stackLeft - 5, returnY}, QStringLiteral("T"), leftMiddle);
    } else {
        place.text({stackLeft - 1, pressureY - 0.5}, QStringLiteral("P"), Qt::AlignRight | Qt::AlignBottom);
        place.text({stackLeft - 1, returnY - 0.5}, QStringLiteral("T"), Qt::AlignRight | Qt::AlignBottom);
    }
    // Suction: from the filter (or the tank) up into the pump.
    place.line({{pumpX, pumpY + symbolRadius}, {pumpX, model.find(Kind::SuctionFilter) ? 127.0 : 134.0}});
    // The second stretch runs from the filter's bottom at 135 down into the tank. Without a
    // filter, the line above goes straight to 134.
    if (model.find(Kind::SuctionFilter))
        place.line({{pumpX, 135}, {pumpX, 138}});

    // Title block: the company's lines, the drawing's name, the file, the date.
    QStringList rows = model.title.companyHeader;
    rows << QStringLiteral("Схема гидравлическая принципиальная");
    // An unsaved configuration shows a fixed text in place of the file name.
    rows << (model.title.fileName.isEmpty() ? QStringLiteral("Конфигурация не сохранена") : model.title.fileName);
    rows << QLocale().toString(model.title.date, QStringLiteral("dd.MM.yyyy"));
    // Aligns the block's right edge with the stack's, but never starts it closer than 8 mm past
    // stackLeft. Example: stackRight 203 gives max(143, 73) = 143, and stackRight 400 gives 270.
    const double titleLeft = std::max(stackLeft + 8, stackRight - titleWidth);
    // Below the plates' bottom at 78 and the codes under them.
    const double titleTop = 96;
    layout.titleBlock = QRectF(titleLeft, titleTop, titleWidth, rows.size() * titleRow);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Only the first row, and only when a company header exists, is bold and 3.2 high. Every
        // other row is 2.8.
        const bool company = i == 0 && !model.title.companyHeader.isEmpty();
        place.text({titleLeft + 2, titleTop + (i + 0.5) * titleRow}, rows[i], leftMiddle, company ? 3.2 : 2.8, company);
        // A rule at the top of every row except the first.
        if (i > 0)
            layout.titleRows << titleTop + i * titleRow;
    }

    // The stations' codes are the highest texts, the tank or the title block the lowest.
    const double top = hasStack ? 9 : 28;
    // A 4 mm margin at the right and bottom. The left edge is 0, and the top is 9 or 28, above the
    // highest texts.
    layout.bounds = QRectF(0, top, std::max(stackRight, layout.titleBlock.right()) + 4,
                           std::max(tankBottom, layout.titleBlock.bottom()) + 4 - top);
    return layout;
}

} // namespace kvartson
