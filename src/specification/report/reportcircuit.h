#pragma once

#include "circuit/circuitmodel.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reporttemplate.h"
#include "specification/report/workbookwriter.h"

#include <vector>

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;

namespace kvartson::report {

// The company's lines of a template for the diagram's title block: the texts
// of its objects whose names begin with "Company" (CompanyName, CompanyLine…),
// in the order of the bands and objects.
QStringList companyHeader(const ReportTemplate &reportTemplate);

// The title block of a configuration's diagram: its file, the date and the
// company lines of the report template below the working directory (none when
// the template is missing or cannot be read: the diagram is drawn anyway).
CircuitTitle circuitTitle(const QString &workingDirectory, const QString &fileName,
                          const QDate &date = QDate::currentDate());

// The diagram (or any SVG drawing) as large as it fits into room, keeping its
// proportions, centred across and at room's top.
QRectF fittedPicture(const QByteArray &svg, const QRectF &room);

// Draws a placed picture as vectors; the painter draws unitsPerMm units to the
// millimetre of the page.
void paintPicture(QPainter &painter, const LaidPicture &picture, double unitsPerMm);
// The picture at a print resolution on white, for the formats that take
// pictures only.
QImage pictureImage(const LaidPicture &picture, int dotsPerInch);

// The pictures of every page of a report, in page order.
std::vector<LaidPicture> picturesOf(const PreparedReport &report);
// XLSX: each picture for a worksheet of its own, as PNG at a print resolution.
std::vector<WorkbookPicture> workbookPictures(const std::vector<LaidPicture> &pictures);
// RTF: each picture as a PNG on a page of its own, in its size on the page.
QString rtfPictures(const std::vector<LaidPicture> &pictures);

} // namespace kvartson::report
