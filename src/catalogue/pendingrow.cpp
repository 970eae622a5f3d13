/*
 * Holds one row of a scratch list as a one-row table model. startNew or startEditing fills the
 * values and marks the row pending, and bound fields read and write those values through data and
 * setData. store then hands the whole row to ScratchRows: with no row key it is appended, with a
 * key that row is updated.
 */
#include "catalogue/pendingrow.h"

#include "catalogue/dataset.h"

namespace kvartson {

PendingRow::PendingRow(ScratchRows::List list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list), m_columns(ScratchRows::columns(list))
{
}

void PendingRow::startNew()
{
    m_values.clear();
    m_stored.clear();
    m_rowKey = QVariant();
    m_pending = true;
    announce();
}

void PendingRow::startEditing(const Dataset *scratch)
{
    m_values.clear();
    // Only the list's own columns are copied, and m_stored keeps this first copy so that
    // storedValue can still give the values the row had when editing began.
    for (const QString &column : std::as_const(m_columns))
        m_values.insert(column, scratch->value(column));
    m_stored = m_values;
    m_rowKey = scratch->value(QLatin1String(Dataset::RowIdColumn));
    m_pending = true;
    announce();
}

void PendingRow::discard()
{
    m_values.clear();
    m_stored.clear();
    m_rowKey = QVariant();
    m_pending = false;
    announce();
}

void PendingRow::setValue(const QString &column, const QVariant &value)
{
    const int section = columnOf(column);
    // A column the list does not have is ignored; otherwise dataChanged for that one cell lets a
    // bound field show the new value.
    if (section < 0)
        return;
    m_values.insert(column, value);
    emit dataChanged(index(0, section), index(0, section));
}

void PendingRow::store(ScratchRows &rows)
{
    if (!m_pending)
        return;
    QVariantHash values;
    // Every column is written, a column never set going as a null value, so an update replaces all
    // of the row's columns.
    for (const QString &column : std::as_const(m_columns))
        values.insert(column, m_values.value(column));
    if (m_rowKey.isNull())
        rows.append(m_list, values);
    else
        rows.update(m_list, m_rowKey, values);
    // Cleared only after the write returns, so a throw from append or update leaves the row
    // pending.
    m_pending = false;
}

void PendingRow::announce()
{
    // A reset rather than dataChanged, since every column may have changed: anything bound to the
    // model reads all its fields again.
    beginResetModel();
    endResetModel();
}

int PendingRow::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

int PendingRow::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PendingRow::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() != 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant value = m_values.value(m_columns.value(index.column()));
    // A field shows an empty text for no value.
    if (value.isNull() && m_columns.value(index.column()) == QLatin1String("kol"))
        return QString();
    return value;
}

bool PendingRow::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() != 0 || role != Qt::EditRole)
        return false;
    const QString column = m_columns.value(index.column());
    QVariant stored = value;
    // kol is parsed, so " 12 " stores 12 and "x" or "" stores null; any other empty text is also
    // stored as null rather than as an empty string.
    if (column == QLatin1String("kol"))
        stored = quantityFromText(value.toString());
    else if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        stored = QVariant();
    // A value written by a bound field is already shown there: announcing it
    // would make the binding set the field again, and a list keyed by a text
    // that several catalogue rows share would move to the first of them.
    m_values.insert(column, stored);
    return true;
}

Qt::ItemFlags PendingRow::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant quantityFromText(const QString &text)
{
    bool ok = false;
    const int quantity = text.trimmed().toInt(&ok);
    return ok ? QVariant(quantity) : QVariant();
}

} // namespace kvartson
