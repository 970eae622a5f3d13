#include "catalogue/configurationrows.h"

#include "catalogue/statement.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace kvartson {

namespace {

// The width of uservalve.volt: a longer text from a hand-edited file is cut
// rather than failing the whole configuration.
constexpr int voltWidth = 20;

// Looks the catalogue row up by its id and binds its values, in the order the
// look-up names them, as the first values of the insert. False when the
// catalogue has no such row.
bool bindCatalogueRow(const QSqlDatabase &db, QSqlQuery &find, const QVariant &id, QSqlQuery &insert)
{
    find.addBindValue(id);
    runStatement(db, find);
    const bool found = find.next();
    if (found) {
        for (int column = 0; column < find.record().count(); ++column)
            insert.addBindValue(find.value(column));
    }
    find.finish();
    return found;
}

} // namespace

ConfigurationRows::ConfigurationRows(const QSqlDatabase &db)
    : m_db(db)
{
}

ConfigurationRows::Skipped ConfigurationRows::replaceAll(const QList<Configuration::PlateRow> &plates,
                                                         const QList<Configuration::ValveRow> &valves)
{
    beginTransaction(m_db);
    Skipped skipped;
    try {
        for (const char *statement : {"DELETE FROM userplate", "DELETE FROM uservalve"})
            runStatement(m_db, QString::fromLatin1(statement));

        QSqlQuery findPlate = preparedStatement(m_db, QStringLiteral(
            "SELECT code, description, euro FROM subplateall WHERE id = ?"));
        QSqlQuery addPlate = preparedStatement(m_db, QStringLiteral(
            "INSERT INTO userplate (code, description, euro, kol, id) VALUES (?, ?, ?, ?, ?)"));
        for (qsizetype i = 0; i < plates.size(); ++i) {
            if (!bindCatalogueRow(m_db, findPlate, plates.at(i).id, addPlate)) {
                skipped.plates.append(int(i + 1));
                continue;
            }
            addPlate.addBindValue(plates.at(i).quantity);
            addPlate.addBindValue(plates.at(i).id);
            runStatement(m_db, addPlate);
        }

        QSqlQuery findValve = preparedStatement(m_db, QStringLiteral(
            "SELECT id_type, code, description, euro FROM valveall WHERE id = ?"));
        QSqlQuery addValve = preparedStatement(m_db, QStringLiteral(
            "INSERT INTO uservalve (id_type, code, description, euro, kol, volt, id) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (qsizetype i = 0; i < valves.size(); ++i) {
            if (!bindCatalogueRow(m_db, findValve, valves.at(i).id, addValve)) {
                skipped.valves.append(int(i + 1));
                continue;
            }
            addValve.addBindValue(valves.at(i).quantity);
            addValve.addBindValue(valves.at(i).voltage.left(voltWidth));
            addValve.addBindValue(valves.at(i).id);
            runStatement(m_db, addValve);
        }
    } catch (...) {
        m_db.rollback();
        throw;
    }
    commitTransaction(m_db);
    return skipped;
}

} // namespace kvartson
