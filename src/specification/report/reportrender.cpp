#include "specification/report/reportrender.h"

#include "specification/report/reportcircuit.h"
#include "specification/report/reportfonts.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace kvartson::report {

namespace {

QRectF units(const QRectF &mm)
{
    return {mm.x() * unitsPerMm, mm.y() * unitsPerMm, mm.width() * unitsPerMm, mm.height() * unitsPerMm};
}

// The font the painter was last given: thousands of texts share a few fonts,
// and a font set again is resolved again for every text.
struct TextState
{
    std::optional<FontSpec> font;
};

void paintText(QPainter &painter, const LaidText &item, bool highlighted, TextState &state)
{
    const QRectF rect = units(item.rect);
    if (item.fill.isValid())
        painter.fillRect(rect, item.fill);
    if (highlighted)
        painter.fillRect(rect, QColor(255, 230, 80));
    if (item.lines.isEmpty() || (item.lines.size() == 1 && item.lines.front().isEmpty()))
        return;

    const LayoutFont font = layoutFontOf(item.font);
    if (state.font != item.font) {
        painter.setFont(font.font);
        state.font = item.font;
    }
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
    const bool measured = item.hAlign != HAlign::Left || !wrappedToWidth;
    bool fits = y >= clip.top() && y + textHeight <= clip.bottom();
    QVarLengthArray<double, 4> lefts;
    for (const QString &text : item.lines) {
        double x = rect.left() + padX;
        double right = x;
        if (measured) {
            const double width = textWidth(item.font, text);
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
            painter.drawText(QPointF(lefts[i], y + font.ascent), item.lines[i]);
        y += line;
    }
    if (!fits)
        painter.restore();
}

// One side of a frame: a line across (along x) or down (along y) at a given
// place, from one end to the other.
struct FrameSide
{
    double width = 0; // units
    bool across = false;
    double at = 0;
    double from = 0;
    double to = 0;
    // Sides lie on one line where their width and place agree to a
    // thousandth of a unit: the layout adds millimetres that are not exact
    // in binary.
    std::tuple<qint64, bool, qint64> line() const
    {
        return {std::llround(width * 1000), across, std::llround(at * 1000)};
    }
};

// Every frame of a page goes on after every fill and text, so a neighbour's
// fill never hides it. A table's cells share their sides and its rows follow
// one another, so the sides are joined where they meet along one line, and a
// page's grid becomes a few long square-capped rules, all of one width in one
// stroke: the same marks as each cell's four sides, in a small part of the file.
void paintFrames(QPainter &painter, const LaidPage &page)
{
    std::vector<FrameSide> sides;
    for (const LaidText &item : page.items) {
        if (!item.frame.any())
            continue;
        const QRectF rect = units(item.rect);
        const double width = item.frame.width * 25.4 / 72.0 * unitsPerMm;
        if (item.frame.top)
            sides.push_back({width, true, rect.top(), rect.left(), rect.right()});
        if (item.frame.bottom)
            sides.push_back({width, true, rect.bottom(), rect.left(), rect.right()});
        if (item.frame.left)
            sides.push_back({width, false, rect.left(), rect.top(), rect.bottom()});
        if (item.frame.right)
            sides.push_back({width, false, rect.right(), rect.top(), rect.bottom()});
    }
    if (sides.empty())
        return;

    // Ordered by line once, not worked out again in every comparison.
    std::vector<std::pair<std::tuple<qint64, bool, qint64>, size_t>> order;
    order.reserve(sides.size());
    for (size_t i = 0; i < sides.size(); ++i)
        order.emplace_back(sides[i].line(), i);
    std::sort(order.begin(), order.end(), [&sides](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : sides[a.second].from < sides[b.second].from;
    });
    std::vector<QLineF> lines;
    const auto stroke = [&painter, &lines](double width) {
        QPen pen(Qt::black, width);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLines(lines.data(), int(lines.size()));
        lines.clear();
    };
    for (size_t i = 0; i < order.size();) {
        const auto &line = order[i].first;
        FrameSide joined = sides[order[i].second];
        for (++i; i < order.size() && order[i].first == line && sides[order[i].second].from <= joined.to + 1e-3; ++i)
            joined.to = std::max(joined.to, sides[order[i].second].to);
        if (joined.across)
            lines.emplace_back(joined.from, joined.at, joined.to, joined.at);
        else
            lines.emplace_back(joined.at, joined.from, joined.at, joined.to);
        if (i == order.size() || std::get<0>(order[i].first) != std::get<0>(line))
            stroke(joined.width);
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
    TextState state;
    for (size_t i = 0; i < page.items.size(); ++i)
        paintText(painter, page.items[i], highlighted.count(i) > 0, state);
    paintFrames(painter, page);
    for (const LaidPicture &picture : page.pictures)
        paintPicture(painter, picture, unitsPerMm);
    painter.restore();
}

} // namespace kvartson::report
