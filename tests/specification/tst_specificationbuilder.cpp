/*
 * Checks SpecificationBuilder on a fixture catalogue, running every case once on the catalogue
 * file and once on the catalogue server through initTestCase_data. Each case gets a fresh
 * WorkingDirectory seeded with extraRows and a Catalogue connected either to that file or to a
 * ServerDatabase made from it; cleanup tears these down in reverse order. The table-driven case
 * feeds Configuration values to a build and compares the report lines stored in the database, and
 * the SpecificationBuild returned, with the expected code, quantity, price, sum and description.
 * Further cases cover tank descriptions, the filters and left-out rows a build reports, failing
 * reads and writes keeping the lines before them, key lookups longer than one statement, kept
 * server statements, and Pricing's cent rounding of discounts.
 */
#include "catalogue/catalogue.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/reportlines.h"
#include "catalogue/specificationsource.h"
#include "catalogue/statementbatch.h"
#include "specification/pricing.h"
#include "specification/specificationbuilder.h"
#include "support/programfixture.h"
#include "support/testcatalogue.h"
#include "support/testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// One expected line: its code, quantity, unit price (list price and price
// alike, since a build applies no discount) and description; numbers run 1,
// 2, 3, ...
struct Expected
{
    QString code;
    int kol;
    // Compared with both cenap and cena of the stored line; times kol it must equal the line's
    // summa.
    double price;
    QString description;
};

using ExpectedLines = QList<Expected>;

// Rows the fixture catalogue lacks: a second tank of the vertical type.
const char *const extraRows =
    "INSERT INTO tankall (id, id_type, brand, code, description, euro, stock, gid, dimid, vol) VALUES\n"
    "    (31, 3, 'К', 'TV-25', 'Бак вертикальный 25 л', 90, 1, 2, 25, 25);\n";

// A default Configuration; the first table row shows it still yields one line, PL-1.
Configuration nothingChosen()
{
    return Configuration{};
}

} // namespace

// These declarations let QTest::addColumn and QFETCH carry both types through the data tables.
Q_DECLARE_METATYPE(Configuration)
Q_DECLARE_METATYPE(ExpectedLines)

// The specification builder on a fixture catalogue: a table of
// configurations with the lines each one gives.
class SpecificationBuilderTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingDirectory> dir;
    // Set only on the server engine; it stays null when the case runs on the catalogue file.
    std::unique_ptr<ServerDatabase> server;
    // Connected to the file or to the server's location in init, and reset first in cleanup so the
    // connection goes before the server and directory it uses.
    std::unique_ptr<Catalogue> catalogue;

    // A new builder per call, on the catalogue's current connection; no builder state carries from
    // one build to the next.
    SpecificationBuilder builder() const { return SpecificationBuilder(catalogue->database()); }
    // Reads back every line the report holds, which is what a build wrote to the database.
    QList<ReportLine> stored() const { return ReportLines(catalogue->database()).all(); }
    // The lines without their keys, which every build gives anew.
    QList<ReportLine> storedWithoutKeys() const
    {
        QList<ReportLine> lines = stored();
        // Zeroing id lets the lines of two separate builds compare equal field by field.
        for (ReportLine &line : lines)
            line.id = 0;
        return lines;
    }

    // Checks the gauge box with the given gauge key and, when plates is true, also checks the
    // plates box and adds one plate row of key 7, quantity 2. For example, withGauge(1, 18, true)
    // gives SP-1 x2, PL-1, MN-18 and AD-3 x1.
    static Configuration withGauge(int tankType, int gauge, bool plates)
    {
        Configuration c;
        c.tankType = tankType;
        c.gauge = {true, gauge};
        c.valvesAndPlates = plates;
        if (plates)
            c.plates = {{7, 2}}; // SP-1
        return c;
    }

    // A rule of the catalogue that refuses to store a line of this code with
    // this message, as a company's own trigger might. The codes and messages
    // are the test's own literals.
    bool refuseLinesOf(const QString &code, const QString &message) const
    {
        QSqlQuery trigger(catalogue->database());
        if (onServer()) {
            // The lines of every session are in session_report; report is
            // the session's view of it.
            return trigger.exec(QStringLiteral("CREATE FUNCTION refuse_line() RETURNS trigger LANGUAGE plpgsql AS "
                                               "$$ BEGIN RAISE EXCEPTION '%1'; END $$").arg(message))
                && trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON session_report FOR EACH ROW "
                                               "WHEN (NEW.code = '%1') EXECUTE FUNCTION refuse_line()").arg(code));
        }
        // On the file engine the trigger sits on report itself and aborts the insert with the
        // message. The function returns false as soon as any statement fails, and every caller
        // wraps it in QVERIFY.
        return trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON report WHEN NEW.code = '%1' "
                                           "BEGIN SELECT RAISE(ABORT, '%2'); END").arg(code, message));
    }

private slots:
    // Runs once, before the first case.
    void initTestCase() { prepareApplication(); }

    // Every case on the catalogue file and on the catalogue server alike.
    void initTestCase_data() { addEngineRows(); }

    void init()
    {
        // On the server engine, the server requirement is checked before anything is created.
        if (onServer())
            KVARTSON_REQUIRE_SERVER();
        // The extra rows give the fixture tank 31, which tankDescriptions needs.
        dir = std::make_unique<WorkingDirectory>(QString::fromUtf8(extraRows));
        catalogue = std::make_unique<Catalogue>(currentEngine());
        if (onServer()) {
            // The server database is made from the same catalogue file, so both engines start from
            // the same rows.
            server = std::make_unique<ServerDatabase>(dir->cataloguePath());
            catalogue->connectTo(server->location());
        } else {
            catalogue->connectTo(dir->cataloguePath());
        }
    }

    // Reset in reverse order of creation: connection, then server, then working directory.
    void cleanup()
    {
        catalogue.reset();
        server.reset();
        dir.reset();
    }

    void linesOfAConfiguration_data()
    {
        QTest::addColumn<Configuration>("configuration");
        QTest::addColumn<ExpectedLines>("expected");

        // Even with nothing chosen a build gives the PL-1 line; every row below also contains it.
        QTest::newRow("nothing chosen: the return pipe alone")
            << nothingChosen() << ExpectedLines{{"PL-1", 1, 2, "Обратный пластик"}};

        Configuration filter;
        filter.suctionFilter = true;
        // The filter, its tube and two adapters come before PL-1; AD-2 has quantity 2, so its
        // summa is 4.
        QTest::newRow("suction filter, its tube, its accessories")
            << filter << ExpectedLines{
                {"SF-1", 1, 9, "Фильтр всасывающий"},
                {"TU.12x1,5", 1, 2, "Трубка фильтра"},
                {"AD-2", 2, 2, "Переходник фильтра"},
                {"PL-1", 1, 2, "Обратный пластик"},
            };

        Configuration drive;
        drive.motorType = 3;
        drive.motor = 5;
        drive.starter = 1;
        drive.pump = 4;
        drive.centralPlate = 3;
        drive.unloading = true;
        drive.reliefValve = 2;
        drive.coil = 1;
        drive.coupling = 3;
        // The starter brings the cable CB-1 after it and the coil brings the socket S-24, with
        // each pair kept next to each other. PL-1 comes after the coupling.
        QTest::newRow("starter with cable, coil with socket")
            << drive
            << ExpectedLines{
                {"DC-22", 1, 300, "Двигатель 24 В 2,2 кВт"},
                {"ST-24", 1, 45, "Стартер 24 В"},
                {"CB-1", 1, 5, "Кабель силовой"},
                {"P-80", 1, 90, "Насос 8 см3/об"},
                {"B2-1", 1, 80, "Плита гр.2 с разгрузкой"},
                {"RV-1", 1, 55, "Клапан разгрузки с электромагнитом"},
                {"C-24", 1, 20, "Катушка 24 В"},
                {"S-24", 1, 3, "Разъем 24 В"},
                {"CP-2", 1, 12, "Муфта 2"},
                {"PL-1", 1, 2, "Обратный пластик"},
            };

        Configuration plainPlate;
        plainPlate.centralPlate = 2;
        // Without unloading, central plate 2 gives the B1-0 plate and no relief valve.
        QTest::newRow("central plate without unloading")
            << plainPlate << ExpectedLines{
                {"B1-0", 1, 50, "Плита гр.1 без разгрузки"},
                {"PL-1", 1, 2, "Обратный пластик"},
            };

        Configuration accessories;
        accessories.tankType = 1;
        accessories.tank = 1;
        accessories.throttle = {true, 2};
        accessories.feet = true;
        accessories.fillerCap = {true, 1};
        accessories.remoteControl = {true, 1};
        // PL-1 falls between the feet and the filler cap, so its place is fixed within the order
        // and not simply at the end.
        QTest::newRow("tank and accessories in their order")
            << accessories
            << ExpectedLines{
                {"T-10", 1, 40, "Бак 10 л"},
                {"F-2", 1, 14, "Дроссель 2"},
                {"BR-1", 1, 6, "Лапы"},
                {"PL-1", 1, 2, "Обратный пластик"},
                {"G-1", 1, 5, "Горловина малая"},
                {"RC-1", 1, 25, "Пульт выносной"},
            };

        Configuration capOff = accessories;
        // Only the box is unchecked and the key stays 1, yet G-1 goes; the key alone gives no
        // filler cap line.
        capOff.fillerCap.checked = false;
        QTest::newRow("filler cap only with its box")
            << capOff << ExpectedLines{
                {"T-10", 1, 40, "Бак 10 л"},
                {"F-2", 1, 14, "Дроссель 2"},
                {"BR-1", 1, 6, "Лапы"},
                {"PL-1", 1, 2, "Обратный пластик"},
                {"RC-1", 1, 25, "Пульт выносной"},
            };

        // Gauge 17 brings its adapter AD-1, while gauge 18 on the next row brings none; both gauge
        // lines follow PL-1.
        QTest::newRow("gauge below 18 with its adapters")
            << withGauge(1, 17, false) << ExpectedLines{
                {"PL-1", 1, 2, "Обратный пластик"},
                {"MN-17", 1, 14, "Манометр 0-250 бар"},
                {"AD-1", 1, 3, "Переходник манометра"},
            };
        QTest::newRow("gauge 18 without adapters")
            << withGauge(1, 18, false) << ExpectedLines{
                {"PL-1", 1, 2, "Обратный пластик"},
                {"MN-18", 1, 16, "Манометр 0-400 бар"},
            };
        Configuration listOnly = withGauge(1, 17, false);
        // With the gauge box unchecked, MN-17 still comes from the key but its adapter AD-1 does
        // not.
        listOnly.gauge.checked = false;
        QTest::newRow("gauge adapters only with the gauge box")
            << listOnly << ExpectedLines{
                {"PL-1", 1, 2, "Обратный пластик"},
                {"MN-17", 1, 14, "Манометр 0-250 бар"},
            };

        // One gauge present with the plates gives AD-3 x1; the next row, without a gauge, gives
        // AD-3 x2.
        QTest::newRow("subplate accessories once with a gauge")
            << withGauge(1, 18, true)
            << ExpectedLines{
                {"SP-1", 2, 20, "Плита промежуточная Ду6"},
                {"PL-1", 1, 2, "Обратный пластик"},
                {"MN-18", 1, 16, "Манометр 0-400 бар"},
                {"AD-3", 1, 1, "Болты плиты"},
            };
        Configuration platesNoGauge = withGauge(1, 0, true);
        // Resetting gauge clears both its box and its key, so this row has plates and no gauge at
        // all.
        platesNoGauge.gauge = {};
        QTest::newRow("subplate accessories twice without a gauge")
            << platesNoGauge << ExpectedLines{
                {"SP-1", 2, 20, "Плита промежуточная Ду6"},
                {"PL-1", 1, 2, "Обратный пластик"},
                {"AD-3", 2, 1, "Болты плиты"},
            };

        // Tank type 2 drops gauge 17 entirely, and AD-3 goes back to x2 as if no gauge had been
        // chosen.
        QTest::newRow("tank type 2 drops a plain gauge")
            << withGauge(2, 17, true) << ExpectedLines{
                {"SP-1", 2, 20, "Плита промежуточная Ду6"},
                {"PL-1", 1, 2, "Обратный пластик"},
                {"AD-3", 2, 1, "Болты плиты"},
            };
        // Tank type 2 keeps gauge 19, and AD-3 stays at x1 as with a gauge on tank type 1.
        QTest::newRow("tank type 2 keeps a level gauge")
            << withGauge(2, 19, true)
            << ExpectedLines{
                {"SP-1", 2, 20, "Плита промежуточная Ду6"},
                {"PL-1", 1, 2, "Обратный пластик"},
                {"MN-19", 1, 18, "Манометр с уровнем"},
                {"AD-3", 1, 1, "Болты плиты"},
            };

        // motorType 1 with firstPlate 1 gives the A01-1 line x1 before the list's own A01-1 x3.
        // The valves follow in list order, V-2 before V-1, and the expected descriptions end with
        // each row's text.
        Configuration plates;
        plates.motorType = 1;
        plates.firstPlate = 1;
        plates.valvesAndPlates = true;
        plates.plates = {{1, 3}};
        plates.valves = {{2, 2, QStringLiteral("220 В")}, {1, 1, QStringLiteral("24 В")}};
        QTest::newRow("A01 plate, plates and valves in list order")
            << plates
            << ExpectedLines{
                {"A01-1", 1, 25, "Плита A01 для 380/220 В"},
                {"A01-1", 3, 25, "Плита A01 для 380/220 В"},
                {"V-2", 2, 95, "Распределитель Ду6 220 В"},
                {"V-1", 1, 90, "Распределитель Ду6 24 В"},
                {"PL-1", 1, 2, "Обратный пластик"},
                {"AD-3", 2, 1, "Болты плиты"},
            };
        Configuration plateBoxOff = plates;
        // With the box off, the plates and valves go, and the firstPlate line A01-1 goes as well:
        // only PL-1 remains.
        plateBoxOff.valvesAndPlates = false;
        QTest::newRow("no plates and valves with their box off")
            << plateBoxOff << ExpectedLines{{"PL-1", 1, 2, "Обратный пластик"}};

        // A key the catalogue lacks (a file from another catalogue) gives no line.
        Configuration foreign;
        // Motor 999 yields nothing and no error, while pump 1 still gives P-42.
        foreign.motor = 999;
        foreign.pump = 1;
        QTest::newRow("unknown key gives no line") << foreign << ExpectedLines{
                {"P-42", 1, 60, "Насос 4,2 см3/об"},
                {"PL-1", 1, 2, "Обратный пластик"},
            };
    }

    void linesOfAConfiguration()
    {
        QFETCH(Configuration, configuration);
        QFETCH(ExpectedLines, expected);
        // An earlier line is stored first; since the counts below match the expected lines
        // exactly, the build replaces the report's lines and does not add to them.
        ReportLines(catalogue->database()).append(ReportLine{}); // a hand-made line of an earlier build
        const SpecificationBuild build = builder().build(configuration);
        const QList<ReportLine> lines = stored();
        // Both the stored lines and the lines the build returns must have the expected count.
        QCOMPARE(lines.size(), expected.size());
        QCOMPARE(build.lines.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const ReportLine &line = lines.at(i);
            // Numbers run from 1 without gaps in stored order.
            QCOMPARE(line.n, i + 1);
            QCOMPARE(line.code, expected[i].code);
            QCOMPARE(line.kol, expected[i].kol);
            QCOMPARE(line.cenap, expected[i].price);
            QCOMPARE(line.cena, expected[i].price);
            // For example, AD-2 x2 at 2 must give a summa of 4.
            QCOMPARE(line.summa, expected[i].kol * expected[i].price);
            QCOMPARE(line.description, expected[i].description);
            QCOMPARE(build.lines.at(i).description, expected[i].description);
        }
        // The next free number is one past the last line: 2 when nothing is chosen.
        QCOMPARE(build.nextLineNumber(), int(expected.size()) + 1);
    }

    void tankDescriptions_data()
    {
        QTest::addColumn<int>("tankType");
        QTest::addColumn<int>("tank");
        QTest::addColumn<QString>("description");
        // Type 3 tanks get a parenthesised suffix with a trailing space. Tank 30 gets a longer
        // suffix than tank 31, and a tank of another type keeps its description as it stands.
        QTest::newRow("type 3") << 3 << 31 << "Бак вертикальный 25 л (заливная горловина, маслоуказатель в к-те) ";
        QTest::newRow("tank 30 of type 3")
            << 3 << 30 << "Бак вертикальный 15 л (заливная горловина, маслоуказатель, болты крепления крышки в к-те) ";
        QTest::newRow("other type") << 2 << 3 << "Бак 20 л с уровнем";
    }

    void tankDescriptions()
    {
        QFETCH(int, tankType);
        QFETCH(int, tank);
        QFETCH(QString, description);
        Configuration c;
        c.tankType = tankType;
        c.tank = tank;
        builder().build(c);
        // The tank's line is the first one stored whenever a tank is chosen.
        QCOMPARE(stored().first().description, description);
    }

    void longTextsStayWhole()
    {
        // Fourteen copies of the 17-character phrase make 238 characters, so left(255) cuts
        // nothing; with the suffix appended, the stored description runs well past 255 characters
        // and must not be cut.
        const QString description = QStringLiteral("Бак вертикальный ").repeated(14).left(255);
        QSqlQuery update(catalogue->database());
        QVERIFY(update.prepare(QStringLiteral("UPDATE tankall SET description = ?, code = ? WHERE id = 30")));
        update.addBindValue(description);
        // A code of the full 255 characters, which must also come back whole.
        update.addBindValue(QString(255, QLatin1Char('C')));
        QVERIFY(update.exec());
        Configuration c;
        c.tankType = 3;
        c.tank = 30;
        builder().build(c);
        QCOMPARE(stored().first().description,
                 description + QStringLiteral(" (заливная горловина, маслоуказатель, болты крепления крышки в к-те) "));
        QCOMPARE(stored().first().code.size(), 255);
    }

    void filtersTheBuildLeaves()
    {
        SpecificationBuild build = builder().build(withGauge(2, 17, true));
        // Tank type 2 with gauge 17 gives these filter strings, drops the gauge, and reports one
        // left-out row from the gauge list.
        QCOMPARE(build.gaugeFilter, QStringLiteral("id_type=4"));
        QVERIFY(!build.gaugeKept);
        QCOMPARE(build.adapterFilter, QStringLiteral("id_type=3"));
        QCOMPARE(build.leftOut.size(), 1);
        QCOMPARE(build.leftOut.first().list, QStringLiteral("Манометр"));

        build = builder().build(withGauge(1, 17, false));
        // Tank type 1 keeps the gauge, so nothing is left out and the message is empty.
        QCOMPARE(build.gaugeFilter, QStringLiteral("id_type=1"));
        QVERIFY(build.gaugeKept);
        QCOMPARE(build.adapterFilter, QStringLiteral("id_type=0"));
        QVERIFY(build.leftOut.isEmpty());
        QVERIFY(build.leftOutMessage().isEmpty());

        build = builder().build(nothingChosen());
        // With no tank type or gauge chosen, the build sets no filters.
        QVERIFY(build.gaugeFilter.isEmpty());
        QVERIFY(build.adapterFilter.isEmpty());
    }

    void typedTextMatchingNoRowIsLeftOutAndTold()
    {
        Configuration c;
        // An entry of list name, typed text and an empty third field, for text that matches no
        // catalogue row.
        c.unmatched = {{QStringLiteral("Электродвигатель"), QStringLiteral("АИР100"), {}}};
        c.motor = 0; // the page gives no key for such a list
        const SpecificationBuild build = builder().build(c);
        // Only PL-1 goes in, and the message names both the list and the text that matched
        // nothing.
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first().code, QStringLiteral("PL-1"));
        QCOMPARE(build.leftOutMessage(),
                 QStringLiteral("В спецификацию не вошли:\n«Электродвигатель»: текст «АИР100» не совпадает ни с одной "
                                "строкой списка"));
    }

    void failingWriteKeepsTheLinesBeforeIt()
    {
        // The motor, starter and pump would give motor, starter, cable and pump lines; refusing
        // the cable line stops the build after two lines.
        QVERIFY(refuseLinesOf(QStringLiteral("CB-1"), QStringLiteral("cable refused")));
        Configuration c;
        c.motor = 5;
        c.starter = 1;
        c.pump = 4;
        // The refusal comes back to the caller as a CatalogueError.
        QVERIFY_THROWS_EXCEPTION(CatalogueError, builder().build(c));
        const QList<ReportLine> lines = stored();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].code, QStringLiteral("ST-24"));
        // Nothing left open. A server accepts a rollback outside a transaction;
        // there a statement outside one starts its own.
        if (onServer())
            QVERIFY(rowsOf(catalogue->database(), QStringLiteral("SELECT transaction_timestamp() = statement_timestamp()"))
                        .first().first().toBool());
        else
            QVERIFY(!catalogue->database().rollback());
    }

    void failingReadKeepsTheLinesBeforeIt()
    {
        QSqlQuery drop(catalogue->database());
        // Dropping the table makes the suction filter's read fail after the motor line has been
        // written.
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE sfilter")));
        Configuration c;
        c.motor = 1;
        c.suctionFilter = true;
        QVERIFY_THROWS_EXCEPTION(CatalogueError, builder().build(c));
        const QList<ReportLine> lines = stored();
        QCOMPARE(lines.size(), 1);
        // The motor's line M-055, written before the failing read, stays.
        QCOMPARE(lines[0].code, QStringLiteral("M-055"));
    }

    // The plate and valve rows of a long list, read at once: each row its
    // line in list order, a row repeated as often as it stands, a row the
    // catalogue lacks named, a row without quantity named and given no line.
    void longPlateAndValveListsKeepTheirOrder()
    {
        Configuration c;
        c.valvesAndPlates = true;
        QStringList expected;
        for (int i = 0; i < 30; ++i) {
            // Plate keys cycle 1, 7, 2 with quantities 1 to 30, and valve keys alternate 1 and 2
            // with quantities 2 to 31.
            const int plate = i % 3 == 0 ? 1 : (i % 3 == 1 ? 7 : 2);
            c.plates.append({plate, i + 1});
            c.valves.append({i % 2 ? 2 : 1, i + 2, QStringLiteral("24 В")});
        }
        // Key 99, which the catalogue lacks, goes in at position 5; a valve of quantity 0 goes in
        // at position 7.
        c.plates.insert(5, {99, 1});
        c.valves.insert(7, {2, 0, QStringLiteral("24 В")});
        for (const Configuration::PlateRow &row : std::as_const(c.plates)) {
            // The expected list is built from the same rows in the same order, skipping key 99 and
            // quantity 0, with codes mapped from keys 1, 7 and 2.
            if (row.id != 99)
                expected << QStringLiteral("%1 x%2").arg(row.id == 1 ? "A01-1" : row.id == 7 ? "SP-1" : "A01-2").arg(row.quantity);
        }
        for (const Configuration::ValveRow &row : std::as_const(c.valves)) {
            if (row.quantity > 0)
                expected << QStringLiteral("%1 x%2").arg(row.id == 1 ? "V-1" : "V-2").arg(row.quantity);
        }
        const SpecificationBuild build = builder().build(c);
        QStringList got;
        const QList<ReportLine> lines = stored();
        for (const ReportLine &line : lines) {
            // PL-1 and the AD- lines are left out of the comparison because their place and number
            // depend on other rules.
            if (line.code != QLatin1String("PL-1") && !line.code.startsWith(QLatin1String("AD-")))
                got << QStringLiteral("%1 x%2").arg(line.code).arg(line.kol);
        }
        QCOMPARE(got, expected);
        // Numbering stays continuous even though two rows gave no line.
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i].n, int(i) + 1);
        // The two skipped rows are reported in list order, plates first.
        QCOMPARE(build.leftOutMessage(),
                 QStringLiteral("В спецификацию не вошли:\n«Плита»: строки с ключом 99 нет в каталоге\n"
                                "«Распределитель»: «V-2»: количество 0, укажите его в строке списка"));
    }

    // Lines are written together; a refused line anywhere among them still
    // keeps the lines before it and tells the user the server's own words.
    void aRefusedLineAmongManyKeepsTheLinesBeforeIt_data()
    {
        QTest::addColumn<QString>("refusedCode");
        QTest::addColumn<int>("kept");
        // Lines: M-055, SP-1 x12, V-1 x12, PL-1, AD-3.
        QTest::newRow("the first line") << QStringLiteral("M-055") << 0;
        QTest::newRow("a valve in the middle") << QStringLiteral("V-1") << 13;
        QTest::newRow("the last line") << QStringLiteral("AD-3") << 26;
    }

    void aRefusedLineAmongManyKeepsTheLinesBeforeIt()
    {
        QFETCH(QString, refusedCode);
        QFETCH(int, kept);
        QVERIFY(refuseLinesOf(refusedCode, QStringLiteral("line refused")));
        Configuration c;
        c.motor = 1;
        c.valvesAndPlates = true;
        for (int i = 0; i < 12; ++i) {
            c.plates.append({7, 1});
            c.valves.append({1, 1, QStringLiteral("24 В")});
        }
        // The catch is written out so the message can be checked for the trigger's own text.
        try {
            builder().build(c);
            QFAIL("the refused line went in");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("line refused")),
                     qPrintable(error.message()));
        }
        const QList<ReportLine> lines = stored();
        QCOMPARE(lines.size(), kept);
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i].n, int(i) + 1);
        // The last kept line is the one before the refused code, never the refused line itself.
        if (kept > 0)
            QVERIFY(lines.last().code != refusedCode);
    }

    // A list of more keys than one statement binds (a configuration's
    // plates) is read whole: every row once, whatever the number of times
    // its key is given, and no row for a key the catalogue lacks.
    void keysOfAListLongerThanOneStatementAreReadWhole()
    {
        const QSqlDatabase db = catalogue->database();
        QList<QVariantList> rows;
        QList<int> keys;
        // 1500 rows with keys 5001 to 6500, each with euro of id / 8.
        for (int id = 5001; id <= 6500; ++id) {
            rows << QVariantList{id, 4, QStringLiteral("P-%1").arg(id), QStringLiteral("Плита %1").arg(id), id / 8.0};
            keys << id;
        }
        StatementBatch::insertRows(db, QStringLiteral("subplateall"),
                                   {QStringLiteral("id"), QStringLiteral("id_type"), QStringLiteral("code"),
                                    QStringLiteral("description"), QStringLiteral("euro")},
                                   rows);
        // Duplicate keys and the missing 99999 are added to the list, yet the result must still
        // hold exactly 1500 rows.
        keys << 6500 << 99999 << 5001 << 5500;
        const QHash<int, CatalogueItem> found =
            SpecificationSource(db).byKeys(SpecificationSource::Component::Plate, keys);
        QCOMPARE(found.size(), 1500);
        QVERIFY(!found.contains(99999));
        for (int id = 5001; id <= 6500; ++id) {
            const CatalogueItem item = found.value(id);
            QCOMPARE(item.id, id);
            QCOMPARE(item.idType, 4);
            QCOMPARE(item.code, QStringLiteral("P-%1").arg(id));
            QCOMPARE(item.description, QStringLiteral("Плита %1").arg(id));
            QCOMPARE(item.euro, id / 8.0);
        }
        // A short list after the long one, on the statements kept since.
        const QHash<int, CatalogueItem> few =
            SpecificationSource(db).byKeys(SpecificationSource::Component::Plate, {6000, 7, 6000, 99999, 5002});
        QCOMPARE(few.size(), 3);
        QCOMPARE(few.value(7).code, QStringLiteral("SP-1"));
        QCOMPARE(few.value(5002).code, QStringLiteral("P-5002"));
    }

    // A server connection keeps the statements it prepared for the next
    // build: that build gives the same lines, also after the network dropped
    // the connection (the first statement then fails with the server's
    // words, the next connects again) and after the schema moved under them.
    void aServersKeptStatementsGiveTheSameLinesAfterALossOrASchemaChange()
    {
        // Runs only on the server engine; file connections are not part of this case.
        if (!onServer())
            QSKIP("the statements of a server connection");
        const Configuration unit = wholeUnit();
        builder().build(unit);
        const QList<ReportLine> first = storedWithoutKeys();
        QVERIFY(first.size() > 10);
        // After one build the catalogue holds prepared statements for the next build.
        QVERIFY(catalogue->keptStatementCount() > 0);
        builder().build(unit);
        QCOMPARE(storedWithoutKeys(), first);

        // Cutting the server's connections makes the next build fail with a CatalogueError; the
        // build after it reconnects and gives the same lines.
        dropConnectionsTo(server->name());
        QVERIFY_THROWS_EXCEPTION(CatalogueError, builder().build(unit));
        builder().build(unit);
        QCOMPARE(storedWithoutKeys(), first);

        QSqlQuery alter(catalogue->database());
        // Changing the type of a column the kept statements read must not change the lines a build
        // gives.
        QVERIFY2(alter.exec(QStringLiteral("ALTER TABLE motor ALTER COLUMN euro TYPE NUMERIC(12, 2)")),
                 qPrintable(alter.lastError().text()));
        builder().build(unit);
        QCOMPARE(storedWithoutKeys(), first);
    }

    // A discount prices every line to the cent as the program's money rule
    // does, on either engine: half away from zero on the decimal figure,
    // also for figures whose double lies just below the half, for negative
    // hand-made prices and for the largest prices a line may have.
    void discountedPricesAreTheMoneyRulesCents_data()
    {
        QTest::addColumn<double>("listPrice");
        QTest::addColumn<int>("kol");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("sum");
        // For example, 55 at 7.5 % is 50.875, rounded to 50.88; and 10.05 at 50 % is 5.025, which
        // rounds up to 5.03 even though its double lies just below 5.025.
        QTest::newRow("50.875 up") << 55.0 << 1 << 7.5 << 50.88 << 50.88;
        QTest::newRow("negative -50.875 away from zero") << -55.0 << 3 << 7.5 << -50.88 << -152.64;
        QTest::newRow("5.025, a double below the half") << 10.05 << 1 << 50.0 << 5.03 << 5.03;
        // At 0 % the price 1.005 stays as it is, but the summa is still rounded, to 1.01.
        QTest::newRow("1.005 sum of a price kept as it is") << 1.005 << 1 << 0.0 << 1.005 << 1.01;
        QTest::newRow("0.1 x 3") << 0.1 << 3 << 0.0 << 0.1 << 0.3;
        // 33.335 at 1 % is 33.00165, rounded to 33.0, so 7 lines sum to 231.0.
        QTest::newRow("33.335 at 1 % = 33.00165") << 33.335 << 7 << 1.0 << 33.0 << 231.0;
        QTest::newRow("2.675 at 20 % = 2.14") << 2.675 << 9 << 20.0 << 2.14 << 19.26;
        QTest::newRow("0.015 at 50 % = 0.0075") << 0.015 << 1 << 50.0 << 0.01 << 0.01;
        QTest::newRow("-0.015 at 50 %") << -0.015 << 1 << 50.0 << -0.01 << -0.01;
        // -0.002 rounds to a plain 0.0; the exact text comparison below would tell -0 from 0.
        QTest::newRow("-0.004 at 50 % is no cent") << -0.004 << 1 << 50.0 << 0.0 << 0.0;
        // 999999999.99 at 33.3 % is 666999999.99333..., rounded to 666999999.99; times 9999 this
        // gives 6669332999900.01.
        QTest::newRow("a billion at 33.3 %") << 999999999.99 << 9999 << 33.3 << 666999999.99 << 6669332999900.01;
        QTest::newRow("everything off") << 123.45 << 2 << 100.0 << 0.0 << 0.0;
        QTest::newRow("a negative percent is no discount") << 19.99 << 3 << -5.0 << 19.99 << 59.97;
    }

    void discountedPricesAreTheMoneyRulesCents()
    {
        QFETCH(double, listPrice);
        QFETCH(int, kol);
        QFETCH(double, percent);
        QFETCH(double, price);
        QFETCH(double, sum);
        ReportLine line;
        line.n = 1;
        line.description = QStringLiteral("Строка");
        line.code = QStringLiteral("L-1");
        line.kol = kol;
        line.cenap = listPrice;
        line.cena = listPrice;
        // The stored sum starts as Pricing's own line sum, so rows such as 1.005 x1 begin already
        // rounded.
        line.summa = Pricing::lineSum(kol, listPrice);
        // The second line has a different list price from its current price, so the discount must
        // follow Pricing::discounted for it as well.
        ReportLine other = line;
        other.n = 2;
        other.cenap = 10.0;
        ReportLines report(catalogue->database());
        report.replaceAll({line, other});
        // The lines it gives back are the stored ones, whether it reads them
        // first or is given them.
        const QList<ReportLine> listed = report.all();
        // The halved lines equal what is stored, whether the lines are passed in or read from the
        // report.
        const QList<ReportLine> halved = Pricing::applyDiscount(report, 50.0, &listed);
        QCOMPARE(halved, report.all());
        // This discount is applied after the 50 % one, yet the expected prices come from
        // listPrice, so discounts are computed from cenap and never compound.
        const QList<ReportLine> lines = Pricing::applyDiscount(report, percent);
        QCOMPARE(lines, report.all());
        QCOMPARE(lines.size(), 2);
        // Exactly, not within a tolerance: a cent off is a wrong document.
        const auto exactly = [](double value) { return QString::number(value, 'g', 17); };
        QCOMPARE(exactly(lines[0].cena), exactly(price));
        QCOMPARE(exactly(lines[0].summa), exactly(sum));
        // The stored result must match Pricing::discounted applied to the undiscounted line.
        const ReportLine rule = Pricing::discounted(line, percent);
        QCOMPARE(exactly(lines[0].cena), exactly(rule.cena));
        QCOMPARE(exactly(lines[0].summa), exactly(rule.summa));
        QCOMPARE(exactly(lines[1].cena), exactly(Pricing::discounted(other, percent).cena));
        // The list price stays unchanged by any discount.
        QCOMPARE(lines[0].cenap, listPrice);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(SpecificationBuilderTest)
#include "tst_specificationbuilder.moc"
