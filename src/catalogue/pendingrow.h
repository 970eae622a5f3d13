#pragma once

#include "catalogue/scratchrows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QVariant>

namespace kvartson {

class Dataset;

// The one row of a scratch list that a dialog is adding or changing, as a
// one-row model: the dialog's fields are bound to its columns through a
// QDataWidgetMapper, and nothing reaches the database until store(). A new
// row goes to the end of the list; a row being changed keeps its place.
class PendingRow : public QAbstractTableModel
{
    Q_OBJECT

public:
    PendingRow(ScratchRows::List list, QObject *parent = nullptr);

    ScratchRows::List list() const { return m_list; }
    int columnOf(const QString &column) const { return m_columns.indexOf(column); }

    // A new, empty row.
    void startNew();
    // The current row of the list's dataset.
    void startEditing(const Dataset *scratch);
    void discard();
    bool isPending() const { return m_pending; }
    bool isNew() const { return m_pending && m_rowKey.isNull(); }

    QVariant value(const QString &column) const { return m_values.value(column); }
    // The value the row had when editing began (null for a new row).
    QVariant storedValue(const QString &column) const { return m_stored.value(column); }
    void setValue(const QString &column, const QVariant &value);

    // Writes the row; it stays pending when the database refuses it.
    void store(ScratchRows &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void announce();

    ScratchRows::List m_list;
    QStringList m_columns;
    QHash<QString, QVariant> m_values;
    QHash<QString, QVariant> m_stored;
    QVariant m_rowKey;
    bool m_pending = false;
};

// A quantity as typed: digits with an optional sign; empty (or a sign alone)
// is no quantity.
QVariant quantityFromText(const QString &text);

} // namespace kvartson
