/*
 * Checks that a template with a circuit object lays the unit's diagram out on its own page after
 * the data lines, and that every export keeps it. An SVG diagram is built in memory from a
 * hand-made CircuitModel and passed to layOut together with three generated lines. The prepared
 * report is then written as JPEG, PDF, XLSX, RTF and the saved prepared form. The written files
 * are read back with poppler's tools and unzip. Both tests take the template from the source
 * tree's data/reports/spez.ktpl.
 */
#include "circuit/circuitlayout.h"
#include "circuit/circuitpainter.h"
#include "specification/report/reportcircuit.h"
#include "specification/report/reportexport.h"
#include "specification/report/reportlayout.h"
#include "specification/report/reporttemplate.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kvartson;
using namespace kvartson::report;
using namespace kvartson::test;

namespace {

ReportTemplate shippedTemplate()
{
    return ReportTemplate::load(sourceFile(QStringLiteral("data/reports/spez.ktpl")));
}

ReportRows lines(int count)
{
    ReportRows rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back({n, QStringLiteral("Гидрораспределитель Ду6, позиция %1").arg(n), QStringLiteral("HT-%1").arg(n), 1,
                        10.0 * n, 10.0 * n, 10.0 * n});
    return rows;
}

// A small unit drawn without a catalogue: motor, pump, tank, relief valve
// and two stations, one of a scheme without a symbol.
QByteArray diagram()
{
    CircuitModel model;
    // Appends an element and returns a pointer into model.elements so the caller can fill more
    // fields. The pointer is used only before the next add, because appending to the list may move
    // its elements.
    const auto add = [&](CircuitElement::Kind kind, const QString &code, int line) {
        CircuitElement e;
        e.kind = kind;
        e.code = code;
        e.line = line;
        model.elements << e;
        return &model.elements.last();
    };
    add(CircuitElement::Kind::Motor, QStringLiteral("AIR71A4"), 1);
    add(CircuitElement::Kind::Pump, QStringLiteral("GP05-0.4"), 2);
    add(CircuitElement::Kind::Tank, QStringLiteral("TS-10-H"), 3);
    add(CircuitElement::Kind::ReliefValve, QString(), 0);
    // Two solenoid valves for stations 1 and 2, coded HT-DS3-Q1 and HT-DS3-Q2 with line values 4
    // and 5, both of scheme Q.
    for (int station = 1; station <= 2; ++station) {
        CircuitElement *valve = add(CircuitElement::Kind::Valve, QStringLiteral("HT-DS3-Q%1").arg(station), 3 + station);
        valve->station = station;
        valve->scheme = QStringLiteral("Q");
        valve->actuation = CircuitElement::Actuation::Solenoid;
        valve->voltage = QStringLiteral("24 В DC");
    }
    add(CircuitElement::Kind::EndPlate, QString(), 0);
    add(CircuitElement::Kind::ReturnPipe, QStringLiteral("RP-12"), 6);
    // Scheme Q is listed as lacking a symbol, so the drawing has to cope with stations it has no
    // picture for.
    model.missingSymbols << QStringLiteral("Q");
    model.title.fileName = QStringLiteral("unit.hpk");
    model.title.date = QDate(2026, 12, 12);
    model.title.companyHeader = {QStringLiteral("ООО «Кварцон Гидравлика»")};
    // The circuit is laid out first, and the SVG is drawn from the model and that layout. These
    // bytes are what layOut takes as the diagram.
    return circuitSvg(model, layOutCircuit(model));
}

} // namespace

// The report's circuit object: the shipped template prints the unit's
// diagram on a page after the lines, and every output carries it.
class ReportCircuitTest : public QObject
{
    Q_OBJECT

private slots:
    void theShippedTemplatePlacesTheDiagramAfterTheLines()
    {
        const ReportTemplate shipped = shippedTemplate();
        QVERIFY(shipped.circuit.has_value());
        // Written to XML and parsed again, the template must compare equal, so the circuit object
        // survives the round trip.
        QCOMPARE(ReportTemplate::parse(shipped.toXml(), QStringLiteral("spez.ktpl")), shipped);

        const PreparedReport without = layOut(shipped, lines(3), QDate(2026, 12, 12));
        // Same lines and date, with and without the diagram: the diagram must add exactly one
        // page.
        const PreparedReport with = layOut(shipped, lines(3), QDate(2026, 12, 12), diagram());
        QCOMPARE(with.pages.size(), without.pages.size() + 1);
        const LaidPage &last = with.pages.back();
        QCOMPARE(last.pictures.size(), size_t(1));
        // Within the margins, below nothing of the lines, with the page's footer.
        const QRectF &rect = last.pictures.front().rect;
        // The margin checks allow 0.01 mm for rounding.
        QVERIFY(rect.left() >= shipped.page.margins.left() - 0.01);
        QVERIFY(rect.right() <= shipped.page.orientedSize().width() - shipped.page.margins.right() + 0.01);
        QVERIFY(rect.width() > 150);
        // Three lines fit on one page, so the diagram's page is the second of two and carries the
        // same kind of footer.
        QVERIFY(last.text().contains(QStringLiteral("Страница 2 из 2")));
        for (size_t i = 0; i + 1 < with.pages.size(); ++i)
            QVERIFY(with.pages[i].pictures.empty());

        // With the circuit object removed, passing a diagram changes nothing: the picture is
        // printed only when the template asks for it.
        ReportTemplate plain = shipped;
        plain.circuit.reset();
        QCOMPARE(layOut(plain, lines(3), QDate(2026, 12, 12), diagram()).pages.size(), without.pages.size());
    }

    void companyHeaderIsTheTemplatesCompanyObjects()
    {
        QCOMPARE(companyHeader(shippedTemplate()),
                 (QStringList {QStringLiteral("ООО «Кварцон Гидравлика»"),
                               QStringLiteral("Гидростанции, насосы, клапаны и компоненты гидропривода")}));
    }

    // PDF as vectors (its text has the diagram's labels), JPEG a page more,
    // XLSX a sheet of its own with the picture, RTF a picture, the saved
    // prepared report the same drawing.
    void everyOutputCarriesTheDiagram()
    {
        QTemporaryDir dir;
        const PreparedReport report = layOut(shippedTemplate(), lines(3), QDate(2026, 12, 12), diagram());

        const QStringList jpegs = exportJpeg(report, dir.filePath(QStringLiteral("spez.jpg")), 100);
        QCOMPARE(jpegs.size(), 2);
        // These copies are made for a person to look at, and only when KVARTSON_PICTURES names a
        // folder. No assertion depends on them.
        if (const QString folder = qEnvironmentVariable("KVARTSON_PICTURES"); !folder.isEmpty())
            QFile::copy(jpegs.last(), QDir(folder).filePath(QStringLiteral("report-circuit-page.jpg")));

        const QString pdf = dir.filePath(QStringLiteral("spez.pdf"));
        exportPdf(report, pdf);
        if (const QString folder = qEnvironmentVariable("KVARTSON_PICTURES"); !folder.isEmpty())
            QFile::copy(pdf, QDir(folder).filePath(QStringLiteral("report-circuit.pdf")));
        const QString info = outputOf(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))), qPrintable(info));
        // The diagram's page drawn by poppler: lines and letters where the
        // diagram lies, between the top margin and the footer.
        outputOf(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                                         QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
        const QImage page(dir.filePath(QStringLiteral("page-2.png")));
        QVERIFY(!page.isNull());
        const QRectF drawn = report.pages.back().pictures.front().rect;
        // Converts layout millimetres into pixels of the 50 dpi render so that the picture's
        // rectangle can be found in the image. The ratio is about 1.97 pixels per mm.
        const double dotsPerMm = page.width() / shippedTemplate().page.orientedSize().width();
        int dark = 0;
        // Counts pixels darker than mid grey inside the picture's rectangle. More than 500 shows
        // the diagram was actually drawn there.
        for (int y = int(drawn.top() * dotsPerMm); y < int(drawn.bottom() * dotsPerMm); ++y)
            for (int x = int(drawn.left() * dotsPerMm); x < int(drawn.right() * dotsPerMm); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        QVERIFY2(dark > 500, qPrintable(QString::number(dark)));
        // pdfimages -list prints two header lines and then one line per raster image. Exactly two
        // newlines therefore mean the diagram went in as vector paths.
        QCOMPARE(outputOf(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).count(QLatin1Char('\n')), 2); // header only: vectors

        const QString xlsx = dir.filePath(QStringLiteral("spez.xlsx"));
        exportXlsx(report, xlsx);
        // The workbook as unzip reads it: the sheet "Схема" with a drawing
        // that holds the one PNG picture.
        const QString workbook = outputOf(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/workbook.xml")});
        QVERIFY2(workbook.contains(QStringLiteral("name=\"Схема\"")), qPrintable(workbook));
        const QString members = outputOf(QStringLiteral("unzip"), {QStringLiteral("-l"), xlsx});
        QVERIFY2(members.contains(QStringLiteral("xl/media/image1.png")) && !members.contains(QStringLiteral("image2")),
                 qPrintable(members));
        // The diagram's sheet is the workbook's second worksheet, and it must refer to a drawing.
        const QString sheet2 = outputOf(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet2.xml")});
        QVERIFY2(sheet2.contains(QStringLiteral("<drawing")), qPrintable(sheet2));

        const QString rtf = dir.filePath(QStringLiteral("spez.rtf"));
        exportRtf(report, rtf);
        const QByteArray rtfBytes = bytesOf(rtf);
        // There is one PNG picture in the RTF, and the document still closes its outermost group.
        QCOMPARE(rtfBytes.count("\\pngblip"), 1);
        QVERIFY(rtfBytes.trimmed().endsWith('}'));

        const QString prepared = dir.filePath(QStringLiteral("spez.kprep"));
        savePrepared(report, prepared);
        // Saved and reopened, the report, including its picture, compares equal to the one laid
        // out.
        QCOMPARE(openPrepared(prepared), report);
    }
};

QTEST_MAIN(ReportCircuitTest)
#include "tst_reportcircuit.moc"
