/*
 * Writes the rows of two scratch tables and of two single-row holder tables. Every change to a
 * list first goes through checkedColumns, which turns the caller's hash into column names from the
 * fixed list, or throws before any statement is built. append and update then bind the values in
 * that same order. Rows are found by the rowid the caller passes. A holder table is written by an
 * update that falls back to an insert.
 */
#include "catalogue/scratchrows.h"

#include "catalogue/statement.h"

#include <QSqlQuery>

namespace kvartson {


ScratchRows::ScratchRows(const QSqlDatabase &db)
    : m_db(db)
{
}

QString ScratchRows::table(List list)
{
    // Any value but Plates, that is Valves, selects uservalve.
    return list == List::Plates ? QStringLiteral("userplate") : QStringLiteral("uservalve");
}

QStringList ScratchRows::columns(List list)
{
    // Both lists share these five columns and valves add three more, so Plates allows 5 names and
    // Valves 8.
    QStringList names{QStringLiteral("id"), QStringLiteral("code"), QStringLiteral("description"),
                      QStringLiteral("euro"), QStringLiteral("kol")};
    if (list == List::Valves)
        names << QStringLiteral("id_type") << QStringLiteral("volt") << QStringLiteral("id_code");
    return names;
}

// Column names come from the fixed list above, never from the caller's text,
// so they can stand in the statement; every value is a bound parameter.
QString ScratchRows::checkedColumns(List list, const QVariantHash &values, QStringList *names) const
{
    const QStringList allowed = columns(list);
    // Names are collected in the fixed list's order, not the hash's, so a statement's columns and
    // its bound values line up: {kol, euro} for Plates gives euro, kol.
    for (const QString &name : allowed) {
        if (values.contains(name))
            names->append(name);
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Any key outside the list throws, even when the other keys are valid, so a hash with one
        // stray name writes nothing.
        if (!allowed.contains(it.key()))
            throw CatalogueError(QStringLiteral("%1: Field '%2' not found").arg(table(list), it.key()));
    }
    return table(list);
}

void ScratchRows::append(List list, const QVariantHash &values)
{
    QStringList names;
    const QString target = checkedColumns(list, values, &names);
    QSqlQuery query;
    if (names.isEmpty()) {
        // An empty hash still appends a row, with every column at its default.
        query = preparedStatement(m_db, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target));
    } else {
        QStringList marks;
        // There is one placeholder per column: two names give "?, ?".
        for (qsizetype i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        query = preparedStatement(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(target, names.join(QStringLiteral(", ")),
                                                 marks.join(QStringLiteral(", "))));
        for (const QString &name : std::as_const(names))
            query.addBindValue(values.value(name));
    }
    runStatement(m_db, query);
}

void ScratchRows::update(List list, const QVariant &rowKey, const QVariantHash &values)
{
    QStringList names;
    const QString target = checkedColumns(list, values, &names);
    // With nothing to set there is no statement; unknown keys have already thrown by this point.
    if (names.isEmpty())
        return;
    QStringList sets;
    for (const QString &name : std::as_const(names))
        sets << name + QStringLiteral(" = ?");
    QSqlQuery query = preparedStatement(
        m_db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(target, sets.join(QStringLiteral(", "))));
    for (const QString &name : std::as_const(names))
        query.addBindValue(values.value(name));
    // The key is bound last because the WHERE placeholder follows every SET placeholder.
    query.addBindValue(rowKey);
    runStatement(m_db, query);
}

void ScratchRows::remove(List list, const QVariant &rowKey)
{
    QSqlQuery query = preparedStatement(m_db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table(list)));
    query.addBindValue(rowKey);
    runStatement(m_db, query);
}

void ScratchRows::removeAll(List list)
{
    QSqlQuery query = preparedStatement(m_db, QStringLiteral("DELETE FROM %1").arg(table(list)));
    runStatement(m_db, query);
}

void ScratchRows::setValveMaker(const QVariant &makerKey)
{
    setSingleValue(QStringLiteral("vv_brand"), QStringLiteral("brand"), makerKey);
}

void ScratchRows::setValveVoltage(const QVariant &volt)
{
    setSingleValue(QStringLiteral("vv_volt"), QStringLiteral("volt"), volt);
}

// The holder tables have one row; a catalogue that lost it gets it back.
void ScratchRows::setSingleValue(const QString &table, const QString &column, const QVariant &value)
{
    QSqlQuery query = preparedStatement(m_db, QStringLiteral("UPDATE %1 SET %2 = ?").arg(table, column));
    query.addBindValue(value);
    runStatement(m_db, query);
    // The update has no WHERE, so it writes whatever rows the holder has. If no row is affected,
    // the row is gone, and one is inserted with only this column set.
    if (query.numRowsAffected() > 0)
        return;
    QSqlQuery insert =
        preparedStatement(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column));
    insert.addBindValue(value);
    runStatement(m_db, insert);
}

} // namespace kvartson
