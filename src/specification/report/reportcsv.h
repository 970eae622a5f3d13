#pragma once

#include "specification/report/reportdata.h"

#include <QByteArray>
#include <QString>

namespace kvartson::report {

// The specification lines for machines rather than readers: the seven fields
// of the report's dataset, one line each, as comma-separated values (RFC 4180:
// UTF-8, a header row of the field names, CRLF line ends, a text with a comma,
// quote or line break in double quotes with its quotes doubled). Numbers are
// written without group separators and with a full stop as the decimal
// separator, whatever the locale: `n` and `kol` as whole numbers, `cena`,
// `summa` and `cenap` with two decimals ("1234.50", "-3.00").
QByteArray toCsv(const ReportRows &rows);
QString csvNumber(double euro);

// Writes beside the target and replaces it only when complete; throws
// ReportError naming the file and the fault, leaving the old file as it was.
void exportCsv(const ReportRows &rows, const QString &path);

} // namespace kvartson::report
