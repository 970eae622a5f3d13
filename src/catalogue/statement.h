#pragma once

#include "catalogue/catalogueerror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QString>

#include <optional>

namespace kvartson {

// Reopens a catalogue's server connection that was lost (see Catalogue); for
// any other connection it does nothing.
void reopenIfLost(const QSqlDatabase &db);

// On a catalogue's server connection: the statement as the connection keeps
// it prepared, prepared now if it is not yet (see Catalogue). Nothing on any
// other connection. Throws CatalogueError.
std::optional<QSqlQuery> keptStatement(const QSqlDatabase &db, const QString &statement);
// The connection's kept statements dropped, after a step that moved the schema.
void forgetKeptStatements(const QSqlDatabase &db);
// After a statement failed on a catalogue's server connection: reads what the
// server still sends for it (so that a connection the server closed is known
// to be lost before the next statement), and when it was a kept one that the
// server no longer runs as it was prepared (the schema moved under it), the
// connection forgets it; true when it may then be prepared and run again at
// once, outside a transaction that the failure ended.
bool forgetOutdatedStatement(const QSqlDatabase &db, const QSqlQuery &failed);

// One place that turns a statement's failure into a catalogue error, so that a
// statement on a catalogue that never opened names it instead of saying nothing.
// A server connection lost since the last statement is reopened first.
//
// The query returned shares the kept statement of a server's connection: use
// it within the action that asked for it, never keep it beyond.
inline QSqlQuery preparedStatement(const QSqlDatabase &db, const QString &statement)
{
    reopenIfLost(db);
    if (std::optional<QSqlQuery> kept = keptStatement(db, statement))
        return std::move(*kept);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw CatalogueError(db, query.lastError());
    return query;
}

inline void runStatement(const QSqlDatabase &db, QSqlQuery &query)
{
    if (query.exec())
        return;
    if (forgetOutdatedStatement(db, query)) {
        // Prepared once more as the schema now stands, with the same values.
        const QVariantList values = query.boundValues();
        if (query.prepare(query.lastQuery())) {
            for (const QVariant &value : values)
                query.addBindValue(value);
            if (query.exec())
                return;
        }
    }
    throw CatalogueError(db, query.lastError());
}

// A statement a server does not prepare (SAVEPOINT and the like), run as it
// stands; never one with values in it.
inline void runUnprepared(const QSqlDatabase &db, const QString &statement)
{
    reopenIfLost(db);
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw CatalogueError(db, query.lastError());
}

// A statement with no values to bind whose rows are read, sent as it stands:
// one round trip to a server, where preparing it first takes two.
inline QSqlQuery unpreparedQuery(const QSqlDatabase &db, const QString &statement)
{
    reopenIfLost(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement))
        throw CatalogueError(db, query.lastError());
    return query;
}

// A statement with no values to bind and no rows to read. Sent as it stands:
// a server's driver would prepare it, run it and drop it again, three round
// trips for one.
inline void runStatement(const QSqlDatabase &db, const QString &statement)
{
    runUnprepared(db, statement);
}

// The column that tells a table's rows apart in statements: SQLite's own
// rowid; on a server the table's id key, or the rowid column that the scratch
// tables (whose id is a catalogue key) have there.
inline QString rowKeyColumn(const QSqlDatabase &db, const QString &table)
{
    if (db.driverName() != QLatin1String("QPSQL") || db.record(table).contains(QStringLiteral("rowid")))
        return QStringLiteral("rowid");
    return QStringLiteral("id");
}

// "INSERT …" that also gives the new row's key as its one result row, on
// either engine: SQLite's lastInsertId has no counterpart on a server.
inline QString returningRowKey(const QString &insert, const QString &rowKey)
{
    return insert + QStringLiteral(" RETURNING ") + rowKey;
}

inline void beginTransaction(QSqlDatabase &db)
{
    reopenIfLost(db);
    if (!db.transaction())
        throw CatalogueError(db.lastError());
}

// A commit that fails is rolled back, so that the connection is never left
// inside the transaction.
inline void commitTransaction(QSqlDatabase &db)
{
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        throw CatalogueError(error);
    }
}

} // namespace kvartson
