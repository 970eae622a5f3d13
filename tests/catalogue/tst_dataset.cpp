/*
 * Tests Dataset over a TestCatalogue whose start datasets are opened: ordering and filters,
 * master-detail refreshes, navigation, editing through append, edit, post and remove, look-ups by
 * value, case-blind whole text and prefix, reading long datasets in pages and a text index that
 * grows between events. initTestCase_data makes every case run twice, once with the eager row
 * limit as it stands and once at 0, so that every dataset reads in pages; init sets that limit
 * before building the catalogue. Each test gets a new catalogue from init, released in cleanup,
 * and replaceCatalogue swaps in one with extra rows inserted by SQL.
 */
#include "catalogue/catalogue.h"
#include "catalogue/catalogueerror.h"
#include "support/testcatalogue.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

// Datasets over a real catalogue file: order, filters, master-detail chains and
// row editing with every value bound.
class DatasetTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestCatalogue> catalogue;

    // Looks the dataset up by name in the current catalogue.
    Dataset *dataset(const char *name) { return catalogue->dataset(QLatin1String(name)); }

    // Collects the id column over all rows in the dataset's order, so a comparison checks both
    // which rows are present and their order.
    static QList<int> ids(Dataset *dataset)
    {
        QList<int> result;
        for (int row = 0; row < dataset->count(); ++row)
            result << dataset->valueAt(row, QStringLiteral("id")).toInt();
        return result;
    }

    // Gives -1 when the statement fails or returns no row, so a missing table fails the comparison
    // instead of throwing.
    int countIn(const QString &table)
    {
        QSqlQuery query(catalogue->database());
        if (!query.exec(QStringLiteral("SELECT count(*) FROM ") + table) || !query.next())
            return -1;
        return query.value(0).toInt();
    }

private slots:
    void initTestCase() { prepareApplication(); }

    // Every case twice: with short datasets read whole, as the catalogues of
    // these tests are, and with every dataset read a page at a time, as long
    // ones are.
    void initTestCase_data()
    {
        QTest::addColumn<int>("eagerRows");
        // The limit is read here, before any init has changed it; the second row sets it to 0 so
        // every dataset reads page by page.
        QTest::newRow("read whole") << Dataset::eagerRowLimit();
        QTest::newRow("read in pages") << 0;
    }

    void init()
    {
        QFETCH_GLOBAL(int, eagerRows);
        // The limit is a static setting, so it is set again for each test, and before the
        // catalogue is built so its datasets open under it.
        Dataset::setEagerRowLimit(eagerRows);
        catalogue = std::make_unique<TestCatalogue>();
        catalogue->openStartDatasets();
    }

    // A fresh catalogue with further rows, opened as at start.
    void replaceCatalogue(const QString &extraSql)
    {
        // Called from a test body after init has already built a catalogue, which is released here
        // before the new one is made.
        catalogue.reset();
        catalogue = std::make_unique<TestCatalogue>(extraSql);
        catalogue->openStartDatasets();
    }

    void cleanup() { catalogue.reset(); }

    void ordersAndFilters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("expected");
        // Within a type, rows in stock first; equal rows keep the table's order.
        QTest::newRow("motor") << "motor" << QList<int>{1, 3, 4, 2};
        // All motors ordered by description, across types.
        QTest::newRow("motors by description") << "motors" << QList<int>{6, 1, 3, 2, 5, 4};
        QTest::newRow("pump") << "pump" << QList<int>{1, 3, 2};
        // Tanks of a type by increasing volume.
        QTest::newRow("tank") << "tank" << QList<int>{2, 1};
        QTest::newRow("cable only") << "cable" << QList<int>{3};
        QTest::newRow("filter kind 0") << "filter" << QList<int>{1};
        QTest::newRow("control kind 0") << "control" << QList<int>{1};
        QTest::newRow("gauges kind 1") << "manometr" << QList<int>{17, 18};
        // No filter applies, so all six adapters appear.
        QTest::newRow("adapter unfiltered") << "adapter" << QList<int>{17, 18, 19, 20, 21, 22};
        QTest::newRow("coil in stock first") << "coil" << QList<int>{1, 3, 2};
        QTest::newRow("valves of the held maker and voltage") << "inivalve" << QList<int>{1, 2};
    }

    void ordersAndFilters()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, expected);
        // The named dataset is already open from openStartDatasets; its ids must match in order.
        QCOMPARE(ids(catalogue->dataset(name)), expected);
    }

    // Moving the current row of motortype refreshes motor, starter, coupling and a1plate, each
    // filtered by the chosen type.
    void motorTypeChain()
    {
        Dataset *types = dataset("motortype");
        Dataset *a1 = dataset("a1plate");
        // a1plate is opened before the master moves so its rows follow the change.
        a1->open();
        types->setCurrentRow(types->findRow(QStringLiteral("id"), 3));
        QCOMPARE(ids(dataset("motor")), QList<int>{5});
        QCOMPARE(ids(dataset("starter")), QList<int>({1, 2}));
        QCOMPARE(ids(dataset("coupling")), QList<int>{3});
        QCOMPARE(ids(a1), QList<int>{2});
        // After a refresh the current row is the first row.
        QCOMPARE(dataset("motor")->currentRow(), 0);
        types->setCurrentRow(types->findRow(QStringLiteral("id"), 4));
        QVERIFY(dataset("motor")->isEmpty());
        QVERIFY(dataset("coupling")->isEmpty());
        // A detail with no rows has no current row, shown as -1.
        QCOMPARE(dataset("motor")->currentRow(), -1);
    }

    // gorl changes with the tank type too, refreshed after tank in the chain; a type with no tanks
    // leaves both empty.
    void tankChainRefreshesInTurn()
    {
        Dataset *types = dataset("tanktype");
        types->setCurrentRow(types->findRow(QStringLiteral("id"), 2));
        QCOMPARE(ids(dataset("tank")), QList<int>{3});
        QCOMPARE(ids(dataset("gorl")), QList<int>{3});
        types->setCurrentRow(types->findRow(QStringLiteral("id"), 1));
        QCOMPARE(ids(dataset("tank")), QList<int>({2, 1}));
        QCOMPARE(ids(dataset("gorl")), QList<int>({1, 2}));
        types->setCurrentRow(types->findRow(QStringLiteral("id"), 5));
        QVERIFY(dataset("tank")->isEmpty());
        QVERIFY(dataset("gorl")->isEmpty());
    }

    // The block plate follows the current pump group, and its table can be switched to another
    // one.
    void pumpGroupChainAndPlateTableSwitch()
    {
        Dataset *groups = dataset("pumptype");
        Dataset *block = dataset("block");
        QCOMPARE(block->text(QStringLiteral("description")), QStringLiteral("Плита гр.1 с разгрузкой"));
        // Moving to the second group refreshes pump and block.
        groups->next();
        QCOMPARE(ids(dataset("pump")), QList<int>({4, 5}));
        QCOMPARE(block->text(QStringLiteral("description")), QStringLiteral("Плита гр.2 с разгрузкой"));
        // The table is changed between close and open, then the same group's plate is read from
        // block0.
        block->close();
        block->setTable(QStringLiteral("block0"));
        block->open();
        QCOMPARE(block->text(QStringLiteral("description")), QStringLiteral("Плита гр.2 без разгрузки"));
        // A further setTable, now with the dataset open, throws CatalogueError.
        QVERIFY_THROWS_EXCEPTION(CatalogueError, block->setTable(QStringLiteral("block1")));
    }

    void navigation()
    {
        Dataset *motor = dataset("motor");
        QCOMPARE(motor->count(), 4);
        QVERIFY(!motor->atEnd());
        int visited = 0;
        // atEnd turns true only after next steps past the last row, so the loop visits all four
        // rows.
        for (motor->first(); !motor->atEnd(); motor->next())
            ++visited;
        QCOMPARE(visited, 4);
        motor->last();
        // The last row in the order 1, 3, 4, 2 is id 2.
        QCOMPARE(motor->integer(QStringLiteral("id")), 2);
        // Asking for a column the dataset lacks throws instead of giving an empty value.
        QVERIFY_THROWS_EXCEPTION(CatalogueError, motor->value(QStringLiteral("nosuchcolumn")));
    }

    void rowsAreEditedWithBoundValues()
    {
        Dataset *report = dataset("report");
        report->open();
        // A quote and a statement terminator in the text; it must be stored unchanged and motor
        // must keep its six rows, which holds only if values are bound rather than joined into the
        // statement.
        const QString hostile = QStringLiteral("Плита'); DROP TABLE motor; --");
        report->append();
        report->setValue(QStringLiteral("n"), 1);
        report->setValue(QStringLiteral("description"), hostile);
        // A 300-character code is kept whole.
        report->setValue(QStringLiteral("code"), QString(300, QLatin1Char('X')));
        report->setValue(QStringLiteral("cena"), 12.5);
        report->post();
        QCOMPARE(report->count(), 1);
        QCOMPARE(report->text(QStringLiteral("description")), hostile);
        QCOMPARE(report->text(QStringLiteral("code")).size(), 300);
        QCOMPARE(countIn(QStringLiteral("motor")), 6);

        // Editing one field keeps the others: cena stays 12.5 after kol changes.
        report->edit();
        report->setValue(QStringLiteral("kol"), 3);
        report->post();
        QCOMPARE(report->integer(QStringLiteral("kol")), 3);
        QCOMPARE(report->real(QStringLiteral("cena")), 12.5);

        // remove deletes the row from the table itself, not only from the dataset.
        report->remove();
        QVERIFY(report->isEmpty());
        QCOMPARE(countIn(QStringLiteral("report")), 0);
    }

    void findsRowsByValueTextAndBeginning()
    {
        // Motors of the first type, in stock first: ids 1, 3, 4, 2.
        Dataset *motor = dataset("motor");
        const QString description = QStringLiteral("description");
        // findRow gives the row index in the dataset's order: id 4 is third in 1, 3, 4, 2, so row
        // 2.
        QCOMPARE(motor->findRow(QStringLiteral("id"), 4), 2);
        QCOMPARE(motor->findRow(QStringLiteral("id"), 5), -1);
        QCOMPARE(motor->findRow(QStringLiteral("code"), QStringLiteral("M-150")), 3);
        // The row id column can be searched like any other: rowid 2 is the motor at row 3.
        QCOMPARE(motor->findRow(QLatin1String(Dataset::RowIdColumn), 2), 3);
        // With true the whole text is compared without letter case.
        QCOMPARE(motor->findRow(description, QStringLiteral("аир71в4 0,75 КВТ 1400"), true), 1);
        // A whole-text look-up does not match a beginning.
        QCOMPARE(motor->findRow(description, QStringLiteral("аир71в4"), true), -1);
        // findRowStartingWith compares beginnings without letter case and gives the first match in
        // the dataset's order.
        QCOMPARE(motor->findRowStartingWith(description, QStringLiteral("аир7")), 0);
        QCOMPARE(motor->findRowStartingWith(description, QStringLiteral("аир8")), 3);
        // An upper-case prefix still finds the row.
        QCOMPARE(motor->findRowStartingWith(description, QStringLiteral("МОТОР Б")), 2);
        QCOMPARE(motor->findRowStartingWith(description, QStringLiteral("Насос")), -1);
        // All motors by description: the first match in that order.
        Dataset *motors = dataset("motors");
        QCOMPARE(motors->findRowStartingWith(description, QStringLiteral("аир")), 0);
        // The same id sits at another row in a dataset with another order.
        QCOMPARE(motors->findRow(QStringLiteral("id"), 1), 1);
    }

    void equalTextsFindTheFirstInTheDatasetsOrder()
    {
        Dataset *report = dataset("report");
        report->open();
        for (const char *text : {"Бак", "ПЛИТА А", "плита а", "Плита Б"}) {
            report->append();
            report->setValue(QStringLiteral("description"), QString::fromUtf8(text));
            report->post();
        }
        const QString description = QStringLiteral("description");
        // "ПЛИТА А" at row 1 and "плита а" at row 2 both match; the first in order wins.
        QCOMPARE(report->findRow(description, QStringLiteral("Плита а"), true), 1);
        QCOMPARE(report->findRowStartingWith(description, QStringLiteral("плита")), 1);
        QCOMPARE(report->findRowStartingWith(description, QStringLiteral("плита б")), 3);
        // "Плита" is only a beginning, so the whole-text look-up misses.
        QCOMPARE(report->findRow(description, QStringLiteral("Плита"), true), -1);
    }

    // A long dataset's candidates are complete once read between the events.
    void widestTextIsAmongTheCandidates()
    {
        Dataset *motor = dataset("motor");
        const auto sorted = [](QStringList texts) {
            texts.sort();
            return texts;
        };
        QStringList all;
        for (int row = 0; row < motor->count(); ++row)
            all << motor->valueAt(row, QStringLiteral("description")).toString();
        all.sort();
        // QTRY_COMPARE processes events and retries until the candidates equal every description,
        // since a long dataset fills them in between events.
        QTRY_COMPARE(sorted(motor->widestTextCandidates(QStringLiteral("description"))), all);
    }

    void longDatasetIsReadInPages()
    {
        // More rows than a dataset reads at once and than one page holds.
        const int lines = 300;
        QSqlQuery insert(catalogue->database());
        // All 300 inserts run in one transaction, committed before the dataset opens so it sees
        // every row.
        QVERIFY(catalogue->database().transaction());
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO report (n, description) VALUES (?, ?)")));
        // Rows are inserted from 300 down to 1, so ordering by n differs from the table's order.
        for (int n = lines; n >= 1; --n) {
            insert.addBindValue(n);
            insert.addBindValue(QStringLiteral("Строка %1").arg(n));
            QVERIFY(insert.exec());
        }
        QVERIFY(catalogue->database().commit());
        Dataset *report = dataset("report");
        // The order is set before open so the first read already uses it.
        report->setOrder({{QStringLiteral("n")}});
        report->open();
        QCOMPARE(report->count(), lines);
        // The model reports the full row count even when rows are read in pages.
        QCOMPARE(report->model()->rowCount(), lines);
        for (int row = 0; row < lines; ++row)
            QCOMPARE(report->valueAt(row, QStringLiteral("n")).toInt(), row + 1);
        const int column = report->columnIndex(QStringLiteral("description"));
        // Row 250 lies beyond the first pages and is still read through the model.
        QCOMPARE(report->model()->index(250, column).data().toString(), QStringLiteral("Строка 251"));
        QCOMPARE(report->findRow(QStringLiteral("n"), 290), 289);
        QCOMPARE(report->findRow(QStringLiteral("description"), QStringLiteral("СТРОКА 300"), true), 299);
        // Ordered by n, the first description starting "строка 29" is n = 29 at row 28, before n =
        // 290 to 299.
        QCOMPARE(report->findRowStartingWith(QStringLiteral("description"), QStringLiteral("строка 29")), 28);
        report->last();
        QCOMPARE(report->integer(QStringLiteral("n")), lines);
        report->setCurrentRow(report->findRow(QStringLiteral("n"), 150));
        report->remove();
        QCOMPARE(report->count(), lines - 1);
        // After removing n = 150 the current row holds the next one, n = 151.
        QCOMPARE(report->integer(QStringLiteral("n")), 151);
    }

    // A long list's index of folded texts grows a few steps at a time between
    // the events: at every stage a look-up gives the right row or says it must
    // wait, never a wrong row; a new selection midway starts it again.
    void textIndexAnswersRightWhileItGrows()
    {
        const int lines = 300;
        QSqlQuery insert(catalogue->database());
        QVERIFY(catalogue->database().transaction());
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO report (n, description) VALUES (?, ?)")));
        const QStringList words{QStringLiteral("Плита"), QStringLiteral("КЛАПАН"), QStringLiteral("клапан"),
                                QStringLiteral("Бак"), QStringLiteral("Ёмкость")};
        for (int n = lines; n >= 1; --n) {
            insert.addBindValue(n);
            // For n = 248: 248 % 5 = 3 gives "Бак" and 248 % 37 = 26, so "Бак 26 (248)", at row
            // 247 when ordered by n.
            insert.addBindValue(QStringLiteral("%1 %2 (%3)").arg(words.at(n % words.size())).arg(n % 37).arg(n));
            QVERIFY(insert.exec());
        }
        QVERIFY(catalogue->database().commit());
        Dataset *report = dataset("report");
        report->setOrder({{QStringLiteral("n")}});
        report->open();
        const QString description = QStringLiteral("description");
        // Reference answer by a linear scan over case-folded texts, independent of the index.
        const auto firstRow = [&](const QString &text, bool whole) {
            for (int row = 0; row < report->count(); ++row) {
                const QString value = report->valueAt(row, description).toString().toCaseFolded();
                if (whole ? value == text.toCaseFolded() : value.startsWith(text.toCaseFolded()))
                    return row;
            }
            return -1;
        };
        const QStringList probes{QStringLiteral("плита"), QStringLiteral("Клапан 3"), QStringLiteral("БАК 36"),
                                 QStringLiteral("ёмкость 1"), QStringLiteral("Насос"), QStringLiteral("БАК 26 (248)")};
        QList<int> expected;
        QList<int> expectedWhole;
        for (const QString &probe : probes) {
            expected << firstRow(probe, false);
            expectedWhole << firstRow(probe, true);
        }
        // A miss, and a row far down the list, found whole too.
        QVERIFY(expected.contains(-1) && expected.last() == 247 && expectedWhole.last() == 247);

        // Seven steps per slice makes the index take many event passes to build; the guard sets
        // the value back to 0 even if a check fails.
        Dataset::setTextIndexSliceSteps(7);
        const auto restore = qScopeGuard([] { Dataset::setTextIndexSliceSteps(0); });
        QSignalSpy grew(report, &Dataset::textIndexGrew);
        report->prepareTextIndex(description);
        int waited = 0;
        for (int slice = 0; slice < 10000; ++slice) {
            bool anyPending = false;
            for (int i = 0; i < probes.size(); ++i) {
                bool pending = false;
                // A -1 with pending set means the index is not yet ready for this text; any other
                // answer must equal the scan's.
                const int row = report->findRowStartingWith(description, probes.at(i), &pending);
                QVERIFY2(row == expected.at(i) || (row == -1 && pending),
                         qPrintable(QStringLiteral("%1: %2 at slice %3").arg(probes.at(i)).arg(row).arg(slice)));
                // Whole-text look-ups must give the right row at every stage, not wait.
                QCOMPARE(report->findRow(description, probes.at(i), true), expectedWhole.at(i));
                anyPending = anyPending || pending;
            }
            // Counts the passes in which at least one look-up had to wait.
            waited += anyPending;
            if (slice == 20) {
                // Reselected midway, as a changed master does: the build starts anew.
                report->close();
                report->open();
                report->prepareTextIndex(description);
            }
            const qsizetype before = grew.size();
            QCoreApplication::processEvents();
            // Stops once a pass of events brought no growth, nothing was pending and the restart
            // at slice 20 is behind.
            if (grew.size() == before && !anyPending && slice > 20)
                break;
        }
        // More than ten waiting passes show the index was met while half built.
        QVERIFY2(waited > 10, "the look-ups met the index half read");
        for (int i = 0; i < probes.size(); ++i) {
            bool pending = true;
            // Once built, every prefix look-up answers right with pending cleared.
            QCOMPARE(report->findRowStartingWith(description, probes.at(i), &pending), expected.at(i));
            QVERIFY(!pending);
        }
    }

    // A 21-character brand is refused by post; the row stays in editing so the value can be
    // corrected and posted again.
    void refusedRowStaysInEditing()
    {
        Dataset *plates = dataset("userplate");
        plates->open();
        plates->append();
        plates->setValue(QStringLiteral("brand"), QString(21, QLatin1Char('b')));
        QVERIFY_THROWS_EXCEPTION(CatalogueError, plates->post());
        QVERIFY(plates->isEditing());
        plates->setValue(QStringLiteral("brand"), QStringLiteral("Кварцон"));
        plates->post();
        QVERIFY(!plates->isEditing());
        QCOMPARE(plates->text(QStringLiteral("brand")), QStringLiteral("Кварцон"));
    }

    // Editing or appending on these datasets throws CatalogueError.
    void viewsAreReadOnly()
    {
        QVERIFY_THROWS_EXCEPTION(CatalogueError, dataset("tank")->edit());
        QVERIFY_THROWS_EXCEPTION(CatalogueError, dataset("block")->append());
    }

    void missingTableFailsToOpen()
    {
        Dataset *edit = dataset("edit");
        edit->setTable(QStringLiteral("nosuchtable"));
        try {
            edit->open();
            QFAIL("opened a missing table");
        } catch (const CatalogueError &error) {
            // The error carries the database's own message.
            QVERIFY2(error.message().contains(QStringLiteral("no such table")), qPrintable(error.message()));
        }
        // A failed open leaves the dataset closed.
        QVERIFY(!edit->isOpen());
    }

    // The valve dataset shows valves of the maker and voltage stored in vv_brand and vv_volt.
    void valveViewFollowsTheHeldMakerAndVoltage()
    {
        Dataset *valve = dataset("valve");
        valve->open();
        QCOMPARE(ids(valve), QList<int>{1});
        Dataset *maker = dataset("vv_brand");
        Dataset *voltage = dataset("vv_volt");
        maker->edit();
        maker->setValue(QStringLiteral("brand"), 2);
        maker->post();
        voltage->edit();
        voltage->setValue(QStringLiteral("volt"), 220);
        voltage->post();
        // The new maker and voltage take effect only after requery.
        valve->requery();
        QCOMPARE(ids(valve), QList<int>{2});
    }

    // Texts sort in Russian alphabetical order without letter case, not by
    // code point (where "Ё" comes before "А" and lower case after upper).
    void textsSortInRussianOrderWithoutLetterCase()
    {
        // The added motors share type 9 and ids above 100 so they can be picked out of the whole
        // list.
        replaceCatalogue(QStringLiteral(
            "INSERT INTO motor (id, id_type, description) VALUES "
            "(101, 9, 'ягода'), (102, 9, 'Ёрш'), (103, 9, 'жук'), (104, 9, 'Арбуз'), (105, 9, 'абрикос'), (106, 9, 'Бобр');"));
        QList<int> added;
        for (int id : ids(dataset("motors")))
            if (id > 100)
                added << id;
        // Expected: абрикос, Арбуз, Бобр, Ёрш, жук, ягода, with Ё after Б and case ignored.
        QCOMPARE(added, QList<int>({105, 104, 106, 102, 103, 101}));
    }

    // Look-ups that ignore letter case know Cyrillic letters, in a statement
    // as in a dataset; "ё" stays apart from "е".
    void lookUpsIgnoreCyrillicLetterCase_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<int>("id");
        QTest::newRow("lower case") << "насос 4,2 см3/об" << 1;
        QTest::newRow("upper case") << "НАСОС 4,2 СМ3/ОБ" << 1;
        QTest::newRow("exact") << "Насос 4,2 см3/об" << 1;
        QTest::newRow("yo in other case") << "ЁРШ" << 102;
        QTest::newRow("ye is not yo") << "ерш" << -1;
        QTest::newRow("another text") << "насос 4,2" << -1;
    }

    void lookUpsIgnoreCyrillicLetterCase()
    {
        QFETCH(QString, wanted);
        QFETCH(int, id);
        // Pump 102 holds "Ёрш" so the "ё" against "е" rows have a row to find or miss.
        replaceCatalogue(QStringLiteral("INSERT INTO pump (id, id_type, description) VALUES (102, 99, 'Ёрш');"));

        QSqlQuery query(catalogue->database());
        // The plain = of the statement must itself ignore Cyrillic letter case for these rows to
        // pass.
        QVERIFY(query.prepare(QStringLiteral("SELECT id FROM pump WHERE description = ?")));
        query.addBindValue(wanted);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QCOMPARE(query.next() ? query.value(0).toInt() : -1, id);

        Dataset *pumps = dataset("edit");
        pumps->setTable(QStringLiteral("pump"));
        pumps->open();
        const int row = pumps->findRow(QStringLiteral("description"), wanted, true);
        // The dataset look-up must agree with the statement, case for case.
        QCOMPARE(row < 0 ? -1 : pumps->valueAt(row, QStringLiteral("id")).toInt(), id);
    }

    void missingCatalogueIsNeverCreated()
    {
        // A separate Catalogue; connecting it to a missing path must throw and leave no file
        // behind.
        Catalogue other;
        const QString missing = catalogue->path() + QStringLiteral("/Data/missing.sqlite");
        QVERIFY_THROWS_EXCEPTION(CatalogueError, other.connectTo(missing));
        QVERIFY(!QFile::exists(missing));
    }
};

QTEST_MAIN(DatasetTest)
#include "tst_dataset.moc"
