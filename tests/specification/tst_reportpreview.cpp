#include "specification/report/reportpageview.h"
#include "specification/report/reportpreview.h"
#include "specification/report/reportprinting.h"
#include "specification/report/reporttemplate.h"

#include "support/messageboxwatcher.h"
#include "support/programfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace kvartson;
using namespace kvartson::report;
using kvartson::test::MessageBoxWatcher;
using kvartson::test::WorkingDirectory;

namespace {

ReportRows lines(int count)
{
    ReportRows rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back({n, QStringLiteral("Клапан предохранительный, позиция %1").arg(n), QStringLiteral("KP-%1").arg(n),
                        2, 12.25 * n, 24.5 * n, 12.25 * n});
    return rows;
}

void installShippedTemplate()
{
    const QString source = QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(QStringLiteral("data/reports/spez.ktpl"));
    QFile::remove(templateRelativePath());
    QVERIFY(QFile::copy(source, templateRelativePath()));
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Runs steps on the preview once it is shown, as a user would, then closes it.
bool previewWith(const ReportRows &rows, const std::function<void(ReportPreview *)> &steps)
{
    bool seen = false;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto *preview = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        poll->stop();
        poll->deleteLater();
        seen = true;
        steps(preview);
        preview->close();
    });
    poll->start(20);
    const bool shown = previewSpecification(nullptr, QDir::currentPath(), rows);
    if (!seen)
        delete poll;
    return shown && seen;
}

// Answers the next file dialog with the given path, pressing its accept button.
void answerFileDialog(const QString &path)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [path, poll] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll->start(20);
}

template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning() << "no control" << name;
    return found;
}

void triggerExport(ReportPreview *preview, const char *action)
{
    child<QMenu>(preview, "exportMenu")->findChild<QAction *>(QLatin1String(action))->trigger();
}

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class ReportPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kvartson::test::prepareApplication(); }
    void missingTemplateDoesNothing();
    void otherEnginesTemplateIsNamed();
    void brokenTemplateIsReported_data();
    void brokenTemplateIsReported();
    void previewShowsEveryPageAtFullSizeAndNavigates();
    void exportThatCannotBeWrittenTellsTheUser();
};

void ReportPreviewTest::missingTemplateDoesNothing()
{
    WorkingDirectory dir({}, false);
    MessageBoxWatcher boxes;
    QVERIFY(!previewWith(lines(3), [](ReportPreview *) {}));
    QTest::qWait(100);
    QCOMPARE(boxes.texts(), QStringList());
}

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
        auto *pageNumber = child<QSpinBox>(preview, "pageNumber");
        QCOMPARE(pageNumber->value(), 1);
        QVERIFY(!child<QToolButton>(preview, "previousPageButton")->isEnabled());
        QTest::mouseClick(child<QToolButton>(preview, "nextPageButton"), Qt::LeftButton);
        QCOMPARE(pageNumber->value(), 2);
        QCOMPARE(preview->currentPage(), 2);
        QTest::mouseClick(child<QToolButton>(preview, "lastPageButton"), Qt::LeftButton);
        QCOMPARE(pageNumber->value(), pages);
        QVERIFY(!child<QToolButton>(preview, "nextPageButton")->isEnabled());
        QTest::mouseClick(child<QToolButton>(preview, "firstPageButton"), Qt::LeftButton);
        QCOMPARE(pageNumber->value(), 1);
        child<QListWidget>(preview, "outlineList")->setCurrentRow(2);
        QCOMPARE(preview->currentPage(), 3);
        pageNumber->setFocus();
        pageNumber->selectAll();
        QTest::keyClicks(pageNumber, QStringLiteral("2"));
        QTest::keyClick(pageNumber, Qt::Key_Return);
        QCOMPARE(preview->currentPage(), 2);

        QTest::mouseClick(child<QToolButton>(preview, "zoomInButton"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(preview, "zoomLabel")->text(), QStringLiteral("125 %"));
        QCOMPARE(preview->currentPage(), 2);
        QTest::mouseClick(child<QToolButton>(preview, "zoomOutButton"), Qt::LeftButton);
        QTest::mouseClick(child<QToolButton>(preview, "zoomOutButton"), Qt::LeftButton);
        QCOMPARE(preview->zoom(), 0.75);
        QTest::mouseClick(child<QToolButton>(preview, "pageWidthButton"), Qt::LeftButton);
        auto *view = child<ReportPageView>(preview, "pageView");
        QVERIFY(std::abs(view->pagePixels().width() + 2 * ReportPageView::gap - view->parentWidget()->width()) <= 2);

        if (!qEnvironmentVariableIsEmpty("KVARTSON_SCREENSHOTS")) {
            preview->setZoom(1.0);
            preview->goToPage(1);
            preview->grab().save(qEnvironmentVariable("KVARTSON_SCREENSHOTS") + QStringLiteral("/preview.png"));
        }
    }));
}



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


QTEST_MAIN(ReportPreviewTest)
#include "tst_reportpreview.moc"
