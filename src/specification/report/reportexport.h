#pragma once

#include "specification/report/reportlayout.h"

#include <QString>
#include <QStringList>

namespace kvartson::report {

// Every export writes beside its target and replaces the target only when the
// new file is complete: a failure throws ReportError and leaves the old file
// as it was.

// The program's name as author and creator of the files it writes.
QString producerName();

void exportPdf(const PreparedReport &report, const QString &path);
// One JPEG per page at print resolution: the first page to path, the next
// ones to "<name>-2.jpg", "<name>-3.jpg" … Returns the files written.
QStringList exportJpeg(const PreparedReport &report, const QString &path, int dotsPerInch = 300);
QStringList jpegPageFiles(const QString &path, int pages);
void exportXlsx(const PreparedReport &report, const QString &path);
void exportRtf(const PreparedReport &report, const QString &path);
void savePrepared(const PreparedReport &report, const QString &path);
PreparedReport openPrepared(const QString &path);

// The laid-out pages as a grid of rows and columns, for the table formats.
struct GridCell
{
    const LaidText *item = nullptr;
    int column = 0;
    int span = 1;
};
struct GridRow
{
    double height = 0; // millimetres
    std::vector<GridCell> cells; // left to right, not overlapping; none for a spacer
    bool startsPage = false;
};
struct ReportGrid
{
    std::vector<double> edges; // column edges in millimetres, left to right
    std::vector<GridRow> rows;
};
ReportGrid makeGrid(const PreparedReport &report);

} // namespace kvartson::report
