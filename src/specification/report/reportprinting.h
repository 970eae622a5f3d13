#pragma once

#include "catalogue/reportlines.h"
#include "specification/report/reportdata.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

namespace kvartson::report {

ReportRows toReportRows(const QList<ReportLine> &lines);

// The print button of the specification window: lays the lines out with the
// template below the working directory and shows the preview modally. Without
// the template the user is told which file is looked for, in which folder, and
// of the other engine's template when it lies there. A template that cannot be
// read is reported with its file and fault. Its "edit" command opens the
// template in the designer and lays out again what the designer saved. True
// when the preview was shown. circuit is the unit's diagram (SVG) for a
// template that places it.
bool previewSpecification(QWidget *parent, const QString &workingDirectory, const ReportRows &rows,
                          const QByteArray &circuit = {});

} // namespace kvartson::report
