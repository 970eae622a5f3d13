#include "catalogue/catalogue.h"
#include "catalogue/catalogueeditor.h"
#include "catalogue/cataloguegrid.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/configurationrows.h"
#include "catalogue/editortablemodel.h"
#include "catalogue/reportlines.h"
#include "catalogue/scratchrows.h"
#include "catalogue/serversession.h"
#include "specification/specificationbuilder.h"
#include "support/messageboxwatcher.h"
#include "support/programfixture.h"
#include "support/testcatalogue.h"
#include "support/testserver.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace kvartson;
using namespace kvartson::test;

namespace {

using Engine = CatalogueLocation::Engine;

// One program's catalogue on the shared server database.
std::unique_ptr<Catalogue> sessionOn(const ServerDatabase &database)
{
    auto catalogue = std::make_unique<Catalogue>(Engine::PostgreSQL);
    catalogue->connectTo(database.location());
    catalogue->openStartDatasets();
    catalogue->emptyScratchTables();
    return catalogue;
}

QStringList texts(const QList<QVariantList> &rows)
{
    QStringList result;
    for (const QVariantList &row : rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << value.toString();
        result << values.join(QLatin1Char('|'));
    }
    return result;
}

QStringList listsOf(const Catalogue &catalogue)
{
    return texts(rowsOf(catalogue.database(), QStringLiteral("SELECT 'plate', code, kol FROM userplate ORDER BY rowid")))
           + texts(rowsOf(catalogue.database(),
                          QStringLiteral("SELECT 'valve', code, kol, volt FROM uservalve ORDER BY rowid")))
           + texts(rowsOf(catalogue.database(),
                          QStringLiteral("SELECT 'line', n, code, kol, cena FROM report ORDER BY id")));
}

// Reads the dataset again from the database, open or not.
void reread(Dataset *dataset)
{
    dataset->close();
    dataset->open();
}

QStringList datasetCodes(Dataset *dataset)
{
    QStringList codes;
    for (int row = 0; row < dataset->count(); ++row)
        codes << dataset->valueAt(row, QStringLiteral("code")).toString();
    return codes;
}

Configuration firstConfiguration()
{
    Configuration c;
    c.motorType = 1;
    c.firstPlate = 1;
    c.valvesAndPlates = true;
    c.plates = {{1, 3}};
    c.valves = {{2, 2, QStringLiteral("220 В")}, {1, 1, QStringLiteral("24 В")}};
    return c;
}

Configuration secondConfiguration()
{
    Configuration c;
    c.pump = 1;
    c.valvesAndPlates = true;
    c.plates = {{7, 2}};
    c.valves = {{1, 4, QStringLiteral("24 В")}};
    return c;
}

// Builds the configuration as the program does: its lists into the scratch
// tables, then the specification lines.
QList<ReportLine> build(const Catalogue &catalogue, const Configuration &configuration, const Quote *quote = nullptr)
{
    ConfigurationRows(catalogue.database()).replaceAll(configuration.plates, configuration.valves);
    SpecificationBuilder(catalogue.database()).build(configuration, quote);
    return ReportLines(catalogue.database()).all();
}

// A quote saved with the first configuration: a line the user added by hand.
Quote firstQuote()
{
    Quote quote;
    quote.discount = 7.5;
    quote.lines = {{QStringLiteral("Шланг РВД Ø12"), QStringLiteral("HS-12"), 2, 38.4}};
    return quote;
}

QList<QVariantList> sessionRows(const QString &table, const ServerDatabase &database)
{
    QSqlDatabase admin = Catalogue::openConnection(database.location(), QStringLiteral("session-reader"));
    QList<QVariantList> rows = rowsOf(admin, QStringLiteral("SELECT session, count(*) FROM %1 GROUP BY session ORDER BY session").arg(table));
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("session-reader"));
    return rows;
}

} // namespace

// Several programs on one catalogue server: each has its own plate and
// valve lists, maker and voltage and specification lines, kept across a
// lost connection; the catalogue itself they share.
class ServerSessionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WorkingDirectory> dir;
    std::unique_ptr<ServerDatabase> database;

private slots:
    void initTestCase() { prepareApplication(); }

    void init()
    {
        KVARTSON_REQUIRE_SERVER();
        dir = std::make_unique<WorkingDirectory>();
        database = std::make_unique<ServerDatabase>(dir->cataloguePath());
    }

    void cleanup()
    {
        database.reset();
        dir.reset();
    }

    void twoSessionsBuildTheirOwnSpecifications()
    {
        auto first = sessionOn(*database);
        auto second = sessionOn(*database);
        QVERIFY(first->sessionId() != 0 && second->sessionId() != 0);
        QVERIFY(first->sessionId() != second->sessionId());
        // The file's lists stay behind: every session starts empty.
        QVERIFY(listsOf(*first).isEmpty());

        const Quote quote = firstQuote();
        const QList<ReportLine> firstLines = build(*first, firstConfiguration(), &quote);
        const QList<ReportLine> secondLines = build(*second, secondConfiguration());
        // The hand-made line keeps its mark through the session's view.
        QVERIFY(firstLines.constLast().handmade && firstLines.constLast().code == QLatin1String("HS-12"));
        QCOMPARE(std::count_if(firstLines.cbegin(), firstLines.cend(), [](const ReportLine &l) { return l.handmade; }), 1);
        QVERIFY(std::none_of(secondLines.cbegin(), secondLines.cend(), [](const ReportLine &l) { return l.handmade; }));

        // The same builds on the file give the same lines.
        TestCatalogue file;
        QCOMPARE(firstLines, build(file, firstConfiguration(), &quote));
        const QStringList firstOnFile = listsOf(file);
        QCOMPARE(secondLines, build(file, secondConfiguration()));
        const QStringList secondOnFile = listsOf(file);

        QCOMPARE(listsOf(*first), firstOnFile);
        QCOMPARE(listsOf(*second), secondOnFile);
        QVERIFY(firstOnFile != secondOnFile);

        // The program's datasets read only their session's rows.
        Dataset *plates = first->dataset(QStringLiteral("userplate"));
        reread(plates);
        QCOMPARE(datasetCodes(plates), QStringList{QStringLiteral("A01-1")});
        Dataset *valves = second->dataset(QStringLiteral("uservalve"));
        reread(valves);
        QCOMPARE(datasetCodes(valves), QStringList{QStringLiteral("V-1")});

        // Rows changed and removed by their row key, as the valve group does.
        ScratchRows rows(second->database());
        const QVariant key = valves->value(QLatin1String(Dataset::RowIdColumn));
        rows.update(ScratchRows::List::Valves, key, {{QStringLiteral("kol"), 9}});
        reread(valves);
        QCOMPARE(valves->value(QStringLiteral("kol")).toInt(), 9);
        rows.remove(ScratchRows::List::Valves, key);
        // A key of another session's row reaches nothing.
        Dataset *firstValves = first->dataset(QStringLiteral("uservalve"));
        reread(firstValves);
        rows.remove(ScratchRows::List::Valves, firstValves->value(QLatin1String(Dataset::RowIdColumn)));
        first->emptyScratchTables();
        QCOMPARE(rowsOf(second->database(), QStringLiteral("SELECT count(*) FROM uservalve")).first().first().toInt(), 0);
        QCOMPARE(texts(rowsOf(first->database(), QStringLiteral("SELECT code FROM report ORDER BY id"))).size(),
                 firstLines.size());
    }

    void valvesFollowEachSessionsMakerAndVoltage()
    {
        auto first = sessionOn(*database);
        auto second = sessionOn(*database);
        ScratchRows(first->database()).setValveMaker(1);
        ScratchRows(first->database()).setValveVoltage(24);
        ScratchRows(second->database()).setValveMaker(2);
        ScratchRows(second->database()).setValveVoltage(220);
        Dataset *firstValves = first->dataset(QStringLiteral("valve"));
        Dataset *secondValves = second->dataset(QStringLiteral("valve"));
        reread(firstValves);
        reread(secondValves);
        QCOMPARE(datasetCodes(firstValves), QStringList{QStringLiteral("V-1")});
        QCOMPARE(datasetCodes(secondValves), QStringList{QStringLiteral("V-2")});
        // A change of one session's voltage leaves the other's valves.
        ScratchRows(first->database()).setValveVoltage(220);
        reread(firstValves);
        reread(secondValves);
        QVERIFY(datasetCodes(firstValves).isEmpty());
        QCOMPARE(datasetCodes(secondValves), QStringList{QStringLiteral("V-2")});
        QCOMPARE(rowsOf(first->database(), QStringLiteral("SELECT count(*) FROM vv_brand")).first().first().toInt(), 1);
    }

    void listsSurviveALostConnection()
    {
        auto first = sessionOn(*database);
        auto second = sessionOn(*database);
        const QList<ReportLine> firstLines = build(*first, firstConfiguration());
        build(*second, secondConfiguration());
        ScratchRows(first->database()).setValveMaker(2);
        ScratchRows(first->database()).setValveVoltage(220);
        const QStringList before = listsOf(*first);
        const QStringList secondBefore = listsOf(*second);
        const qint64 session = first->sessionId();

        dropConnectionsTo(database->name());
        // The first statement after the loss fails with the server's text;
        // the next one reconnects.
        QVERIFY_THROWS_EXCEPTION(CatalogueError, ReportLines(first->database()).count());
        QCOMPARE(ReportLines(first->database()).count(), int(firstLines.size()));
        QCOMPARE(listsOf(*first), before);
        QCOMPARE(first->sessionId(), session);
        Dataset *valves = first->dataset(QStringLiteral("valve"));
        reread(valves);
        QCOMPARE(datasetCodes(valves), QStringList{QStringLiteral("V-2")});
        // The other session, lost as well, finds its own lists too.
        QVERIFY_THROWS_EXCEPTION(CatalogueError, ScratchRows(second->database()).setValveMaker(1));
        ScratchRows(second->database()).setValveMaker(1);
        QCOMPARE(listsOf(*second), secondBefore);
        // And writes go on into the same lists.
        ReportLines(first->database()).append(ReportLine{});
        QCOMPARE(listsOf(*first).size(), before.size() + 1);
    }

    // After a reconnect the server may still hold the session's lock for the
    // old connection (until its keep-alive gives up): the program goes on at
    // once with its lists and takes the lock once it is free.
    void aReconnectDoesNotWaitForTheOldConnectionsLock()
    {
        auto program = sessionOn(*database);
        build(*program, firstConfiguration());
        const QStringList before = listsOf(*program);
        QVERIFY(program->holdsSessionLock());
        dropConnectionsTo(database->name());
        QSqlDatabase holder = Catalogue::openConnection(database->location(), QStringLiteral("holder"));
        QSqlQuery hold(holder);
        QVERIFY(hold.prepare(QStringLiteral("SELECT pg_advisory_lock(?, ?)")));
        hold.addBindValue(ServerSession::SessionLock);
        hold.addBindValue(int(program->sessionId()));
        QVERIFY(hold.exec());

        // The first statement after the loss fails; the next one connects
        // again at once, though the lock is not to be had.
        QVERIFY_THROWS_EXCEPTION(CatalogueError, ReportLines(program->database()).count());
        QVERIFY(ReportLines(program->database()).count() > 0);
        QCOMPARE(listsOf(*program), before);
        QVERIFY(!program->holdsSessionLock());
        QVERIFY(hold.prepare(QStringLiteral("SELECT pg_advisory_unlock(?, ?)")));
        hold.addBindValue(ServerSession::SessionLock);
        hold.addBindValue(int(program->sessionId()));
        QVERIFY(hold.exec());
        QTRY_VERIFY_WITH_TIMEOUT(program->holdsSessionLock(), 60000);
        hold = QSqlQuery();
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

    // A statement of the window that waits for a lock ends with an error
    // instead of holding the window, and the next one works; the window's
    // statements have a time limit, the copy's and the upgrade's none.
    void aWaitForALockEndsWithAnError()
    {
        auto program = sessionOn(*database);
        QCOMPARE(rowsOf(program->database(), QStringLiteral("SHOW statement_timeout")).first().first().toString(),
                 QStringLiteral("20s"));
        {
            QSqlDatabase tool = Catalogue::openConnection(database->location(), QStringLiteral("tool"));
            QCOMPARE(rowsOf(tool, QStringLiteral("SHOW statement_timeout")).first().first().toString(),
                     QStringLiteral("0"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tool"));
        QSqlDatabase holder = Catalogue::openConnection(database->location(), QStringLiteral("holder"));
        QVERIFY(holder.transaction());
        QSqlQuery lock(holder);
        QVERIFY(lock.exec(QStringLiteral("LOCK TABLE motor IN ACCESS EXCLUSIVE MODE")));
        try {
            rowsOf(program->database(), QStringLiteral("SELECT 1")); // still free
            Dataset *motor = program->dataset(QStringLiteral("motor"));
            motor->close();
            motor->open();
            QFAIL("the statement waited for the lock to go");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("lock timeout")), qPrintable(error.message()));
        }
        QVERIFY(holder.rollback());
        Dataset *motor = program->dataset(QStringLiteral("motor"));
        motor->close();
        motor->open();
        QVERIFY(motor->count() > 0);
        lock = QSqlQuery();
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

    void endedProgramTakesItsListsAlong()
    {
        auto kept = sessionOn(*database);
        const qlonglong lines = build(*kept, firstConfiguration()).size();
        // A program that ends normally takes its lists along.
        {
            auto ended = sessionOn(*database);
            build(*ended, secondConfiguration());
            QCOMPARE(sessionRows(QStringLiteral("session_report"), *database).size(), 2);
        }
        QCOMPARE(sessionRows(QStringLiteral("session_report"), *database),
                 (QList<QVariantList>{{kept->sessionId(), lines}}));
    }

    void sessionsWithoutTheirConnectionGoAfterAWhile()
    {
        auto kept = sessionOn(*database);
        build(*kept, firstConfiguration());
        // A program that ended without cleaning up: its connection is gone.
        ServerSession crashed;
        {
            QSqlDatabase db = Catalogue::openConnection(database->location(), QStringLiteral("crashed"));
            crashed.attach(db);
            ConfigurationRows(db).replaceAll({{7, 1}}, {});
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crashed"));
        QCOMPARE(sessionRows(QStringLiteral("session_userplate"), *database).size(), 2);

        // Found gone, it is kept a while for its program to come back...
        ServerSession::removeStale(kept->database(), std::chrono::hours(1));
        QCOMPARE(sessionRows(QStringLiteral("session_userplate"), *database).size(), 2);
        // ...and removed with its rows once it stayed away longer.
        QSqlQuery age(kept->database());
        QVERIFY(age.prepare(QStringLiteral("UPDATE kvartson_session SET dead_since = now() - interval '2 hours' "
                                           "WHERE session = ?")));
        age.addBindValue(crashed.id());
        QVERIFY(age.exec());
        ServerSession::removeStale(kept->database(), std::chrono::hours(1));
        QCOMPARE(sessionRows(QStringLiteral("session_userplate"), *database),
                 (QList<QVariantList>{{kept->sessionId(), qlonglong(1)}}));
        // A connected session is never marked, however long it runs.
        QVERIFY(rowsOf(kept->database(), QStringLiteral("SELECT dead_since FROM kvartson_session"))
                    .first().first().isNull());
    }

    void aStartRemovesSessionsGoneForAWeek()
    {
        ServerSession crashed;
        {
            QSqlDatabase db = Catalogue::openConnection(database->location(), QStringLiteral("crashed"));
            crashed.attach(db);
            ConfigurationRows(db).replaceAll({{7, 1}}, {});
            QSqlQuery age(db);
            QVERIFY(age.prepare(QStringLiteral(
                "UPDATE kvartson_session SET dead_since = now() - interval '8 days' WHERE session = ?")));
            age.addBindValue(crashed.id());
            QVERIFY(age.exec());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crashed"));
        auto started = sessionOn(*database);
        QVERIFY(sessionRows(QStringLiteral("session_userplate"), *database).isEmpty());
        QCOMPARE(rowsOf(started->database(), QStringLiteral("SELECT count(*) FROM kvartson_session")).first().first().toInt(), 1);
    }

    void editorChangeIsSeenByTheOtherWhenItsListIsOpenedAgain()
    {
        auto editing = sessionOn(*database);
        auto pricing = sessionOn(*database);
        Dataset *motor = pricing->dataset(QStringLiteral("motor"));
        const auto firstMotorPrice = [motor] {
            return motor->valueAt(motor->findRow(QStringLiteral("id"), 1), QStringLiteral("euro")).toDouble();
        };
        QCOMPARE(firstMotorPrice(), 80.5);
        EditorTableModel editor;
        editor.load(editing->database(), QStringLiteral("motor"));
        const int row = [&] {
            for (int r = 0; r < editor.rowCount(); ++r) {
                if (editor.index(r, EditorTableModel::Code).data().toString() == QLatin1String("M-055"))
                    return r;
            }
            return -1;
        }();
        QVERIFY(row >= 0);
        QVERIFY(editor.setData(editor.index(row, EditorTableModel::Euro), QStringLiteral("55")));
        editor.store();
        QCOMPARE(firstMotorPrice(), 80.5);
        motor->close();
        motor->open();
        QCOMPARE(firstMotorPrice(), 55.0);
        // The next specification carries it.
        Configuration c;
        c.motorType = 1;
        c.motor = 1;
        QCOMPARE(build(*pricing, c).first().cena, 55.0);
    }

    void secondStoreOfARowIsRefused()
    {
        auto first = sessionOn(*database);
        auto second = sessionOn(*database);
        EditorTableModel mine, theirs;
        mine.load(first->database(), QStringLiteral("motor"));
        theirs.load(second->database(), QStringLiteral("motor"));
        QVERIFY(theirs.setData(theirs.index(0, EditorTableModel::Euro), QStringLiteral("60")));
        QVERIFY(mine.setData(mine.index(0, EditorTableModel::Description), QStringLiteral("Моя правка")));
        theirs.store();
        try {
            mine.store();
            QFAIL("the second store went through");
        } catch (const CatalogueError &error) {
            QCOMPARE(error.message(), EditorTableModel::changedElsewhereMessage());
        }
        QVERIFY(mine.isEditing());
        const QString stored = QStringLiteral("SELECT description, euro FROM motor WHERE id = 1");
        QCOMPARE(texts(rowsOf(first->database(), stored)), QStringList{QStringLiteral("АИР71А4 0,55 кВт 1400|60")});
        // Reading it again shows the other's store; an edit of that goes in.
        mine.cancel();
        QCOMPARE(mine.index(0, EditorTableModel::Euro).data().toString(), QStringLiteral("60,00"));
        QVERIFY(mine.setData(mine.index(0, EditorTableModel::Description), QStringLiteral("Моя правка")));
        mine.store();
        QCOMPARE(texts(rowsOf(second->database(), stored)), QStringList{QStringLiteral("Моя правка|60")});
    }
};

QTEST_MAIN(ServerSessionTest)
#include "tst_serversession.moc"
