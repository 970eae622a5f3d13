/*
 * Lays out a report template over data rows as pages of positioned texts. layOut chooses the
 * template variant by whether the rows carry a discount and runs a Layouter. The Layouter parses
 * every object's expression first, then places the report title, the column header, one data band
 * per row, the summary and an optional circuit page. It moves a cursor m_y between m_top and
 * m_bottom and starts a new page when a band overflows. Each band is prepared first (evaluated,
 * broken into lines, grown for wrapped text) and placed afterwards; data bands too tall for the
 * space left are split line by line. Page headers and footers are added last, in finish, once the
 * page count is known.
 */
#include "specification/report/reportlayout.h"

#include "specification/report/reportexpression.h"
#include "specification/report/reportcircuit.h"
#include "specification/report/reportfonts.h"

#include <QHash>

#include <cmath>

namespace kvartson::report {

namespace {

// Stands for the number of pages in texts laid out before it is known.
const QString pagesMarker = QStringLiteral("\uE000PAGES\uE000");
// Slack in millimetres for height comparisons, so that a band filling exactly the space left is
// not pushed to the next page by rounding.
constexpr double tolerance = 0.01;

struct PendingObject
{
    const TextObject *object = nullptr;
    QStringList lines;
    std::optional<double> number;
};

// One band instance ready to be placed: its texts evaluated and broken.
struct PendingBand
{
    const Band *band = nullptr;
    std::vector<PendingObject> objects;
    double height = 0;
};

class Layouter
{
public:
    // Body bands go between m_top, below the page header, and m_bottom, above the page footer.
    // Each expression is parsed once, keyed by the object's address, and a parse error is rethrown
    // with the object's name.
    Layouter(const ReportTemplate &reportTemplate, const ReportRows &rows, const QDate &date, const QByteArray &circuit)
        : m_template(reportTemplate), m_rows(rows), m_date(date), m_circuit(circuit)
    {
        m_result.title = reportTemplate.title;
        m_result.page = reportTemplate.page;
        const double pageHeight = reportTemplate.page.orientedSize().height();
        m_top = reportTemplate.page.margins.top() + heightOf(BandKind::PageHeader);
        m_bottom = pageHeight - reportTemplate.page.margins.bottom() - heightOf(BandKind::PageFooter);
        for (const Band &band : reportTemplate.bands)
            for (const TextObject &object : band.objects) {
                try {
                    m_expressions.insert(&object, Expression::parse(object.text));
                } catch (const ReportError &error) {
                    throw ReportError(QStringLiteral("объект «%1»: %2").arg(object.name, error.message()));
                }
            }
    }

    PreparedReport run()
    {
        const Band *title = m_template.band(BandKind::ReportTitle);
        const Band *data = m_template.band(BandKind::Data);
        const Band *summary = m_template.band(BandKind::Summary);
        // The first page starts without a column header; it is placed after the title, so on page
        // one the title comes above it.
        startPage(false);
        if (title)
            placeWhole(prepare(*title, m_rows.empty() ? nullptr : &m_rows.front()));
        placeColumnHeader();
        for (const ReportRow &row : m_rows)
            placeData(prepare(*data, &row));
        if (summary) {
            PendingBand band = prepare(*summary, m_rows.empty() ? nullptr : &m_rows.back());
            // The summary is never split: if it does not fit it moves whole to a new page, and
            // that page has no column header.
            if (band.height > remaining() + tolerance)
                startPage(false);
            placeWhole(band);
        }
        // The circuit picture gets a page of its own, fitted into the printable area between m_top
        // and m_bottom.
        if (m_template.circuit && !m_circuit.isEmpty()) {
            startPage(false);
            const QRectF room(m_template.page.margins.left(), m_top, m_template.page.printableWidth(), m_bottom - m_top);
            m_result.pages.back().pictures.push_back({fittedPicture(m_circuit, room), m_circuit});
        }
        finish();
        return m_result;
    }

private:
    double heightOf(BandKind kind) const
    {
        const Band *band = m_template.band(kind);
        return band ? band->height : 0;
    }

    double remaining() const { return m_bottom - m_y; }
    // The room a new page offers a data band once the repeated column header is placed.
    double freshCapacity() const { return m_bottom - m_top - heightOf(BandKind::ColumnHeader); }

    PendingBand prepare(const Band &band, const ReportRow *row)
    {
        EvaluationContext context;
        context.rows = &m_rows;
        context.row = row;
        context.date = m_date;
        // The page number is the count of pages started so far. The page total is not yet known,
        // so [PAGES] becomes the marker that finish replaces.
        context.page = int(m_result.pages.size());
        context.pagesPlaceholder = pagesMarker;
        PendingBand pending;
        pending.band = &band;
        pending.height = band.height;
        for (const TextObject &object : band.objects) {
            const Evaluated value = evaluate(m_expressions.value(&object), context, object.format);
            PendingObject laid;
            laid.object = &object;
            laid.number = value.number;
            laid.lines = objectLines(object, value.text);
            if (object.wrap) {
                // For example, an object at y 2 with three 4 mm lines needs 2 + 12 + 0.8 = 14.8,
                // which raises a 10 mm band to 14.8.
                const double needed = laid.lines.size() * lineHeight(object.font) + 2 * paddingY;
                pending.height = std::max(pending.height, object.rect.y() + needed);
            }
            pending.objects.push_back(std::move(laid));
        }
        return pending;
    }

    void startPage(bool withColumnHeader)
    {
        m_result.pages.emplace_back();
        m_y = m_top;
        m_pageHasContent = false;
        if (withColumnHeader)
            placeColumnHeader();
    }

    void placeColumnHeader()
    {
        // The column header is evaluated without a row. It is placed with place, not placeWhole,
        // so a page holding only its header still counts as empty.
        if (const Band *header = m_template.band(BandKind::ColumnHeader))
            place(prepare(*header, nullptr), header->height);
    }

    void placeWhole(const PendingBand &band)
    {
        place(band, band.height);
        m_pageHasContent = true;
    }

    void placeData(PendingBand band)
    {
        for (;;) {
            if (band.height <= remaining() + tolerance) {
                placeWhole(band);
                return;
            }
            // The band moves to a fresh page only if it would fit there whole and the current page
            // already holds content; otherwise it is split here.
            if (m_pageHasContent && band.height <= freshCapacity() + tolerance) {
                startPage(true);
                continue;
            }
            // Longer than what is left of a page: split, so that no line is lost.
            PendingBand rest;
            if (!split(band, remaining(), rest)) {
                if (m_pageHasContent) {
                    startPage(true);
                    continue;
                }
                placeWhole(band); // not one line fits an empty page: clipped rather than endless
                return;
            }
            // The first part fills the rest of this page, and the remainder continues on a new
            // page below the column header.
            placeWhole(band);
            startPage(true);
            band = std::move(rest);
        }
    }

    // Keeps in band the lines that fit into height and moves the others to rest.
    bool split(PendingBand &band, double height, PendingBand &rest) const
    {
        // rest starts as a full copy; each object's lines are then divided between the two parts.
        rest = band;
        bool anyMoved = false;
        for (size_t i = 0; i < band.objects.size(); ++i) {
            PendingObject &first = band.objects[i];
            PendingObject &second = rest.objects[i];
            // A non-wrapping object stays whole in the first part and shows one empty line in the
            // continuation.
            if (!first.object->wrap) {
                second.lines = QStringList(QString());
                second.number.reset();
                continue;
            }
            const double room = height - first.object->rect.y() - 2 * paddingY;
            // For example, a height of 20, y 2 and padding 0.8 leave a room of 17.2; with 4 mm
            // lines, fit is 4.
            const auto fit = qsizetype(std::floor((room + tolerance) / lineHeight(first.object->font)));
            if (fit < first.lines.size()) {
                // A wrapped object that cannot keep even one line makes the split fail, and the
                // caller then tries a fresh page or clips.
                if (fit < 1)
                    return false;
                second.lines = first.lines.mid(fit);
                first.lines = first.lines.first(fit);
                anyMoved = true;
            } else {
                // An object whose lines all fit leaves one empty line in the remainder.
                second.lines = QStringList(QString());
            }
        }
        if (!anyMoved)
            return false;
        // The first part takes exactly the given height. The remainder's height is recomputed from
        // its own lines, starting from the band's template height.
        band.height = height;
        rest.height = rest.band->height;
        for (const PendingObject &object : rest.objects)
            if (object.object->wrap)
                rest.height = std::max(rest.height, object.object->rect.y()
                                                        + object.lines.size() * lineHeight(object.object->font)
                                                        + 2 * paddingY);
        return true;
    }

    void place(const PendingBand &band, double height)
    {
        // Places the band at the cursor on the last page and then moves the cursor down by the
        // band's height.
        place(band, height, m_y, m_result.pages.back());
        m_y += height;
    }

    void place(const PendingBand &band, double height, double top, LaidPage &page) const
    {
        const QMarginsF &margins = m_template.page.margins;
        for (const PendingObject &pending : band.objects) {
            const TextObject &object = *pending.object;
            QRectF rect = object.rect.translated(margins.left(), top);
            // Objects reaching the band's bottom grow with it, so a table's frames stay closed.
            if (std::abs(object.rect.bottom() - band.band->height) < tolerance || object.wrap)
                rect.setHeight(std::max(rect.height(), height - object.rect.y()));
            LaidText text = laidObject(object, pending.lines, rect);
            text.number = pending.number;
            text.band = band.band->kind;
            text.bandTop = top;
            text.bandHeight = height;
            page.items.push_back(std::move(text));
        }
    }

    // Page headers and footers go on last, when the number of pages is known.
    void finish()
    {
        const int pages = int(m_result.pages.size());
        const Band *header = m_template.band(BandKind::PageHeader);
        const Band *footer = m_template.band(BandKind::PageFooter);
        const double pageHeight = m_template.page.orientedSize().height();
        for (int i = 0; i < pages; ++i) {
            LaidPage &page = m_result.pages[size_t(i)];
            // The body items are taken out so that each page is rebuilt as header, body, then
            // footer, with the page total written into the body texts.
            std::vector<LaidText> body = std::move(page.items);
            page.items.clear();
            EvaluationContext context;
            context.rows = &m_rows;
            context.date = m_date;
            context.page = i + 1;
            context.pages = pages;
            if (header)
                placePageBand(*header, context, m_template.page.margins.top(), page);
            for (LaidText &text : body) {
                for (QString &line : text.lines)
                    line.replace(pagesMarker, QString::number(pages));
                page.items.push_back(std::move(text));
            }
            if (footer)
                placePageBand(*footer, context, pageHeight - m_template.page.margins.bottom() - footer->height, page);
        }
    }

    void placePageBand(const Band &band, const EvaluationContext &context, double top, LaidPage &page) const
    {
        // Items are appended one per object, in order, so index first + i belongs to object i.
        const size_t first = page.items.size();
        place(fixed(band, context), band.height, top, page);
        EvaluationContext marked = context;
        marked.page = 0;
        marked.pages = 0;
        // Objects that show a page number or count also get their text evaluated with marks in
        // place of the numbers, kept in pageFields.
        marked.pagePlaceholder = QString(pageNumberMark);
        marked.pagesPlaceholder = QString(pageCountMark);
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const Expression &expression = m_expressions.value(&band.objects[i]);
            if (expression.uses(Expression::Kind::Page) || expression.uses(Expression::Kind::Pages))
                page.items[first + i].pageFields = evaluate(expression, marked, band.objects[i].format).text;
        }
    }

    PendingBand fixed(const Band &band, const EvaluationContext &context) const
    {
        // Page bands are not wrapped: lines split only at newlines and the band keeps its template
        // height.
        PendingBand pending;
        pending.band = &band;
        pending.height = band.height;
        for (const TextObject &object : band.objects) {
            const Evaluated value = evaluate(m_expressions.value(&object), context, object.format);
            pending.objects.push_back({&object, value.text.split(QLatin1Char('\n')), value.number});
        }
        return pending;
    }

    const ReportTemplate &m_template;
    const ReportRows &m_rows;
    QDate m_date;
    QByteArray m_circuit;
    QHash<const TextObject *, Expression> m_expressions;
    PreparedReport m_result;
    double m_top = 0;
    double m_bottom = 0;
    double m_y = 0;
    // Set only by placeWhole; it decides whether an overflowing band may move to a fresh page or
    // must be split.
    bool m_pageHasContent = false;
};

} // namespace

QString LaidPage::text() const
{
    QStringList texts;
    for (const LaidText &item : items)
        texts << item.text();
    return texts.join(QLatin1Char('\n'));
}

QStringList objectLines(const TextObject &object, const QString &text)
{
    // Wrapped text breaks within the object's width less the horizontal padding on both sides;
    // other text breaks only at newlines.
    if (object.wrap)
        return breakLines(text, object.font, object.rect.width() - 2 * paddingX);
    return text.split(QLatin1Char('\n'));
}

LaidText laidObject(const TextObject &object, const QStringList &lines, const QRectF &rect)
{
    LaidText laid;
    laid.rect = rect;
    laid.lines = lines;
    laid.font = object.font;
    laid.hAlign = object.hAlign;
    laid.vAlign = object.vAlign;
    laid.frame = object.frame;
    laid.fill = object.fill;
    laid.colour = object.colour;
    laid.format = object.format;
    laid.wrap = object.wrap;
    return laid;
}

PreparedReport layOut(const ReportTemplate &reportTemplate, const ReportRows &rows, const QDate &date,
                      const QByteArray &circuit)
{
    // The variant is chosen by whether the rows carry a discount. shown stays alive for the whole
    // run, because the Layouter holds references and object addresses into it.
    const ReportTemplate shown = reportTemplate.shown(carriedDiscount(rows) != 0);
    return Layouter(shown, rows, date, circuit).run();
}

} // namespace kvartson::report
