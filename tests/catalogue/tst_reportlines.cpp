/*
 * Checks ReportLines on a fresh TestCatalogue for each test: lines are appended, read back with
 * all() and compared whole. Several tests add a trigger on the report table that aborts on a
 * negative price or on the code 'bad', then check which rows stay. updateAll and updatePrices
 * leave every row as it was. replaceAll keeps the lines written before the refused one. A false
 * rollback() shows that no transaction was left open.
 */
#include "catalogue/catalogue.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/reportlines.h"
#include "support/testcatalogue.h"

#include <QSqlQuery>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

// The specification lines as stored in the catalogue file.
class ReportLinesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestCatalogue> catalogue;

    // A new ReportLines on the current catalogue's connection at each call, so it needs init() to
    // have run first.
    ReportLines lines() const { return ReportLines(catalogue->database()); }

    // cena is set to cenap and summa to kol * cenap: line(5, 2, 10.5) gives a summa of 21. An
    // empty code becomes C and the number, so only a line given the code "bad" meets the insert
    // triggers.
    static ReportLine line(int n, int kol, double cenap, const QString &code = {})
    {
        ReportLine result;
        result.n = n;
        result.description = QStringLiteral("Линия %1").arg(n);
        result.code = code.isEmpty() ? QStringLiteral("C%1").arg(n) : code;
        result.kol = kol;
        result.cenap = cenap;
        result.cena = cenap;
        result.summa = kol * cenap;
        return result;
    }

    // A rule of the file that refuses a negative price.
    void refuseNegativePrices() const
    {
        // The trigger fires before each update of report whose new cena is below zero. Tests add
        // it only after their accepted updates, so those are not refused.
        QSqlQuery trigger(catalogue->database());
        QVERIFY(trigger.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON report WHEN NEW.cena < 0 "
            "BEGIN SELECT RAISE(ABORT, 'price refused'); END")));
    }

private slots:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        // A new catalogue for each test, so a trigger one test creates never reaches the next.
        catalogue = std::make_unique<TestCatalogue>();
    }

    void cleanup() { catalogue.reset(); }

    void linesComeBackWholeInAppendOrder()
    {
        ReportLines report = lines();
        // A quote, an SQL comment and 200 more characters in the code: it must come back exactly
        // as given, not run and not cut.
        const QString hostile = QStringLiteral("Плита'); DROP TABLE report; --") + QString(200, QLatin1Char('x'));
        const ReportLine first = report.append(line(5, 2, 10.5, hostile));
        // A zero price and the hand-made mark must both come back as stored.
        ReportLine handmade = line(1, 1, 0);
        handmade.handmade = true;
        const ReportLine second = report.append(handmade);
        // append returns the line with the id it was stored under: non-zero and different for each
        // line.
        QVERIFY(first.id != 0 && second.id != 0 && first.id != second.id);
        const QList<ReportLine> stored = report.all();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0], first);
        QCOMPARE(stored[1], second);
        QCOMPARE(stored[0].code, hostile);
        QVERIFY(!stored[0].handmade && stored[1].handmade);
        QCOMPARE(report.count(), 2);

        // The update finds the row by its id; the second row must stay as it was.
        ReportLine changed = stored[0];
        changed.kol = 4;
        changed.summa = 42;
        changed.description = QStringLiteral("Новое");
        report.update(changed);
        QCOMPARE(report.all()[0], changed);
        QCOMPARE(report.all()[1], second);

        report.clear();
        QCOMPARE(report.count(), 0);
    }

    void updateAllStoresAllOrNone()
    {
        ReportLines report = lines();
        report.append(line(1, 1, 10));
        report.append(line(2, 2, 20));
        QList<ReportLine> changed = report.all();
        // updateAll stores whole rows, as read back below.
        changed[0].cena = 9;
        changed[1].cena = 18;
        report.updateAll(changed);
        QCOMPARE(report.all(), changed);

        refuseNegativePrices();
        QList<ReportLine> refused = changed;
        // The first row is valid, but the second row's refusal must also take back the first row's
        // new price.
        refused[0].cena = 1;
        refused[1].cena = -1;
        QVERIFY_THROWS_EXCEPTION(CatalogueError, report.updateAll(refused));
        QCOMPARE(report.all(), changed);
    }

    void updatePricesStoresOnlyPricesAllOrNone()
    {
        ReportLines report = lines();
        report.append(line(1, 1, 10));
        report.append(line(2, 2, 20));
        const QList<ReportLine> before = report.all();
        QList<ReportLine> priced = before;
        priced[0].cena = 9;
        priced[0].summa = 9;
        priced[1].cena = 18;
        priced[1].summa = 36;
        // touched also changes a description and a quantity; updatePrices stores only cena and
        // summa, so the result equals priced.
        QList<ReportLine> touched = priced;
        touched[0].description = QStringLiteral("Не та");
        touched[1].kol = 7;
        report.updatePrices(touched);
        QCOMPARE(report.all(), priced);

        refuseNegativePrices();
        // Built from before, so even the first row's return to its old price must not be stored.
        QList<ReportLine> refused = before;
        refused[1].cena = -1;
        QVERIFY_THROWS_EXCEPTION(CatalogueError, report.updatePrices(refused));
        QCOMPARE(report.all(), priced);
    }

    void replaceAllKeepsLinesWrittenBeforeAFailure()
    {
        ReportLines report = lines();
        report.append(line(1, 1, 1));
        // replaceAll drops the one existing line and stores three; the third has summa 3 * 7 = 21.
        report.replaceAll({line(1, 1, 5), line(2, 2, 6), line(3, 3, 7)});
        QCOMPARE(report.count(), 3);
        QCOMPARE(report.all()[2].summa, 21.0);

        // A rule of the file refuses the third line: the two before it stay.
        QSqlQuery trigger(catalogue->database());
        QVERIFY(trigger.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON report WHEN NEW.code = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'line refused'); END")));
        // The line after the refused one is never written, so two lines stay.
        QVERIFY_THROWS_EXCEPTION(CatalogueError,
                                 report.replaceAll({line(1, 1, 5), line(2, 1, 6), line(3, 1, 7, QStringLiteral("bad")),
                                                    line(4, 1, 8)}));
        const QList<ReportLine> kept = report.all();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[1].n, 2);
        // rollback() fails when no transaction is open.
        QVERIFY(!catalogue->database().rollback()); // no transaction left open
    }

    // More lines than one statement of a server carries: every line stored, in order,
    // and a refused line keeps the lines before it, also those of an earlier
    // statement of the same build, and nothing after it.
    void longListsGoInWholeAndInOrder_data()
    {
        QTest::addColumn<int>("count");
        // The number of the line that gets the code "bad", counted from 1.
        QTest::addColumn<int>("refused"); // 0: none
        QTest::newRow("one line") << 1 << 0;
        QTest::newRow("three statements' worth") << 300 << 0;
        QTest::newRow("first line refused") << 300 << 1;
        QTest::newRow("a line in the middle refused") << 300 << 200;
        QTest::newRow("last line refused") << 300 << 300;
    }

    void longListsGoInWholeAndInOrder()
    {
        QFETCH(int, count);
        QFETCH(int, refused);
        QSqlQuery trigger(catalogue->database());
        QVERIFY(trigger.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON report WHEN NEW.code = 'bad' "
            "BEGIN SELECT RAISE(ABORT, 'line refused'); END")));
        QList<ReportLine> wanted;
        // Quantities cycle from 1 to 7 and prices step by 1.25; only line number refused gets
        // "bad".
        for (int n = 1; n <= count; ++n)
            wanted << line(n, n % 7 + 1, n * 1.25, n == refused ? QStringLiteral("bad") : QString());
        ReportLines report = lines();
        if (refused) {
            try {
                report.replaceAll(wanted);
                QFAIL("the refused line went in");
            } catch (const CatalogueError &error) {
                QVERIFY2(error.message().contains(QStringLiteral("line refused")), qPrintable(error.message()));
            }
        } else {
            report.replaceAll(wanted);
        }
        const QList<ReportLine> stored = report.all();
        // The lines before the refused one: refused 200 keeps 199, refused 1 keeps none.
        const QList<ReportLine> kept = refused ? wanted.first(refused - 1) : wanted;
        QCOMPARE(stored.size(), kept.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            ReportLine expected = kept[i];
            // The wanted lines have no id, so the stored id is copied in and every other field is
            // compared.
            expected.id = stored[i].id;
            QCOMPARE(stored[i], expected);
            // Ids must rise with the list's order.
            if (i > 0)
                QVERIFY(stored[i].id > stored[i - 1].id);
        }
        QVERIFY(!catalogue->database().rollback());
    }

    void pricesOfManyLinesAllOrNone()
    {
        ReportLines report = lines();
        QList<ReportLine> wanted;
        for (int n = 1; n <= 450; ++n)
            wanted << line(n, 2, n + 0.5);
        report.replaceAll(wanted);
        QList<ReportLine> priced = report.all();
        for (ReportLine &stored : priced) {
            stored.cena = stored.n * 0.25;
            stored.summa = stored.n * 0.5;
        }
        report.updatePrices(priced);
        QCOMPARE(report.all(), priced);

        // A refused price in the last statement leaves every price as it was.
        refuseNegativePrices();
        QList<ReportLine> refused = priced;
        for (ReportLine &stored : refused)
            stored.cena = 1;
        // Only the last line is refused; the price of 1 on every other line must not stay either.
        refused.last().cena = -1;
        QVERIFY_THROWS_EXCEPTION(CatalogueError, report.updatePrices(refused));
        QCOMPARE(report.all(), priced);
        QVERIFY(!catalogue->database().rollback());
    }
};

QTEST_MAIN(ReportLinesTest)
#include "tst_reportlines.moc"
