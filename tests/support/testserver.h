#pragma once

#include "catalogue/cataloguelocation.h"
#include "catalogue/serverrights.h"

#include <QSqlDatabase>
#include <QString>
#include <QtTest>

namespace kvartson::test {

// The test server's URL (KVARTSON_TEST_PG_URL: postgresql://role@host:port/db,
// as scripts/pg-cluster.sh prints it); empty when there is none.
QString serverUrl();
// Whether a missing server fails the server tests instead of skipping them
// (KVARTSON_REQUIRE_PG=1, as scripts/test.sh and CI set it).
bool serverRequired();

// A new, uniquely named database on the test server, dropped (with any
// connection still on it) when this goes. Made empty, or holding a copy of a
// SQLite catalogue made by the program's own copy.
class ServerDatabase
{
public:
    ServerDatabase();
    explicit ServerDatabase(const QString &sqliteCatalogue);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    QString name() const { return m_name; }
    QString url() const { return location().shown(); }
    CatalogueLocation location() const;

private:
    QString m_name;
};

// A login of the test server that is not the catalogue's owner, granted one
// of the catalogue's roles by the owner's own tool call (ServerRights::grant),
// with a password that the program finds in PGPASSWORD while this lives.
// Dropped, with the catalogue's group roles once no login needs them, when
// this goes (after the database).
class ServerLogin
{
public:
    ServerLogin(const ServerDatabase &database, ServerRights::Role role);
    ~ServerLogin();
    ServerLogin(const ServerLogin &) = delete;
    ServerLogin &operator=(const ServerLogin &) = delete;

    QString name() const { return m_name; }
    // The database's location as this login.
    CatalogueLocation location() const { return m_location; }

private:
    QString m_name;
    CatalogueLocation m_location;
    QByteArray m_previousPassword;
};

// A connection of the test's own to the test server's maintenance database,
// as the role of serverUrl(), for what a test does behind the program's back
// (ending its sessions, making roles). Removed with the test process.
QSqlDatabase serverAdmin();
// Runs one statement there; a failure fails the test process, naming it.
void runOnServer(const QString &statement);
// How many connections other than the test's own are on the database.
int connectionsTo(const QString &database);
// What the server does when it drops connections: ends every one on the
// database but the test's own, and waits until they are gone.
void dropConnectionsTo(const QString &database);

// The engine column of a test class that runs every test on both engines:
// called from initTestCase_data(), it adds the global rows "sqlite" and
// "postgresql"; onServer() tells the running row (false in a class without
// them). A server row skips itself
// (or fails, when a server is required) through KVARTSON_REQUIRE_SERVER().
void addEngineRows();
bool onServer();
CatalogueLocation::Engine currentEngine();

} // namespace kvartson::test

// At the start of a test that needs the server: skips it when there is none,
// fails it when one is required.
#define KVARTSON_REQUIRE_SERVER()                                                                     \
    do {                                                                                              \
        if (kvartson::test::serverUrl().isEmpty()) {                                                  \
            if (kvartson::test::serverRequired())                                                     \
                QFAIL("KVARTSON_REQUIRE_PG=1 but KVARTSON_TEST_PG_URL names no server");              \
            QSKIP("no test server: set KVARTSON_TEST_PG_URL (scripts/pg-cluster.sh start DIR)");       \
        }                                                                                             \
    } while (false)
