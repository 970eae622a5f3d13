#include "catalogue/reportlines.h"

#include "catalogue/statement.h"
#include "catalogue/statementbatch.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace kvartson {

namespace {

// The line's values in the column order both the insert and the update name.
void bindValues(QSqlQuery &query, const ReportLine &line)
{
    query.addBindValue(line.n);
    query.addBindValue(line.description);
    query.addBindValue(line.code);
    query.addBindValue(line.kol);
    query.addBindValue(line.cena);
    query.addBindValue(line.summa);
    query.addBindValue(line.cenap);
    query.addBindValue(line.handmade ? 1 : 0);
}

// One statement run for each line in one transaction, prepared once:
// preparing it again per line cost more than the updates themselves.
template<typename Bind>
void runForEachLine(QSqlDatabase &db, const QString &statement, const QList<ReportLine> &lines, Bind bind)
{
    beginTransaction(db);
    try {
        QSqlQuery query = preparedStatement(db, statement);
        for (const ReportLine &line : lines) {
            bind(query, line);
            runStatement(db, query);
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    commitTransaction(db);
}

} // namespace

ReportLines::ReportLines(const QSqlDatabase &db)
    : m_db(db),
      m_key(db.driverName() == QLatin1String("QPSQL") ? QStringLiteral("id") : QStringLiteral("rowid"))
{
}

QString ReportLines::lineColumns() const
{
    return QStringLiteral("n, description, code, kol, cena, summa, cenap, %1, handmade").arg(m_key);
}

ReportLine ReportLines::lineOf(const QSqlQuery &query)
{
    ReportLine line;
    line.n = query.value(0).toInt();
    line.description = query.value(1).toString();
    line.code = query.value(2).toString();
    line.kol = query.value(3).toInt();
    line.cena = query.value(4).toDouble();
    line.summa = query.value(5).toDouble();
    line.cenap = query.value(6).toDouble();
    line.id = query.value(7).toLongLong();
    line.handmade = query.value(8).toInt() != 0;
    return line;
}

QList<ReportLine> ReportLines::all() const
{
    QSqlQuery query = preparedStatement(
        m_db, QStringLiteral("SELECT %1 FROM report ORDER BY %2").arg(lineColumns(), m_key));
    runStatement(m_db, query);
    QList<ReportLine> lines;
    while (query.next())
        lines << lineOf(query);
    query.finish();
    return lines;
}

int ReportLines::count() const
{
    QSqlQuery query = preparedStatement(m_db, QStringLiteral("SELECT count(*) FROM report"));
    runStatement(m_db, query);
    return query.next() ? query.value(0).toInt() : 0;
}

void ReportLines::insert(const ReportLine &line, ReportLine *stored)
{
    // The key comes back from the statement itself: a server's driver knows
    // no last inserted row of its own.
    QSqlQuery query = preparedStatement(
        m_db, returningRowKey(QStringLiteral("INSERT INTO report (n, description, code, kol, cena, summa, cenap, handmade) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              m_key));
    bindValues(query, line);
    runStatement(m_db, query);
    const qint64 id = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    if (stored) {
        *stored = line;
        stored->id = id;
    }
}

ReportLine ReportLines::append(const ReportLine &line)
{
    ReportLine stored;
    insert(line, &stored);
    return stored;
}

void ReportLines::update(const ReportLine &line)
{
    QSqlQuery query = preparedStatement(m_db, QStringLiteral(
        "UPDATE report SET n = ?, description = ?, code = ?, kol = ?, cena = ?, summa = ?, cenap = ?, handmade = ? "
        "WHERE %1 = ?").arg(m_key));
    bindValues(query, line);
    query.addBindValue(line.id);
    runStatement(m_db, query);
}

void ReportLines::clear()
{
    runStatement(m_db, QStringLiteral("DELETE FROM report"));
}

void ReportLines::updateAll(const QList<ReportLine> &lines)
{
    runForEachLine(m_db,
                   QStringLiteral("UPDATE report SET n = ?, description = ?, code = ?, kol = ?, cena = ?, summa = ?, "
                                  "cenap = ?, handmade = ? WHERE %1 = ?")
                       .arg(m_key),
                   lines, [](QSqlQuery &query, const ReportLine &line) {
                       bindValues(query, line);
                       query.addBindValue(line.id);
                   });
}

QList<ReportLine> ReportLines::updatePrices(const QList<ReportLine> &lines)
{
    if (m_db.driverName() != QLatin1String("QPSQL")) {
        // A file has no round trips to save: one update a line, then the
        // lines read back.
        runForEachLine(m_db, QStringLiteral("UPDATE report SET cena = ?, summa = ? WHERE %1 = ?").arg(m_key), lines,
                       [](QSqlQuery &query, const ReportLine &line) {
                           query.addBindValue(line.cena);
                           query.addBindValue(line.summa);
                           query.addBindValue(line.id);
                       });
        QSet<qint64> given;
        for (const ReportLine &line : lines)
            given.insert(line.id);
        QList<ReportLine> stored = all();
        stored.removeIf([&](const ReportLine &line) { return !given.contains(line.id); });
        return stored;
    }
    // On a server one statement for as many lines as it can carry writes
    // only the two fields a discount changes and gives the lines back as they
    // are stored then: a keystroke in the discount field of a server's user
    // waited for an update per line and two readings. The prices are the
    // ones computed here, bound as they are, so the cents stay those of the
    // program's own rounding. A statement for fewer lines than a power of two
    // has the places of that power, the last line given again in the rest,
    // so that the connection keeps one statement prepared for specifications
    // of many lengths. A bound value's type is unknown to a server, hence the
    // casts.
    constexpr int valuesPerLine = 5;
    const qsizetype perStatement = StatementBatch::rowsPerStatement(m_db, valuesPerLine);
    const bool several = lines.size() > perStatement;
    const auto statementFor = [&](qsizetype count) {
        const qsizetype places = StatementBatch::keySlots(count, perStatement);
        QString prices;
        QString sums;
        for (qsizetype i = 0; i < places; ++i) {
            prices += QStringLiteral(" WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
            sums += QStringLiteral(" WHEN ? THEN CAST(? AS DOUBLE PRECISION)");
        }
        return preparedStatement(
            m_db, QStringLiteral("UPDATE report SET cena = CASE %1%2 END, summa = CASE %1%3 END WHERE %1 IN (%4) "
                                 "RETURNING %5")
                      .arg(m_key, prices, sums, StatementBatch::marks(places), lineColumns()));
    };
    QList<ReportLine> stored;
    if (several)
        beginTransaction(m_db);
    try {
        StatementBatch::inStatements(
            lines.size(), perStatement, statementFor, [&](QSqlQuery &query, qsizetype first, qsizetype count) {
                QList<ReportLine> batch = lines.mid(first, count);
                const qsizetype places = StatementBatch::keySlots(count, perStatement);
                while (batch.size() < places)
                    batch << batch.last();
                for (const ReportLine &line : std::as_const(batch)) {
                    query.addBindValue(line.id);
                    query.addBindValue(line.cena);
                }
                for (const ReportLine &line : std::as_const(batch)) {
                    query.addBindValue(line.id);
                    query.addBindValue(line.summa);
                }
                for (const ReportLine &line : std::as_const(batch))
                    query.addBindValue(line.id);
                runStatement(m_db, query);
                while (query.next())
                    stored << lineOf(query);
                query.finish();
            });
    } catch (...) {
        if (several)
            m_db.rollback();
        throw;
    }
    if (several)
        commitTransaction(m_db);
    // The lines in the order they were appended, as all() gives them.
    std::sort(stored.begin(), stored.end(),
              [](const ReportLine &a, const ReportLine &b) { return a.id < b.id; });
    return stored;
}

void ReportLines::replaceAll(const QList<ReportLine> &lines)
{
    // The lines go in as one batch: a server's user waited for a statement
    // per line. Should the batch fail, nothing of it stays and the lines are
    // written once more one by one, which finds the failing line, keeps the
    // lines before it and reports that line's own error.
    beginTransaction(m_db);
    try {
        clear();
        QList<QVariantList> rows;
        rows.reserve(lines.size());
        for (const ReportLine &line : lines)
            rows << QVariantList{line.n, line.description, line.code, line.kol,
                                 line.cena, line.summa, line.cenap, line.handmade ? 1 : 0};
        StatementBatch::insertRows(m_db, QStringLiteral("report"),
                                   {QStringLiteral("n"), QStringLiteral("description"), QStringLiteral("code"),
                                    QStringLiteral("kol"), QStringLiteral("cena"), QStringLiteral("summa"),
                                    QStringLiteral("cenap"), QStringLiteral("handmade")},
                                   rows);
    } catch (const CatalogueError &) {
        m_db.rollback();
        replaceLineByLine(lines);
        return;
    }
    commitTransaction(m_db);
}

void ReportLines::replaceLineByLine(const QList<ReportLine> &lines)
{
    beginTransaction(m_db);
    try {
        clear();
        QSqlQuery query = preparedStatement(m_db, QStringLiteral(
            "INSERT INTO report (n, description, code, kol, cena, summa, cenap, handmade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const ReportLine &line : lines) {
            // A server gives up the whole transaction at a failing
            // statement; the savepoint keeps the lines before it there too.
            runUnprepared(m_db, QStringLiteral("SAVEPOINT line"));
            try {
                bindValues(query, line);
                runStatement(m_db, query);
            } catch (...) {
                try {
                    runUnprepared(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT line"));
                } catch (const CatalogueError &) {
                    // The connection is gone: the line's own error tells.
                }
                throw;
            }
            runUnprepared(m_db, QStringLiteral("RELEASE SAVEPOINT line"));
        }
    } catch (...) {
        // What was written before the failing line stays, as a line-by-line
        // save would have left it.
        m_db.commit();
        throw;
    }
    commitTransaction(m_db);
}

} // namespace kvartson
