#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace kvartson {

// The six component columns of one catalogue table, as the catalogue editor
// shows them, with one row in editing at a time. An edited or new row is only
// written when store() is called (the grid calls it when the user leaves the
// row), so a refused row keeps what the user typed until it is corrected or
// cancelled. A column the table lacks stays empty and read-only.
class EditorTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { IdType, Brand, Code, Description, Euro, Stock, ColumnCount };

    struct ColumnInfo
    {
        const char *field;
        const char *title;
        int width; // 0: the grid's default
    };
    static const std::array<ColumnInfo, ColumnCount> &columns();

    // A type the "Тип" column offers: the key stored in `id_type` and the
    // name shown for it.
    struct TypeChoice
    {
        QVariant key;
        QString name;
    };

    explicit EditorTableModel(QObject *parent = nullptr);

    // Reads the whole table in its own order. Throws CatalogueError.
    void load(const QSqlDatabase &db, const QString &table);
    // Forgets the table and any pending edit without writing it.
    void clear();
    QString table() const { return m_table; }
    bool hasField(int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool isEditing() const { return m_editRow >= 0; }
    int editingRow() const { return m_editRow; }
    bool isInserting() const { return m_inserting; }
    // Whether the row in editing holds anything typed.
    bool hasPendingChanges() const;
    bool isNumeric(int column) const;
    // Whether the column holds whole numbers only.
    bool isWholeNumber(int column) const;
    // The types of the table's type table, where one names the `id_type`
    // keys (motor, pump, tankall), in the type table's key order; empty for
    // the other tables. The "Тип" column then shows a type's name and stores
    // its key.
    const QList<TypeChoice> &typeChoices() const { return m_typeChoices; }

    // Adds an empty row at the end and puts it in editing; a pending edit must
    // have been stored first. Returns the new row.
    int appendRow();
    // Writes the row in editing; a new row gets its id from the database.
    // Throws CatalogueError (or UserError for text in a number column) and
    // leaves the row in editing.
    //
    // Several people may edit one catalogue: a row is only written while it
    // still holds what was read, so a row someone else stored in the meantime
    // is refused (changedElsewhereMessage()) instead of being overwritten, and
    // stays so until it is read again (reloadRow(), or cancelling its edit).
    void store();
    // Drops the pending edit; a new row disappears. A row refused as changed
    // by someone else is read again, so the user sees what is stored now (a
    // row someone else deleted leaves the grid).
    // Throws CatalogueError when that read fails (the edit is dropped).
    void cancel();
    // Reads the row again as it is stored now, dropping a pending edit of it.
    void reloadRow(int row);
    // Whether the row in editing was refused as changed (or deleted) by
    // someone else.
    bool isChangedElsewhere() const { return m_changedElsewhere; }
    static QString changedElsewhereMessage();
    // Deletes the row from the table at once. Throws CatalogueError.
    void removeRowNow(int row);

private:
    struct Row
    {
        QVariant rowId; // null for a row not yet stored
        std::array<QVariant, ColumnCount> values;
    };

    QVariant shownValue(int row, int column) const;
    void loadTypeChoices();
    QString typeName(const QVariant &key) const;
    QVariant valueToStore(int column, const QVariant &value) const;
    // The row as stored now; nullopt when it is gone.
    std::optional<Row> readRow(const QVariant &rowId) const;
    bool sameAsRead(const Row &stored, const Row &read) const;
    void refuseStore(const QVariant &rowId);
    QString selectList() const;
    QString quoted(const QString &identifier) const;
    void endEditing();

    QSqlDatabase m_db;
    QString m_table;
    QString m_rowKey; // what tells the table's rows apart (see rowKeyColumn)
    std::array<QMetaType::Type, ColumnCount> m_types{};
    std::array<bool, ColumnCount> m_present{};
    QList<Row> m_rows;
    QList<TypeChoice> m_typeChoices;
    int m_editRow = -1;
    bool m_inserting = false;
    bool m_changedElsewhere = false;
    std::array<QVariant, ColumnCount> m_pending;
    std::array<bool, ColumnCount> m_changed{};
};

} // namespace kvartson
