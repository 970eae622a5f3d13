/*
 * Supports catalogue-layer tests: TestCatalogue connects its Catalogue to the file its
 * WorkingDirectory base made, rowsOf reads a query's result into plain lists, and wholeUnit fills
 * a Configuration with fixed choices.
 */
#include "support/testcatalogue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kvartson::test {

TestCatalogue::TestCatalogue(const QString &extraSql)
    : WorkingDirectory(extraSql)
{
    // The WorkingDirectory base is listed first, so the file already exists when this connects to
    // it.
    connectTo(cataloguePath());
}

QList<QVariantList> rowsOf(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        // Takes every column in result order, so each list has as many values as the statement
        // selects.
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

Configuration wholeUnit()
{
    Configuration c;
    c.motorType = 1;
    c.motor = 1;
    c.pumpGroup = 1;
    c.pump = 1;
    c.unloading = true;
    c.reliefValve = 2;
    c.coil = 1;
    c.tankType = 1;
    c.tank = 1;
    c.suctionFilter = true;
    c.coupling = 2;
    c.throttle = {true, 1};
    c.feet = true;
    c.fillerCap = {true, 1};
    c.gauge = {true, 17};
    c.valvesAndPlates = true;
    c.plates = {{7, 2}};
    c.valves = {{1, 3, QStringLiteral("24 В")}};
    return c;
}

} // namespace kvartson::test
