#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogueeditor.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/configurationrows.h"
#include "catalogue/editortablemodel.h"
#include "catalogue/lookuplist.h"
#include "catalogue/migrations.h"
#include "catalogue/reportlines.h"
#include "catalogue/serverrights.h"
#include "catalogue/serversession.h"
#include "catalogue/statement.h"
#include "specification/specificationbuilder.h"
#include "support/editorsteps.h"
#include "support/messageboxwatcher.h"
#include "support/programfixture.h"
#include "support/testcatalogue.h"
#include "support/testserver.h"
#include "support/userinput.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace kvartson;
using namespace kvartson::test;

namespace {

using Engine = CatalogueLocation::Engine;
using Role = ServerRights::Role;

// A program's catalogue on the server as a login.
std::unique_ptr<Catalogue> programAs(const CatalogueLocation &location)
{
    auto catalogue = std::make_unique<Catalogue>(Engine::PostgreSQL);
    catalogue->connectTo(location);
    catalogue->openStartDatasets();
    catalogue->emptyScratchTables();
    return catalogue;
}

Configuration someUnit()
{
    Configuration c;
    c.motorType = 1;
    c.motor = 1;
    c.firstPlate = 1;
    c.valvesAndPlates = true;
    c.plates = {{1, 3}};
    c.valves = {{2, 2, QStringLiteral("220 В")}, {1, 1, QStringLiteral("24 В")}};
    return c;
}

QList<ReportLine> build(const Catalogue &catalogue, const Configuration &configuration)
{
    ConfigurationRows(catalogue.database()).replaceAll(configuration.plates, configuration.valves);
    SpecificationBuilder(catalogue.database()).build(configuration);
    return ReportLines(catalogue.database()).all();
}

int count(const QSqlDatabase &db, const QString &statement)
{
    return rowsOf(db, statement).first().first().toInt();
}

// A statement as the login types it in any SQL tool: the server's answer.
struct Answer
{
    bool ok = false;
    int rowsAffected = -1;
    QString error;
};

Answer tryStatement(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    Answer answer;
    answer.ok = query.exec(statement);
    answer.rowsAffected = query.numRowsAffected();
    answer.error = query.lastError().text();
    return answer;
}

// The catalogue tool, as the administrator runs it.
struct ToolRun
{
    int status = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList &arguments, QProcess *started = nullptr)
{
    QProcess own;
    QProcess &process = started ? *started : own;
    process.start(qEnvironmentVariable("KVARTSON_CATALOGUE_TOOL"), arguments);
    ToolRun run;
    if (started)
        return run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not finish");
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A connection of the owner's to the test's catalogue database.
class OwnerConnection
{
public:
    explicit OwnerConnection(const ServerDatabase &database)
        : m_name(QStringLiteral("owner-") + database.name())
    {
        m_db = Catalogue::openConnection(database.location(), m_name);
    }
    ~OwnerConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

// A team on one catalogue server: logins that are users or editors of the
// catalogue, not its owner. Each does what its role allows and no more, sees
// only its own working lists, and only the owner moves the schema.
class ServerRolesTest : public QObject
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

    void eachRoleDoesWhatItMayAndNoMore_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("user") << false;
        QTest::newRow("editor") << true;
    }

    void eachRoleDoesWhatItMayAndNoMore()
    {
        QFETCH(bool, editor);
        ServerLogin login(*database, editor ? Role::Editor : Role::User);
        auto program = programAs(login.location());
        QSqlDatabase db = program->database();

        // The builder works for both: the lists and the lines are the login's.
        const QList<ReportLine> lines = build(*program, someUnit());
        TestCatalogue file;
        QCOMPARE(lines, build(file, someUnit()));
        QCOMPARE(ServerRights::mayEditCatalogue(db), editor);
        QVERIFY(!ServerRights::mayMigrate(db));

        // The catalogue editor's store: only an editor's goes in.
        EditorTableModel table;
        table.load(db, QStringLiteral("motor"));
        QVERIFY(table.setData(table.index(0, EditorTableModel::Euro), QStringLiteral("61")));
        if (editor) {
            table.store();
            QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM motor WHERE euro = 61")), 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(CatalogueError, table.store());
            QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM motor WHERE euro = 61")), 0);
        }

        // What any SQL tool could try with the login: the catalogue's tables
        // change only for an editor, the schema for neither.
        struct Case
        {
            const char *statement;
            bool editorMay;
        };
        const Case cases[] = {
            {"UPDATE pump SET euro = euro + 1", true},
            {"INSERT INTO bracket (description) VALUES ('новый')", true},
            {"DELETE FROM gorl WHERE id = -1", true},
            {"UPDATE motortype SET tok = tok", false},
            {"DELETE FROM schema_migrations", false},
            {"DROP TABLE motor", false},
            {"ALTER TABLE motor ADD COLUMN extra INTEGER", false},
            {"CREATE TABLE extra (a INTEGER)", false},
            {"CREATE OR REPLACE VIEW poppet AS SELECT * FROM poppetall", false},
            {"ALTER TABLE session_report DISABLE ROW LEVEL SECURITY", false},
            {"DROP POLICY own_rows ON session_report", false},
        };
        for (const Case &c : cases) {
            const Answer answer = tryStatement(db, QLatin1String(c.statement));
            const bool allowed = editor && c.editorMay;
            QVERIFY2(answer.ok == allowed,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.statement), answer.error)));
        }
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM schema_migrations")), Migrations::latestVersion());
    }

    // Two logins on one catalogue: neither reaches the other's session,
    // lists or lines, even when it names the other's session by hand.
    void aLoginReachesOnlyItsOwnRows()
    {
        ServerLogin ivanov(*database, Role::User);
        ServerLogin petrova(*database, Role::Editor);
        auto first = programAs(ivanov.location());
        auto second = programAs(petrova.location());
        const QList<ReportLine> lines = build(*first, someUnit());
        QVERIFY(!lines.isEmpty());
        const qint64 theirs = first->sessionId();
        QSqlDatabase db = second->database();

        QSqlQuery name = preparedStatement(db, QStringLiteral("SELECT set_config('kvartson.session', ?, false)"));
        name.addBindValue(QString::number(theirs));
        runStatement(db, name);
        for (const char *read : {"SELECT count(*) FROM report", "SELECT count(*) FROM userplate",
                                 "SELECT count(*) FROM uservalve", "SELECT count(*) FROM session_report",
                                 "SELECT count(*) FROM session_userplate", "SELECT count(*) FROM kvartson_session "
                                                                           "WHERE owner <> current_user"}) {
            QVERIFY2(count(db, QLatin1String(read)) == 0, read);
        }
        for (const char *change :
             {"UPDATE report SET kol = 99", "UPDATE session_report SET kol = 99 WHERE session = %1",
              "DELETE FROM session_userplate WHERE session = %1", "DELETE FROM uservalve",
              "DELETE FROM kvartson_session WHERE session = %1",
              "UPDATE kvartson_session SET dead_since = now() WHERE session = %1"}) {
            const QString statement = QString::fromLatin1(change).replace(QLatin1String("%1"), QString::number(theirs));
            const Answer answer = tryStatement(db, statement);
            QVERIFY2(answer.ok && answer.rowsAffected == 0, qPrintable(statement + answer.error));
        }
        // A row put into the other's session, or marked as the other's, is refused.
        for (const QString &insert :
             {QStringLiteral("INSERT INTO session_report (session, n, description, code, kol, cena, summa, cenap) "
                             "VALUES (%1, 1, 'x', 'x', 1, 1, 1, 1)").arg(theirs),
              QStringLiteral("INSERT INTO report (n, description, code, kol, cena, summa, cenap) "
                             "VALUES (1, 'x', 'x', 1, 1, 1, 1)"),
              QStringLiteral("INSERT INTO kvartson_session (owner) VALUES ('%1')").arg(ivanov.name())}) {
            const Answer answer = tryStatement(db, insert);
            QVERIFY2(!answer.ok, qPrintable(insert));
        }
        // Its own work goes on, and the other's lines are as they were.
        second->reopen();
        build(*second, someUnit());
        QCOMPARE(ReportLines(first->database()).all(), lines);
        const QList<ReportLine> own = ReportLines(second->database()).all();
        QCOMPARE(own.size(), lines.size());
        for (qsizetype i = 0; i < own.size(); ++i)
            QCOMPARE(own.at(i).code + own.at(i).description, lines.at(i).code + lines.at(i).description);
    }

    // The removal of sessions whose program is gone reaches every login's,
    // though no login sees another's.
    void aStartRemovesAnotherLoginsStaleSession()
    {
        ServerLogin ivanov(*database, Role::User);
        ServerLogin petrova(*database, Role::User);
        ServerSession crashed;
        {
            QSqlDatabase db = Catalogue::openConnection(ivanov.location(), QStringLiteral("crashed"));
            crashed.attach(db);
            ConfigurationRows(db).replaceAll({{7, 1}}, {});
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crashed"));
        auto kept = programAs(petrova.location());
        OwnerConnection owner(*database);
        QCOMPARE(count(owner.db(), QStringLiteral("SELECT count(*) FROM session_userplate")), 1);
        ServerSession::removeStale(kept->database(), std::chrono::seconds(0));
        QCOMPARE(count(owner.db(), QStringLiteral("SELECT count(*) FROM session_userplate")), 0);
        QCOMPARE(count(owner.db(), QStringLiteral("SELECT count(*) FROM kvartson_session")), 1);
        // A session whose program runs is never removed, whoever asks.
        runStatement(kept->database(), QStringLiteral("SELECT kvartson_remove_stale_sessions(0)"));
        QCOMPARE(rowsOf(owner.db(), QStringLiteral("SELECT session FROM kvartson_session")),
                 (QList<QVariantList>{{kept->sessionId()}}));
    }

    // A user's program does not start on a schema older than it knows; the
    // owner's tool brings it up; a schema newer than the program is refused
    // for everyone, naming both versions.
    void onlyTheOwnerMovesTheSchema()
    {
        ServerLogin ivanov(*database, Role::User);
        const int latest = Migrations::latestVersion();
        OwnerConnection owner(*database);
        // Recorded one step back: the program sees an older catalogue.
        runStatement(owner.db(), QStringLiteral("DELETE FROM schema_migrations WHERE version = %1").arg(latest));
        try {
            programAs(ivanov.location());
            QFAIL("a user's program started on an older catalogue");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("make_catalogue --upgrade ") + ivanov.location().shown()),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(QString::number(latest - 1))
                         && error.message().contains(QString::number(latest)),
                     qPrintable(error.message()));
        }
        // Only the owner may bring it up.
        const ToolRun refused = runTool({QStringLiteral("--upgrade"), ivanov.location().shown()});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("только его владелец")), qPrintable(refused.err));

        // Two bring-ups at once: the second waits for the first's lock and
        // then finds the version the first left, so tries nothing. (The
        // schema is already the latest here: a step tried again would fail.)
        QSqlDatabase holder = owner.db();
        QVERIFY(holder.transaction());
        runStatement(owner.db(), QStringLiteral("SELECT pg_advisory_xact_lock(%1, 1)").arg(Migrations::UpgradeLock));
        QProcess waiting;
        runTool({QStringLiteral("--upgrade"), database->url()}, &waiting);
        QVERIFY(waiting.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(count(serverAdmin(), QStringLiteral("SELECT count(*) FROM pg_locks WHERE "
                                                                     "locktype = 'advisory' AND NOT granted AND "
                                                                     "classid = %1").arg(Migrations::UpgradeLock)) == 1,
                                 60000);
        runStatement(owner.db(), QStringLiteral("INSERT INTO schema_migrations (version, name) VALUES (%1, 'row_owners')")
                                     .arg(latest));
        QVERIFY(holder.commit());
        QVERIFY(waiting.waitForFinished(120000));
        QVERIFY2(waiting.exitCode() == 0, waiting.readAllStandardError().constData());
        QVERIFY(QString::fromUtf8(waiting.readAllStandardOutput()).contains(QStringLiteral("версия %1").arg(latest)));
        QCOMPARE(count(owner.db(), QStringLiteral("SELECT count(*) FROM schema_migrations")), latest);
        programAs(ivanov.location());

        // Newer than the program: refused for the user and the owner alike.
        runStatement(owner.db(), QStringLiteral("INSERT INTO schema_migrations (version, name) VALUES (%1, 'future')")
                                     .arg(latest + 1));
        for (const CatalogueLocation &location : {ivanov.location(), database->location()}) {
            try {
                programAs(location);
                QFAIL("a program started on a newer catalogue");
            } catch (const CatalogueError &error) {
                QVERIFY2(error.message().contains(QStringLiteral("версии %1 новее").arg(latest + 1))
                             && error.message().contains(QStringLiteral("до %1").arg(latest)),
                         qPrintable(error.message()));
            }
        }
        const ToolRun newer = runTool({QStringLiteral("--upgrade"), database->url()});
        QCOMPARE(newer.status, 1);
        QVERIFY2(newer.err.contains(QStringLiteral("новее")), qPrintable(newer.err));
    }

    // The administrator's commands: a login made a user, then an editor,
    // then a user again; a login the server lacks is named.
    void theToolGrantsTheRoles()
    {
        ServerLogin login(*database, Role::User);
        const CatalogueLocation as = login.location();
        const auto mayEdit = [&as] {
            QSqlDatabase db = Catalogue::openConnection(as, QStringLiteral("as-login"));
            const bool may = ServerRights::mayEditCatalogue(db);
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("as-login"));
            return may;
        };
        struct Step
        {
            const char *option;
            bool editor;
        };
        for (const Step step : {Step{"--grant-user", false}, Step{"--grant-editor", true}, Step{"--grant-user", false}}) {
            const ToolRun run = runTool({QLatin1String(step.option), login.name(), database->url()});
            QVERIFY2(run.status == 0, qPrintable(run.err));
            QCOMPARE(mayEdit(), step.editor);
        }
        const ToolRun missing = runTool({QStringLiteral("--grant-user"), QStringLiteral("nobody_here"), database->url()});
        QCOMPARE(missing.status, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("«nobody_here»")), qPrintable(missing.err));
    }

    // The window as a user: the lists work, the catalogue editor refuses
    // before any password; as an editor the password is asked as always.
    void theWindowAsUserAndEditor_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("user") << false;
        QTest::newRow("editor") << true;
    }

    void theWindowAsUserAndEditor()
    {
        // The editor's rights are on the tables the editor edits.
        QStringList edited;
        for (const CatalogueEditor::MenuEntry &entry : CatalogueEditor::menuEntries())
            edited << QLatin1String(entry.table);
        QCOMPARE(edited, ServerRights::editorTables());

        QFETCH(bool, editor);
        ProgramFixture fixture(QString(), editor ? Role::Editor : Role::User);
        QVERIFY(fixture.main()->catalogue()->isServer());
        QCOMPARE(fixture.main()->catalogue()->location().user, fixture.login()->name());
        // The page works from the catalogue as for anyone.
        auto *motors = fixture.find<LookupList>(QStringLiteral("DBLookupComboboxEh2"));
        QVERIFY(motors);
        pick(motors, QStringLiteral("АИР80В4 1,5 кВт 1400"));
        QCOMPARE(motors->text(), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        MessageBoxWatcher boxes;
        bool editedPrice = false;
        const PasswordBoxSeen seen =
            chooseEntry(fixture, QStringLiteral("N3"), QStringLiteral("quartzline"), [&](CatalogueEditor *open) {
                editedPrice = open->tableModel()->rowCount() > 0;
            });
        if (editor) {
            QVERIFY(seen.seen);
            QVERIFY(editedPrice);
            QVERIFY(boxes.texts().isEmpty());
        } else {
            QVERIFY(!seen.seen);
            QTRY_COMPARE(boxes.texts(), QStringList{QStringLiteral("Нет прав на изменение каталога")});
        }
    }
};

QTEST_MAIN(ServerRolesTest)
#include "tst_serverroles.moc"
