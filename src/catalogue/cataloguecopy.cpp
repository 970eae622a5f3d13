#include "catalogue/cataloguecopy.h"

#include "catalogue/catalogue.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/migrations.h"
#include "catalogue/statement.h"

#include <QFile>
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

void copy(const QSqlDatabase &from, QSqlDatabase to)
{
    if (Migrations::appliedVersion(from) == 0)
        throw CatalogueError(QStringLiteral("%1: нет каталога для копирования").arg(from.databaseName()));
    if (Migrations::appliedVersion(to) != 0)
        throw CatalogueError(QStringLiteral("%1: в базе уже есть каталог").arg(to.databaseName()));
    Catalogue::createIn(to);
    const QStringList sourceTables = tablesOf(from);
    beginTransaction(to);
    try {
        for (const QString &table : tablesOf(to)) {
            if (sourceTables.contains(table, Qt::CaseInsensitive))
                copyTable(from, to, table);
        }
        commitTransaction(to);
    } catch (...) {
        to.rollback();
        throw;
    }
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
