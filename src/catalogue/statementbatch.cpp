/*
 * Sends many rows or keys in few statements with bound values. marks builds the lists of
 * placeholders, and rowsPerStatement decides how many rows fit in one statement. inStatements
 * slices a count into chunks and reuses the full-size statement; insertRows and selectByKeys build
 * on it. On any driver but QPSQL each chunk holds one item, so the single prepared statement runs
 * once per item.
 */
#include "catalogue/statementbatch.h"

#include "catalogue/statement.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace kvartson::StatementBatch {

QString marks(qsizetype count)
{
    QString text;
    // Each mark after the first takes three characters, ", ?".
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return text;
}

qsizetype rowsPerStatement(const QSqlDatabase &db, int valuesPerRow)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return 1;
    // For example, 3 columns give 999 / 3 = 333 rows. A valuesPerRow of 0 or less counts as 1, and
    // a row wider than maxBoundValues still gets one row per statement.
    return std::max<qsizetype>(1, maxBoundValues / std::max(1, valuesPerRow));
}

void inStatements(qsizetype count, qsizetype perStatement, const std::function<QSqlQuery(qsizetype)> &statementFor,
                  const std::function<void(QSqlQuery &, qsizetype, qsizetype)> &run)
{
    std::optional<QSqlQuery> full;
    for (qsizetype first = 0; first < count; first += perStatement) {
        const qsizetype n = std::min(perStatement, count - first);
        std::optional<QSqlQuery> rest;
        // The full-size statement is prepared at most once and reused; only a shorter last chunk
        // gets its own. For example, count 700 with perStatement 333 gives chunks of 333, 333 and
        // 34, and only the two full ones share a statement.
        if (n == perStatement && !full)
            full = statementFor(n);
        // rest lives for one pass, so the short statement is dropped after its run.
        run(n == perStatement ? *full : rest.emplace(statementFor(n)), first, n);
    }
}

void insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows)
{
    // For example, 3 columns give "(?, ?, ?)", repeated once per row in the statement.
    const QString row = QLatin1Char('(') + marks(columns.size()) + QLatin1Char(')');
    const auto statementFor = [&](qsizetype count) {
        QStringList valueRows;
        valueRows.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            valueRows << row;
        return preparedStatement(db, QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                         .arg(table, columns.join(QStringLiteral(", ")),
                                              valueRows.join(QStringLiteral(", "))));
    };
    inStatements(rows.size(), rowsPerStatement(db, int(columns.size())), statementFor,
                 [&](QSqlQuery &query, qsizetype first, qsizetype count) {
                     // Values are bound row by row in column order, matching the order of the
                     // VALUES groups.
                     for (qsizetype i = first; i < first + count; ++i) {
                         for (const QVariant &value : rows.at(i))
                             query.addBindValue(value);
                     }
                     runStatement(db, query);
                 });
}

QVariantList distinct(const QVariantList &keys)
{
    QVariantList unique;
    QSet<QString> seen;
    for (const QVariant &key : keys) {
        // Keys of one list are of one kind; their text tells them apart.
        const QString text = key.toString();
        if (seen.contains(text))
            continue;
        seen.insert(text);
        unique << key;
    }
    return unique;
}

qsizetype keySlots(qsizetype count, qsizetype perStatement)
{
    if (perStatement <= 1)
        return 1;
    // Rounds the count up to a power of two, capped at perStatement: 5 keys take 8 marks, and 700
    // keys with 999 allowed take 999 rather than 1024.
    qsizetype places = 1;
    while (places < count)
        places *= 2;
    return std::min(places, perStatement);
}

void selectByKeys(const QSqlDatabase &db, const QString &selectWithKeys, const QVariantList &keys,
                  const std::function<void(const QSqlQuery &)> &row)
{
    const QVariantList unique = distinct(keys);
    const qsizetype perStatement = rowsPerStatement(db, 1);
    inStatements(
        unique.size(), perStatement,
        [&](qsizetype count) {
            // The marks fill the "%1" of the caller's statement.
            return preparedStatement(db, selectWithKeys.arg(marks(keySlots(count, perStatement))));
        },
        [&](QSqlQuery &query, qsizetype first, qsizetype count) {
            for (qsizetype i = first; i < first + count; ++i)
                query.addBindValue(unique.at(i));
            // The places beyond the keys repeat the last, which finds nothing more.
            for (qsizetype i = count; i < keySlots(count, perStatement); ++i)
                query.addBindValue(unique.at(first + count - 1));
            runStatement(db, query);
            while (query.next())
                row(query);
            // Ends the result before the next chunk or call reuses a kept statement.
            query.finish();
        });
}

} // namespace kvartson::StatementBatch
