#pragma once

#include "catalogue/catalogueerror.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace kvartson {

// One place that turns a statement's failure into a catalogue error, so that a
// statement on a catalogue that never opened names it instead of saying nothing.
inline QSqlQuery preparedStatement(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw CatalogueError(db, query.lastError());
    return query;
}

inline void runStatement(const QSqlDatabase &db, QSqlQuery &query)
{
    if (!query.exec())
        throw CatalogueError(db, query.lastError());
}

// A statement with no values to bind and no rows to read.
inline void runStatement(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = preparedStatement(db, statement);
    runStatement(db, query);
}

inline void beginTransaction(QSqlDatabase &db)
{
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
