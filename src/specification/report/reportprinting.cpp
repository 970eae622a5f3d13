/*
 * Links the specification's report lines to the report preview. It converts the lines into
 * ReportRows, loads the report template from the working directory and shows the preview modally.
 * The preview's edit command opens the template designer and, once the designer reports success
 * and the file still exists, lays the report out again from the saved template.
 */
#include "specification/report/reportprinting.h"

#include "common/errorguard.h"
#include "specification/designer/templatedesigner.h"
#include "specification/report/reportpreview.h"
#include "specification/report/reporttemplate.h"

#include <QDir>
#include <QFileInfo>

namespace kvartson::report {

// Each line's fields are copied into a row in the order the row type takes them. There is one row
// per line, in the same order.
ReportRows toReportRows(const QList<ReportLine> &lines)
{
    ReportRows rows;
    rows.reserve(size_t(lines.size()));
    for (const ReportLine &line : lines)
        rows.push_back({line.n, line.description, line.code, line.kol, line.cena, line.summa, line.cenap});
    return rows;
}

bool previewSpecification(QWidget *parent, const QString &workingDirectory, const ReportRows &rows,
                          const QByteArray &circuit)
{
    const QDir dir(workingDirectory);
    const QString path = dir.filePath(templateRelativePath());
    if (!QFileInfo::exists(path)) {
        // A click that shows nothing would look like a dead button.
        showError(parent, missingTemplateMessage(workingDirectory));
        return false;
    }
    bool shown = false;
    // shown turns true only after the template has loaded and been laid out. A template that fails
    // to load or to lay out therefore makes the function return false.
    guarded(parent, [&] {
        ReportPreview preview(parent);
        preview.setReport(ReportTemplate::load(path), rows, QDate::currentDate(), circuit);
        // "edit": the designer on the same file; the preview then lays out what was saved.
        preview.setTemplateEditable(true);
        // The lambda copies the paths, rows and circuit, and holds preview by reference; preview
        // lives until exec returns.
        QObject::connect(&preview, &ReportPreview::editRequested, &preview, [&preview, workingDirectory, path, rows, circuit] {
            guarded(&preview, [&] {
                if (designer::designTemplate(&preview, workingDirectory, rows) && QFileInfo::exists(path))
                    preview.setReport(ReportTemplate::load(path), rows, QDate::currentDate(), circuit);
            });
        });
        shown = true;
        preview.exec();
    });
    return shown;
}

} // namespace kvartson::report
