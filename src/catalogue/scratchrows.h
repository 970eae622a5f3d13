#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kvartson {

// The statements that change the configuration's own lists of subplates and
// directional valves (the scratch tables userplate and uservalve) and the
// valve dialog's choice of maker and voltage (vv_brand, vv_volt). They are kept
// together because these tables belong to one user's configuration, not to the
// shared catalogue: on a catalogue server they are the session's own (see
// ServerSession), and the same statements reach only the session's rows.
//
// A row of a scratch list is addressed by its row key, the `_rowid` column of
// the list's dataset.
class ScratchRows
{
public:
    enum class List { Plates, Valves };

    explicit ScratchRows(const QSqlDatabase &db);

    static QString table(List list);
    // The columns the program writes into a row of the list.
    static QStringList columns(List list);

    // Appends a row at the end of the list. Throws CatalogueError.
    void append(List list, const QVariantHash &values);
    // Writes the given columns of the row with this key.
    void update(List list, const QVariant &rowKey, const QVariantHash &values);
    void remove(List list, const QVariant &rowKey);
    void removeAll(List list);

    // The maker (v_brand.id) and voltage (v_volt.volt) whose valves the
    // catalogue's valve list offers; it must be re-read afterwards.
    void setValveMaker(const QVariant &makerKey);
    void setValveVoltage(const QVariant &volt);

private:
    void setSingleValue(const QString &table, const QString &column, const QVariant &value);
    QString checkedColumns(List list, const QVariantHash &values, QStringList *names) const;

    QSqlDatabase m_db;
};

} // namespace kvartson
