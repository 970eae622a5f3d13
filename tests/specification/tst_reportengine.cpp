#include "specification/report/reportexport.h"
#include "specification/report/reportexpression.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reporttemplate.h"
#include "support/rtftext.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kvartson::report;

namespace {

QString sourceFile(const QString &relative)
{
    return QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(relative);
}

ReportTemplate shippedTemplate()
{
    return ReportTemplate::load(sourceFile(QStringLiteral("data/reports/spez.ktpl")));
}

ReportRow line(int n, const QString &description, int kol, double cena)
{
    ReportRow row;
    row.n = n;
    row.description = description;
    row.code = QStringLiteral("КВ-%1").arg(n, 4, 10, QLatin1Char('0'));
    row.kol = kol;
    row.cena = cena;
    row.cenap = cena;
    row.summa = kol * cena;
    return row;
}

ReportRows lines(int count)
{
    ReportRows rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back(line(n, QStringLiteral("Гидрораспределитель Ду6, позиция %1").arg(n), n % 3 + 1, 10.5 * n));
    return rows;
}

// A text of about the given length from distinct numbered words, so that a lost
// or doubled word shows.
QString longText(int length)
{
    QString text;
    for (int i = 1; text.size() < length; ++i)
        text += QStringLiteral("слово%1 ").arg(i);
    return text.trimmed();
}

QStringList itemsOf(const LaidPage &page, BandKind band)
{
    QStringList texts;
    for (const LaidText &item : page.items)
        if (item.band == band)
            texts << item.text();
    return texts;
}

// The description column's texts of every page, in order, joined by blanks.
QString descriptionsOf(const PreparedReport &report, double descriptionLeft)
{
    QStringList texts;
    for (const LaidPage &page : report.pages)
        for (const LaidText &item : page.items)
            if (item.band == BandKind::Data && std::abs(item.rect.left() - descriptionLeft) < 0.01)
                texts << item.lines.join(QLatin1Char(' '));
    return texts.join(QLatin1Char(' ')).simplified();
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << program << arguments << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class ReportEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void sixtyLinesRunOverPagesWithHeaderOnEachAndTotalOnLast();
    void longDescriptionWrapsAndGrowsItsLine();
    void descriptionLongerThanAPageIsSplitNotLost();
    void hundredsOfLinesKeepEveryLine();
    void templateReadsBackAsWritten();
    void badTemplateIsReportedWithFileAndFault_data();
    void badTemplateIsReportedWithFileAndFault();
    void missingTemplateIsReported();
    void pdfHasTheTextNumbersAndEmbeddedFonts();
    void xlsxHasRealCellsAndNumbers();
    void rtfIsATableWithCyrillicIntact();
    void jpegHasOnePicturePerPage();
    void preparedReportOpensAsSaved();
    void exportThatCannotBeWrittenIsRefused_data();
    void exportThatCannotBeWrittenIsRefused();
    void failedExportLeavesTheOldFile();
};

void ReportEngineTest::sixtyLinesRunOverPagesWithHeaderOnEachAndTotalOnLast()
{
    const ReportRows rows = lines(60);
    const PreparedReport report = layOut(shippedTemplate(), rows, QDate(2026, 12, 12));
    QVERIFY2(report.pages.size() >= 2, "60 lines do not fit on one page");
    const int pages = int(report.pages.size());
    QStringList numbers;
    for (int i = 0; i < pages; ++i) {
        const LaidPage &page = report.pages[size_t(i)];
        QVERIFY2(itemsOf(page, BandKind::ColumnHeader).contains(QStringLiteral("Описание")),
                 qPrintable(QStringLiteral("no column header on page %1").arg(i + 1)));
        QVERIFY(itemsOf(page, BandKind::PageFooter).contains(QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pages)));
        const bool hasTotal = itemsOf(page, BandKind::Summary).contains(QStringLiteral("Итого, евро:"));
        QCOMPARE(hasTotal, i == pages - 1);
        QCOMPARE(itemsOf(page, BandKind::ReportTitle).contains(QStringLiteral("Спецификация")), i == 0);
        for (const LaidText &item : page.items) {
            QVERIFY2(item.rect.bottom() <= 297 - 10 + 0.01, "an item runs below the bottom margin");
            if (item.band == BandKind::Data && std::abs(item.rect.left() - 15) < 0.01)
                numbers << item.text();
        }
    }
    QStringList expected;
    for (int n = 1; n <= 60; ++n)
        expected << QString::number(n);
    QCOMPARE(numbers, expected);

    double total = 0;
    for (const ReportRow &row : rows)
        total += row.summa;
    const QStringList summary = itemsOf(report.pages.back(), BandKind::Summary);
    QVERIFY2(summary.contains(formatNumber(total, QStringLiteral("#,##0.00"))), qPrintable(summary.join(" | ")));
    QVERIFY(summary.contains(QStringLiteral("38 220,00").replace(QLatin1Char(' '), QChar(0x00A0))));
}

void ReportEngineTest::longDescriptionWrapsAndGrowsItsLine()
{
    const QString description = longText(600);
    QCOMPARE(description.size() >= 600, true);
    const PreparedReport report = layOut(shippedTemplate(), {line(1, description, 2, 99.5), line(2, QStringLiteral("Муфта"), 1, 5)});
    QCOMPARE(report.pages.size(), size_t(1));
    const LaidText *wrapped = nullptr;
    const LaidText *next = nullptr;
    for (const LaidText &item : report.pages[0].items)
        if (item.band == BandKind::Data && std::abs(item.rect.left() - 24) < 0.01) {
            if (!wrapped)
                wrapped = &item;
            else
                next = &item;
        }
    QVERIFY(wrapped && next);
    QVERIFY2(wrapped->lines.size() >= 8, qPrintable(QString::number(wrapped->lines.size())));
    QCOMPARE(wrapped->lines.join(QLatin1Char(' ')), description);
    QVERIFY(wrapped->rect.height() >= wrapped->lines.size() * 3.5);
    QVERIFY2(next->rect.top() >= wrapped->rect.bottom() - 0.01, "the next line overlaps the grown one");
    // The whole line grows: its number cell is as tall as its description.
    for (const LaidText &item : report.pages[0].items)
        if (item.band == BandKind::Data && item.text() == QLatin1String("1") && std::abs(item.rect.left() - 15) < 0.01)
            QCOMPARE(item.rect.height(), wrapped->rect.height());
}

void ReportEngineTest::descriptionLongerThanAPageIsSplitNotLost()
{
    const QString description = longText(9000);
    const PreparedReport report = layOut(shippedTemplate(), {line(1, QStringLiteral("Насос"), 1, 1), line(2, description, 1, 2),
                                                             line(3, QStringLiteral("Фильтр"), 1, 3)});
    QVERIFY2(report.pages.size() >= 2, "a description of 9000 characters fits on one page");
    QCOMPARE(descriptionsOf(report, 24), QStringLiteral("Насос ") + description + QStringLiteral(" Фильтр"));
    for (const LaidPage &page : report.pages) {
        QVERIFY(itemsOf(page, BandKind::ColumnHeader).contains(QStringLiteral("Код")));
        for (const LaidText &item : page.items)
            QVERIFY(item.rect.bottom() <= 297 - 10 + 0.01);
    }
}

void ReportEngineTest::hundredsOfLinesKeepEveryLine()
{
    const PreparedReport report = layOut(shippedTemplate(), lines(400));
    QStringList numbers;
    for (const LaidPage &page : report.pages) {
        QVERIFY(itemsOf(page, BandKind::ColumnHeader).contains(QStringLiteral("№")));
        for (const LaidText &item : page.items)
            if (item.band == BandKind::Data && std::abs(item.rect.left() - 15) < 0.01)
                numbers << item.text();
    }
    QCOMPARE(numbers.size(), 400);
    QCOMPARE(numbers.last(), QStringLiteral("400"));
    QVERIFY(report.pages.size() >= 8);
}

void ReportEngineTest::templateReadsBackAsWritten()
{
    const ReportTemplate original = shippedTemplate();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.") + templateExtension);
    original.save(path);
    QCOMPARE(ReportTemplate::load(path), original);
    QCOMPARE(layOut(ReportTemplate::load(path), lines(5), QDate(2026, 1, 2)), layOut(original, lines(5), QDate(2026, 1, 2)));
}

void ReportEngineTest::badTemplateIsReportedWithFileAndFault_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("fault");
    const QByteArray head = "<report format=\"kvartson-report\" version=\"1\"><page/>";
    QTest::newRow("not XML") << QByteArray("<report format=\"kvartson-report\" version=\"1\"><page/><band") << QStringLiteral("строка 1");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("строка");
    QTest::newRow("other format") << QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"6\"/>")
                                  << QStringLiteral("это не шаблон отчета программы Кварцон");
    QTest::newRow("newer version") << QByteArray("<report format=\"kvartson-report\" version=\"7\"/>")
                                   << QStringLiteral("версия формата 7 не поддерживается");
    QTest::newRow("unknown field") << head + "<band kind=\"data\" height=\"5\"><text name=\"Price\" width=\"9\" height=\"5\">[frxDBDataset2.price]</text></band></report>"
                                   << QStringLiteral("объект «Price»: неизвестное поле «price»");
    QTest::newRow("unknown dataset") << head + "<band kind=\"data\" height=\"5\"><text name=\"A\" width=\"9\" height=\"5\">[frxDBDataset1.n]</text></band></report>"
                                     << QStringLiteral("неизвестный набор данных «frxDBDataset1»");
    QTest::newRow("sum of text") << head + "<band kind=\"summary\" height=\"5\"><text name=\"S\" width=\"9\" height=\"5\">[SUM(frxDBDataset2.code)]</text></band></report>"
                                 << QStringLiteral("поле «code» не числовое");
    QTest::newRow("unclosed bracket") << head + "<band kind=\"data\" height=\"5\"><text name=\"A\" width=\"9\" height=\"5\">[frxDBDataset2.n</text></band></report>"
                                      << QStringLiteral("не закрыта скобка");
    QTest::newRow("no data band") << head + "</report>" << QStringLiteral("нет полосы данных");
    QTest::newRow("bad number") << head + "<band kind=\"data\" height=\"abc\"/></report>" << QStringLiteral("height=\"abc\"");
    QTest::newRow("margins eat the page") << QByteArray("<report format=\"kvartson-report\" version=\"1\"><page left=\"150\" right=\"70\"/>")
                                          << QStringLiteral("поля страницы");
}

void ReportEngineTest::badTemplateIsReportedWithFileAndFault()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spez.ktpl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();
    try {
        ReportTemplate::load(path);
        QFAIL("the template was accepted");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
    }
}

void ReportEngineTest::missingTemplateIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.ktpl"));
    try {
        ReportTemplate::load(path);
        QFAIL("a missing template was accepted");
    } catch (const ReportError &error) {
        QVERIFY(error.message().contains(QDir::toNativeSeparators(path)));
    }
}

void ReportEngineTest::pdfHasTheTextNumbersAndEmbeddedFonts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Спецификация.pdf"));
    const PreparedReport report = layOut(shippedTemplate(), lines(60), QDate(2026, 12, 12));
    exportPdf(report, path);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Спецификация")), qPrintable(text.left(500)));
    QVERIFY(text.contains(QStringLiteral("от 12.12.2026")));
    QVERIFY(text.contains(QStringLiteral("Гидрораспределитель Ду6, позиция 60")));
    QVERIFY(text.contains(QStringLiteral("Итого, евро:")));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("38\\s220,00"))), "the total is not in the PDF");
    QCOMPARE(text.count(QStringLiteral("Описание")), int(report.pages.size()));
    QVERIFY(text.contains(QStringLiteral("Страница %1 из %1").arg(report.pages.size())));
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1").arg(report.pages.size()))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Кварцон"))), qPrintable(info));
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595"))));
    const QString fonts = run(QStringLiteral("pdffonts"), {path});
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans")) || fonts.contains(QStringLiteral("Arial")), qPrintable(fonts));
    for (const QString &fontLine : fonts.split(QLatin1Char('\n')).mid(2))
        if (!fontLine.trimmed().isEmpty())
            QVERIFY2(fontLine.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))),
                     qPrintable(fontLine));
}

void ReportEngineTest::xlsxHasRealCellsAndNumbers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spez.xlsx"));
    const PreparedReport report = layOut(shippedTemplate(), lines(60), QDate(2026, 12, 12));
    exportXlsx(report, path);
    const QString sheet = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString strings = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")});
    const QString styles = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/styles.xml")});
    const QString core = run(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("docProps/core.xml")});
    QVERIFY2(strings.contains(QStringLiteral("Гидрораспределитель Ду6, позиция 60")), qPrintable(strings.left(400)));
    QVERIFY(strings.contains(QStringLiteral("Спецификация")));
    QVERIFY(strings.contains(QStringLiteral("Итого, евро:")));
    QVERIFY(strings.contains(QStringLiteral("ООО «Кварцон Гидравлика»")));
    // The total and the prices are numbers, not texts.
    QVERIFY2(sheet.contains(QStringLiteral("<v>38220</v>")), "the total is not a number cell");
    QVERIFY(sheet.contains(QStringLiteral("<v>630</v>"))); // the price of line 60
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
    QVERIFY(styles.contains(QStringLiteral("<b/>")));
    // Column widths from the template and the pages' breaks.
    QVERIFY(sheet.contains(QStringLiteral("<cols>")));
    QVERIFY2(sheet.contains(QStringLiteral("<rowBreaks count=\"%1\"").arg(report.pages.size() - 1)), qPrintable(sheet.right(600)));
    QVERIFY(sheet.contains(QStringLiteral("<mergeCell ")));
    QVERIFY2(core.contains(QStringLiteral("<dc:creator>Кварцон")), qPrintable(core));
    // Every page's column header is kept as rows of the sheet.
    QVERIFY(strings.contains(QStringLiteral("Сумма, евро")));
    const int headerIndex = strings.left(strings.indexOf(QStringLiteral("Сумма, евро"))).count(QStringLiteral("<si>")) - 1;
    QCOMPARE(sheet.count(QRegularExpression(QStringLiteral("t=\"s\"><v>%1</v>").arg(headerIndex))), int(report.pages.size()));
}

void ReportEngineTest::rtfIsATableWithCyrillicIntact()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spez.rtf"));
    const PreparedReport report = layOut(shippedTemplate(), lines(60), QDate(2026, 12, 12));
    exportRtf(report, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.contains("\\trowd"));
    QVERIFY(rtf.contains("\\cellx"));
    QCOMPARE(rtf.count("\\page\\par"), qsizetype(report.pages.size() - 1));
    QVERIFY(rtf.contains("{\\author "));
    const QString text = kvartson::test::rtfText(rtf);
    QVERIFY2(text.contains(QStringLiteral("Гидрораспределитель Ду6, позиция 60")), qPrintable(text.left(800)));
    QVERIFY(text.contains(QStringLiteral("Итого, евро:\t38\u00A0220,00\t")));
    QVERIFY(text.contains(QStringLiteral("60\tГидрораспределитель Ду6, позиция 60\tКВ-0060\t1\t630,00\t630,00\t")));
    QCOMPARE(text.count(QStringLiteral("№\tОписание\tКод\tК-во\tЦена, евро\tСумма, евро\t")), int(report.pages.size()));
}

void ReportEngineTest::jpegHasOnePicturePerPage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spez.jpg"));
    const PreparedReport report = layOut(shippedTemplate(), lines(60));
    QVERIFY(report.pages.size() >= 2);
    const QStringList files = exportJpeg(report, path);
    QCOMPARE(files.size(), qsizetype(report.pages.size()));
    QCOMPARE(files.value(0), path);
    QCOMPARE(files.value(1), dir.filePath(QStringLiteral("spez-2.jpg")));
    for (const QString &written : files) {
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(3) == QByteArray("\xFF\xD8\xFF"));
        QImageReader reader(written);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(2480, 3508)); // A4 at 300 dpi
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), files.size());
}

void ReportEngineTest::preparedReportOpensAsSaved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spez.") + PreparedReport::fileExtension);
    const PreparedReport report = layOut(shippedTemplate(), lines(30));
    savePrepared(report, path);
    QCOMPARE(openPrepared(path), report);
    QFile broken(dir.filePath(QStringLiteral("broken.kprep")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("<preparedReport format=\"kvartson-prepared-report\" version=\"1\"><sheet><item rect=\"1 2\"/>");
    broken.close();
    QVERIFY_THROWS_EXCEPTION(ReportError, openPrepared(broken.fileName()));
}

void ReportEngineTest::exportThatCannotBeWrittenIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("pdf") << QStringLiteral("pdf");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
    QTest::newRow("rtf") << QStringLiteral("rtf");
    QTest::newRow("jpeg") << QStringLiteral("jpg");
    QTest::newRow("prepared") << PreparedReport::fileExtension;
}

static void exportAs(const QString &kind, const PreparedReport &report, const QString &path)
{
    if (kind == QLatin1String("pdf"))
        exportPdf(report, path);
    else if (kind == QLatin1String("xlsx"))
        exportXlsx(report, path);
    else if (kind == QLatin1String("rtf"))
        exportRtf(report, path);
    else if (kind == QLatin1String("jpg"))
        exportJpeg(report, path, 50);
    else
        savePrepared(report, path);
}

void ReportEngineTest::exportThatCannotBeWrittenIsRefused()
{
    QFETCH(QString, kind);
    // Root writes into read-only folders, so the failure comes from a path
    // that runs through a regular file.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("plain.txt"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old contents");
    file.close();
    const QString target = blocker + QStringLiteral("/spez.") + kind;
    try {
        exportAs(kind, layOut(shippedTemplate(), lines(3)), target);
        QFAIL("the export claimed success");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(target)), qPrintable(error.message()));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old contents"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"plain.txt"});
}

void ReportEngineTest::failedExportLeavesTheOldFile()
{
    // A target that is a folder cannot be replaced: the new file must not be
    // left half-way, nor the folder touched.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("spez.pdf"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("spez.pdf")));
    QFile inside(target + QStringLiteral("/keep.txt"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write("kept");
    inside.close();
    QVERIFY_THROWS_EXCEPTION(ReportError, exportPdf(layOut(shippedTemplate(), lines(3)), target));
    QVERIFY(QFileInfo(target).isDir());
    QVERIFY(QFile::exists(target + QStringLiteral("/keep.txt")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"spez.pdf"});

    // A successful export over an old file replaces it whole.
    const QString pdf = dir.filePath(QStringLiteral("old.pdf"));
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    exportPdf(layOut(shippedTemplate(), lines(3)), pdf);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.read(5) == QByteArray("%PDF-"));
}

QTEST_MAIN(ReportEngineTest)
#include "tst_reportengine.moc"
