#include "catalogue/statementbatch.h"

#include "catalogue/statement.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace kvartson::StatementBatch {

QString marks(qsizetype count)
{
    QString text;
    text.reserve(count * 3);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return text;
}

qsizetype rowsPerStatement(const QSqlDatabase &db, int valuesPerRow)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return 1;
    return std::max<qsizetype>(1, maxBoundValues / std::max(1, valuesPerRow));
}

void insertRows(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                const QList<QVariantList> &rows)
{
    const qsizetype perStatement = rowsPerStatement(db, int(columns.size()));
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
    // Every full statement is the same one, prepared once.
    std::optional<QSqlQuery> full;
    for (qsizetype first = 0; first < rows.size(); first += perStatement) {
        const qsizetype count = std::min(perStatement, rows.size() - first);
        std::optional<QSqlQuery> rest;
        if (count == perStatement && !full)
            full = statementFor(count);
        QSqlQuery &query = count == perStatement ? *full : rest.emplace(statementFor(count));
        for (qsizetype i = first; i < first + count; ++i) {
            for (const QVariant &value : rows.at(i))
                query.addBindValue(value);
        }
        runStatement(db, query);
    }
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

void selectByKeys(const QSqlDatabase &db, const QString &selectWithKeys, const QVariantList &keys,
                  const std::function<void(const QSqlQuery &)> &row)
{
    const QVariantList unique = distinct(keys);
    const qsizetype perStatement = rowsPerStatement(db, 1);
    // Every full statement is the same one, prepared once.
    std::optional<QSqlQuery> full;
    for (qsizetype first = 0; first < unique.size(); first += perStatement) {
        const qsizetype count = std::min(perStatement, unique.size() - first);
        std::optional<QSqlQuery> rest;
        if (count == perStatement && !full)
            full = preparedStatement(db, selectWithKeys.arg(marks(count)));
        QSqlQuery &query = count == perStatement
                               ? *full
                               : rest.emplace(preparedStatement(db, selectWithKeys.arg(marks(count))));
        for (qsizetype i = first; i < first + count; ++i)
            query.addBindValue(unique.at(i));
        runStatement(db, query);
        while (query.next())
            row(query);
        query.finish();
    }
}

} // namespace kvartson::StatementBatch
