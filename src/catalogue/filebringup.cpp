#include "catalogue/filebringup.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/migrations.h"
#include "catalogue/sqlscript.h"
#include "catalogue/statement.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QVariant>

#include <utility>

// The statements here read SQLite's own description of a file (its master
// table and the pragma functions): the bring-up is for files only.
namespace kvartson::FileBringUp {

namespace {

struct IndexColumn
{
    QString name;
    bool descending = false;
};

struct WantedIndex
{
    QString name;
    QString table;
    QList<IndexColumn> columns;
};

QString shown(const QString &filePath)
{
    return QDir::toNativeSeparators(filePath);
}

// The indexes of the program's schema, read from its own steps, so that a
// file brought up has what a file the program made has.
QList<WantedIndex> schemaIndexes()
{
    static const QList<WantedIndex> indexes = [] {
        QList<WantedIndex> found;
        const QRegularExpression create(
            QStringLiteral("^CREATE\\s+INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*;?$"),
            QRegularExpression::CaseInsensitiveOption);
        for (int version = 1; version <= Migrations::latestVersion(); ++version) {
            for (const QString &statement :
                 SqlScript::statements(Migrations::script(version, Migrations::Engine::SQLite))) {
                const QRegularExpressionMatch match = create.match(statement.simplified());
                if (!match.hasMatch())
                    continue;
                WantedIndex index{match.captured(1), match.captured(2), {}};
                for (const QString &part : match.captured(3).split(QLatin1Char(','))) {
                    const QStringList words = part.simplified().split(QLatin1Char(' '));
                    index.columns << IndexColumn{
                        words.first(),
                        words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0};
                }
                found << index;
            }
        }
        return found;
    }();
    return indexes;
}

// The columns the steps of the program's schema add to tables of the first
// schema, read from the steps as the indexes are: a file recorded at any
// version, or at none, gets the columns it lacks.
QList<Migrations::AddedColumn> schemaColumns()
{
    static const QList<Migrations::AddedColumn> columns = [] {
        QList<Migrations::AddedColumn> found;
        for (int version = 1; version <= Migrations::latestVersion(); ++version) {
            for (const QString &statement :
                 SqlScript::statements(Migrations::script(version, Migrations::Engine::SQLite))) {
                if (const auto added = Migrations::addedColumnOf(statement))
                    found << *added;
            }
        }
        return found;
    }();
    return columns;
}

QList<QVariantList> rows(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query = preparedStatement(db, statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    runStatement(db, query);
    QList<QVariantList> result;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

// "table", "view" or empty, the file's name as SQLite compares names.
QString kindOf(const QSqlDatabase &db, const QString &name)
{
    const QList<QVariantList> found = rows(
        db, QStringLiteral("SELECT type FROM main.sqlite_master WHERE lower(name) = lower(?) AND type IN ('table', 'view')"),
        {name});
    return found.isEmpty() ? QString() : found.first().first().toString();
}

bool nameTaken(const QSqlDatabase &db, const QString &name)
{
    return !rows(db, QStringLiteral("SELECT name FROM main.sqlite_master WHERE lower(name) = lower(?)"), {name})
                .isEmpty();
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QStringList columns;
    for (const QVariantList &row : rows(db, QStringLiteral("SELECT name FROM main.pragma_table_info(?)"), {table}))
        columns << row.first().toString().toLower();
    return columns;
}

bool contains(const QStringList &lowerNames, const QString &name)
{
    return lowerNames.contains(name.toLower());
}

// Whether an index of the table (not a partial one) begins with the wanted
// columns in the wanted directions, and so serves the same reads.
bool served(const QSqlDatabase &db, const WantedIndex &wanted)
{
    const QList<QVariantList> indexes =
        rows(db, QStringLiteral("SELECT name, partial FROM main.pragma_index_list(?)"), {wanted.table});
    for (const QVariantList &index : indexes) {
        if (index.at(1).toInt() != 0)
            continue;
        const QList<QVariantList> keys = rows(
            db, QStringLiteral("SELECT name, desc FROM main.pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
            {index.at(0)});
        if (keys.size() < wanted.columns.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < wanted.columns.size() && same; ++i) {
            same = keys.at(i).at(0).toString().compare(wanted.columns.at(i).name, Qt::CaseInsensitive) == 0
                   && (keys.at(i).at(1).toInt() != 0) == wanted.columns.at(i).descending;
        }
        if (same)
            return true;
    }
    return false;
}

// A name for a new index that no object of the file has yet.
QString freeName(const QSqlDatabase &db, const QString &name)
{
    QString candidate = name;
    for (int n = 2; nameTaken(db, candidate); ++n)
        candidate = QStringLiteral("%1_%2").arg(name).arg(n);
    return candidate;
}

// The tables of the first schema to which later steps add columns.
QStringList tablesGainingColumns()
{
    QStringList tables;
    for (const Migrations::AddedColumn &added : schemaColumns()) {
        if (!tables.contains(added.table))
            tables << added.table;
    }
    return tables;
}

struct Plan
{
    QStringList columnStatements;
    QStringList addedColumns;  // "column в таблице table"
    QStringList statements;
    QStringList indexedTables;

    bool isEmpty() const { return columnStatements.isEmpty() && statements.isEmpty(); }
};

Plan plan(const QSqlDatabase &db)
{
    Plan result;
    for (const QString &table : tablesGainingColumns()) {
        for (const QString &definition : missingColumns(db, table)) {
            // The program's schema's words, never text from the file.
            result.columnStatements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition);
            result.addedColumns << QStringLiteral("%1 в таблице %2").arg(definition.section(QLatin1Char(' '), 0, 0), table);
        }
    }
    for (const WantedIndex &index : schemaIndexes()) {
        // A table that is a view in the owner's file, or that the file does
        // not have, has nothing to index: what the program reads through the
        // owner's views is the owner's to index.
        if (kindOf(db, index.table) != QLatin1String("table"))
            continue;
        const QStringList columns = columnsOf(db, index.table);
        QStringList parts;
        for (const IndexColumn &column : index.columns) {
            if (!contains(columns, column.name))
                break;
            parts << column.name + (column.descending ? QStringLiteral(" DESC") : QString());
        }
        if (parts.size() != index.columns.size() || served(db, index))
            continue;
        // The names are the program's schema's, never text from the file.
        result.statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                 .arg(freeName(db, index.name), index.table, parts.join(QStringLiteral(", ")));
        if (!result.indexedTables.contains(index.table))
            result.indexedTables << index.table;
    }
    return result;
}

QString counted(const QStringList &names, const QString &one, const QString &many)
{
    return (names.size() == 1 ? one : many) + QLatin1Char(' ') + names.join(QStringLiteral(", "));
}

} // namespace

QStringList missingColumns(const QSqlDatabase &db, const QString &table)
{
    QStringList definitions;
    if (kindOf(db, table) != QLatin1String("table"))
        return definitions;
    const QStringList present = columnsOf(db, table);
    for (const Migrations::AddedColumn &added : schemaColumns()) {
        if (added.table.compare(table, Qt::CaseInsensitive) == 0 && !contains(present, added.column))
            definitions << added.definition;
    }
    return definitions;
}

void check(const QSqlDatabase &db, const QString &filePath, const QList<Requirement> &required)
{
    QStringList missingTables;
    QStringList faults;
    QStringList seen;
    for (const Requirement &requirement : required) {
        const QString table = requirement.table.toLower();
        if (seen.contains(table))
            continue;
        seen << table;
        const QString kind = kindOf(db, table);
        if (kind.isEmpty()) {
            missingTables << requirement.table;
            continue;
        }
        QStringList columns;
        try {
            columns = columnsOf(db, requirement.table);
        } catch (const CatalogueError &error) {
            // An owner's view over a table the file does not have.
            faults << QStringLiteral("%1 не читается (%2)").arg(requirement.table, error.message());
            continue;
        }
        QStringList missingColumns;
        for (const Requirement &same : required) {
            if (same.table.compare(requirement.table, Qt::CaseInsensitive) != 0)
                continue;
            for (const QString &column : same.columns) {
                if (!contains(columns, column) && !missingColumns.contains(column))
                    missingColumns << column;
            }
        }
        if (!missingColumns.isEmpty())
            faults << QStringLiteral("в таблице %1 %2")
                          .arg(requirement.table,
                               counted(missingColumns, QStringLiteral("нет столбца"), QStringLiteral("нет столбцов")));
        bool keyed = false;
        for (const Requirement &same : required)
            keyed = keyed || (same.keyedByRowId && same.table.compare(requirement.table, Qt::CaseInsensitive) == 0);
        if (keyed && kind != QLatin1String("table"))
            faults << QStringLiteral("%1 — представление, а программа пишет в эту таблицу").arg(requirement.table);
        else if (keyed && !QSqlQuery(db).prepare(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(table)))
            faults << QStringLiteral("у таблицы %1 нет ключа строк rowid").arg(requirement.table);
    }
    if (!missingTables.isEmpty() && missingTables.size() == seen.size())
        faults = {QStringLiteral("в файле нет таблиц каталога")};
    else if (!missingTables.isEmpty())
        faults.prepend(counted(missingTables, QStringLiteral("нет таблицы"), QStringLiteral("нет таблиц")));
    if (!faults.isEmpty())
        throw CatalogueError(QStringLiteral("Каталог «%1» не подходит программе: %2")
                                 .arg(shown(filePath), faults.join(QStringLiteral("; "))));
}

void bringUp(QSqlDatabase db, const QString &filePath, const QList<Requirement> &required)
{
    check(db, filePath, required);
    const Plan added = plan(db);
    const bool stepsDue = Migrations::appliedVersion(db) < Migrations::latestVersion();
    if (added.isEmpty() && !stepsDue)
        return;

    QStringList what;
    if (!added.addedColumns.isEmpty())
        what << counted(added.addedColumns, QStringLiteral("столбец"), QStringLiteral("столбцы"));
    if (!added.indexedTables.isEmpty())
        what << QStringLiteral("индексы для поиска в %1")
                    .arg(counted(added.indexedTables, QStringLiteral("таблице"), QStringLiteral("таблицах")));
    if (stepsDue)
        what << QStringLiteral("запись о версии каталога (schema_migrations)");
    const QString needs = what.join(QStringLiteral("; "));

    // Root writes into a file whose owner closed it for writing; the owner's
    // word counts here, not the superuser's rights.
    const QFileInfo file(filePath);
    const QFileInfo folder(file.absolutePath());
    if (!file.isWritable() || !file.permissions().testFlag(QFileDevice::WriteOwner))
        throw CatalogueError(QStringLiteral("Каталог «%1» закрыт для записи, а программе нужно дополнить его: %2")
                                 .arg(shown(filePath), needs));
    if (!folder.isWritable())
        throw CatalogueError(QStringLiteral("Папка «%1» закрыта для записи, а программе нужно дополнить каталог "
                                            "«%2»: %3")
                                 .arg(shown(folder.filePath()), shown(filePath), needs));

    try {
        beginTransaction(db);
        try {
            // The columns first: a pending step finds them there and leaves
            // them be.
            for (const QString &statement : added.columnStatements)
                runStatement(db, statement);
            Migrations::applyPending(db);
            for (const QString &statement : added.statements)
                runStatement(db, statement);
        } catch (...) {
            db.rollback();
            throw;
        }
        commitTransaction(db);
    } catch (const CatalogueError &error) {
        throw CatalogueError(QStringLiteral("Каталог «%1» не удалось дополнить тем, что нужно программе (%2): %3")
                                 .arg(shown(filePath), needs, error.message()));
    }
}

} // namespace kvartson::FileBringUp
