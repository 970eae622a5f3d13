/*
 * Rewrites the scratch tables userplate and uservalve from a configuration's rows inside one
 * transaction. For each list, catalogueRows fetches the current catalogue columns of every id at
 * once through StatementBatch::selectByKeys. Each input row whose id was found is then written
 * through StatementBatch::insertRows with those columns plus its quantity (and, for valves, its
 * voltage) and its id. A row whose id is missing is noted by its 1-based position in Skipped. Any
 * exception rolls the transaction back and is thrown on; the commit comes only after both inserts
 * succeed.
 */
#include "catalogue/configurationrows.h"

#include "catalogue/statement.h"
#include "catalogue/statementbatch.h"

#include <QHash>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace kvartson {

namespace {

// The width of uservalve.volt: a longer text from a hand-edited file is cut
// rather than failing the whole configuration.
constexpr int voltWidth = 20;

// The catalogue's values (the columns `select` names after the id) of every
// row the keys name, by key: one look-up for the whole list rather than one
// per row, which a server's user waited for row by row.
QHash<qint64, QVariantList> catalogueRows(const QSqlDatabase &db, const QString &select, const QVariantList &keys)
{
    QHash<qint64, QVariantList> found;
    // Column 0 is the key, the rest follow the select's order; a key returned twice keeps the
    // later row, since insert replaces.
    StatementBatch::selectByKeys(db, select, keys, [&found](const QSqlQuery &query) {
        QVariantList values;
        for (int column = 1; column < query.record().count(); ++column)
            values << query.value(column);
        found.insert(query.value(0).toLongLong(), values);
    });
    return found;
}

template<typename Row>
QVariantList keysOf(const QList<Row> &rows)
{
    QVariantList keys;
    keys.reserve(rows.size());
    for (const Row &row : rows)
        keys << row.id;
    return keys;
}

} // namespace

ConfigurationRows::ConfigurationRows(const QSqlDatabase &db)
    : m_db(db)
{
}

ConfigurationRows::Skipped ConfigurationRows::replaceAll(const QList<Configuration::PlateRow> &plates,
                                                         const QList<Configuration::ValveRow> &valves)
{
    beginTransaction(m_db);
    Skipped skipped;
    try {
        // Emptied inside the transaction, so a later failure brings the old rows back with the
        // rollback.
        for (const char *statement : {"DELETE FROM userplate", "DELETE FROM uservalve"})
            runStatement(m_db, QString::fromLatin1(statement));

        const QHash<qint64, QVariantList> plateRows = catalogueRows(
            m_db, QStringLiteral("SELECT id, code, description, euro FROM subplateall WHERE id IN (%1)"),
            keysOf(plates));
        QList<QVariantList> plateValues;
        for (qsizetype i = 0; i < plates.size(); ++i) {
            // Input ids are matched one by one, so a repeated id is written each time. Example:
            // plates 7, 9, 7 with 9 gone from the catalogue give two rows and skipped.plates =
            // {2}.
            const auto found = plateRows.constFind(plates.at(i).id);
            if (found == plateRows.cend()) {
                skipped.plates.append(int(i + 1));
                continue;
            }
            // The catalogue values come first, then kol and id, matching the column list passed to
            // insertRows.
            plateValues << (*found + QVariantList{plates.at(i).quantity, plates.at(i).id});
        }
        StatementBatch::insertRows(m_db, QStringLiteral("userplate"),
                                   {QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("euro"),
                                    QStringLiteral("kol"), QStringLiteral("id")},
                                   plateValues);

        const QHash<qint64, QVariantList> valveRows = catalogueRows(
            m_db, QStringLiteral("SELECT id, id_type, code, description, euro FROM valveall WHERE id IN (%1)"),
            keysOf(valves));
        QList<QVariantList> valveValues;
        for (qsizetype i = 0; i < valves.size(); ++i) {
            const auto found = valveRows.constFind(valves.at(i).id);
            if (found == valveRows.cend()) {
                skipped.valves.append(int(i + 1));
                continue;
            }
            // The voltage text is cut to voltWidth characters before writing.
            valveValues << (*found + QVariantList{valves.at(i).quantity, valves.at(i).voltage.left(voltWidth),
                                                  valves.at(i).id});
        }
        StatementBatch::insertRows(m_db, QStringLiteral("uservalve"),
                                   {QStringLiteral("id_type"), QStringLiteral("code"), QStringLiteral("description"),
                                    QStringLiteral("euro"), QStringLiteral("kol"), QStringLiteral("volt"),
                                    QStringLiteral("id")},
                                   valveValues);
    } catch (...) {
        // Rolled back here, before the rethrow, so the caller gets the first error while the
        // tables keep their old rows.
        m_db.rollback();
        throw;
    }
    commitTransaction(m_db);
    return skipped;
}

} // namespace kvartson
