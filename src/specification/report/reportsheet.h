#pragma once

#include "specification/report/reportlayout.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class QIODevice;

namespace kvartson::report {

// A spreadsheet's cell: its whole text or number, a formula where the value
// follows from other cells, and the template object's look.
struct SheetCell
{
    int column = 0;
    int span = 1;
    QString text;
    std::optional<double> number; // the value, cached beside a formula
    QString formula;              // "=D12*E12", "=SUM(F12:F40)"; empty for a plain value
    LaidText look;                // font, alignment, frame, colours, number format; lines unused
};

struct SheetRow
{
    std::vector<SheetCell> cells;
    std::optional<double> height; // points; none: the spreadsheet fits the row to its texts
};

// What a spreadsheet takes of a report: no pages, one table. The data band's
// objects make the columns; each specification line is one row with its
// texts whole (cells wrap them), the column header is the one header row,
// repeated on printed pages as print titles; the title band's texts stand
// above the table and the summary's below it, each apart by an empty row, so
// that sorting and filtering take the lines alone. The page header and footer
// become the printed pages' header and footer.
struct ReportSheet
{
    QString title;
    PageSetup page;
    std::vector<double> columnWidths; // millimetres
    std::vector<SheetRow> rows;
    int headerRow = -1; // the first header row, or -1 without one
    int headerRows = 0;
    int firstDataRow = 0;
    int dataRows = 0;
    QString pageHeader; // the spreadsheet's header and footer codes (&L, &C, &R, &P, &N)
    QString pageFooter;
    std::vector<LaidPicture> pictures; // each on a worksheet of its own after the table

    // The template and lines, as the preview and the command line have them,
    // and the circuit diagram (SVG) where the template places it.
    // Throws ReportError for a template whose expressions are unknown.
    static ReportSheet of(const ReportTemplate &reportTemplate, const ReportRows &rows,
                          const QDate &date = QDate::currentDate(), const QByteArray &circuit = {});
    // A report opened from its file, from its laid texts: the lines of a
    // wrapped text joined again, numbers as values, no formulas.
    static ReportSheet of(const PreparedReport &report);
};

// Column letters of a cell reference: 0 -> "A", 27 -> "AB".
QString columnName(int column);

// Writes the sheet as an XLSX workbook; throws ReportError naming fileName
// when the device refuses a write.
void writeXlsx(const ReportSheet &sheet, QIODevice &device, const QString &fileName);
// Writes beside the target and replaces it only when complete.
void exportXlsx(const ReportSheet &sheet, const QString &path);

} // namespace kvartson::report
