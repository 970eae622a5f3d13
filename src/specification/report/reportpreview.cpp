/*
 * A modal dialog that holds one PreparedReport, shows it in a scrolled ReportPageView and drives
 * navigation, zoom, text search, printing, page setup, saving, opening and export from it. A
 * report set from a template also keeps its template, rows, date and circuit, so page setup can
 * lay it out again and the XLSX export can build a table from them. A report opened from a file
 * has no template, and only its pages are used. Every change of report passes through showReport,
 * which resets the search and refills the outline and the page counter. The current page lives in
 * m_currentPage: the user's scrolling derives it from the scroll position, while jumps made by the
 * program go through scrollTo, which sets it to the page asked for.
 */
#include "specification/report/reportpreview.h"

#include "ui_reportpreview.h"

#include "common/errorguard.h"
#include "specification/report/reportexport.h"
#include "specification/report/reportpageview.h"
#include "specification/report/reportrender.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>

#include <cmath>

namespace kvartson::report {

namespace {

// The zoom factors the zoom buttons step through, in rising order. Each click goes to the nearest
// step strictly above or below the current zoom, so a page-width zoom of 0.83 goes to 1.0 on zoom
// in and to 0.75 on zoom out.
constexpr double zoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// A wrapped text is found as the user reads it: a line break stands for the
// blank it replaced, or for nothing where a long word was broken.
bool containsText(const LaidText &item, const QString &what)
{
    // simplified trims the text and collapses runs of whitespace, so extra blanks in the search
    // text still match. An all-blank search matches nothing.
    const QString wanted = what.simplified();
    if (wanted.isEmpty())
        return false;
    // The two joins cover both kinds of break. For the lines "long wo" and "rd here", joining with
    // a blank gives "long wo rd here", which finds "rd here". Joining with nothing gives "long
    // word here", which finds "word".
    return item.lines.join(QLatin1Char(' ')).simplified().contains(wanted, Qt::CaseInsensitive)
           || item.lines.join(QString()).simplified().contains(wanted, Qt::CaseInsensitive);
}

} // namespace

ReportPreview::ReportPreview(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportPreview>())
{
    ui->setupUi(this);
    setModal(true);
    // The view is created without a parent: setWidget makes the scroll area its owner.
    m_view = new ReportPageView;
    m_view->setObjectName(QStringLiteral("pageView"));
    ui->pageArea->setWidget(m_view);
    ui->pageArea->setBackgroundRole(QPalette::Dark);
    ui->splitter->setStretchFactor(0, 0);
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({150, 950});
    // The save, open and export dialogs start in the documents folder. Each accepted file dialog
    // moves m_folder to the chosen file's folder.
    m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    ui->firstPageButton->setIcon(style()->standardIcon(QStyle::SP_MediaSkipBackward));
    ui->previousPageButton->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    ui->nextPageButton->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    ui->lastPageButton->setIcon(style()->standardIcon(QStyle::SP_MediaSkipForward));
    // The widths fit the widest texts these controls show: a three-digit zoom percentage and a
    // four-digit page number.
    ui->zoomLabel->setMinimumWidth(ui->zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("400 %")) + 8);
    ui->pageNumber->setMinimumWidth(ui->pageNumber->fontMetrics().horizontalAdvance(QStringLiteral("9999")) + 16);
    ui->findEdit->setMinimumWidth(160);
    connect(ui->editButton, &QToolButton::clicked, this, &ReportPreview::editRequested);

    auto *exportMenu = new QMenu(ui->exportButton);
    exportMenu->setObjectName(QStringLiteral("exportMenu"));
    // Each entry gives an action's object name, its menu text and the export it starts. The kind
    // is copied into each lambda because the exports array ends with the constructor.
    const struct
    {
        const char *name;
        const char *text;
        Export kind;
    } exports[] = {
        {"exportPdfAction", "PDF…", Export::Pdf},
        {"exportXlsxAction", "Excel (XLSX)…", Export::Xlsx},
        {"exportRtfAction", "RTF…", Export::Rtf},
        {"exportJpegAction", "JPEG…", Export::Jpeg},
    };
    for (const auto &entry : exports) {
        QAction *action = exportMenu->addAction(QString::fromUtf8(entry.text));
        action->setObjectName(QLatin1String(entry.name));
        const Export kind = entry.kind;
        connect(action, &QAction::triggered, this, [this, kind] { exportWithDialog(kind); });
    }
    ui->exportButton->setMenu(exportMenu);
    // The menu arrow is drawn in the button's right corner, over the centred
    // caption unless the button leaves an arrow's width free on either side.
    const int arrowRoom = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, ui->exportButton);
    // Example: with a size hint of 80 pixels and an indicator of 12, the button is at least 104
    // pixels wide, leaving 12 free on each side.
    ui->exportButton->setMinimumWidth(ui->exportButton->sizeHint().width() + 2 * arrowRoom);

    // These commands can throw (print throws ReportError when the printer cannot start), so each
    // runs inside guarded.
    connect(ui->printButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { print(); }); });
    connect(ui->pageSetupButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { pageSetup(); }); });
    connect(ui->openButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { openPreparedReport(); }); });
    connect(ui->saveButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { savePreparedReport(); }); });
    // The 0.001 tolerance keeps a zoom that equals a step, up to rounding, from counting as below
    // or above it. At the largest step zoom in does nothing, and at the smallest step zoom out
    // does nothing.
    connect(ui->zoomInButton, &QToolButton::clicked, this, [this] {
        for (double step : zoomSteps)
            if (step > zoom() + 0.001) {
                setZoom(step);
                return;
            }
    });
    connect(ui->zoomOutButton, &QToolButton::clicked, this, [this] {
        for (auto it = std::rbegin(zoomSteps); it != std::rend(zoomSteps); ++it)
            if (*it < zoom() - 0.001) {
                setZoom(*it);
                return;
            }
    });
    connect(ui->pageWidthButton, &QToolButton::clicked, this, &ReportPreview::zoomToPageWidth);
    connect(ui->findButton, &QToolButton::clicked, this, [this] { findNext(ui->findEdit->text()); });
    connect(ui->findEdit, &QLineEdit::returnPressed, this, [this] { findNext(ui->findEdit->text()); });
    connect(ui->firstPageButton, &QToolButton::clicked, this, [this] { goToPage(1); });
    connect(ui->previousPageButton, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(ui->nextPageButton, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    // The page count is passed as the page: goToPage clamps it and does nothing for an empty
    // report.
    connect(ui->lastPageButton, &QToolButton::clicked, this, [this] { goToPage(int(m_report.pages.size())); });
    connect(ui->pageNumber, &QSpinBox::editingFinished, this, [this] { goToPage(ui->pageNumber->value()); });
    connect(ui->outlineButton, &QToolButton::toggled, ui->outlineList, &QWidget::setVisible);
    // Row changes made by the program happen while the list's signals are blocked, so only the
    // user's choices arrive here. Choosing the page already shown does not scroll.
    connect(ui->outlineList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row + 1 != currentPage())
            goToPage(row + 1);
    });
    // Every scroll reaches onScrolled, including those made by goToPage and findNext.
    // m_scrollingToPage makes it ignore the scrolls the program makes.
    connect(ui->pageArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::onScrolled);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // The shortcuts click the buttons, so they run the same handlers as the toolbar.
    new QShortcut(QKeySequence::Print, this, [this] { ui->printButton->click(); });
    new QShortcut(QKeySequence::Find, this, [this] { ui->findEdit->setFocus(); ui->findEdit->selectAll(); });
    new QShortcut(QKeySequence::FindNext, this, [this] { findNext(ui->findEdit->text()); });
    new QShortcut(QKeySequence::ZoomIn, this, [this] { ui->zoomInButton->click(); });
    new QShortcut(QKeySequence::ZoomOut, this, [this] { ui->zoomOutButton->click(); });

    // The dialog is only shrunk, never grown, to fit the available area of its parent's screen,
    // leaving 40 pixels of width and 60 of height free.
    if (const QScreen *screen = parent ? parent->screen() : this->screen()) {
        const QRect available = screen->availableGeometry();
        resize(std::min(width(), available.width() - 40), std::min(height(), available.height() - 60));
    }
}

ReportPreview::~ReportPreview() = default;

// The inputs are kept so that page setup can lay them out again and the XLSX export can build a
// table from them.
void ReportPreview::setReport(const ReportTemplate &reportTemplate, const ReportRows &rows, const QDate &date,
                              const QByteArray &circuit)
{
    m_template = reportTemplate;
    m_rows = rows;
    m_date = date;
    m_circuit = circuit;
    m_report = layOut(reportTemplate, rows, date, circuit);
    showReport();
}

void ReportPreview::setTemplateEditable(bool editable)
{
    ui->editButton->setEnabled(editable);
}

void ReportPreview::setPrepared(const PreparedReport &report)
{
    // Without a template, page setup is declined and the XLSX export works from the pages. m_date
    // is left as it is, because it is only read when a template is present.
    m_template.reset();
    m_rows.clear();
    m_circuit.clear();
    m_report = report;
    showReport();
}

void ReportPreview::showReport()
{
    setWindowTitle(QStringLiteral("Предварительный просмотр — %1").arg(m_report.title));
    // The old search position refers to items of the previous report. m_foundItem -1 makes the
    // next search start at a page's first item.
    m_foundPage = 0;
    m_foundItem = -1;
    // The view keeps a pointer to m_report, so every later assignment to m_report changes what the
    // view draws. The view also clears its highlight here.
    m_view->setReport(&m_report);
    m_currentPage = pageAtScrollPosition();
    const int pages = int(m_report.pages.size());
    // Signals are blocked so that filling the list does not send currentRowChanged and scroll the
    // view.
    ui->outlineList->blockSignals(true);
    ui->outlineList->clear();
    for (int i = 1; i <= pages; ++i)
        ui->outlineList->addItem(QStringLiteral("Страница %1").arg(i));
    ui->outlineList->blockSignals(false);
    // The maximum never drops below 1, even for a report without pages.
    ui->pageNumber->setMaximum(std::max(1, pages));
    ui->pageCountLabel->setText(QStringLiteral("из %1").arg(pages));
    // The outline takes the width of its longest entry and the pages the rest;
    // a fixed width left an empty strip beside the list.
    const int outlineWidth = std::max(120, ui->outlineList->sizeHintForColumn(0) + 30);
    // max(1, …) keeps the pages' share positive while the splitter is narrower than the outline.
    ui->splitter->setSizes({outlineWidth, std::max(1, ui->splitter->width() - outlineWidth)});
    updatePageControls();
}

int ReportPreview::currentPage() const
{
    return m_currentPage;
}

int ReportPreview::pageAtScrollPosition() const
{
    // The current page is the one under a point one third of the way down the viewport. Example: a
    // 900 pixel viewport scrolled to 2000 looks up the page at y 2300.
    return m_view->pageAt(ui->pageArea->verticalScrollBar()->value() + ui->pageArea->viewport()->height() / 3) + 1;
}

void ReportPreview::goToPage(int page)
{
    const int pages = int(m_report.pages.size());
    if (pages == 0)
        return;
    page = std::clamp(page, 1, pages);
    scrollTo(page, [&] {
        // This puts the page's top edge half a gap below the viewport's top. The scroll bar clamps
        // values beyond its range, which is why the last pages may not reach the top.
        ui->pageArea->verticalScrollBar()->setValue(m_view->pageTop(page - 1) - ReportPageView::gap / 2);
    });
}

void ReportPreview::scrollTo(int page, const std::function<void()> &scroll)
{
    // The last pages may not scroll to the top, and a found text may stand
    // low on its page: the page the program went to counts as shown, not the
    // one that happens to fill the upper part of the view.
    m_scrollingToPage = true;
    scroll();
    m_scrollingToPage = false;
    m_currentPage = page;
    updatePageControls();
}

void ReportPreview::onScrolled()
{
    if (m_scrollingToPage)
        return;
    // This is the user's own scroll, so the page under the reading point becomes current.
    m_currentPage = pageAtScrollPosition();
    updatePageControls();
}

void ReportPreview::updatePageControls()
{
    const int page = currentPage();
    const int pages = int(m_report.pages.size());
    // Values are set with signals blocked so that the spin box and the outline do not call back
    // into goToPage.
    ui->pageNumber->blockSignals(true);
    ui->pageNumber->setValue(page);
    ui->pageNumber->blockSignals(false);
    ui->outlineList->blockSignals(true);
    ui->outlineList->setCurrentRow(page - 1);
    ui->outlineList->blockSignals(false);
    ui->firstPageButton->setEnabled(page > 1);
    ui->previousPageButton->setEnabled(page > 1);
    ui->nextPageButton->setEnabled(page < pages);
    ui->lastPageButton->setEnabled(page < pages);
    // Example: a zoom of 0.8333 shows as "83 %".
    ui->zoomLabel->setText(QStringLiteral("%1 %").arg(std::lround(zoom() * 100)));
}

double ReportPreview::zoom() const
{
    return m_view->zoom();
}

void ReportPreview::setZoom(double zoom)
{
    // The page is read before the zoom changes, because the view's new size moves every page's
    // top. goToPage then brings the same page back into view.
    const int page = currentPage();
    // Page width can ask for any factor, so the zoom is held between 0.1 and 8.
    m_view->setZoom(std::clamp(zoom, 0.1, 8.0));
    goToPage(page);
    // goToPage returns early for an empty report, so the zoom label is refreshed here as well.
    updatePageControls();
}

void ReportPreview::zoomToPageWidth()
{
    // This is the page width in pixels at zoom 1. The room is the viewport width less one gap on
    // each side, as sizeHint allows. Example: a 210 mm page at 3.78 pixels per mm is 794 pixels,
    // and a 1000 pixel viewport leaves 968, which gives a zoom of about 1.22.
    const double pageWidth = m_report.page.orientedSize().width() * m_view->screenPixelsPerMm();
    const int room = ui->pageArea->viewport()->width() - 2 * ReportPageView::gap;
    // A page with no width, or a viewport narrower than two gaps, leaves the zoom unchanged.
    if (pageWidth > 0 && room > 0)
        setZoom(room / pageWidth);
}

bool ReportPreview::findNext(const QString &what)
{
    if (what.isEmpty())
        return false;
    // A new search text starts on the page now shown, before its first item. The same text
    // searched again continues after the item found last.
    if (what != m_lastSearch) {
        m_lastSearch = what;
        m_foundPage = currentPage() - 1;
        m_foundItem = -1;
    }
    const int pages = int(m_report.pages.size());
    // Pages wrap from the last to the first. step runs up to pages inclusive, so the start page is
    // visited a second time, from its first item, to catch matches before the point where the
    // search began.
    for (int step = 0; pages > 0 && step <= pages; ++step) {
        const int page = (m_foundPage + step) % pages;
        const auto &items = m_report.pages[size_t(page)].items;
        const int from = step == 0 ? m_foundItem + 1 : 0;
        for (int i = from; i < int(items.size()); ++i)
            if (containsText(items[size_t(i)], what)) {
                m_foundPage = page;
                m_foundItem = i;
                m_view->setHighlight(page, size_t(i));
                // This is the found text's vertical centre, in view pixels below its page's top.
                const double y = items[size_t(i)].rect.center().y() * m_view->screenPixelsPerMm() * zoom();
                // The margin of a third of the viewport keeps the text at least that far from the
                // top and bottom edges. Passing the current horizontal scroll value as x leaves
                // the horizontal position unchanged.
                scrollTo(page + 1, [&] {
                    ui->pageArea->ensureVisible(ui->pageArea->horizontalScrollBar()->value(),
                                                m_view->pageTop(page) + int(y), 0,
                                                ui->pageArea->viewport()->height() / 3);
                });
                ui->statusLabel->clear();
                return true;
            }
    }
    // Nothing was found on any page, so the highlight is cleared. The next search with the same
    // text starts again at the first item of the same page.
    m_view->setHighlight(-1, 0);
    m_foundItem = -1;
    ui->statusLabel->setText(QStringLiteral("Текст «%1» не найден").arg(what));
    return false;
}

QPrinter &ReportPreview::printer()
{
    // The printer is created on first use and then kept, so the printer and settings chosen in one
    // dialog carry over to the next print or page setup.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution); // the default printer
    return *m_printer;
}

void ReportPreview::applyPageToPrinter()
{
    QPrinter &printer = this->printer();
    // Full page mode lets the painter cover the whole sheet, since item positions count from the
    // page's top left corner.
    printer.setFullPage(true);
    printer.setDocName(m_report.title);
    printer.setCreator(producerName());
    // FuzzyMatch lets a size within a small tolerance of a standard paper become that standard
    // size, so the dialogs show the paper's name.
    printer.setPageLayout(QPageLayout(QPageSize(m_report.page.size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                                      m_report.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      m_report.page.margins, QPageLayout::Millimeter));
}

void ReportPreview::print()
{
    if (m_report.pages.empty())
        return;
    applyPageToPrinter();
    QPrinter &printer = this->printer();
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    // The range offered runs from 1 to the page count. The current-page option prints the page the
    // preview counts as current.
    dialog.setMinMax(1, int(m_report.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int first = 1;
    int last = int(m_report.pages.size());
    // fromPage and toPage count from 1, and the range is cut to the pages that exist.
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(1, printer.fromPage());
        last = std::min(last, printer.toPage());
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = currentPage();
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Не удалось начать печать на принтере «%1»").arg(printer.printerName()));
    // Example: a 1200 dpi printer gives about 47.2 pixels per millimetre.
    const double pixelsPerMm = printer.resolution() / 25.4;
    // The paper's corner may lie outside what the painter reaches.
    const QPointF origin = -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft()
                           + printer.pageLayout().fullRectPixels(printer.resolution()).topLeft();
    for (int page = first; page <= last; ++page) {
        // Each page after the first starts a new sheet; beginning the painter already opened the
        // first.
        if (page > first)
            printer.newPage();
        paintPage(painter, m_report.pages[size_t(page - 1)], pixelsPerMm, origin);
    }
    painter.end();
    ui->statusLabel->setText(QStringLiteral("Отправлено на печать: %1").arg(printer.printerName()));
}

void ReportPreview::pageSetup()
{
    // A report opened from its file keeps the pages it was saved with: without
    // its template and lines it cannot be laid out on another page.
    if (!m_template) {
        QMessageBox::information(this, QStringLiteral("Кварцон"),
                                 QStringLiteral("Отчет открыт из файла и уже разложен по страницам: параметры "
                                                "страницы к нему не применяются. Их можно изменить в отчете, "
                                                "построенном по спецификации."));
        return;
    }
    applyPageToPrinter();
    QPageSetupDialog dialog(&printer(), this);
    dialog.setWindowTitle(QStringLiteral("Параметры страницы"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog writes its choices into the shared printer. They are read back here in
    // millimetres to become the template's page.
    const QPageLayout layout = printer().pageLayout();
    PageSetup page;
    page.size = layout.pageSize().size(QPageSize::Millimeter);
    page.landscape = layout.orientation() == QPageLayout::Landscape;
    page.margins = layout.margins(QPageLayout::Millimeter);
    ReportTemplate changed = *m_template;
    changed.page = page;
    // The new layout is made before anything is replaced, so when layOut throws, the preview keeps
    // its template and pages.
    const PreparedReport report = layOut(changed, m_rows, m_date, m_circuit);
    m_template = changed;
    m_report = report;
    showReport();
}

QString ReportPreview::askSavePath(const QString &title, const QString &filter, const QString &suffix)
{
    QFileDialog dialog(this, title, m_folder, filter);
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    // The suggested name is the report's title, or a default name when the title is empty,
    // followed by the suffix.
    dialog.selectFile(QStringLiteral("%1.%2").arg(m_report.title.isEmpty() ? QStringLiteral("Отчет") : m_report.title, suffix));
    // Asking before a file is replaced is the dialog's own part.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    // The chosen folder is remembered for the next save, open or export dialog.
    m_folder = QFileInfo(path).absolutePath();
    return path;
}

void ReportPreview::savePreparedReport()
{
    const QString path = askSavePath(QStringLiteral("Сохранить отчет"),
                                     QStringLiteral("Подготовленный отчет (*.%1)").arg(PreparedReport::fileExtension),
                                     PreparedReport::fileExtension);
    if (path.isEmpty())
        return;
    // The file holds the pages as they stand, so it can be opened later without the template.
    report::savePrepared(m_report, path);
    ui->statusLabel->setText(QStringLiteral("Отчет сохранен: %1").arg(QDir::toNativeSeparators(path)));
}

void ReportPreview::openPreparedReport()
{
    QFileDialog dialog(this, QStringLiteral("Открыть отчет"), m_folder,
                       QStringLiteral("Подготовленный отчет (*.%1)").arg(PreparedReport::fileExtension));
    dialog.setObjectName(QStringLiteral("openDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    m_folder = QFileInfo(path).absolutePath();
    // An opened report drops the template and rows. Until setReport is called again, page setup is
    // declined and the XLSX export works from the pages.
    setPrepared(report::openPrepared(path));
}

void ReportPreview::exportWithDialog(Export kind)
{
    QString title;
    QString filter;
    QString suffix;
    switch (kind) {
    case Export::Pdf:
        title = QStringLiteral("Экспорт в PDF");
        filter = QStringLiteral("Документ PDF (*.pdf)");
        suffix = QStringLiteral("pdf");
        break;
    case Export::Xlsx:
        title = QStringLiteral("Экспорт в Excel");
        filter = QStringLiteral("Книга Excel (*.xlsx)");
        suffix = QStringLiteral("xlsx");
        break;
    case Export::Rtf:
        title = QStringLiteral("Экспорт в RTF");
        filter = QStringLiteral("Документ RTF (*.rtf)");
        suffix = QStringLiteral("rtf");
        break;
    case Export::Jpeg:
        title = QStringLiteral("Экспорт в JPEG");
        filter = QStringLiteral("Рисунок JPEG (*.jpg *.jpeg)");
        suffix = QStringLiteral("jpg");
        break;
    }
    const QString path = askSavePath(title, filter, suffix);
    if (path.isEmpty())
        return;
    if (kind == Export::Jpeg) {
        // The pages after the first go to files of their own: ask before replacing
        // those too, and before removing the pages of a longer earlier set,
        // which would otherwise pass for pages of this one.
        const int pages = int(m_report.pages.size());
        QStringList existing;
        // The first page's file is skipped, because the save dialog has already asked about it.
        for (const QString &file : jpegPageFiles(path, pages).mid(1))
            if (QFileInfo::exists(file))
                existing << QDir::toNativeSeparators(file);
        QStringList stale;
        for (const QString &file : staleJpegPageFiles(path, pages))
            stale << QDir::toNativeSeparators(file);
        QStringList question;
        if (!existing.isEmpty())
            question << QStringLiteral("Следующие страницы заменят существующие файлы:\n%1").arg(existing.join(QLatin1Char('\n')));
        if (!stale.isEmpty())
            question << QStringLiteral("Страницы прежнего экспорта под тем же именем будут удалены:\n%1")
                            .arg(stale.join(QLatin1Char('\n')));
        // The question ends with "replace them?" when existing files are only replaced, and with
        // "continue?" when older files will also be removed. Any answer but Yes cancels the
        // export.
        if (!question.isEmpty()
            && QMessageBox::question(this, title,
                                     question.join(QLatin1Char('\n')) + (stale.isEmpty() ? QStringLiteral("\nЗаменить их?")
                                                                                         : QStringLiteral("\nПродолжить?")))
                   != QMessageBox::Yes)
            return;
    }
    exportTo(kind, path);
}

bool ReportPreview::exportTo(Export kind, const QString &path)
{
    // guarded's result is returned, so a caller learns whether the file was written. The status
    // line changes only after an export that did not throw.
    return guarded(this, [&] {
        switch (kind) {
        case Export::Pdf:
            exportPdf(m_report, path);
            break;
        case Export::Xlsx:
            // A spreadsheet is a table, not pages: from the template and lines
            // where the preview has them, from the pages of an opened report.
            if (m_template)
                exportXlsx(ReportSheet::of(*m_template, m_rows, m_date, m_circuit), path);
            else
                exportXlsx(m_report, path);
            break;
        case Export::Rtf:
            exportRtf(m_report, path);
            break;
        case Export::Jpeg:
            exportJpeg(m_report, path);
            break;
        }
        ui->statusLabel->setText(QStringLiteral("Файл сохранен: %1").arg(QDir::toNativeSeparators(path)));
    });
}

} // namespace kvartson::report
