/*
 * Manages what server tests use on a PostgreSQL test server. A cached admin connection runs set-up
 * statements, ServerDatabase creates and drops a uniquely named database, optionally filled from a
 * SQLite catalogue, and ServerLogin adds a non-owner login granted a catalogue role whose password
 * sits in PGPASSWORD while it lives. The engine rows run each case once on SQLite and once on the
 * server.
 */
#include "support/testserver.h"

#include "catalogue/catalogue.h"
#include "catalogue/cataloguecopy.h"
#include "catalogue/catalogueerror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace kvartson::test {

QString serverUrl()
{
    return qEnvironmentVariable("KVARTSON_TEST_PG_URL");
}

bool serverRequired()
{
    return qEnvironmentVariable("KVARTSON_REQUIRE_PG") == QLatin1String("1");
}

QSqlDatabase serverAdmin()
{
    const QString name = QStringLiteral("test-server-admin");
    // Opened once under a fixed name and reused by every later call.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    if (serverUrl().isEmpty())
        qFatal("no test server (KVARTSON_TEST_PG_URL)");
    try {
        return Catalogue::openConnection(CatalogueLocation::fromUrl(serverUrl()), name);
    } catch (const UserError &error) {
        qFatal("test server %s: %s", qPrintable(serverUrl()), qPrintable(error.message()));
    }
}

void runOnServer(const QString &statement)
{
    QSqlQuery query(serverAdmin());
    if (!query.exec(statement))
        qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
}

int connectionsTo(const QString &database)
{
    QSqlQuery query(serverAdmin());
    // pg_backend_pid() is the admin connection's own session, left out of the count.
    query.prepare(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()"));
    query.addBindValue(database);
    if (!query.exec() || !query.next())
        qFatal("pg_stat_activity: %s", qPrintable(query.lastError().text()));
    return query.value(0).toInt();
}

void dropConnectionsTo(const QString &database)
{
    QSqlQuery query(serverAdmin());
    query.prepare(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                 "WHERE datname = ? AND pid <> pg_backend_pid()"));
    query.addBindValue(database);
    if (!query.exec())
        qFatal("pg_terminate_backend: %s", qPrintable(query.lastError().text()));
    // The server ends them shortly after it is asked to.
    QTRY_COMPARE_WITH_TIMEOUT(connectionsTo(database), 0, 10000);
}

ServerDatabase::ServerDatabase()
    : m_name(QStringLiteral("kvartson_test_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    runOnServer(QStringLiteral("CREATE DATABASE %1").arg(m_name));
}

ServerDatabase::ServerDatabase(const QString &sqliteCatalogue)
    : ServerDatabase()
{
    try {
        // Fills the new, empty database through the program's own catalogue copy; a failure stops
        // the process.
        CatalogueCopy::copy(CatalogueLocation::file(sqliteCatalogue), location());
    } catch (const UserError &error) {
        qFatal("copying %s to the test server: %s", qPrintable(sqliteCatalogue), qPrintable(error.message()));
    }
}

ServerDatabase::~ServerDatabase()
{
    // A database left behind costs the test server some room, not a result.
    QSqlQuery drop(serverAdmin());
    // WITH (FORCE) ends any sessions still on the database, such as the program's, so the drop is
    // not refused because of them.
    if (!drop.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name)))
        qWarning("cannot drop the test database %s: %s", qPrintable(m_name), qPrintable(drop.lastError().text()));
    // The catalogue's group roles, if a test made them; their rights went
    // with the database.
    for (const auto role : {ServerRights::Role::Editor, ServerRights::Role::User}) {
        const QString group = ServerRights::groupRole(m_name, role);
        if (!drop.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(group)))
            qWarning("cannot drop the test role %s: %s", qPrintable(group), qPrintable(drop.lastError().text()));
    }
}

namespace {
// Set by addEngineRows; without it there is no onServer column to fetch.
bool g_engineRows = false;
} // namespace

void addEngineRows()
{
    g_engineRows = true;
    QTest::addColumn<bool>("onServer");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

bool onServer()
{
    if (!g_engineRows)
        return false;
    QFETCH_GLOBAL(bool, onServer);
    return onServer;
}

CatalogueLocation::Engine currentEngine()
{
    return onServer() ? CatalogueLocation::Engine::PostgreSQL : CatalogueLocation::Engine::SQLite;
}

namespace {
// Every login of the tests has this password; the owner needs none.
const char *const LoginPassword = "kvartson test login";
} // namespace

ServerLogin::ServerLogin(const ServerDatabase &database, ServerRights::Role role)
    : m_name(QStringLiteral("kvartson_login_") + QUuid::createUuid().toString(QUuid::Id128).left(12)),
      m_location(database.location()),
      m_previousPassword(qgetenv("PGPASSWORD"))
{
    runOnServer(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(m_name, QLatin1String(LoginPassword)));
    const QString connection = QStringLiteral("grant-") + m_name;
    try {
        QSqlDatabase owner = Catalogue::openConnection(database.location(), connection);
        ServerRights::grant(owner, m_name, role);
    } catch (const UserError &error) {
        qFatal("granting %s: %s", qPrintable(m_name), qPrintable(error.message()));
    }
    // Runs only after the try block, once the owner handle is out of scope, so no copy of the
    // connection is still in use.
    QSqlDatabase::removeDatabase(connection);
    // Set only after the grant, so only later connections made through this location use the new
    // login.
    m_location.user = m_name;
    qputenv("PGPASSWORD", LoginPassword);
}

ServerLogin::~ServerLogin()
{
    // Restores the environment exactly: unset if it was unset, otherwise the earlier value.
    if (m_previousPassword.isNull())
        qunsetenv("PGPASSWORD");
    else
        qputenv("PGPASSWORD", m_previousPassword);
    QSqlQuery drop(serverAdmin());
    if (!drop.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_name)))
        qWarning("cannot drop the test login %s: %s", qPrintable(m_name), qPrintable(drop.lastError().text()));
}

CatalogueLocation ServerDatabase::location() const
{
    // Keeps the URL's server and role but swaps in this database's name.
    CatalogueLocation location = CatalogueLocation::fromUrl(serverUrl());
    location.database = m_name;
    return location;
}

} // namespace kvartson::test
