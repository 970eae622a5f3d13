#pragma once

#include <QSqlDatabase>
#include <QString>

namespace kvartson {

// While one lives, the datasets opened on its connection learn which
// relations are views, and which tables have a rowid column, from one
// reading of the catalogue's structure instead of two readings each: a start
// opens some thirty datasets, and a server's user waited for every reading.
// For a stretch in which nothing changes the structure.
class StructureReading
{
public:
    explicit StructureReading(const QSqlDatabase &db);
    ~StructureReading();
    StructureReading(const StructureReading &) = delete;
    StructureReading &operator=(const StructureReading &) = delete;

private:
    QString m_connection;
};

} // namespace kvartson
