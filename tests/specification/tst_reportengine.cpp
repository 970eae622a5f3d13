/*
 * Exercises the report engine from end to end: layOut turning a template and rows into pages,
 * breakLines, template loading with its error messages, and the PDF, XLSX, RTF, JPEG and
 * prepared-report writers. Helpers build rows with known numbers and pick texts out of laid pages
 * by band and by column position. They also run external programs (poppler, openpyxl through
 * /usr/bin/python3, LibreOffice) whose output the tests read back, so each export is judged as
 * another program sees it. Failures are forced with a path that runs through a regular file, a
 * folder as the target, oversized files, and a QIODevice that runs out of room.
 */
#include "specification/pricing.h"
#include "specification/report/reportexport.h"
#include "specification/report/reportexpression.h"
#include "specification/report/reportfonts.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reporttemplate.h"
#include "support/rtftext.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kvartson::report;

namespace {

// Resolves a path against KVARTSON_SOURCE_DIR. If the variable is unset, QDir of an empty path
// means the current directory.
QString sourceFile(const QString &relative)
{
    return QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(relative);
}

ReportTemplate shippedTemplate()
{
    return ReportTemplate::load(sourceFile(QStringLiteral("data/reports/spez.ktpl")));
}

// Builds one line whose list price equals its price, so it carries no discount, and whose summa is
// kol × cena. For example, n = 7 gives the code КВ-0007, with the number padded to four digits.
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

// Quantity cycles 2, 3, 1 with n % 3, and the price is 10.5 × n. For 60 lines the weighted n's sum
// to 1180 + 1830 + 630 = 3640, and 3640 × 10.5 gives the 38 220.00 total the tests expect.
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
    // Appends numbered words until the length is reached, then drops the trailing blank.
    for (int i = 1; text.size() < length; ++i)
        text += QStringLiteral("слово%1 ").arg(i);
    return text.trimmed();
}

// Returns the texts of a page's items in one band, in the order the items lie in the page.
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
    // Items are picked by their left edge to within 0.01 mm. simplified() then merges the blanks
    // where a text was split, so a description broken across items and pages compares equal to the
    // whole text.
    QStringList texts;
    for (const LaidPage &page : report.pages)
        for (const LaidText &item : page.items)
            if (item.band == BandKind::Data && std::abs(item.rect.left() - descriptionLeft) < 0.01)
                texts << item.lines.join(QLatin1Char(' '));
    return texts.join(QLatin1Char(' ')).simplified();
}

QString run(const QString &program, const QStringList &arguments)
{
    // Waits up to a minute. On a timeout or a non-zero exit it logs the command and its errors,
    // and still returns whatever standard output there is; the caller's own checks then fail.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << program << arguments << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A device that takes the first limit bytes and refuses every write after,
// as a disk that fills up does.
class FillingDevice : public QIODevice
{
public:
    // The device opens itself for writing at once, so writers can be handed it directly.
    explicit FillingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A write that would pass the limit is refused whole: it returns -1 with an error string and
    // counts nothing, so written() never exceeds the limit. With a limit of 0, the first non-empty
    // write fails.
    qint64 writeData(const char *, qint64 size) override
    {
        if (m_written + size > m_limit) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_written += size;
        return size;
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

} // namespace

// Qt Test runs each private slot in turn; each _data slot supplies the rows for the slot of the
// same name.
class ReportEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void sixtyLinesRunOverPagesWithHeaderOnEachAndTotalOnLast();
    void longDescriptionWrapsAndGrowsItsLine();
    void descriptionLongerThanAPageIsSplitNotLost();
    void hundredsOfLinesKeepEveryLine();
    void textsBreakWhereTheLineBreakerBreaksThem_data();
    void textsBreakWhereTheLineBreakerBreaksThem();
    void framesMarkTheSamePixelsAsEachCellsOwnSides();
    void templateReadsBackAsWritten();
    void badTemplateIsReportedWithFileAndFault_data();
    void badTemplateIsReportedWithFileAndFault();
    void missingTemplateIsReported();
    void pdfHasTheTextNumbersAndEmbeddedFonts();
    void xlsxIsOneTableWithFormulasAndWholeTexts();
    void xlsxOfAnOpenedReportIsOneTableToo();
    void rtfIsATableWithCyrillicIntact();
    void rtfPaginatesInAWordProcessorAsTheReport();
    void jpegHasOnePicturePerPage();
    void preparedReportOpensAsSaved();
    void exportThatCannotBeWrittenIsRefused_data();
    void exportThatCannotBeWrittenIsRefused();
    void failedExportLeavesTheOldFile();
    void carriedDiscountIsReadFromTheLines_data();
    void carriedDiscountIsReadFromTheLines();
    void documentStatesTheDiscountOnlyWhenTheLinesCarryOne();
    void writerOnADeviceThatFillsUpFails_data();
    void writerOnADeviceThatFillsUpFails();
    void jpegOfFewerPagesRemovesTheEarlierSetsLastPages();
    void oversizedFilesAndPagesAreRefused();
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
        // Every footer states its page number out of the final page count, so the count must be
        // known before any footer is written.
        QVERIFY(itemsOf(page, BandKind::PageFooter).contains(QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pages)));
        const bool hasTotal = itemsOf(page, BandKind::Summary).contains(QStringLiteral("Итого, евро:"));
        // The summary appears only on the last page, and the title only on the first.
        QCOMPARE(hasTotal, i == pages - 1);
        QCOMPARE(itemsOf(page, BandKind::ReportTitle).contains(QStringLiteral("Спецификация")), i == 0);
        for (const LaidText &item : page.items) {
            // No item may reach past 287 mm, the 297 mm page height less a 10 mm bottom margin,
            // with 0.01 mm allowed for rounding.
            QVERIFY2(item.rect.bottom() <= 297 - 10 + 0.01, "an item runs below the bottom margin");
            // The number column is the items whose left edge is 15 mm from the page edge.
            // Collected across all pages, they must read 1 to 60 with none lost or doubled.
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
    // The total must appear as formatNumber prints it, and as the literal 38 220,00 with a
    // non-breaking space separating the thousands.
    QVERIFY2(summary.contains(formatNumber(total, QStringLiteral("#,##0.00"))), qPrintable(summary.join(" | ")));
    QVERIFY(summary.contains(QStringLiteral("38 220,00").replace(QLatin1Char(' '), QChar(0x00A0))));
}

void ReportEngineTest::longDescriptionWrapsAndGrowsItsLine()
{
    const QString description = longText(600);
    QCOMPARE(description.size() >= 600, true);
    // A 600-character description sits on the first of two lines, and both lines must still fit on
    // one page.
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
    // Joining the wrapped lines with blanks gives back the exact text, so no word is lost or
    // doubled at a break.
    QCOMPARE(wrapped->lines.join(QLatin1Char(' ')), description);
    // The item grows by at least 3.5 mm per text line.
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
    // A 9000-character description between two short lines forces the middle line to run over
    // several pages.
    const PreparedReport report = layOut(shippedTemplate(), {line(1, QStringLiteral("Насос"), 1, 1), line(2, description, 1, 2),
                                                             line(3, QStringLiteral("Фильтр"), 1, 3)});
    QVERIFY2(report.pages.size() >= 2, "a description of 9000 characters fits on one page");
    // Joined from every page's description column, the texts read as the three descriptions in
    // order, so the split line is continued rather than cut.
    QCOMPARE(descriptionsOf(report, 24), QStringLiteral("Насос ") + description + QStringLiteral(" Фильтр"));
    for (const LaidPage &page : report.pages) {
        // Every page repeats the column header, including pages that hold only part of the split
        // line.
        QVERIFY(itemsOf(page, BandKind::ColumnHeader).contains(QStringLiteral("Код")));
        for (const LaidText &item : page.items)
            QVERIFY(item.rect.bottom() <= 297 - 10 + 0.01);
    }
}

void ReportEngineTest::hundredsOfLinesKeepEveryLine()
{
    // 400 lines with no date. The numbers, collected by the 15 mm column edge, must reach 400 with
    // none missing, over at least eight pages.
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

void ReportEngineTest::textsBreakWhereTheLineBreakerBreaksThem_data()
{
    // The cases stress breaking: leading and trailing blanks, only blanks, an empty text, a tab, a
    // soft hyphen, a line separator, a carriage return, words too long for a line, and wide
    // capitals.
    QTest::addColumn<QString>("text");
    QTest::newRow("short code") << QStringLiteral("HT-DS3-S1-24DC");
    QTest::newRow("description") << QStringLiteral("Распределитель с электроуправлением, строка 17, 24 В");
    QTest::newRow("blanks around") << QStringLiteral("   Муфта упругая   ");
    QTest::newRow("only blanks") << QStringLiteral("     ");
    QTest::newRow("empty") << QString();
    QTest::newRow("tab") << QStringLiteral("Фильтр\tнапорный");
    QTest::newRow("soft hyphen") << QStringLiteral("Гидро\u00ADраспределитель");
    QTest::newRow("forced line break") << QStringLiteral("Клапан\u2028предохранительный");
    // Letters wider than the font's average: measured right up to the limit.
    QTest::newRow("wide letters") << QStringLiteral("ЖЖЖ ЩЩЩ ШШШ ЮЮЮ");
    QTest::newRow("wide letters, one word") << QStringLiteral("ЖЖЖЩЩЩШШШЮЮЮ");
    QTest::newRow("one long word") << QStringLiteral("Электрогидрораспределительмодульный");
    QTest::newRow("Windows line end") << QStringLiteral("Насос шестерённый\r");
}

// Whether a text visibly fits or not, its lines are the line breaker's, at
// widths from well below the text's own to above it, the text's own width
// among them.
void ReportEngineTest::textsBreakWhereTheLineBreakerBreaksThem()
{
    QFETCH(QString, text);
    FontSpec spec;
    spec.size = 9;
    const QFont font = layoutFont(spec);
    // The text's own width in millimetres: the layout font's advance divided by unitsPerMm.
    const double own = QFontMetricsF(font).horizontalAdvance(text) / unitsPerMm;
    // The reference breaker is QTextLayout, breaking at word boundaries or anywhere, with each
    // line at least 1 layout unit wide and its text trimmed. A text that yields no lines counts as
    // one empty line.
    const auto breaker = [&](double width) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width * unitsPerMm));
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines.isEmpty() ? QStringList(QString()) : lines;
    };
    // Widths run from a third of the text's width to double it. Steps of 0.001, 0.011 and 0.1 mm
    // on both sides of the exact width are where rounding would move a break.
    for (const double width : {own / 3, own - 0.1, own - 0.011, own - 0.001, own, own + 0.001, own + 0.011, own + 0.1, own * 2}) {
        const QStringList expected = breaker(width);
        // Asked twice: once measured, once remembered.
        for (int time = 0; time < 2; ++time) {
            const QStringList lines = breakLines(text, spec, width);
            QVERIFY2(lines == expected, qPrintable(QStringLiteral("at %1 mm of %2: «%3» against «%4»")
                                                       .arg(width).arg(own).arg(lines.join(u'|'), expected.join(u'|'))));
        }
    }
}

// A table's frames drawn in a PDF, each cell's sides joined with its
// neighbours', render as a bare writer's drawing of each cell's four sides
// does: rows of cells, a thicker rule, hairlines, cells apart and sides only
// at the top.
void ReportEngineTest::framesMarkTheSamePixelsAsEachCellsOwnSides()
{
    QTemporaryDir dir;
    PreparedReport report;
    report.page.size = QSizeF(100, 80);
    LaidPage page;
    // Adds an item with empty text that only draws its frame.
    const auto cell = [&page](QRectF rect, Frame frame) {
        LaidText item;
        item.rect = rect;
        item.lines = QStringList(QString());
        item.frame = frame;
        page.items.push_back(item);
    };
    Frame all;
    all.left = all.top = all.right = all.bottom = true;
    // Four columns of unequal width and 5 rows of 6.3 mm starting at y = 10, each cell framed on
    // all four sides. Neighbouring cells therefore share sides that the exporter has to join.
    const double columns[] = {10, 19, 53, 68, 90};
    for (int row = 0; row < 5; ++row)
        for (int c = 0; c + 1 < 5; ++c)
            cell(QRectF(columns[c], 10 + row * 6.3, columns[c + 1] - columns[c], 6.3), all);
    // A 1.5 pt frame placed below the grid's last column.
    Frame thick = all;
    thick.width = 1.5;
    cell(QRectF(68, 45, 22, 7), thick);
    // Width 0 gives a hairline. Two hairline cells, at 10–30 mm and 30.5–50.5 mm, lie 0.5 mm apart
    // and must stay separate.
    Frame hairline = all;
    hairline.width = 0;
    cell(QRectF(10, 45, 20, 7), hairline);
    cell(QRectF(30.5, 45, 20, 7), hairline);
    // Two cells framed only along their tops, meeting at 60 mm.
    Frame top;
    top.top = true;
    cell(QRectF(10, 60, 50, 5), top);
    cell(QRectF(60, 60, 30, 5), top);
    // Two fully framed cells 1 mm apart, at 10–40 mm and 41–71 mm.
    cell(QRectF(10, 70, 30, 5), all);
    cell(QRectF(41, 70, 30, 5), all);
    report.pages.push_back(page);
    const QString joined = dir.filePath(QStringLiteral("joined.pdf"));
    exportPdf(report, joined);

    const QString separate = dir.filePath(QStringLiteral("separate.pdf"));
    {
        QPdfWriter writer(separate);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(report.page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter(&writer);
        // Scales painter units to millimetres at 1200/25.4, about 47.24 dots per mm.
        painter.scale(1200 / 25.4, 1200 / 25.4);
        for (const LaidText &item : page.items) {
            // Frame widths are in points, and 25.4/72 turns them into millimetres, so 1.5 pt is
            // about 0.53 mm. A width of 0 gives Qt's cosmetic pen, one device pixel wide.
            QPen pen(Qt::black, item.frame.width * 25.4 / 72.0);
            // Square caps extend each line by half its width past both ends, so sides meet at the
            // corners with no gap.
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            const QRectF &r = item.rect;
            if (item.frame.top)
                painter.drawLine(r.topLeft(), r.topRight());
            if (item.frame.bottom)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            if (item.frame.left)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (item.frame.right)
                painter.drawLine(r.topRight(), r.bottomRight());
        }
    }
    // Both PDFs are rendered in grey at 100 and at 300 dpi and compared pixel by pixel.
    for (const QString &dpi : {QStringLiteral("100"), QStringLiteral("300")}) {
        const auto picture = [&](const QString &pdf) {
            // The image path is the PDF path without .pdf plus the dpi, for example joined-100.
            // With -singlefile, pdftoppm writes joined-100.pgm.
            const QString stem = QStringLiteral("%1-%2").arg(pdf.chopped(4), dpi);
            run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), dpi, QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, stem});
            return QImage(stem + QStringLiteral(".pgm"));
        };
        const QImage ours = picture(joined);
        const QImage theirs = picture(separate);
        QVERIFY(!ours.isNull());
        QCOMPARE(ours.size(), theirs.size());
        int dark = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const int a = qGray(ours.pixel(x, y));
                const int b = qGray(theirs.pixel(x, y));
                // A difference of up to 8 grey levels is tolerated for antialiasing.
                QVERIFY2(std::abs(a - b) <= 8, qPrintable(QStringLiteral("%1 dpi, pixel %2, %3: %4 against %5").arg(dpi).arg(x).arg(y).arg(a).arg(b)));
                dark += a < 128;
            }
        // More than 1000 dark pixels show that frames were drawn at all, so two blank renders
        // cannot pass.
        QVERIFY2(dark > 1000, "no frames drawn");
    }
}

void ReportEngineTest::templateReadsBackAsWritten()
{
    const ReportTemplate original = shippedTemplate();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.") + templateExtension);
    original.save(path);
    // The reloaded template compares equal and also lays out exactly the same pages as the
    // original.
    QCOMPARE(ReportTemplate::load(path), original);
    QCOMPARE(layOut(ReportTemplate::load(path), lines(5), QDate(2026, 1, 2)), layOut(original, lines(5), QDate(2026, 1, 2)));
}

void ReportEngineTest::badTemplateIsReportedWithFileAndFault_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("fault");
    // A valid opening and page element, to which each case adds one fault.
    const QByteArray head = "<report format=\"kvartson-report\" version=\"1\"><page/>";
    // The text is cut off inside a band element, and the message must name the line.
    QTest::newRow("not XML") << QByteArray("<report format=\"kvartson-report\" version=\"1\"><page/><band") << QStringLiteral("строка 1");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("строка");
    QTest::newRow("other format") << QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"6\"/>")
                                  << QStringLiteral("это не шаблон отчета программы Кварцон");
    QTest::newRow("newer version") << QByteArray("<report format=\"kvartson-report\" version=\"7\"/>")
                                   << QStringLiteral("версия формата 7 не поддерживается");
    // Fields are referred to as [dataset.field]. In these cases frxDBDataset2 is the dataset
    // accepted and frxDBDataset1 the one refused.
    QTest::newRow("unknown field") << head + "<band kind=\"data\" height=\"5\"><text name=\"Price\" width=\"9\" height=\"5\">[frxDBDataset2.price]</text></band></report>"
                                   << QStringLiteral("объект «Price»: неизвестное поле «price»");
    QTest::newRow("unknown dataset") << head + "<band kind=\"data\" height=\"5\"><text name=\"A\" width=\"9\" height=\"5\">[frxDBDataset1.n]</text></band></report>"
                                     << QStringLiteral("неизвестный набор данных «frxDBDataset1»");
    // SUM over code is refused because code holds text.
    QTest::newRow("sum of text") << head + "<band kind=\"summary\" height=\"5\"><text name=\"S\" width=\"9\" height=\"5\">[SUM(frxDBDataset2.code)]</text></band></report>"
                                 << QStringLiteral("поле «code» не числовое");
    QTest::newRow("unclosed bracket") << head + "<band kind=\"data\" height=\"5\"><text name=\"A\" width=\"9\" height=\"5\">[frxDBDataset2.n</text></band></report>"
                                      << QStringLiteral("не закрыта скобка");
    QTest::newRow("no data band") << head + "</report>" << QStringLiteral("нет полосы данных");
    QTest::newRow("unknown visibility") << head + "<band kind=\"data\" height=\"5\"><text name=\"A\" width=\"9\" height=\"5\" visible=\"sometimes\">[DISCOUNT]</text></band></report>"
                                        << QStringLiteral("видимость «sometimes» неизвестна");
    QTest::newRow("bad number") << head + "<band kind=\"data\" height=\"abc\"/></report>" << QStringLiteral("height=\"abc\"");
    // Left and right margins of 150 and 70 mm, refused with a message about the page's margins.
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
    // The bytes go into a file named spez.ktpl, so the error comes from load and can carry the
    // path.
    file.write(xml);
    file.close();
    try {
        ReportTemplate::load(path);
        QFAIL("the template was accepted");
    } catch (const ReportError &error) {
        // Each message must name the file with native separators and contain the case's fault
        // text.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
    }
}

void ReportEngineTest::missingTemplateIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.ktpl"));
    try {
        // A file that does not exist is refused, with its path in the message.
        ReportTemplate::load(path);
        QFAIL("a missing template was accepted");
    } catch (const ReportError &error) {
        QVERIFY(error.message().contains(QDir::toNativeSeparators(path)));
    }
}

void ReportEngineTest::pdfHasTheTextNumbersAndEmbeddedFonts()
{
    QTemporaryDir dir;
    // A Cyrillic file name, so the writer has to handle a non-ASCII path.
    const QString path = dir.filePath(QStringLiteral("Спецификация.pdf"));
    const PreparedReport report = layOut(shippedTemplate(), lines(60), QDate(2026, 12, 12));
    exportPdf(report, path);
    // pdftotext -layout keeps each row's columns on one text line; the "-" argument sends the
    // output to standard output.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Спецификация")), qPrintable(text.left(500)));
    QVERIFY(text.contains(QStringLiteral("от 12.12.2026")));
    QVERIFY(text.contains(QStringLiteral("Гидрораспределитель Ду6, позиция 60")));
    QVERIFY(text.contains(QStringLiteral("Итого, евро:")));
    // The separator is matched with \s, so either kind of blank passes.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("38\\s220,00"))), "the total is not in the PDF");
    // The column header appears once per page.
    QCOMPARE(text.count(QStringLiteral("Описание")), int(report.pages.size()));
    QVERIFY(text.contains(QStringLiteral("Страница %1 из %1").arg(report.pages.size())));
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1").arg(report.pages.size()))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Кварцон"))), qPrintable(info));
    // 595 points is the width of an A4 page.
    QVERIFY(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595"))));
    const QString fonts = run(QStringLiteral("pdffonts"), {path});
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSans")) || fonts.contains(QStringLiteral("Arial")), qPrintable(fonts));
    // pdffonts prints two header lines. Every following line must show yes in the emb column,
    // followed by the sub and uni columns and the object numbers.
    for (const QString &fontLine : fonts.split(QLatin1Char('\n')).mid(2))
        if (!fontLine.trimmed().isEmpty())
            QVERIFY2(fontLine.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))),
                     qPrintable(fontLine));
}

namespace {

// The sheet as openpyxl reads it: per row, each cell's column letter, what
// is stored (a formula or a value) and the value a spreadsheet shows.
struct XlsxCell
{
    QString column;
    QVariant stored;
    QVariant shown;
};
using XlsxRows = QList<QList<XlsxCell>>;

// Runs openpyxl twice on the active sheet: once for the formulas, and once with data_only for the
// values saved alongside them. The two readings are paired cell by cell, and only cells with
// something stored are kept. Print titles, footers, the filter and the document properties go into
// sheetFacts when asked for. If nothing comes back, both are empty and Python's errors are logged.
XlsxRows readXlsx(const QString &path, QJsonObject *sheetFacts = nullptr)
{
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
formulas = openpyxl.load_workbook(sys.argv[1])
values = openpyxl.load_workbook(sys.argv[1], data_only=True)
ws, wv = formulas.active, values.active
rows = []
for row, shown in zip(ws.iter_rows(), wv.iter_rows()):
    rows.append([[c.column_letter, c.value, v.value] for c, v in zip(row, shown) if c.value is not None])
facts = {"titles": ws.print_title_rows, "footer": ws.oddFooter.right.text or "",
         "footerLeft": ws.oddFooter.left.text or "", "filter": ws.auto_filter.ref,
         "creator": formulas.properties.creator, "title": formulas.properties.title}
print(json.dumps({"rows": rows, "facts": facts}, default=str))
)");
    QProcess python;
    // Debian's Python, which has Debian's openpyxl, whatever else is on the path.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // Allows up to two minutes for Python and openpyxl to start and read the workbook.
    python.waitForFinished(120000);
    const QJsonObject all = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    if (all.isEmpty())
        qWarning() << python.readAllStandardError();
    if (sheetFacts)
        *sheetFacts = all.value(QStringLiteral("facts")).toObject();
    XlsxRows rows;
    for (const QJsonValue &row : all.value(QStringLiteral("rows")).toArray()) {
        QList<XlsxCell> cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append({cell[0].toString(), cell[1].toVariant(), cell[2].toVariant()});
        rows.append(cells);
    }
    return rows;
}

// Returns the index of the first row with a cell whose stored text equals the given text, or -1.
// On a mid() slice, the index is relative to the slice.
int rowWith(const XlsxRows &rows, const QString &text)
{
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (const XlsxCell &cell : rows[r])
            if (cell.stored.toString() == text)
                return int(r);
    return -1;
}

} // namespace

// A spreadsheet user's sheet: one table under one header, whole texts,
// numbers and formulas, the page footer where printed pages carry it.
void ReportEngineTest::xlsxIsOneTableWithFormulasAndWholeTexts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spez.xlsx"));
    ReportRows rows = lines(60);
    const QString longDescription = QStringLiteral("Гидрораспределитель с электрическим управлением, разъем DIN, кабель 5 м, "
                                                   "ручное дублирование, исполнение для низких температур");
    rows[2].description = longDescription;
    rows[3].cena = 50.88; // 55.00 less 7.5 %, a price a hand-made line may carry alone
    rows[3].cenap = 50.88;
    rows[3].kol = 3;
    rows[3].summa = 152.64;
    // ReportSheet::of builds the sheet straight from the template and the rows, not from laid
    // pages.
    exportXlsx(ReportSheet::of(shippedTemplate(), rows, QDate(2026, 12, 12)), path);

    QJsonObject facts;
    const XlsxRows sheet = readXlsx(path, &facts);
    QVERIFY2(!sheet.isEmpty(), "openpyxl did not read the workbook");
    const int header = rowWith(sheet, QStringLiteral("Описание"));
    QVERIFY(header >= 0);
    // No second header row follows the first.
    QCOMPARE(rowWith(sheet.mid(header + 1), QStringLiteral("Описание")), -1); // one header
    // A row's sheet number is its index in the list plus one, so with the header at index h the
    // print titles read $h+1:$h+1.
    QCOMPARE(facts.value(QStringLiteral("titles")).toString(), QStringLiteral("$%1:$%1").arg(header + 1));
    // The auto filter covers the header and the 60 lines in columns A to F, ending 60 rows below
    // the header.
    QCOMPARE(facts.value(QStringLiteral("filter")).toString(), QStringLiteral("A%1:F%2").arg(header + 1).arg(header + 61));
    QVERIFY2(facts.value(QStringLiteral("footer")).toString().contains(QStringLiteral("Страница &P из &N")),
             qPrintable(facts.value(QStringLiteral("footer")).toString()));
    QVERIFY(facts.value(QStringLiteral("footerLeft")).toString().contains(QStringLiteral("Спецификация от 12.12.2026")));
    QVERIFY(facts.value(QStringLiteral("creator")).toString().startsWith(QStringLiteral("Кварцон")));

    // The lines: one row each, right under the header, texts whole.
    for (int i = 0; i < 60; ++i) {
        // Line i sits at list index header + 1 + i, which is sheet row r = header + 2 + i. Each
        // has six cells, and its sum is the formula =Dr*Er, whose cached value is the row's summa.
        const QList<XlsxCell> &row = sheet.value(header + 1 + i);
        const int r = header + 2 + i;
        QCOMPARE(row.size(), 6);
        QCOMPARE(row[0].stored.toInt(), rows[size_t(i)].n);
        QCOMPARE(row[1].stored.toString(), rows[size_t(i)].description);
        QCOMPARE(row[3].stored.toInt(), rows[size_t(i)].kol);
        QCOMPARE(row[4].stored.toDouble(), rows[size_t(i)].cena);
        QCOMPARE(row[5].stored.toString(), QStringLiteral("=D%1*E%1").arg(r));
        QCOMPARE(row[5].shown.toDouble(), rows[size_t(i)].summa);
    }
    // The long third description is stored whole, with no line breaks added by wrapping.
    QVERIFY(!sheet[header + 3][1].stored.toString().contains(QLatin1Char('\n')));
    // The fourth row's 3 × 50.88 shows 152.64.
    QCOMPARE(sheet[header + 4][5].shown.toDouble(), 152.64);

    // Below the table, apart from it: the total as the sum of the sums.
    QVERIFY(sheet.value(header + 61).isEmpty() || sheet.size() > header + 61);
    const int total = rowWith(sheet, QStringLiteral("Итого, евро:"));
    // The total lies past the last line's row, apart from the table.
    QVERIFY(total > header + 60);
    const XlsxCell &sum = sheet[total].last();
    // The total sums column F over the same 60 rows the filter covers.
    QCOMPARE(sum.stored.toString(), QStringLiteral("=SUM(F%1:F%2)").arg(header + 2).arg(header + 61));
    double expected = 0;
    for (const ReportRow &row : rows)
        expected += row.summa;
    // The shown total is compared with the plain sum passed through Pricing::money.
    QCOMPARE(sum.shown.toDouble(), kvartson::Pricing::money(expected));
    // No page's footer or repeated header inside the sheet.
    for (const QList<XlsxCell> &row : sheet)
        for (const XlsxCell &cell : row)
            QVERIFY2(!cell.stored.toString().contains(QStringLiteral("Страница")), qPrintable(cell.stored.toString()));
}

// A report opened from its file has only its pages: the sheet is made of
// their texts, joined again where the layout wrapped them.
void ReportEngineTest::xlsxOfAnOpenedReportIsOneTableToo()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("opened.xlsx"));
    ReportRows rows = lines(60);
    // A 200-character description that layOut wraps over several text lines.
    rows[2].description = longText(200);
    const PreparedReport report = layOut(shippedTemplate(), rows, QDate(2026, 12, 12));
    QVERIFY(report.pages.size() >= 2);
    // Exported from the laid pages instead of from ReportSheet. The wrapped lines must be rejoined
    // into the original description, and the header repeated on every page must appear only once.
    exportXlsx(report, path);
    QJsonObject facts;
    const XlsxRows sheet = readXlsx(path, &facts);
    const int header = rowWith(sheet, QStringLiteral("Описание"));
    QVERIFY(header >= 0);
    QCOMPARE(rowWith(sheet.mid(header + 1), QStringLiteral("Описание")), -1);
    for (int i = 0; i < 60; ++i)
        QCOMPARE(sheet.value(header + 1 + i).value(1).stored.toString(), rows[size_t(i)].description);
    QVERIFY(facts.value(QStringLiteral("footer")).toString().contains(QStringLiteral("Страница &P из &N")));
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
    // {\rtf1 opens the document; \trowd and \cellx mark table rows and cell edges.
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QVERIFY(rtf.contains("\\trowd"));
    QVERIFY(rtf.contains("\\cellx"));
    // The word processor breaks the pages: no forced break, the header row
    // repeats by itself, the page number is a field.
    QVERIFY(!rtf.contains("\\page"));
    // There is exactly one header row, marked \trhdr so the word processor repeats it on every
    // page.
    QCOMPARE(rtf.count("\\trhdr"), qsizetype(1));
    QVERIFY(rtf.contains("{\\footer "));
    // The page number and page count are PAGE and NUMPAGES fields inside the footer.
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst PAGE}"));
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst NUMPAGES}"));
    QVERIFY(rtf.contains("{\\author "));
    // In the extracted text, every table cell is followed by a tab, so a row reads as its cells
    // separated by tabs.
    const QString text = kvartson::test::rtfText(rtf);
    QVERIFY2(text.contains(QStringLiteral("Гидрораспределитель Ду6, позиция 60")), qPrintable(text.left(800)));
    QVERIFY(text.contains(QStringLiteral("Итого, евро:\t38\u00A0220,00\t")));
    // Row 60: 60 % 3 = 0 gives quantity 1, and the price is 10.5 × 60 = 630.00, which is also the
    // sum.
    QVERIFY(text.contains(QStringLiteral("60\tГидрораспределитель Ду6, позиция 60\tКВ-0060\t1\t630,00\t630,00\t")));
    // The header row's text occurs only once.
    QCOMPARE(text.count(QStringLiteral("№\tОписание\tКод\tК-во\tЦена, евро\tСумма, евро\t")), 1);
}

// LibreOffice, a word processor we did not write, turns each RTF into a PDF:
// it has as many pages as ours, with every line and the page numbers.
// (LibreOffice 7.4 does not repeat a table's header row read from RTF, as
// Word does, so its later pages hold a line more; the page count still
// holds for these cases.)
void ReportEngineTest::rtfPaginatesInAWordProcessorAsTheReport()
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        QFAIL("LibreOffice (soffice) is not installed: scripts/install-deps.sh installs it");
    QTemporaryDir dir;
    struct Case { QString name; ReportRows rows; };
    std::vector<Case> cases;
    // The counts fall around page boundaries. Odd counts give their middle line a 420-character
    // description spanning many rows, and the 45-line case is priced 10 % off so that the summary
    // gains its discount rows.
    for (int count : {3, 24, 31, 45, 62, 80, 97}) {
        ReportRows rows = lines(count);
        if (count % 2)
            rows[size_t(count / 2)].description = longText(420); // a line of many rows
        if (count == 45) // discounted: the summary grows by its discount rows
            for (ReportRow &row : rows) {
                row.cena = kvartson::Pricing::money(row.cenap * 0.9);
                row.summa = kvartson::Pricing::lineSum(row.kol, row.cena);
            }
        cases.push_back({QStringLiteral("q%1").arg(count), rows});
    }
    // A private user profile under the temporary folder isolates soffice from any installed
    // profile. All the RTF files are converted in one run, into office/.
    QStringList arguments{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                          QStringLiteral("--outdir"), dir.filePath(QStringLiteral("office"))};
    std::vector<PreparedReport> reports;
    for (const Case &c : cases) {
        reports.push_back(layOut(shippedTemplate(), c.rows, QDate(2026, 12, 12)));
        exportRtf(reports.back(), dir.filePath(c.name + QStringLiteral(".rtf")));
        arguments << dir.filePath(c.name + QStringLiteral(".rtf"));
    }
    QProcess office;
    office.start(QStringLiteral("soffice"), arguments);
    // Allows up to 280 s for LibreOffice to start and convert every case.
    QVERIFY(office.waitForFinished(280000));
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString pdf = dir.filePath(QStringLiteral("office/") + cases[i].name + QStringLiteral(".pdf"));
        QVERIFY2(QFile::exists(pdf), qPrintable(QString::fromUtf8(office.readAllStandardError())));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        const PreparedReport &report = reports[i];
        // LibreOffice's page count must match the layout's. The trailing \n stops a count of 3
        // from matching 31.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(report.pages.size()))),
                 qPrintable(cases[i].name + QStringLiteral(": ") + info.section(QLatin1Char('\n'), 0, 12)));
        // Every line is there.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Each line's number must start a text line and be followed by more text, which shows that
        // every line reached the PDF.
        for (const ReportRow &row : cases[i].rows)
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*%1\\s+\\S").arg(row.n))),
                     qPrintable(QStringLiteral("%1: line %2").arg(cases[i].name).arg(row.n)));
        QVERIFY(text.contains(QStringLiteral("Страница %1 из %1").arg(report.pages.size())));
    }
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
    // Pages after the first get -2, -3 and so on before the extension.
    QCOMPARE(files.value(1), dir.filePath(QStringLiteral("spez-2.jpg")));
    for (const QString &written : files) {
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each file starts with the JPEG marker bytes FF D8 FF.
        QVERIFY(file.read(3) == QByteArray("\xFF\xD8\xFF"));
        QImageReader reader(written);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(2480, 3508)); // A4 at 300 dpi
    }
    // The folder holds only the page images, so no temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), files.size());
}

void ReportEngineTest::preparedReportOpensAsSaved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spez.") + PreparedReport::fileExtension);
    const PreparedReport report = layOut(shippedTemplate(), lines(30));
    savePrepared(report, path);
    QCOMPARE(openPrepared(path), report);
    // A cut-off prepared file, with an item whose rect has two numbers and no closing tags, must
    // throw ReportError.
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

// Dispatches to the exporter for the given kind; any other kind falls through to savePrepared,
// which is how the prepared case reaches it. JPEG is written with 50 as its third argument.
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
    // The target's parent is plain.txt, a regular file, so no writer can create the target.
    const QString target = blocker + QStringLiteral("/spez.") + kind;
    try {
        exportAs(kind, layOut(shippedTemplate(), lines(3)), target);
        QFAIL("the export claimed success");
    } catch (const ReportError &error) {
        // The error must name the target path with native separators.
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(target)), qPrintable(error.message()));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old contents"));
    // Afterwards the folder holds only the blocker, so no partial or temporary file remains.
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
    // The folder survives with keep.txt inside it, and nothing new appears beside it.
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
    // The old three bytes are gone: the file now begins with the PDF header %PDF-.
    QVERIFY(old.read(5) == QByteArray("%PDF-"));
}

void ReportEngineTest::carriedDiscountIsReadFromTheLines_data()
{
    QTest::addColumn<QList<double>>("listPrices");
    QTest::addColumn<QList<double>>("prices");
    QTest::addColumn<double>("percent");
    // Prices equal to the list prices carry no discount.
    QTest::newRow("list prices") << QList<double>{55, 100, 12.345} << QList<double>{55, 100, 12.345} << 0.0;
    QTest::newRow("7.5 %") << QList<double>{55, 100, 33.33} << QList<double>{50.88, 92.5, 30.83} << 7.5;
    QTest::newRow("10 %") << QList<double>{55, 0, 19.99} << QList<double>{49.5, 0, 17.99} << 10.0;
    // 2234.55 at list prices and 1489.70 after: the 744.85 taken off is one third, given as
    // 33.333.
    QTest::newRow("a third") << QList<double>{1234.56, 999.99} << QList<double>{823.04, 666.66} << 33.333;
    QTest::newRow("everything off") << QList<double>{55, 100} << QList<double>{0, 0} << 100.0;
    // A negative line is discounted like the others: 80 at list prices, 72 after, which is 10 %.
    QTest::newRow("a credit line") << QList<double>{100, -20} << QList<double>{90, -18} << 10.0;
    // A hand-made line at its full price among lines less 10 %: the share
    // the total lies below the list total.
    QTest::newRow("mixed") << QList<double>{100, 100} << QList<double>{90, 100} << 5.0;
    // With nothing priced the result is 0, not a division by zero.
    QTest::newRow("no priced line") << QList<double>{0} << QList<double>{0} << 0.0;
}

void ReportEngineTest::carriedDiscountIsReadFromTheLines()
{
    QFETCH(QList<double>, listPrices);
    QFETCH(QList<double>, prices);
    QFETCH(double, percent);
    ReportRows rows;
    for (qsizetype i = 0; i < listPrices.size(); ++i) {
        // line() sets cenap equal to the price; it is then replaced by the case's list price.
        ReportRow row = line(int(i) + 1, QStringLiteral("Позиция"), 1, prices[i]);
        row.cenap = listPrices[i];
        rows.push_back(row);
    }
    QCOMPARE(carriedDiscount(rows), percent);
}

// The customer reads the discount on the quote: the total at list prices,
// "Скидка N %" and the total after it; without a discount only the total,
// with the texts below it where they stood before.
void ReportEngineTest::documentStatesTheDiscountOnlyWhenTheLinesCarryOne()
{
    ReportRows rows = lines(3); // 1 x 10.50 + 2 x 21.00 ... at list prices
    // At list prices the summary shows the total alone, with no discount or list-price text.
    const PreparedReport plain = layOut(shippedTemplate(), rows, QDate(2026, 12, 12));
    const QStringList plainSummary = itemsOf(plain.pages.back(), BandKind::Summary);
    QVERIFY2(plainSummary.contains(QStringLiteral("Итого, евро:")), qPrintable(plainSummary.join(QLatin1Char('|'))));
    for (const QString &text : plainSummary)
        QVERIFY2(!text.contains(QStringLiteral("Скидка")) && !text.contains(QStringLiteral("прайсу")), qPrintable(text));

    for (ReportRow &row : rows) {
        // Every price is set 7.5 % below the list price, rounded by Pricing::money and summed by
        // Pricing::lineSum, so the lines carry a 7,5 % discount.
        row.cena = kvartson::Pricing::money(row.cenap * 0.925);
        row.summa = kvartson::Pricing::lineSum(row.kol, row.cena);
    }
    const PreparedReport discounted = layOut(shippedTemplate(), rows, QDate(2026, 12, 12));
    const QStringList summary = itemsOf(discounted.pages.back(), BandKind::Summary);
    const QString joined = summary.join(QLatin1Char('|'));
    QVERIFY2(summary.contains(QStringLiteral("Скидка 7,5 %")), qPrintable(joined));
    QVERIFY2(summary.contains(QStringLiteral("Итого по прайсу, евро:")), qPrintable(joined));
    QVERIFY2(summary.contains(QStringLiteral("Итого, евро:")), qPrintable(joined));
    double list = 0;
    double total = 0;
    for (const ReportRow &row : rows) {
        list += row.kol * row.cenap;
        total += row.summa;
    }
    // The list total is kol × cenap summed over the rows; the total is the sum of the discounted
    // sums.
    QVERIFY2(summary.contains(formatNumber(list, QStringLiteral("#,##0.00"))), qPrintable(joined));
    QVERIFY2(summary.contains(formatNumber(total, QStringLiteral("#,##0.00"))), qPrintable(joined));

    // Without a discount the rows of the discount close up: the terms stand
    // where they stood before the discount rows were added.
    const auto termsTop = [](const PreparedReport &report) {
        for (const LaidText &item : report.pages.back().items)
            if (item.text().startsWith(QStringLiteral("Цены указаны")))
                return item.rect.top() - item.bandTop;
        return -1.0;
    };
    // The discount rows push the terms down by 14 mm, from 11 to 25.
    QCOMPARE(termsTop(plain), 11.0);
    QCOMPARE(termsTop(discounted), 25.0);
}

void ReportEngineTest::writerOnADeviceThatFillsUpFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("limit");
    // Each writer gets room for 0, 100 or 4000 bytes, so it fails before its first byte, within
    // its opening, or further into the file.
    for (const char *kind : {"pdf", "rtf", "xlsx", "kprep"})
        for (qint64 limit : {qint64(0), qint64(100), qint64(4000)})
            QTest::addRow("%s after %lld bytes", kind, limit) << QString::fromLatin1(kind) << limit;
}

void ReportEngineTest::writerOnADeviceThatFillsUpFails()
{
    QFETCH(QString, kind);
    QFETCH(qint64, limit);
    const PreparedReport report = layOut(shippedTemplate(), lines(60));
    // A path with a Cyrillic folder name that is never opened; it only has to appear in the error.
    const QString name = QStringLiteral("/home/менеджер/quote.") + kind;
    FillingDevice device(limit);
    try {
        if (kind == QLatin1String("pdf"))
            writePdf(report, device, name);
        else if (kind == QLatin1String("rtf"))
            writeRtf(report, device, name);
        else if (kind == QLatin1String("xlsx"))
            writeXlsx(ReportSheet::of(shippedTemplate(), lines(60)), device, name);
        else
            writePrepared(report, device, name);
        QFAIL("a write that did not go through passed for a written file");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(name)), qPrintable(error.message()));
    }
    // No writer got more bytes through than the device accepted.
    QVERIFY(device.written() <= limit);

    // The same writer on a device with room enough succeeds.
    FillingDevice roomy(100 * 1024 * 1024);
    if (kind == QLatin1String("pdf"))
        writePdf(report, roomy, name);
    else if (kind == QLatin1String("rtf"))
        writeRtf(report, roomy, name);
    else if (kind == QLatin1String("xlsx"))
        writeXlsx(ReportSheet::of(shippedTemplate(), lines(60)), roomy, name);
    else
        writePrepared(report, roomy, name);
    // With 100 MiB of room the same writer finishes and writes more than the limit that failed it,
    // so the earlier failure came from the device.
    QVERIFY(roomy.written() > limit);
}

void ReportEngineTest::jpegOfFewerPagesRemovesTheEarlierSetsLastPages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.jpg"));
    const PreparedReport three = layOut(shippedTemplate(), lines(90));
    const int pages = int(three.pages.size());
    // 90 lines make 3 to 7 pages, so the page files run from q.jpg through at most q-7, and q-9
    // lies past a gap.
    QVERIFY(pages >= 3 && pages < 8);
    exportJpeg(three, path, 30);
    // Someone else's file of a like name, past a gap, stays.
    QFile other(dir.filePath(QStringLiteral("q-9.jpg")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("another picture");
    other.close();
    // Keeping one page makes every file of the earlier export from the second page on stale; q-9
    // is not among them.
    QCOMPARE(staleJpegPageFiles(path, 1), jpegPageFiles(path, pages).mid(1));
    QCOMPARE(staleJpegPageFiles(path, pages), QStringList());

    const PreparedReport one = layOut(shippedTemplate(), lines(3));
    // Writing a one-page report removes the earlier export's later pages and leaves q-9 alone.
    QCOMPARE(exportJpeg(one, path, 30), QStringList{path});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"q-9.jpg", "q.jpg"}));
    // The third argument acts as the resolution: at 30, the A4 page is a tenth of 2480 × 3508,
    // giving 248 × 351.
    QCOMPARE(QImageReader(path).size(), QSize(248, 351));
}

void ReportEngineTest::oversizedFilesAndPagesAreRefused()
{
    QTemporaryDir dir;
    // Files larger than any template or prepared report: refused unread.
    for (const QString &name : {QStringLiteral("spez.ktpl"), QStringLiteral("spez.kprep")}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<report format=\"kvartson-report\" version=\"1\">");
        // The file is grown to one byte past largestReportFile, so the load must refuse it by its
        // size before parsing.
        QVERIFY(file.resize(largestReportFile + 1));
        file.close();
        try {
            if (name.endsWith(QLatin1String("ktpl")))
                ReportTemplate::load(file.fileName());
            else
                openPrepared(file.fileName());
            QFAIL("an oversized file was read");
        } catch (const ReportError &error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(file.fileName())), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("слишком велик")), qPrintable(error.message()));
        }
    }

    // A page larger than a JPEG can hold: a message, and no file written.
    ReportTemplate huge = shippedTemplate();
    // At the 300 dpi that gives A4 its 2480 × 3508, 10 000 mm is about 118 110 pixels, more than
    // the 65 535 a JPEG side can hold.
    huge.page.size = QSizeF(10000, 10000);
    const PreparedReport report = layOut(huge, lines(3));
    const QString path = dir.filePath(QStringLiteral("huge.jpg"));
    try {
        exportJpeg(report, path);
        QFAIL("a page of 10 m was drawn into a JPEG");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("слишком велика")), qPrintable(error.message()));
    }
    // The export is refused before anything is written.
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(ReportEngineTest)
#include "tst_reportengine.moc"
