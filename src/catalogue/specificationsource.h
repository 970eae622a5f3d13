#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace kvartson {

// A catalogue row as a specification line needs it.
struct CatalogueItem
{
    int id = 0;
    int idType = 0;
    QString description;
    QString code;
    double euro = 0.0;
    int kol = 1; // the set quantity of a gauge-table row; 1 elsewhere
};

// The catalogue reads of the specification builder: each component by its
// key, and the rows that come with chosen components. Every read is a query
// by key or kind with bound values; rows of one kind come in the table's
// order (its key), in-stock rows first where the program lists them so.
// Failures throw CatalogueError with the driver's text.
class SpecificationSource
{
public:
    // The tables whose rows the configuration names by key.
    enum class Component {
        Motor, Starter, Pump, CentralPlate, ReliefValve, Coil, Tank, Coupling, Plate, Valve,
        Throttle, FillerCap, Gauge, RemoteControl
    };
    // The tables of which the first row is used.
    enum class FirstOf { SuctionFilter, Feet, ReturnPipe };

    explicit SpecificationSource(const QSqlDatabase &db);

    std::optional<CatalogueItem> byKey(Component component, int id) const;
    // The rows of many keys at once (a configuration's plates or valves),
    // by key; a key the table lacks is not among them.
    QHash<int, CatalogueItem> byKeys(Component component, const QList<int> &ids) const;
    std::optional<CatalogueItem> first(FirstOf table) const;
    // The cable that comes with a starter: the first starter row whose
    // id_starter is 0, in-stock rows first.
    std::optional<CatalogueItem> cable() const;
    // The socket that comes with a coil: the first socket of the coil's volt.
    std::optional<CatalogueItem> socketFor(int coilId) const;
    // The rows of one kind (id_type) of the gauge table, with their quantities.
    QList<CatalogueItem> gaugeTableRows(int kind) const;

private:
    static QString byKeyStatement(Component component, const QString &condition, bool *withKind,
                                  bool *withQuantity);
    QList<CatalogueItem> read(const QString &statement, const QVariantList &values, bool withKind,
                              bool withQuantity) const;

    QSqlDatabase m_db;
    // Each statement is prepared once per source: a build reads hundreds of
    // plates and valves with the same few statements, and preparing them
    // again for every row cost more than the reads.
    mutable QHash<QString, QSqlQuery> m_statements;
};

} // namespace kvartson
