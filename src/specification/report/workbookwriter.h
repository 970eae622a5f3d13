#pragma once

#include "specification/report/reportsheet.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The XLSX writer lives in a module of its own (libkvartson_workbook.so,
// linking libxlsxwriter), loaded when a workbook is first written, so that a
// program that never writes one never loads the spreadsheet library.
namespace kvartson::report {

// A picture's worksheet after the table: the PNG, how it lies on A4 and the
// scale that shows it at its size on paper.
struct WorkbookPicture
{
    QByteArray png;
    bool landscape = false;
    double scale = 1;
};

// Writes the sheet and its pictures as a workbook to file (by name, as the
// library writes); producer names the program in the file's properties.
// Returns false with the reason in error.
using WriteWorkbook = bool (*)(const ReportSheet &sheet, const std::vector<WorkbookPicture> &pictures,
                               const QString &file, const QString &producer, QString &error);

inline constexpr char writeWorkbookSymbol[] = "kvartson_write_workbook";

} // namespace kvartson::report
