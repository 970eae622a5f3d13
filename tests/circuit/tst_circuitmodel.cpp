/*
 * Checks buildCircuit on a copy of the demo catalogue: the elements a configuration yields, their
 * labels, their connections, the SVG written from them and the symbol files. Each element is
 * turned into one line of text by describe, so a whole model compares as a QStringList.
 * initTestCase copies the demo directory, opens the catalogue and adds valve 900 with scheme Q,
 * which has no symbol. Every test uses that directory and that catalogue. The label test empties
 * the report table before building.
 */
#include "catalogue/catalogue.h"
#include "circuit/circuitlayout.h"
#include "circuit/circuitmodel.h"
#include "circuit/circuitpainter.h"
#include "common/numbers.h"
#include "specification/specificationbuilder.h"
#include "support/programfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <QTest>
#include <QXmlStreamReader>

using namespace kvartson;
using namespace kvartson::test;

namespace {

using Kind = CircuitElement::Kind;

// Demo catalogue keys the cases name.
constexpr int motor = 1, pump = 2, tank = 3, coupling = 1, centralPlate = 2, throttle = 1, gauge = 2;
// Keys of rows in the demo catalogue's tables. Different tables can share a value, as motor and
// coupling both do with 1.
constexpr int plainRelief = 1, unloadingRelief = 4, coil24 = 2;
constexpr int valveE24 = 10, valveHLever = 29, valveD24 = 15, subplate2 = 3;
// A valve of a scheme that has no symbol; the test adds it to the catalogue.
constexpr int valveUnknown = 900;

// Gives each Kind its enumerator's spelling, so expected lines read like the enum. The final empty
// return covers a value outside the enumerators.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Motor: return QStringLiteral("Motor");
    case Kind::Coupling: return QStringLiteral("Coupling");
    case Kind::Pump: return QStringLiteral("Pump");
    case Kind::Tank: return QStringLiteral("Tank");
    case Kind::SuctionFilter: return QStringLiteral("SuctionFilter");
    case Kind::FillerCap: return QStringLiteral("FillerCap");
    case Kind::ReturnPipe: return QStringLiteral("ReturnPipe");
    case Kind::CentralPlate: return QStringLiteral("CentralPlate");
    case Kind::ReliefValve: return QStringLiteral("ReliefValve");
    case Kind::Coil: return QStringLiteral("Coil");
    case Kind::Throttle: return QStringLiteral("Throttle");
    case Kind::Gauge: return QStringLiteral("Gauge");
    case Kind::InletPlate: return QStringLiteral("InletPlate");
    case Kind::Subplate: return QStringLiteral("Subplate");
    case Kind::Valve: return QStringLiteral("Valve");
    case Kind::EndPlate: return QStringLiteral("EndPlate");
    }
    return {};
}

// The leading space lets the result be appended straight after the text before it. None adds
// nothing.
QString actuationName(CircuitElement::Actuation actuation)
{
    switch (actuation) {
    case CircuitElement::Actuation::None: return {};
    case CircuitElement::Actuation::Lever: return QStringLiteral(" lever");
    case CircuitElement::Actuation::Solenoid: return QStringLiteral(" solenoid");
    }
    return {};
}

// One element as a line of text: kind, code, note, station, scheme, actuation
// and voltage, whatever it has.
QString describe(const CircuitElement &e)
{
    // Example: a valve with code HT-DS3-S1-24DC, station 1, scheme E, solenoid and voltage "24 В
    // DC" becomes "Valve HT-DS3-S1-24DC #1 E solenoid [24 В DC]".
    QString text = kindName(e.kind);
    if (!e.code.isEmpty())
        text += QLatin1Char(' ') + e.code;
    if (!e.note.isEmpty())
        text += QStringLiteral(" (%1)").arg(e.note);
    // Station 0 marks an element that is not a stack section, so it gets no "#n scheme" part.
    if (e.station > 0)
        text += QStringLiteral(" #%1 %2").arg(e.station).arg(e.scheme);
    text += actuationName(e.actuation);
    if (!e.voltage.isEmpty())
        text += QStringLiteral(" [%1]").arg(e.voltage);
    return text;
}

QStringList describe(const CircuitModel &model)
{
    QStringList lines;
    for (const CircuitElement &e : model.elements)
        lines << describe(e);
    return lines;
}

// The smallest configuration the cases share: motor, pump, tank and suction filter, with no
// central plate and no valves.
Configuration powerSection()
{
    Configuration c;
    c.motor = motor;
    c.pump = pump;
    c.tank = tank;
    c.tankType = 1;
    c.suctionFilter = true;
    return c;
}

// valvesAndPlates must be set or the valve and plate rows are not used. The second field of each
// row is a quantity: a valve row with 2 gives two stations.
Configuration withStack(QList<Configuration::ValveRow> valves, QList<Configuration::PlateRow> plates = {})
{
    Configuration c = powerSection();
    c.valvesAndPlates = true;
    c.valves = std::move(valves);
    c.plates = std::move(plates);
    return c;
}

const QString volts24 = QStringLiteral("24 В DC");
const QString lever = QStringLiteral("Ручное управление");

} // namespace

// Lets QTest::addColumn hold Configuration values.
Q_DECLARE_METATYPE(Configuration)

// The circuit diagram's model on the demo catalogue: which symbols a
// configuration gives, how they are labelled and joined, and the SVG file
// that other programs read.
class CircuitModelTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingDirectory> dir;
    std::unique_ptr<Catalogue> catalogue;

    // Fixes the title's file name, date and header, so the SVG test can find those texts. Symbols
    // are read from the working directory's symbol folder.
    CircuitModel build(const Configuration &c) const
    {
        CircuitTitle title;
        title.fileName = QStringLiteral("unit.hpk");
        title.date = QDate(2026, 3, 14);
        title.companyHeader = {QStringLiteral("ООО «Кварцон Гидравлика»")};
        return buildCircuit(catalogue->database(), c, circuitSymbolFolder(dir->path()), title);
    }

    // Saves the picture of a case for a look when KVARTSON_PICTURES names a folder.
    static void savePicture(const CircuitModel &model, const QString &name)
    {
        const QString folder = qEnvironmentVariable("KVARTSON_PICTURES");
        if (folder.isEmpty())
            return;
        const CircuitLayout layout = layOutCircuit(model);
        // The image is eight pixels per layout unit.
        QImage image(int(layout.bounds.width() * 8), int(layout.bounds.height() * 8), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintCircuit(painter, model, layout, QRectF(image.rect()));
        painter.end();
        image.save(QDir(folder).filePath(QStringLiteral("circuit-%1.png").arg(name)));
    }

private slots:
    // Valve 900 is given spool code 'Q', for which the demo ships no symbol. This feeds the
    // "unknown scheme code" case and is excluded again when the shipped symbols are counted.
    void initTestCase()
    {
        prepareApplication();
        dir = std::make_unique<WorkingDirectory>(demoDirectory());
        catalogue = std::make_unique<Catalogue>();
        catalogue->connectTo(dir->cataloguePath());
        QSqlQuery insert(catalogue->database());
        QVERIFY(insert.prepare(QStringLiteral(
            "INSERT INTO valveall (id, id_type, brand, code, description, euro, stock, spool, volt, spooll, spoold) "
            "VALUES (?, 1, 'Гидротех', 'HT-DS3-Q-24DC', 'Распределитель со схемой Q', 90, 1, 1, 24, 'Q', 'Q')")));
        insert.addBindValue(valveUnknown);
        // On failure the database's error text is shown.
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }

    void cleanupTestCase()
    {
        catalogue.reset();
        dir.reset();
    }

    void symbolsOfAConfiguration_data()
    {
        QTest::addColumn<Configuration>("configuration");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("missingSymbols");

        // Figures as the program shows every number.
        const QString motorText = QStringLiteral("Motor AIR63B4-IM3681 (%1 кВт)").arg(Numbers::show(0.37));
        const QString pumpText = QStringLiteral("Pump GP05-0.4-C (%1 см³/об)").arg(Numbers::show(0.4));
        const QStringList power {
            motorText,
            pumpText,
            QStringLiteral("Tank TS-10-H (10 л)"),
            QStringLiteral("SuctionFilter SF-G38-90"),
        };

        // Without a central plate the relief valve still appears, but with no code.
        QTest::newRow("no valves") << powerSection()
            << power + QStringList {QStringLiteral("ReliefValve"), QStringLiteral("ReturnPipe RP-12-05")} << QStringList();

        Configuration plain = powerSection();
        plain.centralPlate = centralPlate;
        plain.unloading = true;
        plain.reliefValve = plainRelief;
        // With a central plate and a relief valve chosen, both carry catalogue codes. The plain
        // relief valve has no actuation and no voltage.
        QTest::newRow("relief valve without coil") << plain
            << power + QStringList {QStringLiteral("CentralPlate CP05-RM-G14"), QStringLiteral("ReliefValve RV-08-210"),
                                    QStringLiteral("ReturnPipe RP-12-05")} << QStringList();

        Configuration unloading = plain;
        unloading.reliefValve = unloadingRelief;
        unloading.coil = coil24;
        // A relief valve with a coil becomes solenoid-operated and takes the coil's voltage. The
        // coil is listed as its own element.
        QTest::newRow("relief valve with coil") << unloading
            << power + QStringList {QStringLiteral("CentralPlate CP05-RM-G14"),
                                    QStringLiteral("ReliefValve SV-08-NO solenoid [24 В DC]"),
                                    QStringLiteral("Coil CL-24DC [24 В DC]"), QStringLiteral("ReturnPipe RP-12-05")}
            << QStringList();

        // Quantities 1, 1 and 2 give stations #1 to #4, and the two D stations share one code. The
        // coupling follows the motor, and the gauge and throttle come before the stack. The stack
        // closes with an end plate.
        Configuration mixed = withStack({{valveE24, 1, volts24}, {valveHLever, 1, lever}, {valveD24, 2, volts24}},
                                        {{subplate2, 1}});
        mixed.coupling = coupling;
        mixed.throttle = {true, throttle};
        mixed.gauge = {true, gauge};
        QTest::newRow("four stations of mixed actuation") << mixed
            << QStringList {
                   motorText, QStringLiteral("Coupling CPL-11-C7"),
                   pumpText, QStringLiteral("Tank TS-10-H (10 л)"),
                   QStringLiteral("SuctionFilter SF-G38-90"), QStringLiteral("ReliefValve"),
                   QStringLiteral("Gauge MN63-R-100"), QStringLiteral("Throttle DR-G38"),
                   QStringLiteral("Valve HT-DS3-S1-24DC #1 E solenoid [24 В DC]"), QStringLiteral("Subplate SP3-2-G38"),
                   QStringLiteral("Valve HT-DS3-S2-M #2 H lever [Ручное управление]"),
                   QStringLiteral("Valve HT-DS3-TA-24DC #3 D solenoid [24 В DC]"),
                   QStringLiteral("Valve HT-DS3-TA-24DC #4 D solenoid [24 В DC]"), QStringLiteral("EndPlate"),
                   QStringLiteral("ReturnPipe RP-12-05")}
            << QStringList();

        // Rows an older file holds without a quantity give no specification
        // line: the stack still carries them, unlabelled.
        QTest::newRow("rows without a quantity")
            << withStack({{valveE24, 0, volts24}, {valveD24, 1, volts24}}, {{subplate2, 0}})
            << power + QStringList {QStringLiteral("ReliefValve"), QStringLiteral("Valve #1 E solenoid [24 В DC]"),
                                    QStringLiteral("Subplate"),
                                    QStringLiteral("Valve HT-DS3-TA-24DC #2 D solenoid [24 В DC]"),
                                    QStringLiteral("EndPlate"), QStringLiteral("ReturnPipe RP-12-05")}
            << QStringList();

        // Valve 900 keeps its code and scheme Q in the list, but its code "Q" is reported in
        // missingSymbols.
        QTest::newRow("unknown scheme code") << withStack({{valveUnknown, 1, volts24}, {valveE24, 1, volts24}})
            << power + QStringList {QStringLiteral("ReliefValve"),
                                    QStringLiteral("Valve HT-DS3-Q-24DC #1 Q solenoid [24 В DC]"),
                                    QStringLiteral("Valve HT-DS3-S1-24DC #2 E solenoid [24 В DC]"),
                                    QStringLiteral("EndPlate"), QStringLiteral("ReturnPipe RP-12-05")}
            << QStringList {QStringLiteral("Q")};
    }

    void symbolsOfAConfiguration()
    {
        QFETCH(Configuration, configuration);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, missingSymbols);

        const CircuitModel model = build(configuration);
        // The data tag names the picture file, with spaces turned into dashes: "no valves" gives
        // circuit-no-valves.png.
        savePicture(model, QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QCOMPARE(describe(model), expected);
        QCOMPARE(model.missingSymbols, missingSymbols);
    }

    // Every symbol carries the number its line gets in the specification the
    // same configuration builds, and drawing the diagram leaves the stored
    // specification alone.
    void labelsAreTheSpecificationsLineNumbers_data() { symbolsOfAConfiguration_data(); }
    void labelsAreTheSpecificationsLineNumbers()
    {
        QFETCH(Configuration, configuration);
        // The report table is emptied first, so the count below shows that building the diagram
        // added nothing to it.
        QSqlQuery(catalogue->database()).exec(QStringLiteral("DELETE FROM report"));

        const CircuitModel model = build(configuration);
        QSqlQuery count(catalogue->database());
        QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM report")) && count.next());
        QCOMPARE(count.value(0).toInt(), 0);

        // The specification is collected for the same configuration, to read its line numbers.
        SpecificationBuild lines;
        SpecificationBuilder(catalogue->database()).collect(configuration, lines);
        int labelled = 0;
        for (const CircuitElement &e : model.elements) {
            if (e.line == 0) {
                QVERIFY2(e.code.isEmpty() || e.kind == Kind::EndPlate, qPrintable(describe(e)));
                continue;
            }
            ++labelled;
            QVERIFY2(e.line <= lines.lines.size(), qPrintable(describe(e)));
            // Labels count from 1, so line n is index n-1 of the collected lines.
            QCOMPARE(lines.lines[e.line - 1].code, e.code);
        }
        // Every case has at least the four power-section elements with codes, so at least four
        // labels must match.
        QVERIFY(labelled >= 4);
    }

    // The stack is joined as it is mounted: P and T from each section to
    // the next, P from the pump (through the throttle when there is one).
    void connectionsFollowTheStack()
    {
        // Quantity 2 gives two stations. The checks assume they sit at consecutive indices, first
        // and first + 1.
        Configuration c = withStack({{valveE24, 2, volts24}});
        c.throttle = {true, throttle};
        const CircuitModel model = build(c);
        const int pumpIndex = model.indexOf(Kind::Pump);
        const int throttleIndex = model.indexOf(Kind::Throttle);
        const int first = model.indexOf(Kind::Valve);
        const int end = model.indexOf(Kind::EndPlate);
        QVERIFY(model.connections.contains(CircuitConnection {pumpIndex, QStringLiteral("P"), throttleIndex, QStringLiteral("in")}));
        QVERIFY(model.connections.contains(CircuitConnection {throttleIndex, QStringLiteral("out"), first, QStringLiteral("P")}));
        // P passes from each section to the next and from the last section into the end plate. T
        // runs from the end plate back to the last section.
        QVERIFY(model.connections.contains(CircuitConnection {first, QStringLiteral("P"), first + 1, QStringLiteral("P")}));
        QVERIFY(model.connections.contains(CircuitConnection {first + 1, QStringLiteral("P"), end, QStringLiteral("P")}));
        QVERIFY(model.connections.contains(CircuitConnection {end, QStringLiteral("T"), first + 1, QStringLiteral("T")}));
        // The relief valve is fed from the pump's P port.
        QVERIFY(model.connections.contains(CircuitConnection {pumpIndex, QStringLiteral("P"), model.indexOf(Kind::ReliefValve), QStringLiteral("P")}));
    }

    // The SVG file read back with an XML reader: one valve group per station,
    // and every label, port name and code among its texts.
    void svgHoldsEveryStationAndLabel_data() { symbolsOfAConfiguration_data(); }
    void svgHoldsEveryStationAndLabel()
    {
        QFETCH(Configuration, configuration);
        const CircuitModel model = build(configuration);
        const QString path = QDir(dir->path()).filePath(QStringLiteral("circuit.svg"));
        writeCircuitSvg(model, path);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList texts;
        QStringList schemes;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Each valve group marks its station with class "valve" and gives the scheme in
            // data-scheme. These are read in document order so they can be compared with the
            // stations' order.
            if (xml.name() == QLatin1String("g") && xml.attributes().value(QLatin1String("class")) == QLatin1String("valve"))
                schemes << xml.attributes().value(QLatin1String("data-scheme")).toString();
            else if (xml.name() == QLatin1String("text"))
                texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));

        QStringList stationSchemes;
        for (const CircuitElement &e : model.elements) {
            if (e.kind == Kind::Valve)
                stationSchemes << e.scheme;
        }
        // One group per station, in the same order and with the same scheme codes.
        QCOMPARE(schemes, stationSchemes);
        for (const CircuitElement &e : model.elements) {
            if (e.line > 0)
                QVERIFY2(texts.contains(QString::number(e.line)), qPrintable(describe(e)));
            if (!e.code.isEmpty())
                QVERIFY2(texts.contains(e.code), qPrintable(e.code));
            if (e.kind == Kind::Valve) {
                // Each valve's A and B ports carry its station number, as in A3 and B3 for station
                // 3.
                QVERIFY(texts.contains(QStringLiteral("A%1").arg(e.station)));
                QVERIFY(texts.contains(QStringLiteral("B%1").arg(e.station)));
            }
        }
        // Each scheme without a symbol must still appear on the drawing as text.
        for (const QString &missing : model.missingSymbols)
            QVERIFY2(texts.contains(missing), qPrintable(missing));
        QVERIFY(texts.contains(QStringLiteral("unit.hpk")));
        // The title's date is written as day.month.year.
        QVERIFY(texts.contains(QStringLiteral("14.03.2026")));
        QVERIFY(texts.contains(QStringLiteral("ООО «Кварцон Гидравлика»")));
    }

    // Every scheme code of the demo catalogue has its symbol.
    void theDemoShipsASymbolForEverySchemeCode()
    {
        QSqlQuery query(catalogue->database());
        // The valve added in initTestCase is left out, so this checks only what the demo ships.
        // Each distinct scheme code must have a readable <code>.svg in the symbol folder.
        QVERIFY(query.exec(QStringLiteral("SELECT DISTINCT spoold FROM valveall WHERE id <> %1").arg(valveUnknown)));
        int codes = 0;
        while (query.next()) {
            ++codes;
            CircuitSymbol symbol;
            const QString code = query.value(0).toString();
            QVERIFY2(readCircuitSymbol(QDir(circuitSymbolFolder(dir->path())).filePath(code + QStringLiteral(".svg")), symbol),
                     qPrintable(code));
        }
        // At least nine codes are required, so an empty or cut-down table cannot pass unnoticed.
        QVERIFY(codes >= 9);
    }
};

// Unlike the collation test, this one uses a GUI-capable application object, which savePicture's
// painting into a QImage relies on.
QTEST_MAIN(CircuitModelTest)
#include "tst_circuitmodel.moc"
