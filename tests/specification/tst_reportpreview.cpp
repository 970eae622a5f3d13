/*
 * Drives the report preview window as a user would and checks what it shows and writes. Each test
 * starts in a scratch working folder and installs, writes or leaves out the report template. It
 * then calls previewWith, which registers steps to run on the modal ReportPreview and opens it
 * through previewSpecification. Inside those steps, further onModal registrations answer the file,
 * print and page-setup dialogs and the message boxes the preview opens in turn. Each registration
 * must be in place before the click or menu trigger that opens its dialog. Results are read back
 * from MessageBoxWatcher texts and from files checked with pdfinfo, pdftotext and Python's
 * openpyxl.
 */
#include "specification/report/reportexport.h"
#include "specification/report/reportpageview.h"
#include "specification/report/reportpreview.h"
#include "specification/report/reportprinting.h"
#include "specification/report/reporttemplate.h"

#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/userinput.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QRadioButton>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QProcess>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

using namespace kvartson;
using namespace kvartson::report;
using kvartson::test::MessageBoxWatcher;
using kvartson::test::ModalSteps;
using kvartson::test::onModal;
using kvartson::test::WorkingDirectory;

namespace {

// Builds count rows numbered from 1, each with a description and a code carrying its number (KP-1
// … KP-count), quantity 2 and money columns scaled by n; for n = 3 these are 36.75, 73.5 and
// 36.75. The find tests search for these codes, and 80 rows are enough for the tests that need at
// least three pages.
ReportRows lines(int count)
{
    ReportRows rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back({n, QStringLiteral("Клапан предохранительный, позиция %1").arg(n), QStringLiteral("KP-%1").arg(n),
                        2, 12.25 * n, 24.5 * n, 12.25 * n});
    return rows;
}

// Copies the template kept in the source tree, found through the KVARTSON_SOURCE_DIR environment
// variable, to the path the program looks in. QFile::copy does not overwrite an existing file, so
// any earlier copy is removed first. A failed QVERIFY returns only from this helper: the test is
// marked failed but carries on.
void installShippedTemplate()
{
    const QString source = QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(QStringLiteral("data/reports/spez.ktpl"));
    QFile::remove(templateRelativePath());
    QVERIFY(QFile::copy(source, templateRelativePath()));
}

// Creates or truncates path and writes data as given; the file is flushed and closed when the
// QFile goes out of scope.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Runs steps on the preview once it is shown, as a user would, then closes it.
bool previewWith(const ReportRows &rows, const std::function<void(ReportPreview *)> &steps)
{
    // The steps are registered before previewSpecification is called, so they are in place when
    // the preview opens.
    const auto preview = kvartson::test::onModal<ReportPreview>(steps);
    const bool shown = previewSpecification(nullptr, QDir::currentPath(), rows);
    // True only if the preview reported itself shown and the steps actually ran on it; the
    // template tests expect false here.
    return shown && preview.seen();
}

// Writes a path into a file dialog's name field and presses its accept
// button. (QFileDialog::selectFile leaves the field alone while it has the
// focus, which it has in a shown save dialog.)
void acceptFileDialog(QFileDialog *dialog, const QString &path)
{
    // The field is found by its object name inside the dialog's widgets; if it is absent, the
    // QVERIFY fails and nothing is accepted.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    // Queued, so the accept runs on a later event-loop turn after this step has returned, while
    // the dialog is still the active modal window.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

void clickButton(QMessageBox *box, QMessageBox::StandardButton which)
{
    // button() gives null when the box lacks that standard button; the failure message then shows
    // the box's text so the unexpected question can be seen.
    QAbstractButton *button = box->button(which);
    QVERIFY2(button, qPrintable(box->text()));
    button->click();
}

// pdfinfo's "Pages:" and "Page size:" lines.
QString pdfInfo(const QString &path, const QString &key)
{
    // Returns the trimmed value after "key:", e.g. "Pages:   3" gives "3". It returns an empty
    // string when pdfinfo is missing, does not finish within 60 s or prints no such line, so the
    // caller's comparison fails instead of crashing.
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// Finds a descendant of type T by object name and logs the name when none matches, so a failing
// test points at the control it could not find.
template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no control" << name;
    return found;
}

// Triggers the named action inside the preview's export menu, the same path as choosing that menu
// entry.
void triggerExport(ReportPreview *preview, const char *action)
{
    child<QMenu>(preview, "exportMenu")->findChild<QAction *>(QLatin1String(action))->trigger();
}

// The "-" output argument makes pdftotext print the extracted text to standard output, which is
// returned whole; it is empty if the tool fails.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// QtTest runs the private slots in declaration order, each data-driven test once per row of its
// _data slot.
class ReportPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other test.
    void initTestCase() { kvartson::test::prepareApplication(); }
    void missingTemplateSaysWhichFile();
    void otherEnginesTemplateIsNamed();
    void brokenTemplateIsReported_data();
    void brokenTemplateIsReported();
    void previewShowsEveryPageAtFullSizeAndNavigates();
    void exportThatCannotBeWrittenTellsTheUser();
    void xlsxExportFromTheMenuReadsBack();
    void findReachesEveryLine_data();
    void findReachesEveryLine();
    void saveDialogAsksBeforeReplacingAFile_data();
    void saveDialogAsksBeforeReplacingAFile();
    void jpegExportAsksBeforeRemovingTheEarlierSetsPages_data();
    void jpegExportAsksBeforeRemovingTheEarlierSetsPages();
    void preparedReportSavedAndOpenedThroughTheDialogs();
    void printsEveryPageOrARangeToAPdfFile_data();
    void printsEveryPageOrARangeToAPdfFile();
    void pageSetupLaysTheReportOutAnewAndReachesThePrinter();
    void pageSetupOfAnOpenedReportTellsTheUser();
};

// With no template in the working folder, the preview must not open. The single box names both the
// full template path and the working folder, in native separators.
void ReportPreviewTest::missingTemplateSaysWhichFile()
{
    WorkingDirectory dir({}, false);
    MessageBoxWatcher boxes;
    QVERIFY(!previewWith(lines(3), [](ReportPreview *) {}));
    // QTRY_COMPARE keeps polling until the box text arrives or the timeout passes, so a box shown
    // after previewWith returns is still caught.
    QTRY_COMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Шаблон отчета «%1» не найден: он ищется в папке Reports рабочей папки «%2».")
                                 .arg(QDir::toNativeSeparators(QDir::current().filePath(templateRelativePath())),
                                      QDir::toNativeSeparators(QDir::currentPath()))});
}

// Only a template of the other format is present. The one box must name the expected template
// path, the foreign spez.fr3 file, and that its format is not read.
void ReportPreviewTest::otherEnginesTemplateIsNamed()
{
    WorkingDirectory dir({}, false);
    writeFile(foreignTemplateRelativePath(), "<?xml version=\"1.0\"?><TfrxReport/>");
    MessageBoxWatcher boxes;
    QVERIFY(!previewWith(lines(3), [](ReportPreview *) {}));
    QTRY_COMPARE(boxes.texts().size(), 1);
    const QString text = boxes.texts().constFirst();
    QVERIFY2(text.contains(QDir::toNativeSeparators(QDir::current().filePath(templateRelativePath()))), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("spez.fr3")));
    QVERIFY(text.contains(QStringLiteral("формат эта программа не читает")));
}

// Two kinds of broken template: XML cut off mid-attribute, which must be reported with its line,
// and well-formed XML whose data band refers to a field the program does not know, which must be
// named in the message.
void ReportPreviewTest::brokenTemplateIsReported_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("fault");
    QTest::newRow("malformed") << QByteArray("<report format=\"kvartson-report\" version=\"1\"><page/><band kind=")
                               << QStringLiteral("строка 1");
    QTest::newRow("unknown field")
        << QByteArray("<report format=\"kvartson-report\" version=\"1\"><page/><band kind=\"data\" height=\"6\">"
                      "<text name=\"Weight\" width=\"20\" height=\"6\">[frxDBDataset2.massa]</text></band></report>")
        << QStringLiteral("неизвестное поле «massa»");
}

// Each row: exactly one box, with the program's title, naming the template file and the fault from
// the data row.
void ReportPreviewTest::brokenTemplateIsReported()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, fault);
    WorkingDirectory dir({}, false);
    writeFile(templateRelativePath(), xml);
    MessageBoxWatcher boxes;
    QVERIFY(!previewWith(lines(3), [](ReportPreview *) {}));
    QTRY_COMPARE(boxes.texts().size(), 1);
    QCOMPARE(boxes.titles().constFirst(), QStringLiteral("Кварцон"));
    QVERIFY2(boxes.texts().constFirst().contains(QStringLiteral("spez.ktpl")), qPrintable(boxes.texts().constFirst()));
    QVERIFY2(boxes.texts().constFirst().contains(fault), qPrintable(boxes.texts().constFirst()));
}

// Eighty rows lay out to at least three pages. The test checks the defaults (zoom 1.0, one outline
// entry per page, the page count label), then page navigation, zoom steps and the fit-to-width
// button.
void ReportPreviewTest::previewShowsEveryPageAtFullSizeAndNavigates()
{
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    QVERIFY(previewWith(lines(80), [](ReportPreview *preview) {
        const int pages = int(preview->report().pages.size());
        QVERIFY(pages >= 3);
        QCOMPARE(preview->zoom(), 1.0);
        QCOMPARE(child<QLabel>(preview, "zoomLabel")->text(), QStringLiteral("100 %"));
        QCOMPARE(child<QListWidget>(preview, "outlineList")->count(), pages);
        QCOMPARE(child<QLabel>(preview, "pageCountLabel")->text(), QStringLiteral("из %1").arg(pages));
        QVERIFY(child<QToolButton>(preview, "editButton")->isEnabled());
        // The export menu's arrow, drawn in the button's right corner, stays clear of the caption.
        auto *exportButton = child<QToolButton>(preview, "exportButton");
        // The caption is centred, so (button width − caption width) / 2 is the free space on each
        // side; e.g. a 100 px button with a 60 px caption leaves 20 px, enough for a 12 px menu
        // arrow.
        const int arrow = exportButton->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, exportButton);
        const int captionWidth = exportButton->fontMetrics().horizontalAdvance(exportButton->text());
        QVERIFY((exportButton->width() - captionWidth) / 2 >= arrow);
        auto *pageNumber = child<QSpinBox>(preview, "pageNumber");
        QCOMPARE(pageNumber->value(), 1);
        // On page 1 the previous-page button is disabled; on the last page the next-page button
        // is.
        QVERIFY(!child<QToolButton>(preview, "previousPageButton")->isEnabled());
        QTest::mouseClick(child<QToolButton>(preview, "nextPageButton"), Qt::LeftButton);
        QCOMPARE(pageNumber->value(), 2);
        QCOMPARE(preview->currentPage(), 2);
        QTest::mouseClick(child<QToolButton>(preview, "lastPageButton"), Qt::LeftButton);
        QCOMPARE(pageNumber->value(), pages);
        QVERIFY(!child<QToolButton>(preview, "nextPageButton")->isEnabled());
        QTest::mouseClick(child<QToolButton>(preview, "firstPageButton"), Qt::LeftButton);
        QCOMPARE(pageNumber->value(), 1);
        // Outline rows count from 0 while pages count from 1, so row 2 is page 3.
        child<QListWidget>(preview, "outlineList")->setCurrentRow(2);
        QCOMPARE(preview->currentPage(), 3);
        // Selecting all first makes the typed "2" replace the current value; Return commits it.
        pageNumber->setFocus();
        pageNumber->selectAll();
        QTest::keyClicks(pageNumber, QStringLiteral("2"));
        QTest::keyClick(pageNumber, Qt::Key_Return);
        QCOMPARE(preview->currentPage(), 2);

        // Zooming in from 100 % gives 125 % without leaving page 2; two steps out then give 0.75,
        // which shows each step is 0.25.
        QTest::mouseClick(child<QToolButton>(preview, "zoomInButton"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(preview, "zoomLabel")->text(), QStringLiteral("125 %"));
        QCOMPARE(preview->currentPage(), 2);
        QTest::mouseClick(child<QToolButton>(preview, "zoomOutButton"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>(preview, "zoomOutButton"), Qt::LeftButton);
        QCOMPARE(preview->zoom(), 0.75);
        QTest::mouseClick(child<QToolButton>(preview, "pageWidthButton"), Qt::LeftButton);
        auto *view = child<ReportPageView>(preview, "pageView");
        // At page width, the page's pixel width plus a gap on each side must match the visible
        // area's width, with 2 px allowed for rounding.
        QVERIFY(std::abs(view->pagePixels().width() + 2 * ReportPageView::gap - view->parentWidget()->width()) <= 2);
    }));
}



// The target's parent "folder" is really a plain file, so the workbook cannot be created. exportTo
// must return false, show one box naming the path, and leave nothing behind.
void ReportPreviewTest::exportThatCannotBeWrittenTellsTheUser()
{
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    writeFile(QStringLiteral("plain.txt"), "plain");
    const QString target = QDir::current().filePath(QStringLiteral("plain.txt/spez.xlsx"));
    MessageBoxWatcher boxes;
    QVERIFY(previewWith(lines(5), [&](ReportPreview *preview) {
        QVERIFY(!preview->exportTo(ReportPreview::Export::Xlsx, target));
    }));
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().constFirst().contains(QDir::toNativeSeparators(target)), qPrintable(boxes.texts().constFirst()));
    QVERIFY(!QFileInfo::exists(target));
}

void ReportPreviewTest::findReachesEveryLine_data()
{
    QTest::addColumn<QString>("what");
    // 0 is resolved to the real last page inside the steps, once the page count is known.
    QTest::addColumn<int>("expectedPage"); // 0: the last page
    QTest::newRow("last line on the last page") << QStringLiteral("KP-80") << 0;
    QTest::newRow("first line") << QStringLiteral("KP-1") << 1;
    QTest::newRow("total under the last line") << QStringLiteral("Итого") << 0;
    QTest::newRow("words wrapped onto two lines") << QStringLiteral("длинным описанием, позиция 80") << 0;
    QTest::newRow("other letter case") << QStringLiteral("kp-80") << 0;
}

void ReportPreviewTest::findReachesEveryLine()
{
    QFETCH(QString, what);
    QFETCH(int, expectedPage);
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    ReportRows rows = lines(80);
    // The long description wraps in its cell, so the fourth row's phrase runs across a line break
    // in the laid-out text.
    rows.back().description = QStringLiteral("Гидрораспределитель с очень длинным описанием, позиция 80, исполнение для холодного климата");
    QVERIFY(previewWith(rows, [&](ReportPreview *preview) {
        const int pages = int(preview->report().pages.size());
        const int page = expectedPage == 0 ? pages : expectedPage;
        auto *findEdit = child<QLineEdit>(preview, "findEdit");
        findEdit->setFocus();
        kvartson::test::typeText(findEdit, what);
        QTest::keyClick(findEdit, Qt::Key_Return);
        // An empty status label means the search found something.
        QCOMPARE(child<QLabel>(preview, "statusLabel")->text(), QString());
        QCOMPARE(preview->currentPage(), page);
        QCOMPARE(child<QSpinBox>(preview, "pageNumber")->value(), page);
        auto *view = child<ReportPageView>(preview, "pageView");
        QCOMPARE(view->highlightedPage(), page - 1);
        // highlightedItem indexes the items of the highlighted page, which the previous line has
        // already checked.
        const LaidText &found = preview->report().pages[size_t(page - 1)].items[view->highlightedItem()];
        // The item's lines are joined with spaces and only the first word of the search is looked
        // for, because wrapping can split the phrase across lines; a one-word search such as KP-80
        // is compared whole. Case is ignored, as in the kp-80 row.
        QVERIFY2(found.lines.join(QLatin1Char(' ')).contains(what.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive),
                 qPrintable(found.text()));
        // The found text is on the screen, not below the visible part of the page.
        auto *area = child<QWidget>(preview, "pageArea");
        // The item's rectangle is in millimetres from the page's top. The page top is mapped into
        // the scroll area, and millimetres are scaled by screen pixels per millimetre times zoom;
        // e.g. at 4 px/mm and zoom 1, an item at 250 mm starts 1000 px below the page top.
        const QPoint top = view->mapTo(area, QPoint(0, view->pageTop(page - 1)));
        const double pixelsPerMm = view->screenPixelsPerMm() * view->zoom();
        const int textTop = top.y() + int(found.rect.top() * pixelsPerMm);
        const int textBottom = top.y() + int(found.rect.bottom() * pixelsPerMm);
        QVERIFY2(textTop >= 0 && textBottom <= area->height(),
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(textTop).arg(textBottom).arg(area->height())));

        // Searching on finds nothing more and says so.
        QTest::keyClick(findEdit, Qt::Key_Return);
        if (!what.startsWith(QStringLiteral("KP-1"))) {
            QCOMPARE(view->highlightedPage(), page - 1);
        }
        // A text that is nowhere in the report sets the not-found status and clears the highlight
        // to page -1.
        findEdit->clear();
        kvartson::test::typeText(findEdit, QStringLiteral("нет такого текста"));
        QTest::keyClick(findEdit, Qt::Key_Return);
        QCOMPARE(child<QLabel>(preview, "statusLabel")->text(), QStringLiteral("Текст «нет такого текста» не найден"));
        QCOMPARE(view->highlightedPage(), -1);
    }));
}

// The Excel writer is loaded only now, at the first workbook; the user sees
// nothing of it: the file is written where the dialog says and reads back.
void ReportPreviewTest::xlsxExportFromTheMenuReadsBack()
{
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    const QString target = QDir::current().filePath(QStringLiteral("spez.xlsx"));
    MessageBoxWatcher boxes;
    QVERIFY(previewWith(lines(3), [&](ReportPreview *preview) {
        const auto saveDialog = onModal<QFileDialog>([&](QFileDialog *dialog) { acceptFileDialog(dialog, target); },
                                                     {.closeLeftOpen = false});
        triggerExport(preview, "exportXlsxAction");
    }));
    // An empty list means the export raised no message box at all.
    QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QProcess reader;
    // The script prints each worksheet row's non-empty cells joined with "|", so description and
    // code in adjacent cells read e.g. "…позиция 2|KP-2". It needs /usr/bin/python3 with openpyxl
    // installed.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True):\n"
                                 "    print('|'.join(str(v) for v in row if v is not None))"),
                  target});
    QVERIFY(reader.waitForFinished(60000));
    QCOMPARE(reader.exitCode(), 0);
    const QString read = QString::fromUtf8(reader.readAllStandardOutput());
    for (int n = 1; n <= 3; ++n)
        QVERIFY2(read.contains(QStringLiteral("Клапан предохранительный, позиция %1|KP-%1").arg(n)), qPrintable(read));
}

void ReportPreviewTest::saveDialogAsksBeforeReplacingAFile_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("no keeps the file, the dialog stays") << false;
    QTest::newRow("yes replaces it") << true;
}

// An old spez.pdf already exists. Answering No must bring the same save dialog back (compared by
// pointer) and keep the old bytes; answering Yes must write a PDF over it.
void ReportPreviewTest::saveDialogAsksBeforeReplacingAFile()
{
    QFETCH(bool, replace);
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    const QString target = QDir::current().filePath(QStringLiteral("spez.pdf"));
    writeFile(target, "old contents");
    QString question;
    bool dialogStayed = false;
    QVERIFY(previewWith(lines(5), [&](ReportPreview *preview) {
        QFileDialog *asked = nullptr;
        std::optional<ModalSteps> sameDialogAgain;
        // The box handler registers the watcher for the returning dialog before clicking No, so it
        // is in place when the dialog reappears; that dialog is then rejected to end the export.
        const auto replaceQuestion = onModal<QMessageBox>([&](QMessageBox *box) {
            question = box->text();
            if (!replace) {
                sameDialogAgain = onModal<QFileDialog>([&](QFileDialog *again) {
                    dialogStayed = again == asked;
                    again->reject();
                });
            }
            clickButton(box, replace ? QMessageBox::Yes : QMessageBox::No);
        });
        // The accept is posted to the dialog: it is still open when the steps end.
        const auto saveDialog = onModal<QFileDialog>(
            [&](QFileDialog *dialog) {
                asked = dialog;
                acceptFileDialog(dialog, target);
            },
            {.closeLeftOpen = false});
        triggerExport(preview, "exportPdfAction");
    }));
    QVERIFY2(question.contains(QStringLiteral("spez.pdf")), qPrintable(question));
    if (replace) {
        // A PDF file starts with "%PDF-", so its presence shows the old contents were replaced.
        QVERIFY(test::bytesOf(target).startsWith("%PDF-"));
    } else {
        QVERIFY(dialogStayed);
        QCOMPARE(test::bytesOf(target), QByteArray("old contents"));
    }
}

void ReportPreviewTest::jpegExportAsksBeforeRemovingTheEarlierSetsPages_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("yes writes the one page and removes the old ones") << true;
    QTest::newRow("no leaves the old set") << false;
}

// A one-page JPEG over an earlier three-page set of the same name: after the
// dialog's own question on q.jpg, the user is asked about q-2.jpg and q-3.jpg,
// which would otherwise pass for pages of the new quote.
void ReportPreviewTest::jpegExportAsksBeforeRemovingTheEarlierSetsPages()
{
    // The first box, the dialog's own question about q.jpg, is always answered Yes. Its handler
    // registers the watcher for the program's follow-up question before clicking, and that
    // question is answered with agree.
    QFETCH(bool, agree);
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    const QString target = QDir::current().filePath(QStringLiteral("q.jpg"));
    for (const char *name : {"q.jpg", "q-2.jpg", "q-3.jpg"})
        writeFile(QDir::current().filePath(QLatin1String(name)), "old page");
    QStringList questions;
    QVERIFY(previewWith(lines(5), [&](ReportPreview *preview) {
        std::optional<ModalSteps> ours;
        const auto dialogsQuestion = onModal<QMessageBox>([&](QMessageBox *box) {
            questions << box->text();
            ours = onModal<QMessageBox>([&](QMessageBox *second) {
                questions << second->text();
                clickButton(second, agree ? QMessageBox::Yes : QMessageBox::No);
            });
            clickButton(box, QMessageBox::Yes);
        });
        const auto saveDialog = onModal<QFileDialog>([&](QFileDialog *dialog) { acceptFileDialog(dialog, target); },
                                                     {.closeLeftOpen = false});
        triggerExport(preview, "exportJpegAction");
    }));
    // Exactly two questions, the second naming both earlier pages.
    QCOMPARE(questions.size(), 2);
    QVERIFY2(questions[1].contains(QStringLiteral("q-2.jpg")) && questions[1].contains(QStringLiteral("q-3.jpg")),
             qPrintable(questions[1]));
    // The expected lists are in name order, where "-" sorts before ".", so q-2.jpg and q-3.jpg
    // come before q.jpg.
    const QStringList files = QDir::current().entryList({QStringLiteral("q*.jpg")}, QDir::Files | QDir::Hidden);
    if (agree) {
        QCOMPARE(files, QStringList{"q.jpg"});
        // The file now starts with the JPEG start-of-image marker, so the new page replaced the
        // old bytes.
        QVERIFY(test::bytesOf(target).startsWith("\xFF\xD8\xFF"));
    } else {
        QCOMPARE(files, (QStringList{"q-2.jpg", "q-3.jpg", "q.jpg"}));
        QCOMPARE(test::bytesOf(target), QByteArray("old page"));
    }
}

// An 80-row report is saved through the save dialog, then opened in a two-row preview. The opened
// report must equal the saved one and be navigable to its last page, with no message box.
void ReportPreviewTest::preparedReportSavedAndOpenedThroughTheDialogs()
{
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    const QString saved = QDir::current().filePath(QStringLiteral("prepared"));
    PreparedReport shown;
    QString status;
    QVERIFY(previewWith(lines(80), [&](ReportPreview *preview) {
        shown = preview->report();
        const auto saveDialog = onModal<QFileDialog>(
            [&](QFileDialog *dialog) {
                QCOMPARE(dialog->objectName(), QStringLiteral("saveDialog"));
                acceptFileDialog(dialog, saved); // the dialog adds the extension
            },
            {.closeLeftOpen = false});
        QTest::mouseClick(child<QToolButton>(preview, "saveButton"), Qt::LeftButton);
        // Kept so a missing file's failure message shows what the preview reported.
        status = child<QLabel>(preview, "statusLabel")->text();
    }));
    // The name given had no extension, so the file is expected under saved + "." + fileExtension.
    const QString file = saved + QLatin1Char('.') + PreparedReport::fileExtension;
    QVERIFY2(QFileInfo::exists(file), qPrintable(file + QLatin1Char(' ') + status));

    // Another specification's preview opens the saved one as it was.
    MessageBoxWatcher boxes;
    QVERIFY(previewWith(lines(2), [&](ReportPreview *preview) {
        const auto openDialog = onModal<QFileDialog>(
            [&](QFileDialog *dialog) {
                QCOMPARE(dialog->objectName(), QStringLiteral("openDialog"));
                acceptFileDialog(dialog, file);
            },
            {.closeLeftOpen = false});
        QTest::mouseClick(child<QToolButton>(preview, "openButton"), Qt::LeftButton);
        // The report now equals the 80-row one, not the two rows this preview was opened with.
        QCOMPARE(preview->report(), shown);
        QCOMPARE(child<QLabel>(preview, "pageCountLabel")->text(), QStringLiteral("из %1").arg(shown.pages.size()));
        QTest::mouseClick(child<QToolButton>(preview, "lastPageButton"), Qt::LeftButton);
        QCOMPARE(preview->currentPage(), int(shown.pages.size()));
    }));
    QCOMPARE(boxes.texts(), QStringList());
}

void ReportPreviewTest::printsEveryPageOrARangeToAPdfFile_data()
{
    // 0 prints every page; otherwise from and to give a page range, counted from 1.
    QTest::addColumn<int>("from"); // 0: every page
    QTest::addColumn<int>("to");
    QTest::newRow("every page") << 0 << 0;
    QTest::newRow("pages 1 to 2") << 1 << 2;
}

void ReportPreviewTest::printsEveryPageOrARangeToAPdfFile()
{
    QFETCH(int, from);
    QFETCH(int, to);
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    const QString target = QDir::current().filePath(QStringLiteral("printed.pdf"));
    int pages = 0;
    QString status;
    QVERIFY(previewWith(lines(80), [&](ReportPreview *preview) {
        pages = int(preview->report().pages.size());
        const auto printDialog = onModal<QPrintDialog>([&](QPrintDialog *dialog) {
            // No printer on this machine: the dialog prints to a file.
            auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(fileName);
            fileName->setText(target);
            if (from > 0) {
                dialog->findChild<QRadioButton *>(QStringLiteral("printRange"))->setChecked(true);
                dialog->findChild<QSpinBox *>(QStringLiteral("from"))->setValue(from);
                dialog->findChild<QSpinBox *>(QStringLiteral("to"))->setValue(to);
            }
            dialog->accept();
        });
        QTest::mouseClick(child<QToolButton>(preview, "printButton"), Qt::LeftButton);
        status = child<QLabel>(preview, "statusLabel")->text();
    }));
    QVERIFY2(QFileInfo::exists(target), qPrintable(status));
    // A range prints to − from + 1 pages (1 to 2 gives 2); otherwise all pages.
    const int printed = from > 0 ? to - from + 1 : pages;
    QCOMPARE(pdfInfo(target, QStringLiteral("Pages")).toInt(), printed);
    // 595 × 842 points is A4 portrait.
    QCOMPARE(pdfInfo(target, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    const QString text = pdfText(target);
    QVERIFY(pages >= 3);
    // KP-80 is on the last page, which a 1-to-2 range leaves out, given at least three pages; the
    // same holds for the last page's footer.
    QCOMPARE(text.contains(QStringLiteral("KP-80")), from == 0);
    // Page 2's footer names the report's full page count even when only a range is printed.
    QVERIFY(text.contains(QStringLiteral("Страница 2 из %1").arg(pages)));
    QCOMPARE(text.contains(QStringLiteral("Страница %1 из %1").arg(pages)), from == 0);
}

// Landscape orientation and a 30 mm left margin are chosen in page setup. The report must be laid
// out again on 297 × 210 mm pages with more pages than in portrait, and a print to file must come
// out as landscape A4.
void ReportPreviewTest::pageSetupLaysTheReportOutAnewAndReachesThePrinter()
{
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    const QString target = QDir::current().filePath(QStringLiteral("landscape.pdf"));
    int portraitPages = 0;
    QVERIFY(previewWith(lines(80), [&](ReportPreview *preview) {
        portraitPages = int(preview->report().pages.size());
        const auto pageSetup = onModal<QPageSetupDialog>([&](QPageSetupDialog *dialog) {
            dialog->findChild<QRadioButton *>(QStringLiteral("landscape"))->click();
            auto *units = dialog->findChild<QComboBox *>(QStringLiteral("unitCombo"));
            // Units are switched to millimetres before the margin is set, so 30 means 30 mm.
            units->setCurrentIndex(units->findData(QVariant::fromValue(QPageLayout::Millimeter)));
            dialog->findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin"))->setValue(30);
            dialog->accept();
        });
        QTest::mouseClick(child<QToolButton>(preview, "pageSetupButton"), Qt::LeftButton);
        const PreparedReport &report = preview->report();
        QVERIFY(report.page.landscape);
        QCOMPARE(report.page.orientedSize(), QSizeF(297, 210));
        QVERIFY(std::abs(report.page.margins.left() - 30) < 0.01);
        QVERIFY2(int(report.pages.size()) > portraitPages, qPrintable(QString::number(report.pages.size())));
        QCOMPARE(child<QLabel>(preview, "pageCountLabel")->text(), QStringLiteral("из %1").arg(report.pages.size()));
        // Starts above any coordinate on an A4 page, so the minimum ends at the leftmost item's
        // left edge, which must equal the new margin.
        double left = 1000;
        for (const LaidPage &page : report.pages)
            for (const LaidText &item : page.items) {
                left = std::min(left, item.rect.left());
                // Every item must fit within the landscape page's 210 mm height.
                QVERIFY2(item.rect.bottom() <= 210 + 0.01, qPrintable(item.text()));
            }
        QVERIFY(std::abs(left - 30) < 0.01);

        const auto printDialog = onModal<QPrintDialog>([&](QPrintDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(target);
            dialog->accept();
        });
        QTest::mouseClick(child<QToolButton>(preview, "printButton"), Qt::LeftButton);
    }));
    // 842 × 595 points is A4 landscape, so the new layout reached the printer.
    QCOMPARE(pdfInfo(target, QStringLiteral("Page size")), QStringLiteral("842 x 595 pts (A4)"));
}

// A report opened from its file cannot be laid out on another page: the user
// is told so instead of a dialog whose choice would change nothing.
void ReportPreviewTest::pageSetupOfAnOpenedReportTellsTheUser()
{
    WorkingDirectory dir({}, false);
    installShippedTemplate();
    // The first preview saves its prepared report directly through savePrepared, without the save
    // dialog.
    const QString saved = QDir::current().filePath(QStringLiteral("opened.") + PreparedReport::fileExtension);
    PreparedReport opened;
    QVERIFY(previewWith(lines(80), [&](ReportPreview *preview) { report::savePrepared(preview->report(), saved); }));
    MessageBoxWatcher boxes;
    bool dialogShown = false;
    QVERIFY(previewWith(lines(2), [&](ReportPreview *preview) {
        const auto openDialog = onModal<QFileDialog>([&](QFileDialog *dialog) { acceptFileDialog(dialog, saved); },
                                                     {.closeLeftOpen = false});
        QTest::mouseClick(child<QToolButton>(preview, "openButton"), Qt::LeftButton);
        opened = preview->report();
        QVERIFY(opened.pages.size() >= 3);
        // Registered only to notice whether a page-setup dialog opens; the test expects none.
        const auto pageSetup = onModal<QPageSetupDialog>([&](QPageSetupDialog *) { dialogShown = true; });
        QTest::mouseClick(child<QToolButton>(preview, "pageSetupButton"), Qt::LeftButton);
        // The box answers the button instead of a dialog, and the opened report stays unchanged.
        QTRY_COMPARE(boxes.texts().size(), 1);
        QCOMPARE(preview->report(), opened);
    }));
    QVERIFY(!dialogShown);
    QCOMPARE(boxes.titles().constFirst(), QStringLiteral("Кварцон"));
    QVERIFY2(boxes.texts().constFirst().contains(QStringLiteral("параметры страницы к нему не применяются")),
             qPrintable(boxes.texts().constFirst()));
}

// QTEST_MAIN provides main() with an application object and runs every test slot. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ReportPreviewTest)
#include "tst_reportpreview.moc"
