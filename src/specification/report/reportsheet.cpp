/*
 * Turns a report into a single spreadsheet sheet (ReportSheet) in one of two ways. The first reads
 * the template and rows directly, keeping numbers as numbers and adding formulas. The second reads
 * the texts of an already laid-out report. Both take the sheet's columns from the left and right
 * edges of the data band's items, merged within a tolerance, and both place band texts as rows
 * through addFreeRows, with empty rows between title, table and summary. Page header and footer
 * bands become header and footer codes carrying page number and count codes. writeXlsx and
 * exportXlsx pass the sheet to a writer function loaded at run time, which writes only to a named
 * file.
 */
#include "specification/report/reportsheet.h"

#include "specification/pricing.h"
#include "specification/report/reportcircuit.h"
#include "specification/report/reportexport.h"
#include "specification/report/reportexpression.h"
#include "specification/report/workbookwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <cmath>
#include <map>

namespace kvartson::report {

namespace {

// Edges or tops closer than this count as one. The second ReportSheet::of also uses it as the grid
// step when it groups data texts into lines.
constexpr double tolerance = 0.3; // millimetres

// Every write failure goes through here, so the message always names the destination with native
// separators, never the temporary file.
[[noreturn]] void cannotWrite(const QString &path, const QString &fault)
{
    throw ReportError(QStringLiteral("Не удалось записать файл «%1»: %2.")
                          .arg(QDir::toNativeSeparators(path), fault));
}

// Millimetres to typographic points, at 72 points per 25.4 mm: a 10 mm tall text gives a row of
// about 28.35 pt.
double points(double mm)
{
    return mm * 72 / 25.4;
}

// Values of these fields are rounded to the cent with Pricing::money before they enter a cell or a
// total.
bool isMoneyField(const QString &field)
{
    return field == QLatin1String("cena") || field == QLatin1String("summa") || field == QLatin1String("cenap");
}

// The columns of the table: the edges of the data band's objects.
class Columns
{
public:
    // Sorted edges closer than the tolerance to the last kept edge are dropped. For example, 0,
    // 20, 20.2, 50 keeps 0, 20, 50, giving two columns 20 and 30 mm wide. With fewer than two
    // distinct edges (no data band or no objects), a single column from 0 to 100 is used.
    explicit Columns(std::vector<double> edges)
    {
        std::sort(edges.begin(), edges.end());
        for (double edge : edges)
            if (m_edges.empty() || edge - m_edges.back() > tolerance)
                m_edges.push_back(edge);
        if (m_edges.size() < 2)
            m_edges = {0, 100};
    }

    // Edges bound the columns, so there is one column fewer than there are edges; count is never
    // below 1.
    int count() const { return int(m_edges.size()) - 1; }
    double width(int column) const { return m_edges[size_t(column) + 1] - m_edges[size_t(column)]; }

    // The columns a text from left to right covers: where each edge falls.
    std::pair<int, int> span(double left, double right) const
    {
        // The right end is looked up 2 * tolerance inside the text. This stops a text ending on an
        // edge from reaching into the next column, and last never falls below first. With edges 0,
        // 20, 50, a text from 0 to 20 checks 19.4, which lies below 20 - 0.3, so it spans column 0
        // alone.
        const int first = at(left);
        return {first, std::max(first, at(right - 2 * tolerance))};
    }

private:
    // Walks right while the next edge, less the tolerance, lies at or before x. Positions left of
    // the first edge give column 0, and positions past the last edge give the last column.
    int at(double x) const
    {
        int column = 0;
        while (column + 1 < count() && m_edges[size_t(column) + 1] - tolerance <= x)
            ++column;
        return column;
    }

    std::vector<double> m_edges;
};

// A text of a band above or below the table, placed by its position.
struct FreeText
{
    LaidText look;
    QString text;
    std::optional<double> number;
    QString formula;
};

// The texts of a band as rows: one row for each height at which texts start,
// each text over the columns it covers; a text that would overlap another
// goes to a row of its own below.
void addFreeRows(ReportSheet &sheet, const Columns &columns, std::vector<FreeText> texts)
{
    // Ordered by top, with tops within the tolerance taken as level and then ordered by left; the
    // stable sort keeps band order for exact ties.
    std::stable_sort(texts.begin(), texts.end(), [](const FreeText &a, const FreeText &b) {
        return a.look.rect.top() < b.look.rect.top() - tolerance
               || (std::abs(a.look.rect.top() - b.look.rect.top()) <= tolerance && a.look.rect.left() < b.look.rect.left());
    });
    // Each pass takes one group of texts whose tops lie within the tolerance of the group's first
    // top, and lays it out as one or more rows.
    for (size_t i = 0; i < texts.size();) {
        const double top = texts[i].look.rect.top();
        std::vector<SheetRow> rows(1);
        std::vector<std::vector<bool>> taken(1, std::vector<bool>(size_t(columns.count()), false));
        for (; i < texts.size() && texts[i].look.rect.top() - top <= tolerance; ++i) {
            const FreeText &text = texts[i];
            const auto [first, last] = columns.span(text.look.rect.left(), text.look.rect.right());
            size_t r = 0;
            // First fit: the text goes into the first row of the group whose covered columns are
            // all free. When none is free, a new row, with its own column marks, is appended.
            for (;; ++r) {
                if (r == rows.size()) {
                    rows.emplace_back();
                    taken.emplace_back(size_t(columns.count()), false);
                }
                bool free = true;
                for (int c = first; c <= last; ++c)
                    free = free && !taken[r][size_t(c)];
                if (free)
                    break;
            }
            for (int c = first; c <= last; ++c)
                taken[r][size_t(c)] = true;
            SheetCell cell;
            cell.column = first;
            cell.span = last - first + 1;
            cell.text = text.text;
            cell.number = text.number;
            cell.formula = text.formula;
            cell.look = text.look;
            rows[r].cells.push_back(std::move(cell));
            // A row is as tall as its tallest text, in points.
            rows[r].height = std::max(rows[r].height.value_or(0), points(text.look.rect.height()));
        }
        for (SheetRow &row : rows)
            sheet.rows.push_back(std::move(row));
    }
}

// Separates the table from what stands above and below it.
void addEmptyRow(ReportSheet &sheet)
{
    // Nothing is added to an empty sheet, so the sheet never opens with a blank row.
    if (!sheet.rows.empty())
        sheet.rows.push_back({});
}

// An ampersand starts a header code, so a literal one is doubled.
QString escapedHeaderText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A page band as the spreadsheet's header or footer: left, centred and right
// texts in their sections, the page number and count as its own codes.
QString headerFooterCode(const std::vector<std::pair<HAlign, QString>> &texts)
{
    // The HAlign value indexes the sections in the order of names below: left, centre, right.
    // Empty texts are left out, and a section's texts are joined by two spaces.
    QStringList sections[3];
    for (const auto &[align, text] : texts)
        if (!text.isEmpty())
            sections[int(align)] << text;
    QString code;
    const char *names[] = {"&L", "&C", "&R"};
    for (int i = 0; i < 3; ++i)
        if (!sections[i].isEmpty())
            code += QLatin1String(names[i]) + sections[i].join(QStringLiteral("  "));
    // The format holds 255 characters.
    return code.left(255);
}

// The text with the layout's page marks as the spreadsheet's codes.
QString withPageCodes(const QString &marked)
{
    // Escaping comes first so the ampersands of the &P and &N codes added next are not doubled.
    QString text = escapedHeaderText(marked);
    text.replace(pageNumberMark, QStringLiteral("&P"));
    text.replace(pageCountMark, QStringLiteral("&N"));
    return text;
}

} // namespace

// Spreadsheet letters for a 0-based column, in base 26 without a zero digit. For example, 0 gives
// A and 25 gives Z. For 27, c = 28 gives B, then c = 1 gives A, so the result is AB.
QString columnName(int column)
{
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

ReportSheet ReportSheet::of(const ReportTemplate &laidTemplate, const ReportRows &rows, const QDate &date,
                            const QByteArray &circuit)
{
    // The template is taken as shown for whether the rows carry a discount (carriedDiscount
    // non-zero), and everything below reads this copy.
    const ReportTemplate reportTemplate = laidTemplate.shown(carriedDiscount(rows) != 0);
    ReportSheet sheet;
    sheet.title = reportTemplate.title;
    sheet.page = reportTemplate.page;
    // Each object's text is parsed once, keyed by the object's address in this local copy. A parse
    // error is rethrown with the object's name in front.
    QHash<const TextObject *, Expression> expressions;
    for (const Band &band : reportTemplate.bands)
        for (const TextObject &object : band.objects) {
            try {
                expressions.insert(&object, Expression::parse(object.text));
            } catch (const ReportError &error) {
                throw ReportError(QStringLiteral("объект «%1»: %2").arg(object.name, error.message()));
            }
        }

    // Only the data band's objects give column edges; without a data band, the default single
    // column is used.
    const Band *data = reportTemplate.band(BandKind::Data);
    std::vector<const TextObject *> dataObjects;
    std::vector<double> edges;
    if (data)
        for (const TextObject &object : data->objects) {
            dataObjects.push_back(&object);
            edges.push_back(object.rect.left());
            edges.push_back(object.rect.right());
        }
    // Ordered left to right. Each line pushes one cell per object in this order, so a cell's index
    // in out.cells is its object's index here.
    std::stable_sort(dataObjects.begin(), dataObjects.end(),
                     [](const TextObject *a, const TextObject *b) { return a->rect.left() < b->rect.left(); });
    const Columns columns(edges);
    for (int c = 0; c < columns.count(); ++c)
        sheet.columnWidths.push_back(columns.width(c));

    // Which column shows which field alone: formulas refer to them.
    std::map<QString, int> fieldColumns;
    // Only objects showing a single field alone count. If a field appears twice, emplace keeps its
    // first column.
    for (const TextObject *object : dataObjects) {
        const Expression &expression = expressions[object];
        if (expression.parts.size() == 1 && expression.parts.front().kind == Expression::Kind::Field)
            fieldColumns.emplace(expression.parts.front().text, columns.span(object->rect.left(), object->rect.right()).first);
    }
    const auto columnOf = [&](const char *field) {
        const auto found = fieldColumns.find(QLatin1String(field));
        return found == fieldColumns.end() ? -1 : found->second;
    };
    // -1 when the table shows no such field alone; the summa formula then isn't made.
    const int kolColumn = columnOf("kol");
    const int cenaColumn = columnOf("cena");

    EvaluationContext context;
    context.rows = &rows;
    context.date = date;
    // The whole table is one sheet, so page-dependent expressions see page 1 of 1.
    context.page = 1;
    context.pages = 1;

    // Evaluates every object of a band against row. It sets context.row, which stays set for later
    // evaluations until changed again.
    auto freeTexts = [&](const Band &band, const ReportRow *row) {
        std::vector<FreeText> texts;
        context.row = row;
        for (const TextObject &object : band.objects) {
            const Evaluated value = evaluate(expressions[&object], context, object.format);
            FreeText text;
            text.look = laidObject(object, {}, object.rect);
            text.text = value.text;
            text.number = value.number;
            texts.push_back(std::move(text));
        }
        return texts;
    };

    if (const Band *title = reportTemplate.band(BandKind::ReportTitle))
        addFreeRows(sheet, columns, freeTexts(*title, rows.empty() ? nullptr : &rows.front()));
    addEmptyRow(sheet);
    if (const Band *header = reportTemplate.band(BandKind::ColumnHeader)) {
        // headerRow is the 0-based index of the first header row and headerRows the count; -1
        // marks a header band that produced no rows.
        sheet.headerRow = int(sheet.rows.size());
        addFreeRows(sheet, columns, freeTexts(*header, nullptr));
        sheet.headerRows = int(sheet.rows.size()) - sheet.headerRow;
        if (sheet.headerRows == 0)
            sheet.headerRow = -1;
    }

    // The lines: each value whole, money to the cent, a line's sum as the
    // product of its quantity and price where the table shows both.
    sheet.firstDataRow = int(sheet.rows.size());
    std::map<QString, double> columnTotals;
    for (const ReportRow &row : rows) {
        // The 1-based spreadsheet row of this line: with two title rows, the empty row and one
        // header row already in place, the first line is row 5.
        const int sheetRow = int(sheet.rows.size()) + 1;
        context.row = &row;
        SheetRow out;
        std::optional<double> cena;
        for (const TextObject *object : dataObjects) {
            const Expression &expression = expressions[object];
            const bool field = expression.parts.size() == 1 && expression.parts.front().kind == Expression::Kind::Field;
            const QString name = field ? expression.parts.front().text : QString();
            // A field alone is its value: a number cell shows it through its
            // format, so the text the layout would print is not made.
            Evaluated value;
            // A numeric field alone is read straight as a double and a text field as a string;
            // anything else is evaluated with the object's format.
            if (field && isNumericField(name))
                value.number = fieldValue(row, name).toDouble();
            else if (field)
                value.text = fieldValue(row, name).toString();
            else
                value = evaluate(expression, context, object->format);
            SheetCell cell;
            const auto [first, last] = columns.span(object->rect.left(), object->rect.right());
            cell.column = first;
            cell.span = last - first + 1;
            cell.look = laidObject(*object, {}, object->rect);
            if (value.number) {
                double number = *value.number;
                // The rounded price is kept for this line, because the summa formula below needs
                // it.
                if (isMoneyField(name))
                    number = Pricing::money(number);
                if (name == QLatin1String("cena"))
                    cena = number;
                cell.number = number;
            } else {
                cell.text = value.text;
            }
            out.cells.push_back(std::move(cell));
        }
        // A second pass, since the cena cell may lie right of the summa cell and must be known
        // first.
        for (SheetCell &cell : out.cells) {
            const TextObject *object = dataObjects[size_t(&cell - out.cells.data())];
            const Expression &expression = expressions[object];
            if (expression.parts.size() != 1 || expression.parts.front().kind != Expression::Kind::Field)
                continue;
            const QString name = expression.parts.front().text;
            if (name == QLatin1String("summa") && kolColumn >= 0 && cenaColumn >= 0 && cena) {
                // With kol in column B, cena in D and sheet row 5, the formula reads =B5*D5. The
                // cell also keeps Pricing::lineSum of the line's kol and rounded price as its
                // number.
                cell.formula = QStringLiteral("=%1%3*%2%3").arg(columnName(kolColumn), columnName(cenaColumn)).arg(sheetRow);
                cell.number = Pricing::lineSum(row.kol, *cena);
            }
            // Totals are kept by field name and include the summa values as just replaced.
            if (cell.number)
                columnTotals[name] += *cell.number;
        }
        sheet.rows.push_back(std::move(out));
    }
    sheet.dataRows = int(rows.size());

    if (const Band *summary = reportTemplate.band(BandKind::Summary)) {
        addEmptyRow(sheet);
        // The summary is evaluated against the last line. freeTexts pushes one text per object in
        // order, so texts[i] belongs to summary->objects[i].
        std::vector<FreeText> texts = freeTexts(*summary, rows.empty() ? nullptr : &rows.back());
        for (size_t i = 0; i < texts.size(); ++i) {
            const Expression &expression = expressions[&summary->objects[i]];
            if (expression.parts.size() != 1 || !texts[i].number)
                continue;
            const Expression::Part &part = expression.parts.front();
            const auto column = fieldColumns.find(part.text);
            const int kolAt = columnOf("kol");
            const int listAt = columnOf("cenap");
            // A list total becomes SUMPRODUCT of the kol and cenap columns over the data rows.
            // These are 1-based rows firstDataRow + 1 through firstDataRow + dataRows: with
            // firstDataRow 4 and three lines, rows 5 to 7.
            if (part.kind == Expression::Kind::ListTotal && kolAt >= 0 && listAt >= 0 && !rows.empty())
                texts[i].formula = QStringLiteral("=SUMPRODUCT(%1%3:%1%4,%2%3:%2%4)")
                                       .arg(columnName(kolAt), columnName(listAt))
                                       .arg(sheet.firstDataRow + 1).arg(sheet.firstDataRow + sheet.dataRows);
            // The sum of a field shown in a column becomes SUM over that column. Its number is
            // replaced by the column total, rounded to the cent for money fields.
            if (part.kind == Expression::Kind::Sum && column != fieldColumns.end() && !rows.empty()) {
                const QString name = columnName(column->second);
                texts[i].formula = QStringLiteral("=SUM(%1%2:%1%3)").arg(name).arg(sheet.firstDataRow + 1)
                                       .arg(sheet.firstDataRow + sheet.dataRows);
                texts[i].number = isMoneyField(part.text) ? Pricing::money(columnTotals[part.text])
                                                          : columnTotals[part.text];
            }
        }
        addFreeRows(sheet, columns, std::move(texts));
    }

    // Page bands are evaluated with no row and with placeholders for page number and count.
    // withPageCodes turns these into &P and &N, and texts go in left-to-right order.
    auto pageBand = [&](BandKind kind) {
        std::vector<std::pair<HAlign, QString>> texts;
        const Band *band = reportTemplate.band(kind);
        if (!band)
            return QString();
        EvaluationContext marked = context;
        marked.row = nullptr;
        marked.page = 0;
        marked.pages = 0;
        marked.pagePlaceholder = QString(pageNumberMark);
        marked.pagesPlaceholder = QString(pageCountMark);
        std::vector<const TextObject *> objects;
        for (const TextObject &object : band->objects)
            objects.push_back(&object);
        std::stable_sort(objects.begin(), objects.end(),
                         [](const TextObject *a, const TextObject *b) { return a->rect.left() < b->rect.left(); });
        for (const TextObject *object : objects)
            texts.emplace_back(object->hAlign, withPageCodes(evaluate(expressions[object], marked, object->format).text));
        return headerFooterCode(texts);
    };
    sheet.pageHeader = pageBand(BandKind::PageHeader);
    sheet.pageFooter = pageBand(BandKind::PageFooter);
    if (reportTemplate.circuit && !circuit.isEmpty()) {
        // Its own sheet has no report page around it: the diagram takes the
        // page within the margins.
        const QSizeF size = sheet.page.orientedSize();
        const QMarginsF &m = sheet.page.margins;
        // The room is the page inside its margins: the printable width by the oriented height less
        // top and bottom margins.
        const QRectF room(m.left(), m.top(), sheet.page.printableWidth(), size.height() - m.top() - m.bottom());
        sheet.pictures.push_back({fittedPicture(circuit, room), circuit});
    }
    return sheet;
}

// Builds the sheet from laid-out pages, reading the placed texts and their numbers instead of
// evaluating the template again.
ReportSheet ReportSheet::of(const PreparedReport &report)
{
    ReportSheet sheet;
    sheet.title = report.title;
    sheet.page = report.page;
    // Edges come from the data items on every page, so a column seen only on a later page is still
    // included.
    std::vector<double> edges;
    for (const LaidPage &page : report.pages)
        for (const LaidText &item : page.items)
            if (item.band == BandKind::Data) {
                edges.push_back(item.rect.left());
                edges.push_back(item.rect.right());
            }
    const Columns columns(edges);
    for (int c = 0; c < columns.count(); ++c)
        sheet.columnWidths.push_back(columns.width(c));

    const auto wholeText = [](const LaidText &item) {
        // Wrapped and data texts had their breaks made by wrapping, so their lines are rejoined
        // with spaces; other texts keep their line breaks.
        return item.lines.join(item.wrap || item.band == BandKind::Data ? QLatin1Char(' ') : QLatin1Char('\n'));
    };
    // With firstPageOnly, collection stops after the first page that has any item of the band, so
    // a title or header repeated on later pages appears once. Items with a number get no text.
    const auto textsOf = [&](BandKind kind, bool firstPageOnly) {
        std::vector<FreeText> texts;
        for (const LaidPage &page : report.pages) {
            for (const LaidText &item : page.items)
                if (item.band == kind)
                    texts.push_back({item, item.number ? QString() : wholeText(item), item.number, {}});
            if (firstPageOnly && !texts.empty())
                break;
        }
        return texts;
    };

    addFreeRows(sheet, columns, textsOf(BandKind::ReportTitle, true));
    addEmptyRow(sheet);
    const std::vector<FreeText> header = textsOf(BandKind::ColumnHeader, true);
    if (!header.empty()) {
        sheet.headerRow = int(sheet.rows.size());
        addFreeRows(sheet, columns, header);
        sheet.headerRows = int(sheet.rows.size()) - sheet.headerRow;
    }
    sheet.firstDataRow = int(sheet.rows.size());
    for (const LaidPage &page : report.pages) {
        // Data items are grouped into lines by their top divided by the tolerance and rounded:
        // tops 12.0 and 12.1 both give 40. The map yields the lines from top to bottom.
        std::map<double, std::vector<const LaidText *>> lines;
        for (const LaidText &item : page.items)
            if (item.band == BandKind::Data)
                lines[std::round(item.rect.top() / tolerance)].push_back(&item);
        bool firstOfPage = true;
        for (const auto &[top, items] : lines) {
            // The rest of a line split over two pages has only its wrapped texts.
            bool continued = firstOfPage && sheet.dataRows > 0;
            for (const LaidText *item : items)
                continued = continued && (item->wrap || item->text().isEmpty());
            firstOfPage = false;
            if (continued) {
                SheetRow &previous = sheet.rows.back();
                for (const LaidText *item : items) {
                    if (item->text().isEmpty())
                        continue;
                    const int column = columns.span(item->rect.left(), item->rect.right()).first;
                    for (SheetCell &cell : previous.cells)
                        if (cell.column == column)
                            cell.text += QLatin1Char(' ') + wholeText(*item);
                }
                continue;
            }
            SheetRow row;
            std::vector<const LaidText *> sorted = items;
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const LaidText *a, const LaidText *b) { return a->rect.left() < b->rect.left(); });
            for (const LaidText *item : sorted) {
                SheetCell cell;
                const auto [first, last] = columns.span(item->rect.left(), item->rect.right());
                cell.column = first;
                cell.span = last - first + 1;
                cell.look = *item;
                cell.number = item->number;
                if (!item->number)
                    cell.text = wholeText(*item);
                // A cell starting inside the span of the cell before it is dropped.
                if (!row.cells.empty() && row.cells.back().column + row.cells.back().span > cell.column)
                    continue;
                row.cells.push_back(std::move(cell));
            }
            sheet.rows.push_back(std::move(row));
            ++sheet.dataRows;
        }
    }
    // The summary is collected from every page.
    const std::vector<FreeText> summary = textsOf(BandKind::Summary, false);
    if (!summary.empty()) {
        addEmptyRow(sheet);
        addFreeRows(sheet, columns, summary);
    }
    // Header and footer are read from the first page only. An item's pageFields, when not empty,
    // is used instead of its printed text, so its page marks become codes.
    auto pageBand = [&](BandKind kind) {
        std::vector<const LaidText *> items;
        for (const LaidText &item : report.pages.front().items)
            if (item.band == kind)
                items.push_back(&item);
        std::stable_sort(items.begin(), items.end(),
                         [](const LaidText *a, const LaidText *b) { return a->rect.left() < b->rect.left(); });
        std::vector<std::pair<HAlign, QString>> texts;
        for (const LaidText *item : items)
            texts.emplace_back(item->hAlign, withPageCodes(item->pageFields.isEmpty() ? item->text() : item->pageFields));
        return headerFooterCode(texts);
    };
    // pageBand reads pages.front(), so it runs only when there is a page.
    if (!report.pages.empty()) {
        sheet.pageHeader = pageBand(BandKind::PageHeader);
        sheet.pageFooter = pageBand(BandKind::PageFooter);
    }
    sheet.pictures = picturesOf(report);
    return sheet;
}

namespace {

// The writer's module: beside the program or in lib/kvartson next to the
// program's folder (/usr/bin -> /usr/lib/kvartson; in the build, src/ and
// tests/ -> lib/kvartson).
WriteWorkbook workbookWriter(const QString &fileName)
{
    // Loaded once and kept: the library stays for the program's life.
    static const std::pair<WriteWorkbook, QString> loaded = [] {
        const QString programFolder = QCoreApplication::applicationDirPath();
        QString fault;
        for (const QString &folder :
             {programFolder, QDir::cleanPath(programFolder + QStringLiteral("/../" KVARTSON_MODULE_DIR))}) {
            // The base name is given without a suffix, and QLibrary adds the platform's library
            // prefix and suffix.
            QLibrary module(QDir(folder).filePath(QStringLiteral("kvartson_workbook")));
            if (module.load()) {
                if (const auto write = reinterpret_cast<WriteWorkbook>(module.resolve(writeWorkbookSymbol)))
                    return std::pair{write, QString()};
            }
            // When neither folder works, the fault reported is the one from the last folder tried.
            fault = module.errorString();
        }
        return std::pair{WriteWorkbook(nullptr), fault};
    }();
    if (!loaded.first)
        cannotWrite(fileName, QStringLiteral("не загружается модуль записи XLSX (%1)").arg(loaded.second));
    return loaded.first;
}

// Writes the workbook to a file of its own: libxlsxwriter writes only by name.
void writeWorkbook(const ReportSheet &sheet, const QString &file, const QString &fileName)
{
    const WriteWorkbook write = workbookWriter(fileName);
    QString error;
    // The writer returns false and fills error when it cannot write.
    if (!write(sheet, workbookPictures(sheet.pictures), file, producerName(), error))
        cannotWrite(fileName, error);
}

} // namespace

void writeXlsx(const ReportSheet &sheet, QIODevice &device, const QString &fileName)
{
    // The temporary folder and the sheet file inside it are removed when folder goes out of scope
    // at the end of the call.
    QTemporaryDir folder;
    if (!folder.isValid())
        cannotWrite(fileName, folder.errorString());
    const QString file = folder.filePath(QStringLiteral("sheet.xlsx"));
    writeWorkbook(sheet, file, fileName);
    QFile written(file);
    if (!written.open(QIODevice::ReadOnly))
        cannotWrite(fileName, written.errorString());
    const QByteArray bytes = written.readAll();
    // A short write is reported as a failure. When the device gives no message, a fixed text is
    // used instead.
    if (device.write(bytes) != bytes.size())
        cannotWrite(fileName, device.errorString().isEmpty() ? QStringLiteral("запись прервана") : device.errorString());
}

void exportXlsx(const ReportSheet &sheet, const QString &path)
{
    // writeFileReplacing supplies the temporary name the writer writes to, while errors still name
    // the destination path.
    writeFileReplacing(path, [&](const QString &temporary) { writeWorkbook(sheet, temporary, path); });
}

} // namespace kvartson::report
