/*
 * Tests ConfigurationRows::replaceAll, which takes plate rows (id, count) and valve rows (id,
 * count, voltage text) and writes them into the userplate and uservalve tables of the catalogue,
 * taking code, description and price from the catalogue row with the same id. init builds a new
 * TestCatalogue for each test and cleanup drops it, so rows written by one test never reach the
 * next. The checks cover row order, repeated ids, the 1-based positions that replaceAll returns
 * for ids the catalogue lacks, the clearing of earlier rows and long lists.
 */
#include "catalogue/catalogue.h"
#include "catalogue/configurationrows.h"
#include "support/testcatalogue.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

// The plate and valve rows of an opened configuration, as they land in the
// scratch tables of the catalogue file.
class ConfigurationRowsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestCatalogue> catalogue;

    // Runs the statement on the catalogue's database and returns each result row as a list of
    // column values, so whole tables can be compared at once.
    QList<QVariantList> rows(const QString &statement) const { return rowsOf(catalogue->database(), statement); }

private slots:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        // Every test starts from the same catalogue rows; nothingLeftOfEarlierRows relies on the
        // single userplate row that each new catalogue holds.
        catalogue = std::make_unique<TestCatalogue>();
    }

    void cleanup() { catalogue.reset(); }

    void rowsComeFromTheCatalogueInFileOrder()
    {
        // Plate id 2 is given twice and id 1 with a count of zero; both repeats and the zero count
        // must still be written, each as its own row in input order.
        const auto skipped = ConfigurationRows(catalogue->database())
                                 .replaceAll({{2, 5}, {1, 0}, {2, 1}},
                                             {{2, 3, QString::fromUtf8("220 В")}, {1, 1, QString()}});
        // An empty result means every id was found in the catalogue.
        QVERIFY(skipped.isEmpty());
        // Ordering by rowid checks insertion order; code, description and euro come from the
        // catalogue, only kol and id from the input.
        QCOMPARE(rows("SELECT code, description, euro, kol, id FROM userplate ORDER BY rowid"),
                 QList<QVariantList>({{"A01-2", QString::fromUtf8("Плита A01 для 24 В"), 26.0, 5, 2},
                                      {"A01-1", QString::fromUtf8("Плита A01 для 380/220 В"), 25.0, 0, 1},
                                      {"A01-2", QString::fromUtf8("Плита A01 для 24 В"), 26.0, 1, 2}}));
        // The maker and the voltage text come back; id_code waits for the valve dialog.
        QCOMPARE(rows("SELECT id_type, code, description, euro, kol, volt, id, id_code IS NULL FROM uservalve ORDER BY rowid"),
                 QList<QVariantList>({{2, "V-2", QString::fromUtf8("Распределитель Ду6 220 В"), 95.0, 3, QString::fromUtf8("220 В"), 2, 1},
                                      {1, "V-1", QString::fromUtf8("Распределитель Ду6 24 В"), 90.0, 1, "", 1, 1}}));
    }

    void rowsTheCatalogueLacksAreSkipped()
    {
        const auto skipped = ConfigurationRows(catalogue->database())
                                 .replaceAll({{99, 1}, {1, 2}, {0, 1}, {-1, 1}},
                                             {{7, 1, {}}, {2, 1, QString(40, QLatin1Char('x'))}});
        // Positions count from 1 in input order: ids 99, 0 and -1 (positions 1, 3, 4) are absent,
        // id 1 at position 2 is found.
        QCOMPARE(skipped.plates, QList<int>({1, 3, 4}));
        QCOMPARE(skipped.valves, QList<int>({1}));
        // Only the one plate the catalogue knows is written, with its count of 2.
        QCOMPARE(rows("SELECT id, kol FROM userplate"), QList<QVariantList>({{1, 2}}));
        // The 40-character voltage text is stored cut to its first 20 characters.
        QCOMPARE(rows("SELECT id, volt FROM uservalve"), QList<QVariantList>({{2, QString(20, QLatin1Char('x'))}}));
    }

    void nothingLeftOfEarlierRows()
    {
        // The catalogue holds one userplate row before the call; empty lists still clear both
        // tables.
        QCOMPARE(rows("SELECT count(*) FROM userplate").first().first().toInt(), 1);
        ConfigurationRows(catalogue->database()).replaceAll({}, {});
        QCOMPARE(rows("SELECT count(*) FROM userplate").first().first().toInt(), 0);
        QCOMPARE(rows("SELECT count(*) FROM uservalve").first().first().toInt(), 0);
    }

    // Lists longer than one statement carries come back whole and in order,
    // a repeated row as often as it stands.
    void longListsKeepTheirOrder()
    {
        QList<Configuration::PlateRow> plates;
        QList<Configuration::ValveRow> valves;
        QList<QVariantList> expectedPlates;
        QList<QVariantList> expectedValves;
        // Every third plate (i % 3 == 2) uses the absent id 99, so 150 of 450 are skipped: the
        // first at i = 2 is position 3, the last at i = 449 is position 450.
        for (int i = 0; i < 450; ++i) {
            const int plate = i % 3 == 2 ? 99 : i % 3 + 1;
            // kol is set to i so the kept rows' order can be read back from the count column.
            plates.append({plate, i});
            if (plate != 99)
                expectedPlates.append({plate, i});
        }
        for (int i = 0; i < 300; ++i) {
            // The voltage text is the loop number, so every valve row is distinct and a reordering
            // would show.
            valves.append({i % 2 + 1, i, QString::number(i)});
            expectedValves.append({i % 2 + 1, i, QString::number(i)});
        }
        const auto skipped = ConfigurationRows(catalogue->database()).replaceAll(plates, valves);
        QCOMPARE(skipped.plates.size(), 150);
        QCOMPARE(skipped.plates.first(), 3);
        QCOMPARE(skipped.plates.last(), 450);
        QVERIFY(skipped.valves.isEmpty());
        QCOMPARE(rows("SELECT id, kol FROM userplate ORDER BY rowid"), expectedPlates);
        QCOMPARE(rows("SELECT id, kol, volt FROM uservalve ORDER BY rowid"), expectedValves);
    }
};

QTEST_MAIN(ConfigurationRowsTest)
#include "tst_configurationrows.moc"
