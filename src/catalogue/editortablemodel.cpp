/*
 * Holds one catalogue table's rows in memory for an editable grid, limited to a fixed set of six
 * known fields, of which only those the table has take part, and writes edits back at once. load
 * reads every row with its row key, in key order; one row at a time may be edited: setData
 * collects typed values per column in m_pending and m_changed for m_editRow, and store converts
 * them and writes them with an INSERT or with an UPDATE that holds the row as read. A store
 * refused because the row changed meanwhile leaves the edit pending until cancel drops it and
 * re-reads the row. load must come before any edit, since quoting and statements use the
 * connection it keeps; clear drops that connection again.
 */
#include "catalogue/editortablemodel.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/statement.h"
#include "common/numbers.h"

#include <QLocale>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <limits>

namespace kvartson {

// The fixed columns, indexed by the model's column constants (IdType, Euro, Stock and the rest),
// each with its field name, its header title and a further number; built once, on the first call.
const std::array<EditorTableModel::ColumnInfo, EditorTableModel::ColumnCount> &EditorTableModel::columns()
{
    static const std::array<ColumnInfo, ColumnCount> list{{
        {"id_type", "Тип", 43},
        {"brand", "Производитель", 86},
        {"code", "Код", 405},
        {"description", "Описание", 359},
        {"euro", "Цена евро", 0},
        {"stock", "Склад", 0},
    }};
    return list;
}

EditorTableModel::EditorTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QString EditorTableModel::quoted(const QString &identifier) const
{
    // Uses the connection kept by load, so it is only meaningful after load.
    return m_db.driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
}

// The row key comes first and the present fields follow in column order; every reader relies on
// this: value(0) is the key and each present column takes the next field. Example: with brand
// missing, the fields are key, id_type, code, description, so code is field 2.
QString EditorTableModel::selectList() const
{
    QStringList names{m_rowKey};
    for (int column = 0; column < ColumnCount; ++column) {
        if (m_present[column])
            names << quoted(QLatin1String(columns()[column].field));
    }
    return names.join(QStringLiteral(", "));
}

void EditorTableModel::load(const QSqlDatabase &db, const QString &table)
{
    // A pending edit is dropped here without being stored, and the whole read sits inside one
    // model reset.
    reopenIfLost(db);
    beginResetModel();
    m_db = db;
    m_table = table;
    m_rowKey = rowKeyColumn(db, table);
    m_rows.clear();
    m_editRow = -1;
    m_inserting = false;
    m_changedElsewhere = false;
    // The field types read here decide later which columns are numeric and how typed text is
    // converted; a missing field gets UnknownType.
    const QSqlRecord record = db.record(table);
    for (int column = 0; column < ColumnCount; ++column) {
        const int field = record.indexOf(QLatin1String(columns()[column].field));
        m_present[column] = field >= 0;
        m_types[column] = field >= 0 ? QMetaType::Type(record.field(field).metaType().id()) : QMetaType::UnknownType;
    }
    // On any failure the table name is cleared and the reset is ended before rethrowing, so
    // attached views never stay in the middle of a reset.
    try {
        loadTypeChoices();
    } catch (...) {
        m_table.clear();
        endResetModel();
        throw;
    }
    // The table's own order, the order its rows were stored in. Said, not
    // left to the engine: a server returns a row it has updated after the
    // others, and SQLite may read a table through an index in that index's
    // order.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(selectList(), m_db.driver()->escapeIdentifier(table, QSqlDriver::TableName), m_rowKey))) {
        const QSqlError error = query.lastError();
        m_table.clear();
        endResetModel();
        throw CatalogueError(error);
    }
    // The field counter only advances for present columns, matching the order of selectList.
    while (query.next()) {
        Row row;
        row.rowId = query.value(0);
        int field = 1;
        for (int column = 0; column < ColumnCount; ++column) {
            if (m_present[column])
                row.values[column] = query.value(field++);
        }
        m_rows << row;
    }
    endResetModel();
}

// Unlike load, this also empties the present flags and the type choices, so nothing of the old
// table shows.
void EditorTableModel::clear()
{
    beginResetModel();
    // The catalogue removes its connection at the end; no copy may outlive it.
    m_db = QSqlDatabase();
    m_table.clear();
    m_rows.clear();
    m_editRow = -1;
    m_inserting = false;
    m_changedElsewhere = false;
    m_present.fill(false);
    m_typeChoices.clear();
    endResetModel();
}

// Only the three tables listed, matched without letter case and only when id_type is present, get
// a list of type names; for any other table the list stays empty and the grid shows id_type as its
// raw value. Rows with a null key are skipped. A failing query throws.
void EditorTableModel::loadTypeChoices()
{
    struct TypeTable
    {
        const char *table;
        const char *typeTable;
        const char *key;
        const char *name;
    };
    static const TypeTable typeTables[] = {
        {"motor", "motortype", "id", "type"},
        {"pump", "pumptype", "type", "description"},
        {"tankall", "tanktype", "id", "type"},
    };
    m_typeChoices.clear();
    if (!m_present[IdType])
        return;
    for (const TypeTable &types : typeTables) {
        if (m_table.compare(QLatin1String(types.table), Qt::CaseInsensitive) != 0)
            continue;
        // A type table holds a handful of rows: all of them make the list.
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        const QString key = quoted(QLatin1String(types.key));
        if (!query.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                            .arg(key, quoted(QLatin1String(types.name)),
                                 m_db.driver()->escapeIdentifier(QLatin1String(types.typeTable),
                                                                 QSqlDriver::TableName))))
            throw CatalogueError(m_db, query.lastError());
        while (query.next()) {
            if (!query.value(0).isNull())
                m_typeChoices.append({query.value(0), query.value(1).toString()});
        }
    }
}

QString EditorTableModel::typeName(const QVariant &key) const
{
    // Keys are compared as text, so an integer 3 read from the table matches a text "3" from the
    // type table.
    for (const TypeChoice &choice : m_typeChoices) {
        if (choice.key.toString() == key.toString())
            return choice.name;
    }
    // A key that names no type shows as the number it is.
    return key.toString();
}

bool EditorTableModel::hasField(int column) const
{
    return column >= 0 && column < ColumnCount && m_present[column];
}

bool EditorTableModel::hasPendingChanges() const
{
    // True only when some column was actually typed into; a freshly appended, untouched row gives
    // false.
    return isEditing() && std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end();
}

bool EditorTableModel::isNumeric(int column) const
{
    // Driven by the types found at load, so an absent field (UnknownType) is never numeric.
    switch (m_types[column]) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool EditorTableModel::isWholeNumber(int column) const
{
    return m_types[column] == QMetaType::Int || m_types[column] == QMetaType::LongLong;
}

int EditorTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EditorTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EditorTableModel::shownValue(int row, int column) const
{
    // A pending value hides the stored one only in the row being edited, and only for the columns
    // typed into.
    if (row == m_editRow && m_changed[column])
        return m_pending[column];
    return m_rows[row].values[column];
}

QVariant EditorTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || !m_present[index.column()])
        return QVariant();
    const int column = index.column();
    const QVariant value = shownValue(index.row(), column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Stock shows no text, only its check box through CheckStateRole.
        if (column == Stock)
            return QVariant();
        if (value.isNull())
            return QString();
        if (column == IdType && role == Qt::DisplayRole && !m_typeChoices.isEmpty())
            return typeName(value);
        // Prices read as money, "27,50" beside "31,00"; the edit field keeps
        // every digit, so that editing never rounds a price.
        if (column == Euro && role == Qt::DisplayRole
            && (value.userType() == QMetaType::Double || value.userType() == QMetaType::LongLong
                || value.userType() == QMetaType::Int))
            return QLocale().toString(value.toDouble(), 'f', 2);
        if (value.userType() == QMetaType::Double)
            return Numbers::show(value.toDouble());
        return value.toString();
    case Qt::CheckStateRole:
        if (column != Stock)
            return QVariant();
        return value.toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // id_type is right-aligned only while it shows its raw number, not a type name.
        if (isNumeric(column) && !(column == IdType && !m_typeChoices.isEmpty()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool EditorTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || !m_present[index.column()])
        return false;
    const int row = index.row();
    const int column = index.column();
    // Only one row can hold pending values: a change to another row is refused, so the caller has
    // to store or cancel first.
    if (m_editRow >= 0 && m_editRow != row)
        return false;
    QVariant newValue;
    if (column == Stock) {
        if (role != Qt::CheckStateRole)
            return false;
        // Qt::Checked stores 1; Unchecked (and PartiallyChecked) store 0.
        newValue = value.toInt() == Qt::Checked ? 1 : 0;
        if (shownValue(row, column) == newValue)
            return true;
    } else {
        if (role != Qt::EditRole)
            return false;
        // Retyping the text already shown changes nothing and starts no edit; other values are
        // kept as text until valueToStore converts them.
        if (data(index, Qt::EditRole).toString() == value.toString())
            return true;
        newValue = value.toString();
    }
    // The first change of a row starts its edit: stale flags are cleared and the vertical header
    // is told, so the row indicator appears.
    if (m_editRow < 0) {
        m_editRow = row;
        m_changed.fill(false);
        m_pending.fill(QVariant());
        emit headerDataChanged(Qt::Vertical, row, row);
    }
    m_pending[column] = newValue;
    m_changed[column] = true;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags EditorTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Missing fields can be selected but not edited or checked.
    if (!m_present[index.column()])
        return result;
    if (index.column() == Stock)
        return result | Qt::ItemIsUserCheckable;
    return result | Qt::ItemIsEditable;
}

QVariant EditorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= ColumnCount)
            return QVariant();
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(columns()[section].title);
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignCenter);
        return QVariant();
    }
    // The row indicator: a new row and a changed, not yet stored row.
    if (role == Qt::DisplayRole)
        return section == m_editRow ? QString(m_inserting ? QStringLiteral("*") : QStringLiteral("✎")) : QString();
    return QVariant();
}

int EditorTableModel::appendRow()
{
    // A pending edit is stored first; if that throws, no row is appended.
    if (isEditing())
        store();
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    // The new row has a null key until store reads back the key the database gave it; untouched,
    // it is removed again by store or cancel.
    m_rows << Row{};
    m_editRow = row;
    m_inserting = true;
    m_changed.fill(false);
    m_pending.fill(QVariant());
    endInsertRows();
    emit headerDataChanged(Qt::Vertical, row, row);
    return row;
}

QVariant EditorTableModel::valueToStore(int column, const QVariant &value) const
{
    // Non-text values (such as Stock's 1 or 0) pass unchanged. Empty text becomes NULL in a text
    // column; blank text becomes NULL in a numeric one.
    if (value.userType() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    if (!isNumeric(column))
        return text.isEmpty() ? QVariant() : QVariant(text);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant();
    if (m_types[column] == QMetaType::Double) {
        // A typed full stop counts as the decimal separator.
        QString localised = trimmed;
        // So "27.5" reads as 27.5 where the locale's separator is a comma; Numbers::read's error
        // is replaced by one quoting the text as typed.
        localised.replace(QLatin1Char('.'), QLocale().decimalPoint());
        try {
            return Numbers::read(localised);
        } catch (const UserError &) {
            throw UserError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        }
    }
    // Whole-number and Bool columns take an integer within int's range: "3000000000" and "2.5" are
    // both refused with a UserError.
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        throw UserError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return number;
}

QString EditorTableModel::changedElsewhereMessage()
{
    return QStringLiteral("Запись изменена другим пользователем. Отмените правку (Esc), чтобы перечитать её");
}

namespace {

QString rowGoneMessage()
{
    return QStringLiteral("Row cannot be located for updating. "
                          "Some values may have been changed since it was last read");
}

} // namespace

std::optional<EditorTableModel::Row> EditorTableModel::readRow(const QVariant &rowId) const
{
    // Reads one row by its key with the same column list as load; no such row gives nullopt, a
    // failing statement throws.
    reopenIfLost(m_db);
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                           .arg(selectList(), m_db.driver()->escapeIdentifier(m_table, QSqlDriver::TableName),
                                m_rowKey)))
        throw CatalogueError(m_db, query.lastError());
    query.addBindValue(rowId);
    if (!query.exec())
        throw CatalogueError(m_db, query.lastError());
    if (!query.next())
        return std::nullopt;
    Row row;
    row.rowId = rowId;
    int field = 1;
    for (int column = 0; column < ColumnCount; ++column) {
        if (m_present[column])
            row.values[column] = query.value(field++);
    }
    return row;
}

// Exactly as read: a text that differs only in letter case counts as changed,
// though the catalogue's collation would call it equal.
bool EditorTableModel::sameAsRead(const Row &stored, const Row &read) const
{
    // NULL matches only NULL; other values are compared as text, so an integer 5 and a text "5"
    // count as the same.
    for (int column = 0; column < ColumnCount; ++column) {
        if (!m_present[column])
            continue;
        const QVariant &now = stored.values[column];
        const QVariant &then = read.values[column];
        if (now.isNull() != then.isNull() || (!now.isNull() && now.toString() != then.toString()))
            return false;
    }
    return true;
}

void EditorTableModel::refuseStore(const QVariant &rowId)
{
    // Always throws. The flag makes a later cancel re-read the row; a row that no longer exists
    // gets its own message.
    m_changedElsewhere = true;
    if (!readRow(rowId))
        throw CatalogueError(rowGoneMessage());
    throw CatalogueError(changedElsewhereMessage());
}

void EditorTableModel::store()
{
    if (!isEditing())
        return;
    // Only typed columns are written; a conversion error thrown here leaves the edit pending and
    // nothing executed.
    QStringList names;
    QVariantList values;
    for (int column = 0; column < ColumnCount; ++column) {
        if (!m_changed[column])
            continue;
        names << quoted(QLatin1String(columns()[column].field));
        values << valueToStore(column, m_pending[column]);
    }
    if (names.isEmpty()) {
        // Leaving a row that was never typed into stores nothing.
        if (m_inserting)
            cancel();
        else
            endEditing();
        return;
    }
    const QString table = m_db.driver()->escapeIdentifier(m_table, QSqlDriver::TableName);
    reopenIfLost(m_db);
    QSqlQuery query(m_db);
    QVariant rowId = m_rows[m_editRow].rowId;
    if (m_inserting) {
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        // returningRowKey makes the insert hand back the new row's key, read by query.next after
        // exec.
        if (!query.prepare(returningRowKey(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(table, names.join(QStringLiteral(", ")),
                                                    marks.join(QStringLiteral(", "))),
                                           m_rowKey)))
            throw CatalogueError(m_db, query.lastError());
    } else {
        // Someone else's store since the row was read refuses this one. The
        // check before the update tells letter case apart; the update's own
        // condition holds the row as read until it is written, so a store
        // between the check and the update is not overwritten either.
        const std::optional<Row> stored = readRow(rowId);
        if (!stored || !sameAsRead(*stored, m_rows[m_editRow]))
            refuseStore(rowId);
        QStringList sets;
        for (const QString &name : std::as_const(names))
            sets << name + QStringLiteral(" = ?");
        // Every present field must still equal its value as read, IS NOT DISTINCT FROM letting
        // NULL match NULL.
        QStringList asRead{m_rowKey + QStringLiteral(" = ?")};
        for (int column = 0; column < ColumnCount; ++column) {
            if (m_present[column])
                asRead << quoted(QLatin1String(columns()[column].field)) + QStringLiteral(" IS NOT DISTINCT FROM ?");
        }
        if (!query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                               .arg(table, sets.join(QStringLiteral(", ")), asRead.join(QStringLiteral(" AND ")))))
            throw CatalogueError(m_db, query.lastError());
    }
    // Bind order follows the placeholders: the SET values, then the key, then each present field's
    // value as read, in column order.
    for (const QVariant &value : std::as_const(values))
        query.addBindValue(value);
    if (!m_inserting) {
        query.addBindValue(rowId);
        for (int column = 0; column < ColumnCount; ++column) {
            if (m_present[column])
                query.addBindValue(m_rows[m_editRow].values[column]);
        }
    }
    if (!query.exec())
        throw CatalogueError(m_db, query.lastError());
    if (m_inserting) {
        rowId = query.next() ? query.value(0) : QVariant();
        query.finish();
    } else if (query.numRowsAffected() == 0) {
        refuseStore(rowId);
    }
    // The stored row is re-read so the grid shows what the database holds; when it cannot be
    // found, only the key remains, with every value null.
    const int row = m_editRow;
    if (const std::optional<Row> stored = readRow(rowId))
        m_rows[row] = *stored;
    else
        m_rows[row] = Row{rowId, {}};
    endEditing();
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void EditorTableModel::endEditing()
{
    // Resets every piece of edit state; the row and its indicator are repainted only when a row
    // was being edited.
    const int row = m_editRow;
    m_editRow = -1;
    m_inserting = false;
    m_changedElsewhere = false;
    m_changed.fill(false);
    m_pending.fill(QVariant());
    if (row >= 0) {
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        emit headerDataChanged(Qt::Vertical, row, row);
    }
}

void EditorTableModel::cancel()
{
    if (!isEditing())
        return;
    // An inserted row was never written, so it only leaves the model; the edit row is unset before
    // the removal signals go out.
    if (m_inserting) {
        const int row = m_editRow;
        m_editRow = -1;
        m_inserting = false;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        return;
    }
    // The flag is taken before endEditing clears it: only a store refused as changed elsewhere
    // leads to re-reading the row.
    const int row = m_editRow;
    const bool changedElsewhere = m_changedElsewhere;
    endEditing();
    if (changedElsewhere)
        reloadRow(row);
}

void EditorTableModel::reloadRow(int row)
{
    // A row without a key, never stored, cannot be re-read and is left alone.
    if (row < 0 || row >= rowCount() || m_rows[row].rowId.isNull())
        return;
    if (row == m_editRow)
        endEditing();
    if (const std::optional<Row> stored = readRow(m_rows[row].rowId)) {
        m_rows[row] = *stored;
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        return;
    }
    // Someone else deleted it.
    if (m_editRow > row)
        --m_editRow;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void EditorTableModel::removeRowNow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // A pending insert on this row is just cancelled, a pending edit of this row is dropped, and a
    // pending edit of another row is stored first, which may throw and so stop the delete.
    if (row == m_editRow) {
        if (m_inserting) {
            cancel();
            return;
        }
        endEditing();
    } else if (isEditing()) {
        store();
    }
    reopenIfLost(m_db);
    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                           .arg(m_db.driver()->escapeIdentifier(m_table, QSqlDriver::TableName), m_rowKey)))
        throw CatalogueError(m_db, query.lastError());
    query.addBindValue(m_rows[row].rowId);
    if (!query.exec())
        throw CatalogueError(m_db, query.lastError());
    // The row leaves the model only after the database deleted it; a failing DELETE throws and
    // keeps it shown.
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

} // namespace kvartson
