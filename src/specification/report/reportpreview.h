#pragma once

#include "specification/report/reportlayout.h"
#include "specification/report/reporttemplate.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;

namespace Ui {
class ReportPreview;
}

namespace kvartson::report {

class ReportPageView;

// The modal preview of a prepared report: it shows the pages as they will be
// printed, prints them, saves and opens prepared reports and exports them to
// PDF, Excel, RTF and JPEG. Every output draws from the one layout it shows.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(QWidget *parent = nullptr);
    ~ReportPreview() override;

    // A report laid out from a template, which page setup lays out anew;
    // circuit is the unit's diagram (SVG) for a template that places it.
    void setReport(const ReportTemplate &reportTemplate, const ReportRows &rows,
                   const QDate &date = QDate::currentDate(), const QByteArray &circuit = {});
    // A prepared report as it stands, such as one opened from a file.
    void setPrepared(const PreparedReport &report);
    const PreparedReport &report() const { return m_report; }

    int currentPage() const; // from 1
    void goToPage(int page);
    double zoom() const;
    void setZoom(double zoom);
    void zoomToPageWidth();

    // Finds the next text containing what, after the last one found.
    bool findNext(const QString &what);

    // The "edit" command opens the template in the designer; whoever shows the
    // preview and knows the template's file turns it on and answers editRequested.
    void setTemplateEditable(bool editable);

    enum class Export { Pdf, Xlsx, Rtf, Jpeg };
    // Writes the report to path; false after telling the user why not.
    bool exportTo(Export kind, const QString &path);

signals:
    void editRequested();

private:
    void showReport();
    void updatePageControls();
    void onScrolled();
    int pageAtScrollPosition() const;
    void scrollTo(int page, const std::function<void()> &scroll);
    void print();
    void pageSetup();
    void openPreparedReport();
    void savePreparedReport();
    void exportWithDialog(Export kind);
    QString askSavePath(const QString &title, const QString &filter, const QString &suffix);
    QPrinter &printer();
    void applyPageToPrinter();

    std::unique_ptr<Ui::ReportPreview> ui;
    ReportPageView *m_view = nullptr;
    PreparedReport m_report;
    std::optional<ReportTemplate> m_template;
    ReportRows m_rows;
    QDate m_date;
    QByteArray m_circuit;
    std::unique_ptr<QPrinter> m_printer;
    QString m_folder;
    int m_currentPage = 1;
    bool m_scrollingToPage = false;
    int m_foundPage = 0;
    int m_foundItem = -1;
    QString m_lastSearch;
};

} // namespace kvartson::report
