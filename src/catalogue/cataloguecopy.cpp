#include "catalogue/cataloguecopy.h"

#include "catalogue/catalogue.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/migrations.h"
#include "catalogue/statement.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QUuid>

namespace kvartson::CatalogueCopy {

namespace {

// The lists and the valve dialog's maker and voltage of whoever works with
// the catalogue: a session's own on a server (see ServerSession), not part of
// the catalogue that is copied.
bool isWorkingList(const QString &table)
{
    for (const char *name : {"userplate", "uservalve", "report", "vv_brand", "vv_volt"}) {
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList columns;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i).toLower();
    return columns;
}

void copyTable(const QSqlDatabase &from, QSqlDatabase &to, const QString &table)
{
    const QStringList fromColumns = columnsOf(from, table);
    QStringList columns;
    // A server's rowid is made by the server; SQLite's is not a column.
    for (const QString &column : columnsOf(to, table)) {
        if (column != QLatin1String("rowid") && fromColumns.contains(column))
            columns << column;
    }
    if (columns.isEmpty())
        return;
    QStringList names, marks;
    for (const QString &column : std::as_const(columns)) {
        names << to.driver()->escapeIdentifier(column, QSqlDriver::FieldName);
        marks << QStringLiteral("?");
    }
    const QString quotedTable = from.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    QStringList sourceNames;
    for (const QString &column : std::as_const(columns))
        sourceNames << from.driver()->escapeIdentifier(column, QSqlDriver::FieldName);
    QSqlQuery rows = preparedStatement(
        from, QStringLiteral("SELECT %1 FROM %2%3")
                  .arg(sourceNames.join(QStringLiteral(", ")), quotedTable,
                       columns.contains(QLatin1String("id")) ? QStringLiteral(" ORDER BY id") : QString()));
    runStatement(from, rows);
    QSqlQuery insert = preparedStatement(
        to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(to.driver()->escapeIdentifier(table, QSqlDriver::TableName), names.join(QStringLiteral(", ")),
                     marks.join(QStringLiteral(", "))));
    while (rows.next()) {
        for (int i = 0; i < columns.size(); ++i)
            insert.bindValue(i, rows.value(i));
        if (!insert.exec())
            throw CatalogueError(QStringLiteral("%1: %2").arg(table, CatalogueError::textOf(insert.lastError())));
    }
    // New rows on a server go on after the copied keys.
    if (Migrations::engineOf(to) == Migrations::Engine::PostgreSQL && columns.contains(QLatin1String("id"))) {
        QSqlQuery sequence = preparedStatement(
            to, QStringLiteral("SELECT setval(pg_get_serial_sequence(?, 'id'), "
                               "(SELECT coalesce(max(id), 0) + 1 FROM %1), false)")
                    .arg(to.driver()->escapeIdentifier(table, QSqlDriver::TableName)));
        sequence.addBindValue(table);
        runStatement(to, sequence);
    }
}

} // namespace

QStringList tablesOf(const QSqlDatabase &db)
{
    QStringList tables;
    for (const QString &table : db.tables(QSql::Tables)) {
        // Public tables only: a server names others with their schema.
        if (table.contains(QLatin1Char('.')) || table.startsWith(QLatin1String("sqlite_"))
            || table == QLatin1String("schema_migrations") || isWorkingList(table))
            continue;
        tables << table;
    }
    tables.sort();
    return tables;
}

namespace {

bool onServer(const QSqlDatabase &db)
{
    return Migrations::engineOf(db) == Migrations::Engine::PostgreSQL;
}

// A view's definition as its database keeps it: the statement after AS.
// Empty when there is no such view.
QString viewBody(const QSqlDatabase &db, const QString &view)
{
    if (onServer(db)) {
        QSqlQuery query = preparedStatement(db, QStringLiteral(
            "SELECT pg_get_viewdef(c.oid, true) FROM pg_class AS c "
            "WHERE c.relkind = 'v' AND c.relnamespace = 'public'::regnamespace AND c.relname = ?"));
        query.addBindValue(view);
        runStatement(db, query);
        QString body = query.next() ? query.value(0).toString().trimmed() : QString();
        if (body.endsWith(QLatin1Char(';')))
            body.chop(1);
        return body;
    }
    QSqlQuery query = preparedStatement(db, QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"));
    query.addBindValue(view);
    runStatement(db, query);
    const QString statement = query.next() ? query.value(0).toString() : QString();
    // CREATE [TEMP] VIEW [IF NOT EXISTS] name [(columns)] AS body
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+(?:TEMP(?:ORARY)?\\s+)?VIEW\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?"
                       "(?:\"[^\"]+\"|\\[[^\\]]+\\]|`[^`]+`|[\\w.]+)\\s*(\\([^)]*\\))?\\s*AS\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(statement);
    if (!match.hasMatch())
        return {};
    QString body = statement.mid(match.capturedEnd()).trimmed();
    if (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    return match.captured(1).isEmpty() ? body : match.captured(1) + QStringLiteral(" AS ") + body;
}

// Rewrites the words in which the two engines' SQL differs, outside quoted
// texts: SQLite's (and Access's) bracketed and back-quoted names, "==" and
// ifnull() for a server; a server's type casts for SQLite. Whatever else
// differs is found when the carried view is read.
QString translated(const QString &body, bool toServer)
{
    QString result;
    result.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = body.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? body.size() - 1 : end;
            result += body.mid(i, stop - i + 1);
            i = stop;
            continue;
        }
        if (toServer && (c == QLatin1Char('[') || c == QLatin1Char('`'))) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            const qsizetype end = body.indexOf(close, i + 1);
            if (end > i) {
                result += QLatin1Char('"') + body.mid(i + 1, end - i - 1).toLower() + QLatin1Char('"');
                i = end;
                continue;
            }
        }
        if (toServer && c == QLatin1Char('=') && i + 1 < body.size() && body.at(i + 1) == QLatin1Char('=')) {
            result += QLatin1Char('=');
            ++i;
            continue;
        }
        if (!toServer && c == QLatin1Char(':') && i + 1 < body.size() && body.at(i + 1) == QLatin1Char(':')) {
            static const QRegularExpression cast(QStringLiteral(
                "^::\\s*(?:double precision|character varying(?:\\(\\d+\\))?|timestamp with(?:out)? time zone|"
                "\"?\\w+\"?)(?:\\[\\])?"));
            const QRegularExpressionMatch match = cast.match(QStringView(body).mid(i));
            if (match.hasMatch()) {
                i += match.capturedLength() - 1;
                continue;
            }
        }
        result += c;
    }
    if (toServer) {
        static const QRegularExpression ifnull(QStringLiteral("\\bifnull\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);
        result.replace(ifnull, QStringLiteral("coalesce("));
    }
    return result;
}

// The catalogue's own views, as its owner defined them in the source, in
// place of the schema's defaults. A definition that the target cannot run
// stops the copy, naming the view.
void carryViews(const QSqlDatabase &from, QSqlDatabase &to)
{
    const bool toServer = onServer(to);
    for (const char *name : {"block1", "block0", "tank", "poppet", "valve"}) {
        const QString view = QLatin1String(name);
        const QString body = viewBody(from, view);
        if (body.isEmpty())
            throw CatalogueError(QStringLiteral("Вид «%1»: в источнике нет его определения").arg(view));
        const QString carried = onServer(from) == toServer ? body : translated(body, toServer);
        try {
            runUnprepared(to, QStringLiteral("DROP VIEW %1").arg(view));
            runUnprepared(to, QStringLiteral("CREATE VIEW %1 AS %2").arg(view, carried));
            // A view over a session's lists reads them as the login that
            // reads the view (see 0003_row_owners).
            if (toServer)
                runUnprepared(to, QStringLiteral("ALTER VIEW %1 SET (security_invoker = true)").arg(view));
            // SQLite checks a view only when it is read.
            runUnprepared(to, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(view));
        } catch (const CatalogueError &error) {
            throw CatalogueError(QStringLiteral("Вид «%1» не переносится: %2\n%3").arg(view, error.message(), body));
        }
    }
}

} // namespace

void copy(const QSqlDatabase &from, QSqlDatabase to)
{
    if (Migrations::appliedVersion(from) == 0)
        throw CatalogueError(QStringLiteral("%1: нет каталога для копирования").arg(from.databaseName()));
    if (Migrations::appliedVersion(to) != 0)
        throw CatalogueError(QStringLiteral("%1: в базе уже есть каталог").arg(to.databaseName()));
    Migrations::refuseNewer(Migrations::appliedVersion(from), from.databaseName());
    const QStringList sourceTables = tablesOf(from);
    // The source is read at one moment, whoever changes it meanwhile: a
    // server's snapshot, or SQLite's read transaction.
    QSqlDatabase source = from;
    beginTransaction(source);
    try {
        if (onServer(source))
            runUnprepared(source, QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
        // The schema, the rows and the views go in together or not at all
        // (both engines change a schema inside a transaction).
        beginTransaction(to);
        try {
            Migrations::applyPending(to);
            for (const QString &table : tablesOf(to)) {
                if (sourceTables.contains(table, Qt::CaseInsensitive))
                    copyTable(from, to, table);
            }
            carryViews(from, to);
            commitTransaction(to);
        } catch (...) {
            to.rollback();
            throw;
        }
    } catch (...) {
        source.rollback();
        throw;
    }
    source.rollback();
}

void copy(const CatalogueLocation &from, const CatalogueLocation &to)
{
    if (!to.isServer() && QFile::exists(to.filePath))
        throw CatalogueError(QStringLiteral("%1 уже есть").arg(to.shown()));
    const QString suffix = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString source = QStringLiteral("copy-from-") + suffix;
    const QString target = QStringLiteral("copy-to-") + suffix;
    bool made = false;
    try {
        {
            QSqlDatabase fromDb = Catalogue::openConnection(from, source);
            QSqlDatabase toDb = Catalogue::openConnection(to, target, to.isServer());
            made = !to.isServer();
            copy(fromDb, toDb);
        }
        QSqlDatabase::removeDatabase(source);
        QSqlDatabase::removeDatabase(target);
    } catch (...) {
        QSqlDatabase::removeDatabase(source);
        QSqlDatabase::removeDatabase(target);
        if (made)
            QFile::remove(to.filePath);
        throw;
    }
}

} // namespace kvartson::CatalogueCopy
