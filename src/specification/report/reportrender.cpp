#include "specification/report/reportrender.h"

#include "specification/report/reportcircuit.h"
#include "specification/report/reportfonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <optional>
#include <vector>

namespace kvartson::report {

namespace {

QRectF units(const QRectF &mm)
{
    return {mm.x() * unitsPerMm, mm.y() * unitsPerMm, mm.width() * unitsPerMm, mm.height() * unitsPerMm};
}

void paintText(QPainter &painter, const LaidText &item, bool highlighted)
{
    const QRectF rect = units(item.rect);
    if (item.fill.isValid())
        painter.fillRect(rect, item.fill);
    if (highlighted)
        painter.fillRect(rect, QColor(255, 230, 80));

    const LayoutFont font = layoutFontOf(item.font);
    painter.setFont(font.font);
    painter.setPen(item.colour);
    const double padX = paddingX * unitsPerMm;
    const double padY = paddingY * unitsPerMm;
    const double line = font.lineSpacing;
    const double textHeight = item.lines.size() * line;
    double y = rect.top() + padY;
    if (item.vAlign == VAlign::Center)
        y = rect.top() + (rect.height() - textHeight) / 2;
    else if (item.vAlign == VAlign::Bottom)
        y = rect.bottom() - padY - textHeight;
    // A text is clipped to its rectangle only where it can reach out of it: a
    // wrapped text was broken to its width and its rectangle grew with its
    // lines, and a clip costs a PDF a graphics state per text.
    const QRectF clip = rect.adjusted(0, 0, 1, 1);
    const bool wrappedToWidth = item.wrap && rect.width() > 2 * padX;
    std::optional<QFontMetricsF> metrics;
    if (item.hAlign != HAlign::Left || !wrappedToWidth)
        metrics.emplace(font.font);
    bool fits = y >= clip.top() && y + textHeight <= clip.bottom();
    std::vector<double> lefts;
    lefts.reserve(size_t(item.lines.size()));
    for (const QString &text : item.lines) {
        double x = rect.left() + padX;
        double right = x;
        if (metrics) {
            const double width = metrics->horizontalAdvance(text);
            if (item.hAlign == HAlign::Center)
                x = rect.left() + (rect.width() - width) / 2;
            else if (item.hAlign == HAlign::Right)
                x = rect.right() - padX - width;
            right = x + width;
        }
        fits = fits && (wrappedToWidth || (x >= clip.left() && right <= clip.right()));
        lefts.push_back(x);
    }
    if (!fits) {
        painter.save();
        painter.setClipRect(clip);
    }
    for (qsizetype i = 0; i < item.lines.size(); ++i) {
        if (!item.lines[i].isEmpty())
            painter.drawText(QPointF(lefts[size_t(i)], y + font.ascent), item.lines[i]);
        y += line;
    }
    if (!fits)
        painter.restore();
}

// Frames go on after every fill and text, so a neighbour's fill never hides them.
void paintFrame(QPainter &painter, const LaidText &item)
{
    const QRectF rect = units(item.rect);
    if (item.frame.any()) {
        QPen pen(Qt::black, item.frame.width * 25.4 / 72.0 * unitsPerMm);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        if (item.frame.top)
            painter.drawLine(rect.topLeft(), rect.topRight());
        if (item.frame.bottom)
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        if (item.frame.left)
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        if (item.frame.right)
            painter.drawLine(rect.topRight(), rect.bottomRight());
    }
}

} // namespace

void paintPage(QPainter &painter, const LaidPage &page, double pixelsPerMm, const QPointF &origin,
               const std::set<size_t> &highlighted)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(origin);
    painter.scale(pixelsPerMm / unitsPerMm, pixelsPerMm / unitsPerMm);
    for (size_t i = 0; i < page.items.size(); ++i)
        paintText(painter, page.items[i], highlighted.count(i) > 0);
    for (const LaidText &item : page.items)
        paintFrame(painter, item);
    for (const LaidPicture &picture : page.pictures)
        paintPicture(painter, picture, unitsPerMm);
    painter.restore();
}

} // namespace kvartson::report
