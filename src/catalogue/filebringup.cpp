#include "catalogue/filebringup.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/migrations.h"
#include "catalogue/sqlscript.h"
#include "catalogue/statement.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include <utility>

// The statements here read SQLite's own description of a file (its master
// table and the pragma functions): the bring-up is for files only.
namespace kvartson::FileBringUp {

namespace {

using Migrations::IndexColumn;
using WantedIndex = Migrations::CreatedIndex;

QString shown(const QString &filePath)
{
    return QDir::toNativeSeparators(filePath);
}

// The indexes of the program's schema, and the columns its steps add to
// tables of the first schema, read from its own steps, so that a file brought
// up has what a file the program made has, whatever version it was recorded
// at, or at none.
struct SchemaAdditions
{
    QList<WantedIndex> indexes;
    QList<Migrations::AddedColumn> columns;
};

const SchemaAdditions &schemaAdditions()
{
    static const SchemaAdditions additions = [] {
        SchemaAdditions found;
        for (int version = 1; version <= Migrations::latestVersion(); ++version) {
            for (const QString &statement :
                 SqlScript::statements(Migrations::script(version, Migrations::Engine::SQLite))) {
                if (const auto index = Migrations::createdIndexOf(statement))
                    found.indexes << *index;
                else if (const auto added = Migrations::addedColumnOf(statement))
                    found.columns << *added;
            }
        }
        return found;
    }();
    return additions;
}

const QList<WantedIndex> &schemaIndexes()
{
    return schemaAdditions().indexes;
}

const QList<Migrations::AddedColumn> &schemaColumns()
{
    return schemaAdditions().columns;
}

QList<QVariantList> rows(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {})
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
    // A row that could not be read (a view over a missing table among many
    // objects) ends the rows early: that is a failure, not the last row.
    if (query.lastError().isValid())
        throw CatalogueError(db, query.lastError());
    return result;
}

// Names as SQLite compares them: its lower() folds ASCII letters only.
QString folded(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return result;
}

struct FileIndex
{
    QString name;
    bool partial = false;
    QList<QVariantList> keys;  // name, desc of each key column in order
};

// What the file says of its tables, views, columns and indexes, read in a
// few statements on every start rather than a few for each table and index
// the program knows: the answers are the same as the file's own pragmas give
// one object at a time. A view that cannot be read (over a table the file
// lacks) makes the statement over every object fail; the columns are then
// read one object at a time, and that view's fault is named as before.
class FileSchema
{
public:
    explicit FileSchema(const QSqlDatabase &db)
        : m_db(db)
    {
        for (const QVariantList &row : rows(db, QStringLiteral("SELECT type, name FROM main.sqlite_master"))) {
            const QString type = row.at(0).toString();
            const QString name = folded(row.at(1).toString());
            m_names.insert(name);
            if ((type == QLatin1String("table") || type == QLatin1String("view")) && !m_kinds.contains(name))
                m_kinds.insert(name, type);
        }
        try {
            for (const QVariantList &row : rows(db, QStringLiteral("SELECT m.name, p.name FROM main.sqlite_master AS m "
                                                                  "JOIN main.pragma_table_info(m.name) AS p "
                                                                  "WHERE m.type IN ('table', 'view')"))) {
                m_columns[folded(row.at(0).toString())] << row.at(1).toString().toLower();
            }
            m_columnsRead = true;
        } catch (const CatalogueError &) {
            m_columns.clear();
        }
    }

    // "table", "view" or empty.
    QString kindOf(const QString &name) const { return m_kinds.value(folded(name)); }

    bool nameTaken(const QString &name) const { return m_names.contains(folded(name)); }

    // Lower-case column names. Throws CatalogueError for a view that cannot
    // be read.
    QStringList columnsOf(const QString &table) const
    {
        if (m_columnsRead)
            return m_columns.value(folded(table));
        QStringList columns;
        for (const QVariantList &row :
             rows(m_db, QStringLiteral("SELECT name FROM main.pragma_table_info(?)"), {table}))
            columns << row.first().toString().toLower();
        return columns;
    }

    QList<FileIndex> indexesOf(const QString &table) const
    {
        if (!m_indexesRead) {
            m_indexesRead = true;
            const QList<QVariantList> found =
                rows(m_db, QStringLiteral("SELECT m.name, i.name, i.partial, x.name, x.desc "
                                          "FROM main.sqlite_master AS m "
                                          "JOIN main.pragma_index_list(m.name) AS i "
                                          "JOIN main.pragma_index_xinfo(i.name) AS x "
                                          "WHERE m.type = 'table' AND x.key = 1 "
                                          "ORDER BY m.name, i.seq, x.seqno"));
            for (const QVariantList &row : found) {
                QList<FileIndex> &indexes = m_indexes[folded(row.at(0).toString())];
                if (indexes.isEmpty() || indexes.constLast().name != row.at(1).toString())
                    indexes << FileIndex{row.at(1).toString(), row.at(2).toInt() != 0, {}};
                indexes.last().keys << QVariantList{row.at(3), row.at(4)};
            }
        }
        return m_indexes.value(folded(table));
    }

private:
    QSqlDatabase m_db;
    QHash<QString, QString> m_kinds;
    QSet<QString> m_names;
    QHash<QString, QStringList> m_columns;
    bool m_columnsRead = false;
    mutable QHash<QString, QList<FileIndex>> m_indexes;
    mutable bool m_indexesRead = false;
};

bool contains(const QStringList &lowerNames, const QString &name)
{
    return lowerNames.contains(name.toLower());
}

// Whether an index of the table (not a partial one) begins with the wanted
// columns in the wanted directions, and so serves the same reads.
bool served(const FileSchema &schema, const WantedIndex &wanted)
{
    for (const FileIndex &index : schema.indexesOf(wanted.table)) {
        if (index.partial)
            continue;
        const QList<QVariantList> &keys = index.keys;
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
QString freeName(const FileSchema &schema, const QString &name)
{
    QString candidate = name;
    for (int n = 2; schema.nameTaken(candidate); ++n)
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

QStringList missingColumns(const FileSchema &schema, const QString &table)
{
    QStringList definitions;
    if (schema.kindOf(table) != QLatin1String("table"))
        return definitions;
    const QStringList present = schema.columnsOf(table);
    for (const Migrations::AddedColumn &added : schemaColumns()) {
        if (added.table.compare(table, Qt::CaseInsensitive) == 0 && !contains(present, added.column))
            definitions << added.definition;
    }
    return definitions;
}

Plan plan(const FileSchema &schema)
{
    Plan result;
    for (const QString &table : tablesGainingColumns()) {
        for (const QString &definition : missingColumns(schema, table)) {
            // The program's schema's words, never text from the file.
            result.columnStatements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, definition);
            result.addedColumns << QStringLiteral("%1 в таблице %2").arg(definition.section(QLatin1Char(' '), 0, 0), table);
        }
    }
    for (const WantedIndex &index : schemaIndexes()) {
        // A table that is a view in the owner's file, or that the file does
        // not have, has nothing to index: what the program reads through the
        // owner's views is the owner's to index.
        if (schema.kindOf(index.table) != QLatin1String("table"))
            continue;
        const QStringList columns = schema.columnsOf(index.table);
        QStringList parts;
        for (const IndexColumn &column : index.columns) {
            if (!contains(columns, column.name))
                break;
            parts << column.name + (column.descending ? QStringLiteral(" DESC") : QString());
        }
        if (parts.size() != index.columns.size() || served(schema, index))
            continue;
        // The names are the program's schema's, never text from the file.
        result.statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                 .arg(freeName(schema, index.name), index.table, parts.join(QStringLiteral(", ")));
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
    return missingColumns(FileSchema(db), table);
}

namespace {

void check(const QSqlDatabase &db, const FileSchema &schema, const QString &filePath,
           const QList<Requirement> &required)
{
    QStringList missingTables;
    QStringList faults;
    QStringList seen;
    for (const Requirement &requirement : required) {
        const QString table = requirement.table.toLower();
        if (seen.contains(table))
            continue;
        seen << table;
        const QString kind = schema.kindOf(table);
        if (kind.isEmpty()) {
            missingTables << requirement.table;
            continue;
        }
        QStringList columns;
        try {
            columns = schema.columnsOf(requirement.table);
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

} // namespace

void check(const QSqlDatabase &db, const QString &filePath, const QList<Requirement> &required)
{
    check(db, FileSchema(db), filePath, required);
}

void bringUp(QSqlDatabase db, const QString &filePath, const QList<Requirement> &required)
{
    const FileSchema schema(db);
    check(db, schema, filePath, required);
    const Plan added = plan(schema);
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
