#pragma once

#include "common/configuration.h"

#include <QList>
#include <QSqlDatabase>

namespace kvartson {

// The plate and valve rows of an opened configuration put back into the
// scratch tables userplate and uservalve. Each row takes its code,
// description and price from the catalogue as it is now, looked up by its
// id; a row whose id the catalogue no longer holds is skipped rather than
// filled from some other row. Failures throw CatalogueError.
class ConfigurationRows
{
public:
    explicit ConfigurationRows(const QSqlDatabase &db);

    // The rows that were skipped, by their number in the file (1, 2, …).
    struct Skipped
    {
        QList<int> plates;
        QList<int> valves;
        bool isEmpty() const { return plates.isEmpty() && valves.isEmpty(); }
    };

    // Empties both scratch tables and fills them with the given rows in
    // their order, in one transaction: either every row is written or the
    // tables stay as they were.
    Skipped replaceAll(const QList<Configuration::PlateRow> &plates,
                       const QList<Configuration::ValveRow> &valves);

private:
    QSqlDatabase m_db;
};

} // namespace kvartson
