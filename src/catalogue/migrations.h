#pragma once

#include "catalogue/cataloguelocation.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace kvartson {

// The catalogue's schema as numbered steps, one source for both engines: the
// resource files src/catalogue/migrations/NNNN_<name>.sql (listed in
// catalogue.qrc), applied in order, each in one transaction, each recorded in
// the table schema_migrations. A step may have an engine-only part,
// NNNN_<name>.postgresql.sql or NNNN_<name>.sqlite.sql, which runs before the
// shared file of the same number (either may be missing). Markers of the
// form @NAME@ take each engine's words (see 0001_schema.sql).
//
// A catalogue file made before migrations existed, or by its owner from the
// catalogue's table list, has no schema_migrations table: it is version 1.
// What such a file lacks is not told by its version (a file this program
// opened before is recorded at the latest version without anything added):
// FileBringUp looks at its tables and adds what is missing.
namespace Migrations {

using Engine = CatalogueLocation::Engine;

Engine engineOf(const QSqlDatabase &db);

// The number of the last step the program knows.
int latestVersion();
// The version a database is at: 0 for one without any catalogue.
int appliedVersion(const QSqlDatabase &db);
// The statements of one step for an engine, markers replaced; empty when the
// step has nothing for that engine.
QString script(int version, Engine engine);
// The lock a server's upgrade holds (with 1) while it runs.
constexpr int UpgradeLock = 19287;
// Throws CatalogueError naming both versions when a catalogue's version is one
// this program does not know.
void refuseNewer(int version, const QString &where);
// The table, column and column definition ("c INTEGER ...") of an
// "ALTER TABLE t ADD COLUMN c INTEGER ..." statement; empty for any other
// statement. On SQLite a step's added column that the
// table has already is left be: a user's file may have it whatever its
// record says, and SQLite knows no ADD COLUMN IF NOT EXISTS.
struct AddedColumn
{
    QString table;
    QString column;
    QString definition;
};
std::optional<AddedColumn> addedColumnOf(const QString &statement);
// The index, table and key columns of a "CREATE INDEX i ON t (a, b DESC)"
// statement; empty for any other statement (a unique or conditional index
// among them).
struct IndexColumn
{
    QString name;
    bool descending = false;
};
struct CreatedIndex
{
    QString name;
    QString table;
    QList<IndexColumn> columns;
};
std::optional<CreatedIndex> createdIndexOf(const QString &statement);
// Applies every step above the database's version. Throws CatalogueError
// naming the step and the statement that failed; that step is rolled back.
// On a server every step goes in one transaction under UpgradeLock, the
// version read again inside it, and the catalogue's roles are granted their
// rights on what the steps added (see ServerRights).
void upgrade(QSqlDatabase db);
// The same steps inside the caller's transaction, for a caller that makes
// further changes with them, all or none. Throws as upgrade() does and
// leaves the rollback to the caller.
void applyPending(QSqlDatabase db);

} // namespace Migrations

} // namespace kvartson
