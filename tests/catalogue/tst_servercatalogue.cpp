#include "app/mainwindow.h"
#include "app/program.h"
#include "catalogue/catalogue.h"
#include "catalogue/cataloguecopy.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/lookuplist.h"
#include "catalogue/migrations.h"
#include "catalogue/scratchrows.h"
#include "catalogue/statement.h"
#include "config_files/inifile.h"
#include "support/messageboxwatcher.h"
#include "support/programfixture.h"
#include "support/testcatalogue.h"
#include "support/testserver.h"
#include "support/userinput.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

using namespace kvartson;
using namespace kvartson::test;

namespace {

using Engine = CatalogueLocation::Engine;

QString cellText(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("NULL") : value.toString();
}

// Every row of a table in key order, each as its cells' texts, so that the
// same row reads the same from either engine.
QStringList tableRows(const QSqlDatabase &db, const QString &table)
{
    QStringList rows;
    QStringList columns;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i) != QLatin1String("rowid"))
            columns << record.fieldName(i);
    }
    for (const QVariantList &row : rowsOf(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                                  .arg(columns.join(QStringLiteral(", ")), table,
                                                       columns.contains(QStringLiteral("id")) ? QStringLiteral("id")
                                                                                              : columns.join(", ")))) {
        QStringList cells;
        for (const QVariant &cell : row)
            cells << cellText(cell);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// A dataset's rows as the program reads them, in its order, without the row key.
QStringList datasetRows(Dataset *dataset)
{
    QStringList rows;
    if (!dataset->isOpen())
        return {QStringLiteral("closed")};
    QStringList columns;
    for (int i = 0; i < dataset->model()->columnCount(); ++i) {
        const QString column = dataset->model()->headerData(i, Qt::Horizontal).toString();
        if (column != QLatin1String(Dataset::RowIdColumn) && column != QLatin1String("rowid"))
            columns << column;
    }
    for (int row = 0; row < dataset->count(); ++row) {
        QStringList cells;
        for (const QString &column : std::as_const(columns))
            cells << column + QLatin1Char('=') + cellText(dataset->valueAt(row, column));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// A catalogue connection on the server database of a test.
struct ServerCatalogue
{
    explicit ServerCatalogue(const QString &sqliteCatalogue)
        : database(sqliteCatalogue), catalogue(Engine::PostgreSQL)
    {
        catalogue.connectTo(database.location());
    }
    ServerDatabase database;
    Catalogue catalogue;
};

void writeServerSection(const QString &workingDirectory, const CatalogueLocation &server)
{
    IniFile settings(QDir(workingDirectory).filePath(QStringLiteral("Data/catalogue.ini")));
    settings.writeString(QStringLiteral("server"), QStringLiteral("host"), server.host);
    settings.writeInteger(QStringLiteral("server"), QStringLiteral("port"), server.port);
    settings.writeString(QStringLiteral("server"), QStringLiteral("database"), server.database);
    settings.writeString(QStringLiteral("server"), QStringLiteral("user"), server.user);
    settings.save();
}

} // namespace

// The catalogue on a PostgreSQL server: the schema's migrations, the copy
// between the engines, the same rows through either, and the faults of a
// server (not there, wrong password, a connection dropped).
class ServerCatalogueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    // A catalogue's URL may name how the server's certificate is checked,
    // and nothing else besides.
    void urlTakesTheCertificateCheck_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<QString>("rootCertificate");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("none") << "postgresql://ivanov@db/kvartson" << "" << "" << "";
        QTest::newRow("verify-full with the authority's file")
            << "postgresql://ivanov@db.example.ru:5433/kvartson?sslmode=verify-full&sslrootcert=/etc/kvartson/ca%20file.crt"
            << "verify-full" << "/etc/kvartson/ca file.crt" << "";
        QTest::newRow("require") << "postgres://ivanov@db/kvartson?sslmode=require" << "require" << "" << "";
        QTest::newRow("unknown mode") << "postgresql://ivanov@db/kvartson?sslmode=always" << "" << ""
                                      << "неверный sslmode «always»";
        QTest::newRow("other parameter") << "postgresql://ivanov@db/kvartson?password=x" << "" << ""
                                         << "неизвестный параметр «password»";
        QTest::newRow("fragment") << "postgresql://ivanov@db/kvartson#x" << "" << "" << "лишние части адреса";
    }

    void urlTakesTheCertificateCheck()
    {
        QFETCH(QString, url);
        QFETCH(QString, sslmode);
        QFETCH(QString, rootCertificate);
        QFETCH(QString, refusal);
        try {
            const CatalogueLocation location = CatalogueLocation::fromUrl(url);
            QVERIFY2(refusal.isEmpty(), "taken");
            QCOMPARE(location.sslmode, sslmode);
            QCOMPARE(location.sslrootcert, rootCertificate);
            QCOMPARE(location.user, QStringLiteral("ivanov"));
        } catch (const UserError &error) {
            QVERIFY2(!refusal.isEmpty() && error.message().contains(refusal), qPrintable(error.message()));
        }
    }

    // The check reaches the connection: the test server has no certificate.
    void certificateCheckReachesTheServer()
    {
        KVARTSON_REQUIRE_SERVER();
        WorkingDirectory dir;
        ServerDatabase server(dir.cataloguePath());
        CatalogueLocation location = server.location();
        location.sslmode = QStringLiteral("require");
        Catalogue catalogue(Engine::PostgreSQL);
        try {
            catalogue.connectTo(location);
            QFAIL("connected without the certificate check");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("SSL")), qPrintable(error.message()));
        }
        location.sslmode = QStringLiteral("disable");
        catalogue.connectTo(location);
        QVERIFY(catalogue.sessionId() != 0);
    }

    void newCatalogueRecordsEveryMigration()
    {
        TestCatalogue catalogue;
        QCOMPARE(Migrations::appliedVersion(catalogue.database()), Migrations::latestVersion());
        const QList<QVariantList> recorded =
            rowsOf(catalogue.database(), QStringLiteral("SELECT version, name FROM schema_migrations ORDER BY version"));
        QCOMPARE(recorded.size(), Migrations::latestVersion());
        QCOMPARE(recorded.first(), (QVariantList{1, QStringLiteral("schema")}));
    }

    // A file the program made before there were migrations has no version
    // table: it is the first version, and opening it changes none of its
    // tables but what the later steps add (the specification lines' mark).
    void catalogueFromBeforeMigrationsIsVersionOneAndKeepsItsTables()
    {
        WorkingDirectory dir;
        const QString definitions = QStringLiteral(
            "SELECT type, name, sql FROM sqlite_master WHERE name <> 'schema_migrations' ORDER BY name");
        QSqlDatabase raw = Catalogue::openConnection(CatalogueLocation::file(dir.cataloguePath()), QStringLiteral("raw"));
        runStatement(raw, QStringLiteral("DROP TABLE schema_migrations"));
        // The first version's specification lines, without the later mark.
        runStatement(raw, QStringLiteral("ALTER TABLE report DROP COLUMN handmade"));
        const QString reportBefore =
            rowsOf(raw, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'report'")).value(0).value(0).toString();
        QStringList before;
        for (const QVariantList &row : rowsOf(raw, definitions))
            before << row.at(2).toString();
        QCOMPARE(Migrations::appliedVersion(raw), 1);
        {
            Catalogue legacy;
            legacy.connectTo(dir.cataloguePath());
            legacy.openStartDatasets();
        }
        QStringList after;
        for (const QVariantList &row : rowsOf(raw, definitions))
            after << row.at(2).toString();
        const qsizetype report = before.indexOf(reportBefore);
        QVERIFY(report >= 0);
        QVERIFY2(after.value(report).startsWith(reportBefore.chopped(1)) && after.value(report).contains(QStringLiteral("handmade")),
                 qPrintable(after.value(report)));
        after.removeAt(report);
        before.removeAt(report);
        QCOMPARE(after, before);
        QCOMPARE(Migrations::appliedVersion(raw), Migrations::latestVersion());
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }

    void copyRoundTripKeepsEveryRow()
    {
        KVARTSON_REQUIRE_SERVER();
        WorkingDirectory dir;
        ServerDatabase server(dir.cataloguePath());
        const QString back = QDir(dir.path()).filePath(QStringLiteral("back.sqlite"));
        CatalogueCopy::copy(server.location(), CatalogueLocation::file(back));

        const QString names[] = {QStringLiteral("original"), QStringLiteral("server"), QStringLiteral("back")};
        QSqlDatabase original = Catalogue::openConnection(CatalogueLocation::file(dir.cataloguePath()), names[0]);
        QSqlDatabase onServer = Catalogue::openConnection(server.location(), names[1]);
        QSqlDatabase copied = Catalogue::openConnection(CatalogueLocation::file(back), names[2]);
        const QStringList tables = CatalogueCopy::tablesOf(original);
        QVERIFY(tables.contains(QStringLiteral("motor")));
        QVERIFY(tables.contains(QStringLiteral("valveall")));
        QCOMPARE(CatalogueCopy::tablesOf(copied), tables);
        for (const QString &table : tables) {
            const QStringList rows = tableRows(original, table);
            QCOMPARE(tableRows(onServer, table), rows);
            QCOMPARE(tableRows(copied, table), rows);
        }
        QVERIFY(!tableRows(original, QStringLiteral("motor")).isEmpty());
        // The views came with the schema and read the same (valve follows
        // the maker and voltage of a session, which a copy has none of).
        for (const char *view : {"block1", "block0", "poppet", "tank"})
            QCOMPARE(tableRows(onServer, QLatin1String(view)), tableRows(original, QLatin1String(view)));

        // New rows on the server are numbered after the copied ones.
        const int largest = rowsOf(original, QStringLiteral("SELECT max(id) FROM motor")).first().first().toInt();
        QSqlQuery insert(onServer);
        QVERIFY(insert.exec(QStringLiteral("INSERT INTO motor (description) VALUES ('новый') RETURNING id")));
        QVERIFY(insert.next());
        QCOMPARE(insert.value(0).toInt(), largest + 1);
        insert = QSqlQuery();

        original = onServer = copied = QSqlDatabase();
        for (const QString &name : names)
            QSqlDatabase::removeDatabase(name);

        // A copy never overwrites: not a file that is there, not a database
        // that holds a catalogue.
        QVERIFY_THROWS_EXCEPTION(CatalogueError, CatalogueCopy::copy(server.location(), CatalogueLocation::file(back)));
        QVERIFY_THROWS_EXCEPTION(CatalogueError,
                                 CatalogueCopy::copy(CatalogueLocation::file(back), server.location()));
    }

    // The catalogue's own view definitions go with it, both ways, written in
    // each engine's words; one that the other engine cannot run stops the
    // copy, which then leaves the target database as it was.
    void copyCarriesTheCataloguesOwnViewsOrNothing()
    {
        KVARTSON_REQUIRE_SERVER();
        WorkingDirectory dir;
        QStringList ownPoppets;
        {
            // Only relief valves with a coil that are in stock, as Access writes it.
            QSqlDatabase raw = Catalogue::openConnection(CatalogueLocation::file(dir.cataloguePath()), QStringLiteral("own"));
            runStatement(raw, QStringLiteral("DROP VIEW poppet"));
            runStatement(raw, QStringLiteral(
                "CREATE VIEW poppet AS SELECT [poppetall].id, [poppetall].id_type, brand, code, description, euro, "
                "[poppetall].[stock] FROM poppetall WHERE ifnull([poppetall].[stock], 0) == 1 AND [id_type] = 1"));
            ownPoppets = tableRows(raw, QStringLiteral("poppet"));
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("own"));
        }
        QCOMPARE(ownPoppets.size(), 1);
        ServerDatabase server(dir.cataloguePath());
        const QString back = QDir(dir.path()).filePath(QStringLiteral("back.sqlite"));
        CatalogueCopy::copy(server.location(), CatalogueLocation::file(back));
        {
            QSqlDatabase onServer = Catalogue::openConnection(server.location(), QStringLiteral("server"));
            QSqlDatabase copied = Catalogue::openConnection(CatalogueLocation::file(back), QStringLiteral("back"));
            QCOMPARE(tableRows(onServer, QStringLiteral("poppet")), ownPoppets);
            QCOMPARE(tableRows(copied, QStringLiteral("poppet")), ownPoppets);
            // The program's datasets read it too.
            Catalogue program(Engine::PostgreSQL);
            program.connectTo(server.location());
            Dataset *poppet = program.dataset(QStringLiteral("poppet"));
            poppet->open();
            QCOMPARE(poppet->count(), 1);
            onServer = copied = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("server"));
        QSqlDatabase::removeDatabase(QStringLiteral("back"));

        // SQLite's printf() has no counterpart on a server: the copy stops
        // after the schema and the rows went in, naming the view, and takes
        // them all back.
        {
            QSqlDatabase raw = Catalogue::openConnection(CatalogueLocation::file(dir.cataloguePath()), QStringLiteral("own"));
            runStatement(raw, QStringLiteral("DROP VIEW tank"));
            runStatement(raw, QStringLiteral("CREATE VIEW tank AS SELECT tankall.*, printf('%d л', vol) AS shown FROM tankall"));
            raw = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("own"));
        }
        ServerDatabase empty;
        try {
            CatalogueCopy::copy(CatalogueLocation::file(dir.cataloguePath()), empty.location());
            QFAIL("a view the server cannot run was copied");
        } catch (const CatalogueError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("«tank»")), qPrintable(error.message()));
        }
        QSqlDatabase check = Catalogue::openConnection(empty.location(), QStringLiteral("check"));
        QCOMPARE(Migrations::appliedVersion(check), 0);
        QCOMPARE(CatalogueCopy::tablesOf(check), QStringList());
        QCOMPARE(rowsOf(check, QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace"))
                     .first().first().toInt(),
                 0);
        check = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    void everyDatasetReadsTheSameOnBothEngines_data()
    {
        QTest::addColumn<int>("eagerRows");
        QTest::newRow("read whole") << Dataset::eagerRowLimit();
        // As a long list is read: its first rows, its number of rows with
        // them, the rest a page at a time.
        QTest::newRow("first two rows, then pages") << 2;
    }

    // Every dataset of the program reads the same rows in the same order
    // from the server as from the file, views and master-detail included.
    void everyDatasetReadsTheSameOnBothEngines()
    {
        KVARTSON_REQUIRE_SERVER();
        QFETCH(int, eagerRows);
        const int eagerBefore = Dataset::eagerRowLimit();
        Dataset::setEagerRowLimit(eagerRows);
        const auto restore = qScopeGuard([eagerBefore] { Dataset::setEagerRowLimit(eagerBefore); });
        TestCatalogue file;
        ServerCatalogue server(file.cataloguePath());
        // A session starts without the valve dialog's maker and voltage; the
        // same choice on both, as the dialog makes it.
        const QList<QVariantList> maker = rowsOf(file.database(), QStringLiteral("SELECT brand FROM vv_brand"));
        const QList<QVariantList> voltage = rowsOf(file.database(), QStringLiteral("SELECT volt FROM vv_volt"));
        QVERIFY(!maker.isEmpty() && !voltage.isEmpty());
        ScratchRows(server.catalogue.database()).setValveMaker(maker.first().first());
        ScratchRows(server.catalogue.database()).setValveVoltage(voltage.first().first());
        // As the program starts: the working lists emptied.
        for (Catalogue *catalogue : {static_cast<Catalogue *>(&file), &server.catalogue}) {
            catalogue->openStartDatasets();
            catalogue->emptyScratchTables();
        }
        for (Dataset *dataset : file.datasets()) {
            Dataset *other = server.catalogue.dataset(dataset->name());
            QCOMPARE(other->isOpen(), dataset->isOpen());
            if (!dataset->isOpen()) {
                dataset->open();
                other->open();
            }
            QVERIFY2(datasetRows(other) == datasetRows(dataset), qPrintable(dataset->name()));
        }
    }

    // A detail list's statement stays prepared on its connection from one
    // reading to the next; a column that the catalogue's owner added to its
    // table meanwhile, from another computer, is read at the next reading
    // instead of failing it.
    void detailListReadsAColumnAddedSinceItsLastReading()
    {
        KVARTSON_REQUIRE_SERVER();
        TestCatalogue file;
        ServerCatalogue server(file.cataloguePath());
        server.catalogue.openStartDatasets();
        Dataset *types = server.catalogue.dataset(QStringLiteral("motortype"));
        Dataset *motors = server.catalogue.dataset(QStringLiteral("motor"));
        const QStringList firstType = datasetRows(motors);
        types->next();
        types->first();
        QCOMPARE(datasetRows(motors), firstType);
        {
            QSqlDatabase owner = Catalogue::openConnection(server.database.location(), QStringLiteral("owner"));
            QSqlQuery alter(owner);
            QVERIFY2(alter.exec(QStringLiteral("ALTER TABLE motor ADD COLUMN note TEXT DEFAULT 'новая'")),
                     qPrintable(alter.lastError().text()));
            owner.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("owner"));
        types->next();
        types->first();
        QVERIFY(motors->columnIndex(QStringLiteral("note")) >= 0);
        QVERIFY(motors->count() > 0);
        QCOMPARE(motors->text(QStringLiteral("note")), QStringLiteral("новая"));
    }

    // The catalogue's collation on the server: letter case ignored in look-ups,
    // Russian alphabetical order.
    void textsCompareWithoutLetterCaseOnTheServer()
    {
        KVARTSON_REQUIRE_SERVER();
        TestCatalogue file(QStringLiteral(
            "INSERT INTO tanktype (id, type) VALUES (90, 'Ёмкость');\n"
            "INSERT INTO tanktype (id, type) VALUES (91, 'ель');\n"
            "INSERT INTO tanktype (id, type) VALUES (92, 'Ежевика');\n"));
        ServerCatalogue server(file.cataloguePath());
        Dataset *types = server.catalogue.dataset(QStringLiteral("tanktype"));
        types->setOrder({{QStringLiteral("type")}});
        types->open();
        const int row = types->findRow(QStringLiteral("type"), QStringLiteral("ЕЛЬ"), true);
        QVERIFY(row >= 0);
        QCOMPARE(types->valueAt(row, QStringLiteral("id")).toInt(), 91);
        QStringList order;
        for (int i = 0; i < types->count(); ++i)
            order << types->valueAt(i, QStringLiteral("type")).toString();
        const qsizetype ezhevika = order.indexOf(QStringLiteral("Ежевика"));
        QVERIFY(ezhevika >= 0);
        QVERIFY(ezhevika < order.indexOf(QStringLiteral("ель")));
        QVERIFY(order.indexOf(QStringLiteral("ель")) < order.indexOf(QStringLiteral("Ёмкость")));
    }

    // A server's connection answers one statement at a time: a long list's
    // texts for the search, and the longest ones its drop-down is sized by,
    // are read in one reading that the statements sent meanwhile (a look-up,
    // a page of rows) do not cut off, so that the search has every row to
    // answer from instead of beginning its reading again.
    void longListsTextsAreReadOnceOnTheServer()
    {
        KVARTSON_REQUIRE_SERVER();
        const int eagerRows = Dataset::eagerRowLimit();
        Dataset::setEagerRowLimit(1);
        const auto restore = qScopeGuard([eagerRows] { Dataset::setEagerRowLimit(eagerRows); });
        TestCatalogue file;
        ServerCatalogue server(file.cataloguePath());
        Dataset *motors = server.catalogue.dataset(QStringLiteral("motors"));
        motors->open();
        const QString description = QStringLiteral("description");
        const QString brand = QStringLiteral("brand");
        QVERIFY(motors->count() > 2);
        const int last = motors->count() - 1;
        const QString lastText = motors->valueAt(last, description).toString();
        QStringList descriptions, brands;
        for (int row = 0; row < motors->count(); ++row) {
            descriptions << motors->valueAt(row, description).toString();
            brands << motors->valueAt(row, brand).toString();
        }
        const auto sorted = [](QStringList texts) {
            texts.removeAll(QString());
            texts.removeDuplicates();
            texts.sort();
            return texts;
        };

        motors->prepareTextIndex(description, {brand, description});
        QCOMPARE(motors->findRow(QStringLiteral("id"), motors->valueAt(last, QStringLiteral("id"))), last);
        bool pending = true;
        QCOMPARE(motors->findRowStartingWith(description, lastText.toUpper(), &pending), descriptions.indexOf(lastText));
        QVERIFY(!pending);
        const QList<QStringList> widest = motors->widestTextCandidates({brand, description});
        QCOMPARE(sorted(widest.at(0)), sorted(brands));
        QCOMPARE(sorted(widest.at(1)), sorted(descriptions));
    }

    void startWithoutTheServerShowsItsMessageAndAnEmptyWindow_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("not reachable") << "unreachable" << "127.0.0.1";
        QTest::newRow("wrong password") << "password" << "password authentication failed";
        QTest::newRow("no catalogue in the database") << "empty" << "в базе нет каталога";
        QTest::newRow("no such database") << "nodatabase" << "does not exist";
    }

    void startWithoutTheServerShowsItsMessageAndAnEmptyWindow()
    {
        KVARTSON_REQUIRE_SERVER();
        QFETCH(QString, fault);
        QFETCH(QString, message);
        WorkingDirectory dir({}, false);
        ServerDatabase empty;
        CatalogueLocation server = empty.location();
        const QString role = QStringLiteral("kvartson_pw_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QByteArray previousPassword = qgetenv("PGPASSWORD");
        if (fault == QLatin1String("unreachable")) {
            // A port no server listens on.
            server.port = 1;
        } else if (fault == QLatin1String("password")) {
            runOnServer(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'right one'").arg(role));
            server.user = role;
            qputenv("PGPASSWORD", "wrong one");
        } else if (fault == QLatin1String("nodatabase")) {
            server.database += QStringLiteral("_gone");
        }
        writeServerSection(dir.path(), server);
        MessageBoxWatcher boxes;
        {
            Program program;
            program.start();
            QTRY_COMPARE(boxes.texts().size(), 1);
            QVERIFY2(boxes.texts().first().contains(message), qPrintable(boxes.texts().first()));
            QCOMPARE(boxes.titles().first(), QStringLiteral("Кварцон"));
            MainWindow *main = program.mainWindow();
            QVERIFY(main->isVisible());
            QCOMPARE(main->windowTitle(), QStringLiteral("Кварцон"));
            QVERIFY(main->catalogue()->isServer());
            QVERIFY(main->findChild<LookupList *>("DBLookupComboboxEh1")->text().isEmpty());
            // No second try on its own.
            QTest::qWait(200);
            QCOMPARE(boxes.texts().size(), 1);
        }
        if (previousPassword.isNull())
            qunsetenv("PGPASSWORD");
        else
            qputenv("PGPASSWORD", previousPassword);
        if (fault == QLatin1String("password"))
            runOnServer(QStringLiteral("DROP ROLE %1").arg(role));
        // Nothing was made: no file, no schema in the empty database.
        QVERIFY(!QFile::exists(dir.cataloguePath()));
        QSqlDatabase check = Catalogue::openConnection(empty.location(), QStringLiteral("check"));
        QCOMPARE(Migrations::appliedVersion(check), 0);
        check = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }

    // A connection the server drops: the statement that meets it fails with
    // the server's message and the lists keep their rows; the next one opens
    // the connection again and runs the connected steps again.
    void droppedConnectionIsReopenedByTheNextStatement()
    {
        KVARTSON_REQUIRE_SERVER();
        TestCatalogue file;
        ServerCatalogue server(file.cataloguePath());
        Catalogue &catalogue = server.catalogue;
        int connected = 0;
        catalogue.addConnectedStep([&connected](Catalogue &) { ++connected; });
        catalogue.openStartDatasets();
        Dataset *motors = catalogue.dataset(QStringLiteral("motors"));
        const QStringList shown = datasetRows(motors);
        QVERIFY(!shown.isEmpty());

        dropConnectionsTo(server.database.name());
        QVERIFY_THROWS_EXCEPTION(CatalogueError, motors->requery());
        QCOMPARE(datasetRows(motors), shown);
        QVERIFY(catalogue.isLost());
        QCOMPARE(connected, 0);

        motors->requery();
        QCOMPARE(connected, 1);
        QVERIFY(!catalogue.isLost());
        QCOMPARE(datasetRows(motors), shown);
        QCOMPARE(catalogue.smallestPumpVolumeAtLeast(0.1) > 0, true);
    }

    // The same as the user meets it: one error box with the server's words,
    // the page as it was, and the next choice works on a new connection.
    void droppedConnectionShowsOneErrorAndTheNextChoiceWorks()
    {
        KVARTSON_REQUIRE_SERVER();
        ProgramFixture fixture(QString(), Engine::PostgreSQL);
        QVERIFY(fixture.activate());
        auto *types = fixture.find<LookupList>("DBLookupComboboxEh1");
        auto *motors = fixture.find<LookupList>("DBLookupComboboxEh2");
        auto *starters = fixture.find<LookupList>("DBLookupComboboxEh3");
        pick(motors, QStringLiteral("АИР80В4 1,5 кВт 1400"));
        MessageBoxWatcher boxes;
        dropConnectionsTo(fixture.server()->name());
        pick(types, QStringLiteral("24 В"));
        QTRY_VERIFY(!boxes.texts().isEmpty());
        QTest::qWait(100);
        QCOMPARE(boxes.texts().size(), 1);
        QCOMPARE(boxes.titles().first(), QStringLiteral("Кварцон"));
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("Связь с сервером каталога"))
                     && boxes.texts().first().contains(QStringLiteral("connection"), Qt::CaseInsensitive),
                 qPrintable(boxes.texts().first()));
        boxes.clear();

        pick(types, QStringLiteral("12 В"));
        QTest::qWait(100);
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
        QCOMPARE(types->text(), QStringLiteral("12 В"));
        QVERIFY(motors->text().isEmpty());
        QCOMPARE(starters->dataset()->count(), 1);
    }

    // Rows stored together go together: a connection lost between them
    // stores neither.
    void connectionLostInsideATransactionStoresNothing()
    {
        KVARTSON_REQUIRE_SERVER();
        TestCatalogue file;
        ServerCatalogue server(file.cataloguePath());
        QSqlDatabase db = server.catalogue.database();
        const int before = rowsOf(db, QStringLiteral("SELECT count(*) FROM motor")).first().first().toInt();
        beginTransaction(db);
        QSqlQuery first = preparedStatement(db, QStringLiteral("INSERT INTO motor (description) VALUES (?)"));
        first.addBindValue(QStringLiteral("первый"));
        runStatement(db, first);
        dropConnectionsTo(server.database.name());
        bool failed = false;
        try {
            QSqlQuery second = preparedStatement(db, QStringLiteral("INSERT INTO motor (description) VALUES (?)"));
            second.addBindValue(QStringLiteral("второй"));
            runStatement(db, second);
            commitTransaction(db);
        } catch (const CatalogueError &) {
            failed = true;
            db.rollback();
        }
        QVERIFY(failed);
        QSqlQuery count = preparedStatement(db, QStringLiteral("SELECT count(*) FROM motor"));
        runStatement(db, count);
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), before);
    }
};

QTEST_MAIN(ServerCatalogueTest)
#include "tst_servercatalogue.moc"
