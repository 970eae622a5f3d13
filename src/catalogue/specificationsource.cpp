/*
 * Reads the catalogue rows the specification builder needs, mapping each component or first-row
 * table to its table name and turning result rows into CatalogueItem values. Most reads go through
 * read(), which keeps one prepared query per statement text in m_statements, binds the values in
 * order, runs the query and drains its rows. byKeys instead hands a whole key list to
 * StatementBatch::selectByKeys, so many keys share few statements. byKeyStatement and itemOf must
 * agree on the flags, because the optional kind and quantity columns are read at the positions
 * where the statement appends them. Failures reach the caller as the CatalogueError the statement
 * helpers throw.
 */
#include "catalogue/specificationsource.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/statement.h"
#include "catalogue/statementbatch.h"

#include <QSqlQuery>
#include <QVariant>

namespace kvartson {

namespace {

// Table names are the program's own, never user text.
QString tableOf(SpecificationSource::Component component)
{
    using C = SpecificationSource::Component;
    switch (component) {
    case C::Motor: return QStringLiteral("motor");
    case C::Starter: return QStringLiteral("starter");
    case C::Pump: return QStringLiteral("pump");
    // With or without unloading, the plate is a row of the table both
    // central-plate views show.
    case C::CentralPlate: return QStringLiteral("block");
    case C::ReliefValve: return QStringLiteral("poppet");
    case C::Coil: return QStringLiteral("coil");
    case C::Tank: return QStringLiteral("tank");
    case C::Coupling: return QStringLiteral("coupling");
    case C::Plate: return QStringLiteral("subplateall");
    case C::Valve: return QStringLiteral("valveall");
    case C::Throttle: return QStringLiteral("flow");
    case C::FillerCap: return QStringLiteral("gorl");
    case C::Gauge: return QStringLiteral("manometr");
    case C::RemoteControl: return QStringLiteral("control");
    }
    // Reached only for a value outside the enumerators, which gets an empty table name.
    return {};
}

QString tableOf(SpecificationSource::FirstOf table)
{
    using F = SpecificationSource::FirstOf;
    switch (table) {
    case F::SuctionFilter: return QStringLiteral("sfilter");
    case F::Feet: return QStringLiteral("bracket");
    case F::ReturnPipe: return QStringLiteral("plastic");
    }
    return {};
}

// Columns 0 to 3 are always id, description, code and euro; kind and quantity follow in that order
// when asked for. With both flags, id_type is column 4 and kol is column 5; with only
// withQuantity, kol is column 4. A quantity that is not read stays at its default of 1.
CatalogueItem itemOf(const QSqlQuery &query, bool withKind, bool withQuantity)
{
    CatalogueItem item;
    item.id = query.value(0).toInt();
    item.description = query.value(1).toString();
    item.code = query.value(2).toString();
    item.euro = query.value(3).toDouble();
    int column = 4;
    if (withKind)
        item.idType = query.value(column++).toInt();
    if (withQuantity)
        item.kol = query.value(column++).toInt();
    return item;
}

} // namespace

SpecificationSource::SpecificationSource(const QSqlDatabase &db)
    : m_db(db)
{
}

QList<CatalogueItem> SpecificationSource::read(const QString &statement, const QVariantList &values,
                                               bool withKind, bool withQuantity) const
{
    // The cache is keyed by the exact statement text, so a given statement is prepared once per
    // source and reused on later calls.
    auto prepared = m_statements.find(statement);
    if (prepared == m_statements.end())
        prepared = m_statements.insert(statement, preparedStatement(m_db, statement));
    QSqlQuery &query = prepared.value();
    for (const QVariant &value : values)
        query.addBindValue(value);
    runStatement(m_db, query);
    QList<CatalogueItem> items;
    while (query.next())
        items << itemOf(query, withKind, withQuantity);
    // Ends the result so that the kept query is inactive before its next use.
    query.finish();
    return items;
}

// Sets both flags for the caller, which must pass the same flags on to itemOf. For example, Gauge
// gives "id, description, code, euro, id_type, kol", while Starter gives only the four base
// columns.
QString SpecificationSource::byKeyStatement(Component component, const QString &condition, bool *withKind,
                                            bool *withQuantity)
{
    // The starter table has no kind column.
    *withKind = component != Component::Starter;
    *withQuantity = component == Component::Gauge;
    QString columns = QStringLiteral("id, description, code, euro");
    if (*withKind)
        columns += QStringLiteral(", id_type");
    if (*withQuantity)
        columns += QStringLiteral(", kol");
    // The multi-argument arg replaces only the markers of the pattern itself, so a "%1" inside the
    // condition (as byKeys passes it) survives for selectByKeys to fill.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, tableOf(component), condition);
}

std::optional<CatalogueItem> SpecificationSource::byKey(Component component, int id) const
{
    bool withKind = false;
    bool withQuantity = false;
    const QString statement = byKeyStatement(component, QStringLiteral("id = ?"), &withKind, &withQuantity);
    // Only the first row is used; an unknown key gives no rows and so nullopt.
    const QList<CatalogueItem> items = read(statement, {id}, withKind, withQuantity);
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

QHash<int, CatalogueItem> SpecificationSource::byKeys(Component component, const QList<int> &ids) const
{
    QVariantList keys;
    // Keys go in as variants; duplicates are sent once by selectByKeys, and the hash by id leaves
    // a missing key without an entry.
    for (const int id : ids)
        keys << id;
    bool withKind = false;
    bool withQuantity = false;
    const QString statement = byKeyStatement(component, QStringLiteral("id IN (%1)"), &withKind, &withQuantity);
    QHash<int, CatalogueItem> found;
    StatementBatch::selectByKeys(m_db, statement, keys, [&](const QSqlQuery &query) {
        const CatalogueItem item = itemOf(query, withKind, withQuantity);
        found.insert(item.id, item);
    });
    return found;
}

std::optional<CatalogueItem> SpecificationSource::first(FirstOf table) const
{
    // ORDER BY id LIMIT 1 picks the row with the lowest key, or none when the table is empty.
    const QList<CatalogueItem> items = read(
        QStringLiteral("SELECT id, description, code, euro FROM %1 ORDER BY id LIMIT 1").arg(tableOf(table)), {},
        false, false);
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

std::optional<CatalogueItem> SpecificationSource::cable() const
{
    // Rows with the most stock come first, and ties go to the lowest id.
    const QList<CatalogueItem> items = read(
        QStringLiteral("SELECT id, description, code, euro FROM starter WHERE id_starter = 0 "
                       "ORDER BY stock DESC, id LIMIT 1"),
        {}, false, false);
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

std::optional<CatalogueItem> SpecificationSource::socketFor(int coilId) const
{
    // For an unknown coil id the subquery yields NULL, which equals no volt, so the result is
    // nullopt.
    const QList<CatalogueItem> items = read(
        QStringLiteral("SELECT id, description, code, euro FROM socket "
                       "WHERE volt = (SELECT volt FROM coil WHERE id = ?) ORDER BY id LIMIT 1"),
        {coilId}, false, false);
    if (items.isEmpty())
        return std::nullopt;
    return items.first();
}

QList<CatalogueItem> SpecificationSource::gaugeTableRows(int kind) const
{
    // Reads both id_type and kol, so each item carries the row's set quantity instead of the
    // default 1.
    return read(QStringLiteral("SELECT id, description, code, euro, id_type, kol FROM manometr "
                               "WHERE id_type = ? ORDER BY id"),
                {kind}, true, true);
}

} // namespace kvartson
