#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kvartson {

// Statements that carry many rows or many keys at once. A user of a
// catalogue server on a slow link waits for every statement, so writing the
// rows of a list, or reading the rows a list names, one statement per row
// made an action grow with its list; these send one statement for a whole
// list of ordinary length. Values are still bound, never pasted into the text.
//
// One statement binds at most maxBoundValues values, and a longer list is
// sent in as few statements as that allows. A catalogue file has no round
// trips to save, and there Qt's driver binds a long statement's values in a
// time that grows with their square: a file takes one row a statement, the
// one statement prepared once and run for every row, as before.
namespace StatementBatch {

inline constexpr int maxBoundValues = 999;

// "?, ?, ?": the marks of `count` values.
QString marks(qsizetype count);

// The rows that one statement of `valuesPerRow` values a row carries.
qsizetype rowsPerStatement(const QSqlDatabase &db, int valuesPerRow);

// Runs `count` items in statements of at most `perStatement` items each:
// `statementFor(n)` prepares the statement for n items, every full one
// prepared once, and `run(query, first, n)` binds items first .. first + n - 1
// to it and runs it. Throws what they throw.
void inStatements(qsizetype count, qsizetype perStatement, const std::function<QSqlQuery(qsizetype)> &statementFor,
                  const std::function<void(QSqlQuery &, qsizetype, qsizetype)> &run);

// Inserts the rows (each one value per column, in the columns' order) in
// their order, which is the order of their row keys afterwards. Throws
// CatalogueError; the caller's transaction decides what a failure keeps.
void insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows);

// Runs `selectWithKeys`, whose "%1" stands for the marks of the keys (as in
// "… WHERE id IN (%1)"), for the given keys, and hands every result row to
// `row`. Each key is sent once, whatever the number of times it is given. A
// statement for fewer keys than a power of two has the marks of that power,
// the rest given the last key again, so that a server keeps few statements
// prepared for lists of every length. Throws CatalogueError.
void selectByKeys(const QSqlDatabase &db, const QString &selectWithKeys, const QVariantList &keys,
                  const std::function<void(const QSqlQuery &)> &row);

// The marks a statement of selectByKeys has for `count` keys.
qsizetype keySlots(qsizetype count, qsizetype perStatement);

// The distinct keys, in their first order.
QVariantList distinct(const QVariantList &keys);

} // namespace StatementBatch

} // namespace kvartson
