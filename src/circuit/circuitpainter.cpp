/*
 * Draws a laid-out circuit diagram with QPainter in millimetre coordinates and exports it as SVG
 * or PDF. paintAll paints the layout's parts in a fixed order, and paintSymbol picks a drawing
 * helper by each element's kind; valves use the model's SVG symbol for their scheme or a generic
 * three-box drawing. paintCircuit scales that millimetre drawing into any target rectangle and
 * serves the screen, printers and PDF. circuitSvg paints everything except the valve bodies
 * through QSvgGenerator, then inserts one group per valve into the SVG text just before its
 * closing tag. Both export paths write the finished bytes through writeFile, which throws
 * UserError on failure.
 */
#include "circuit/circuitpainter.h"

#include "common/usererror.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace kvartson {

namespace {

using Kind = CircuitElement::Kind;

// Main stroke width for symbol outlines and main lines.
constexpr double lineWidth = 0.35;  // millimetres
// Width for actuators, springs, arrows, pilot lines and title rows.
constexpr double thinWidth = 0.25;
// Text is drawn at a hundred units to the millimetre with a font of a whole
// pixel size in them, so that letters keep their shape at any zoom.
constexpr double textUnits = 100.0;
// The symbol set's units: a 180 x 60 symbol fills a 30 x 10 mm body.
constexpr double symbolUnitsPerMm = 6.0;

// The pixel size is in text units, so a letter height of 3.0 mm gives int(300 / 0.72) = 416;
// std::max keeps sizes at or near zero at 1.
QFont textFont(double size, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, int(size * textUnits / 0.72))); // letter height to em size
    font.setBold(bold);
    // Without hinting, glyph outlines are not snapped to device pixels, so the scaled text keeps
    // the same shape on screen, in PDF and in SVG.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Places one text at its anchor, reading bottom to top when vertical, and offsets it by its
// alignment flags measured with the same font. Horizontal: left by default, right shifts by the
// whole advance, centre by half. Vertical: with neither top nor centre set, the baseline sits one
// descent above the anchor, so the lowest descender touches it.
void drawText(QPainter &painter, const CircuitLayout::Text &text)
{
    painter.save();
    painter.translate(text.at);
    if (text.vertical)
        painter.rotate(-90);
    // Scaling after the rotation keeps the text units in the rotated frame, so the font metrics
    // below are in the same units as the drawing position.
    painter.scale(1 / textUnits, 1 / textUnits);
    const QFont font = textFont(text.size, text.bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text.text);
    double x = 0;
    if (text.align & Qt::AlignRight)
        x = -width;
    else if (text.align & Qt::AlignHCenter)
        x = -width / 2;
    double baseline = 0;
    if (text.align & Qt::AlignTop)
        baseline = metrics.ascent();
    else if (text.align & Qt::AlignVCenter)
        baseline = (metrics.ascent() - metrics.descent()) / 2;
    else
        baseline = -metrics.descent();
    painter.drawText(QPointF(x, baseline), text.text);
    painter.restore();
}

// Flat caps end strokes exactly at their endpoints, and miter joins keep polyline corners sharp.
QPen pen(double width = lineWidth, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(Qt::black, width, style, Qt::FlatCap, Qt::MiterJoin);
    return p;
}

// Builds a filled triangle with its point at tip: two copies of the line from tip toward from are
// cut to size and turned 20° either way, and their far ends form the base.
void arrowHead(QPainter &painter, const QPointF &from, const QPointF &tip, double size = 1.6)
{
    const QLineF line(tip, from);
    QLineF side1 = line;
    side1.setLength(size);
    side1.setAngle(line.angle() + 20);
    QLineF side2 = line;
    side2.setLength(size);
    side2.setAngle(line.angle() - 20);
    QPolygonF head {tip, side1.p2(), side2.p2()};
    painter.save();
    painter.setBrush(Qt::black);
    painter.setPen(pen(thinWidth));
    painter.drawPolygon(head);
    painter.restore();
}

// A zigzag spring from `from` outward over `length` millimetres.
void spring(QPainter &painter, const QPointF &from, double length, double direction)
{
    // Four teeth at (i − 0.5)/4 of the length, alternating 1.5 mm above and below. For example,
    // length 4 and direction 1 from x = 0 give teeth at 0.5, 1.5, 2.5 and 3.5, ending at 4. The
    // thin pen stays set afterwards, so callers set their own pen again.
    QPolygonF zigzag;
    zigzag << from;
    const int teeth = 4;
    for (int i = 1; i <= teeth; ++i) {
        const double x = from.x() + direction * length * (i - 0.5) / teeth;
        zigzag << QPointF(x, from.y() + (i % 2 ? -1.5 : 1.5));
    }
    zigzag << QPointF(from.x() + direction * length, from.y());
    painter.setPen(pen(thinWidth));
    painter.drawPolyline(zigzag);
}

// A solenoid: a box with a diagonal, against `edge` on the side `direction`.
void solenoid(QPainter &painter, const QPointF &edge, double direction)
{
    // A 5 × 4 mm box centred on the edge's height, reaching left of the edge when direction is
    // negative and right of it otherwise.
    const QRectF box(direction < 0 ? edge.x() - 5 : edge.x(), edge.y() - 2, 5, 4);
    painter.setPen(pen(thinWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    // The diagonal runs from the outer bottom corner to the top corner that touches the edge.
    painter.drawLine(direction < 0 ? box.bottomLeft() : box.bottomRight(),
                     direction < 0 ? box.topRight() : box.topLeft());
}

void lever(QPainter &painter, const QPointF &edge, double direction)
{
    painter.setPen(pen(thinWidth));
    painter.setBrush(Qt::NoBrush);
    const QPointF pivot(edge.x() + direction * 3, edge.y());
    painter.drawLine(edge, pivot);
    painter.drawLine(pivot, QPointF(pivot.x() + direction * 2, pivot.y() - 4));
    painter.drawEllipse(QPointF(pivot.x() + direction * 2.3, pivot.y() - 4.6), 0.7, 0.7);
}

// The generic symbol of a scheme without a file: three positions, the code
// in the middle one.
void genericValve(QPainter &painter, const QRectF &body, const QString &scheme)
{
    painter.setPen(pen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(body);
    const double third = body.width() / 3;
    painter.drawLine(QPointF(body.left() + third, body.top()), QPointF(body.left() + third, body.bottom()));
    painter.drawLine(QPointF(body.left() + 2 * third, body.top()), QPointF(body.left() + 2 * third, body.bottom()));
    // An empty scheme code is shown as "?".
    drawText(painter, {body.center(), scheme.isEmpty() ? QStringLiteral("?") : scheme,
                       Qt::AlignCenter, 3.0, true, false});
}

// Looks up the symbol by scheme code; with no symbol, both outer positions count as present. Where
// a symbol lacks an outer position, its actuator edge moves one third inward. For example, a 30 mm
// body at x 0–30 with no left position gets its left edge at x = 10. With withBody false, only the
// actuators are drawn, which the SVG export uses before adding the bodies itself.
void valve(QPainter &painter, const CircuitModel &model, const CircuitElement &e, const QRectF &body,
           bool withBody)
{
    const auto symbol = model.symbols.constFind(e.scheme);
    const bool found = symbol != model.symbols.constEnd();
    const bool left = !found || symbol->leftPosition;
    const bool right = !found || symbol->rightPosition;
    if (withBody) {
        if (found) {
            QSvgRenderer renderer(symbol->svg);
            renderer.render(&painter, body);
        } else {
            genericValve(painter, body, e.scheme);
        }
    }
    const double third = body.width() / 3;
    const QPointF leftEdge(left ? body.left() : body.left() + third, body.center().y());
    const QPointF rightEdge(right ? body.right() : body.right() - third, body.center().y());
    const bool threePositions = left && right;
    // A lever valve gets the lever and one spring, then returns, so it never gets solenoids.
    if (e.actuation == CircuitElement::Actuation::Lever) {
        lever(painter, leftEdge, -1);
        if (threePositions)
            spring(painter, rightEdge, 4, 1);
        else
            spring(painter, left ? rightEdge : leftEdge, 4, left ? 1 : -1);
        return;
    }
    // A side with a position gets a solenoid, plus on three-position valves a 3 mm spring beyond
    // the 5 mm box. A side without one gets only a 4 mm spring.
    const auto side = [&](const QPointF &edge, double direction, bool operated) {
        if (operated) {
            solenoid(painter, edge, direction);
            if (threePositions)
                spring(painter, QPointF(edge.x() + direction * 5, edge.y()), 3, direction);
        } else {
            spring(painter, edge, 4, direction);
        }
    };
    side(leftEdge, -1, left);
    side(rightEdge, 1, right);
}

// Draws the box with an arrow 2 mm right of centre, a dashed pilot line that leaves above the box
// and enters its left side 2.5 mm below the top, and a spring on the right crossed by a diagonal
// arrow. A solenoid is added on the left, 2 mm below centre, only for solenoid actuation.
void reliefValve(QPainter &painter, const CircuitElement &e, const QRectF &r)
{
    painter.setPen(pen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    const double x = r.center().x() + 2;
    painter.setPen(pen(thinWidth));
    painter.drawLine(QPointF(x, r.top() + 1), QPointF(x, r.bottom() - 1.5));
    arrowHead(painter, QPointF(x, r.top()), QPointF(x, r.bottom() - 1));
    // The pilot from the inlet pushes against the spring.
    painter.setPen(pen(thinWidth, Qt::DashLine));
    painter.drawPolyline(QPolygonF {QPointF(r.center().x(), r.top() - 2), QPointF(r.left() - 2, r.top() - 2),
                                    QPointF(r.left() - 2, r.top() + 2.5), QPointF(r.left(), r.top() + 2.5)});
    spring(painter, QPointF(r.right(), r.center().y()), 4, 1);
    // The spring left its own pen set, so the thin pen is set again here.
    painter.setPen(pen(thinWidth));
    painter.drawLine(QPointF(r.right() + 0.5, r.center().y() + 2.5), QPointF(r.right() + 4, r.center().y() - 2.5));
    arrowHead(painter, QPointF(r.right() + 0.5, r.center().y() + 2.5), QPointF(r.right() + 4.3, r.center().y() - 2.9), 1.2);
    if (e.actuation == CircuitElement::Actuation::Solenoid)
        solenoid(painter, QPointF(r.left(), r.center().y() + 2), -1);
}

// The pen and brush are reset first because the helpers and earlier cases leave theirs set. Coil
// draws nothing here.
void paintSymbol(QPainter &painter, const CircuitModel &model, const CircuitElement &e, const QRectF &r,
                 bool valveBodies)
{
    painter.setPen(pen());
    painter.setBrush(Qt::NoBrush);
    switch (e.kind) {
    case Kind::Motor:
        painter.drawEllipse(r);
        drawText(painter, {r.center(), QStringLiteral("M"), Qt::AlignCenter, 4.0, true, false});
        break;
    case Kind::Coupling:
        painter.setPen(pen(thinWidth));
        painter.drawRect(r);
        break;
    case Kind::Pump: {
        painter.drawEllipse(r);
        const QPointF top(r.center().x(), r.top());
        painter.setBrush(Qt::black);
        // A filled triangle, 4 mm wide and 3.4 mm high, points up from the circle's top point.
        painter.drawPolygon(QPolygonF {top, QPointF(top.x() - 2, top.y() + 3.4), QPointF(top.x() + 2, top.y() + 3.4)});
        break;
    }
    case Kind::Tank:
        painter.drawPolyline(QPolygonF {r.topLeft(), r.bottomLeft(), r.bottomRight(), r.topRight()});
        break;
    case Kind::SuctionFilter: {
        const QPointF c = r.center();
        painter.drawPolygon(QPolygonF {QPointF(c.x(), r.top()), QPointF(r.right(), c.y()), QPointF(c.x(), r.bottom()),
                                       QPointF(r.left(), c.y())});
        painter.setPen(pen(thinWidth, Qt::DashLine));
        painter.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        break;
    }
    case Kind::FillerCap:
        // The cap body starts 2 mm below the top and is inset 1 mm on each side, with the bar and
        // stem above it.
        painter.drawRect(QRectF(r.left() + 1, r.top() + 2, r.width() - 2, r.height() - 2));
        painter.drawLine(QPointF(r.left(), r.top() + 2), QPointF(r.right(), r.top() + 2));
        painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + 2));
        break;
    case Kind::ReturnPipe:
        arrowHead(painter, QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    case Kind::CentralPlate: {
        QPen border = pen(thinWidth, Qt::DashDotLine);
        painter.setPen(border);
        painter.drawRect(r);
        break;
    }
    case Kind::ReliefValve:
        reliefValve(painter, e, r);
        break;
    case Kind::Coil:
        break;
    case Kind::Gauge: {
        // The white fill hides any line drawn under the gauge, since lines are painted before
        // symbols.
        painter.setBrush(Qt::white);
        painter.drawEllipse(r);
        painter.setPen(pen(thinWidth));
        const QPointF from(r.left() + 2, r.bottom() - 2);
        const QPointF tip(r.right() - 1.8, r.top() + 1.8);
        painter.drawLine(from, tip);
        arrowHead(painter, from, tip, 1.4);
        break;
    }
    case Kind::Throttle: {
        const QPointF c = r.center();
        painter.setPen(pen(thinWidth));
        QPainterPath path;
        // Two curves bow toward the centre line from 1 mm inside the top and bottom, with a
        // diagonal arrow drawn across them.
        path.moveTo(r.left(), r.top() + 1);
        path.quadTo(c.x(), c.y() + 1.2, r.right(), r.top() + 1);
        path.moveTo(r.left(), r.bottom() - 1);
        path.quadTo(c.x(), c.y() - 1.2, r.right(), r.bottom() - 1);
        painter.drawPath(path);
        painter.setPen(pen());
        painter.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        painter.setPen(pen(thinWidth));
        const QPointF from(r.left(), r.bottom() + 1);
        const QPointF tip(r.right(), r.top() - 1);
        painter.drawLine(from, tip);
        arrowHead(painter, from, tip, 1.3);
        break;
    }
    case Kind::InletPlate:
    case Kind::EndPlate:
        painter.setPen(pen());
        painter.drawRect(r);
        break;
    case Kind::Subplate:
        painter.setPen(pen(thinWidth, Qt::DashLine));
        painter.drawRect(r);
        break;
    case Kind::Valve:
        valve(painter, model, e, r, valveBodies);
        break;
    }
}

// The leader is drawn only when its end lies outside the circle, and it starts on the circle's
// edge at the fraction radius / length along it. For a 10 mm leader, that is radius / 10 of the
// way. A 0.35 mm dot marks the end it points to.
void paintBalloon(QPainter &painter, const CircuitLayout::Balloon &balloon)
{
    const double radius = CircuitLayout::balloonRadius;
    QLineF leader(balloon.centre, balloon.leaderTo);
    painter.setPen(pen(thinWidth));
    if (leader.length() > radius) {
        QLineF outside = leader;
        outside.setP1(leader.pointAt(radius / leader.length()));
        painter.drawLine(outside);
        painter.setBrush(Qt::black);
        painter.drawEllipse(balloon.leaderTo, 0.35, 0.35);
    }
    painter.setBrush(Qt::white);
    // The white fill covers whatever lies under the balloon, because balloons are painted after
    // everything else except the title block.
    painter.drawEllipse(balloon.centre, radius, radius);
    drawText(painter, {balloon.centre, QString::number(balloon.line), Qt::AlignCenter, 2.6, false, false});
}

// Paints in layers: main lines, dashed pilot lines, junction dots, symbols, texts, balloons, then
// the title block frame and row lines. Later layers cover earlier ones. Each symbol's element
// index must be valid in model.elements.
void paintAll(QPainter &painter, const CircuitModel &model, const CircuitLayout &layout, bool valveBodies)
{
    painter.setPen(pen());
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF &line : layout.lines)
        painter.drawPolyline(line);
    painter.setPen(pen(thinWidth, Qt::DashLine));
    for (const QPolygonF &line : layout.pilotLines)
        painter.drawPolyline(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QPointF &junction : layout.junctions)
        painter.drawEllipse(junction, 0.7, 0.7);
    for (const CircuitLayout::Symbol &symbol : layout.symbols)
        paintSymbol(painter, model, model.elements[symbol.element], symbol.rect, valveBodies);
    for (const CircuitLayout::Text &text : layout.texts)
        drawText(painter, text);
    for (const CircuitLayout::Balloon &balloon : layout.balloons)
        paintBalloon(painter, balloon);
    painter.setPen(pen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(layout.titleBlock);
    painter.setPen(pen(thinWidth));
    for (const double y : layout.titleRows)
        painter.drawLine(QPointF(layout.titleBlock.left(), y), QPointF(layout.titleBlock.right(), y));
}

// The children of a symbol's root element, written into `out`.
void copySymbolBody(const QByteArray &svg, QXmlStreamWriter &out)
{
    QXmlStreamReader in(svg);
    int depth = 0;
    while (!in.atEnd()) {
        const auto token = in.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth++ == 0)
                continue;
        } else if (token == QXmlStreamReader::EndElement) {
            if (--depth == 0)
                break;
        } else if (depth == 0 || token == QXmlStreamReader::DTD || token == QXmlStreamReader::StartDocument) {
            continue;
        }
        out.writeCurrentToken(in);
    }
}

QString number(double value)
{
    // Always three decimals, so 12.5 becomes "12.500".
    return QString::number(value, 'f', 3);
}

void writeFile(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit throws with the absolute path and the file's error string.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw UserError(QStringLiteral("Не удалось записать файл %1: %2").arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
}

} // namespace

void paintCircuit(QPainter &painter, const CircuitModel &model, const CircuitLayout &layout, const QRectF &target)
{
    const QRectF bounds = layout.bounds;
    // The smaller ratio makes the whole bounds fit. For example, 300 × 200 mm bounds in a 1500 ×
    // 1500 target give min(5, 7.5) = 5, which draws 1500 × 1000 and leaves blank bands above and
    // below.
    const double scale = std::min(target.width() / bounds.width(), target.height() / bounds.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // These steps are applied in reverse to each point: the bounds' centre moves to the origin, is
    // scaled, and then lands on the target's centre.
    painter.translate(target.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    paintAll(painter, model, layout, true);
    painter.restore();
}

QByteArray circuitSvg(const CircuitModel &model, const CircuitLayout &layout)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The generator and its painter live in this scope so that the painter ends and the SVG
        // document is finished before the buffer is read.
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setTitle(QStringLiteral("Схема гидравлическая принципиальная"));
        generator.setResolution(254); // ten dots to the millimetre
        // The size is in dots at ten per millimetre, while the view box is in millimetres, so the
        // SVG's user units are millimetres.
        generator.setSize(QSize(int(layout.bounds.width() * 10), int(layout.bounds.height() * 10)));
        generator.setViewBox(layout.bounds);
        QPainter painter(&generator);
        // Valve bodies are left out here and added below as groups of their own.
        paintAll(painter, model, layout, false);
    }
    QByteArray svg = buffer.data();

    // The valve bodies, each a group of its own with the symbol set's drawing.
    QByteArray stations;
    QXmlStreamWriter out(&stations);
    for (const CircuitLayout::Symbol &symbol : layout.symbols) {
        const CircuitElement &e = model.elements[symbol.element];
        if (e.kind != Kind::Valve)
            continue;
        out.writeStartElement(QStringLiteral("g"));
        out.writeAttribute(QStringLiteral("class"), QStringLiteral("valve"));
        out.writeAttribute(QStringLiteral("data-station"), QString::number(e.station));
        out.writeAttribute(QStringLiteral("data-scheme"), e.scheme);
        out.writeAttribute(QStringLiteral("data-line"), QString::number(e.line));
        const auto found = model.symbols.constFind(e.scheme);
        if (found != model.symbols.constEnd()) {
            // The symbol is placed at the rect's top-left and scaled by a fixed 1/6, whatever the
            // rect's size, so a 180-unit-wide symbol spans 30 mm.
            out.writeAttribute(QStringLiteral("transform"),
                               QStringLiteral("translate(%1,%2) scale(%3)")
                                   .arg(number(symbol.rect.left()), number(symbol.rect.top()), number(1 / symbolUnitsPerMm)));
            copySymbolBody(found->svg, out);
        } else {
            // Without a symbol file, the group holds three equal rects and the bold scheme code,
            // centred with its baseline 1.1 mm below the body's centre.
            const QRectF &r = symbol.rect;
            out.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
            out.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#000"));
            out.writeAttribute(QStringLiteral("stroke-width"), number(lineWidth));
            for (int i = 0; i < 3; ++i) {
                out.writeEmptyElement(QStringLiteral("rect"));
                out.writeAttribute(QStringLiteral("x"), number(r.left() + i * r.width() / 3));
                out.writeAttribute(QStringLiteral("y"), number(r.top()));
                out.writeAttribute(QStringLiteral("width"), number(r.width() / 3));
                out.writeAttribute(QStringLiteral("height"), number(r.height()));
            }
            out.writeStartElement(QStringLiteral("text"));
            out.writeAttribute(QStringLiteral("x"), number(r.center().x()));
            out.writeAttribute(QStringLiteral("y"), number(r.center().y() + 1.1));
            out.writeAttribute(QStringLiteral("font-family"), QStringLiteral("Liberation Sans, Arial, sans-serif"));
            out.writeAttribute(QStringLiteral("font-size"), QStringLiteral("3.2"));
            out.writeAttribute(QStringLiteral("font-weight"), QStringLiteral("bold"));
            out.writeAttribute(QStringLiteral("text-anchor"), QStringLiteral("middle"));
            out.writeAttribute(QStringLiteral("fill"), QStringLiteral("#000"));
            out.writeAttribute(QStringLiteral("stroke"), QStringLiteral("none"));
            out.writeCharacters(e.scheme.isEmpty() ? QStringLiteral("?") : e.scheme);
            out.writeEndElement();
        }
        out.writeEndElement();
    }
    const qsizetype end = svg.lastIndexOf("</svg>");
    // If the closing tag is missing, the SVG is returned without the valve groups.
    if (end >= 0)
        svg.insert(end, stations + '\n');
    return svg;
}

void writeCircuitSvg(const CircuitModel &model, const QString &path)
{
    // The model is laid out afresh here rather than reusing a shown layout.
    writeFile(path, circuitSvg(model, layOutCircuit(model)));
}

void writeCircuitPdf(const CircuitModel &model, const QString &path)
{
    const CircuitLayout layout = layOutCircuit(model);
    // The PDF is built in memory and written only once complete, so a failed write never leaves a
    // partial file at the path.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Схема гидравлическая принципиальная"));
        writer.setCreator(QStringLiteral("Кварцон"));
        // At 600 dots per inch, writer.width() and height() give the paintable area inside the 10
        // mm margins in those dots, and that area is the target below.
        writer.setResolution(600);
        const bool landscape = layout.bounds.width() > layout.bounds.height();
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            throw UserError(QStringLiteral("Не удалось записать файл %1").arg(QFileInfo(path).absoluteFilePath()));
        paintCircuit(painter, model, layout, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())));
        // The painter must end, and the writer be destroyed by leaving the scope, before the bytes
        // in pdf are complete.
        painter.end();
    }
    writeFile(path, pdf);
}

} // namespace kvartson
