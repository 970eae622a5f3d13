#include "catalogue/configurationrows.h"

#include "catalogue/statement.h"

#include <QSqlQuery>
#include <QVariant>

namespace kvartson {

namespace {

// The width of uservalve.volt: a longer text from a hand-edited file is cut
// rather than failing the whole configuration.
constexpr int voltWidth = 20;

} // namespace

ConfigurationRows::ConfigurationRows(const QSqlDatabase &db)
    : m_db(db)
{
}

ConfigurationRows::Skipped ConfigurationRows::replaceAll(const QList<Configuration::PlateRow> &plates,
                                                         const QList<Configuration::ValveRow> &valves)
{
    if (!m_db.transaction())
        throw CatalogueError(m_db.lastError());
    Skipped skipped;
    try {
        for (const char *statement : {"DELETE FROM userplate", "DELETE FROM uservalve"}) {
            QSqlQuery query = preparedStatement(m_db, QString::fromLatin1(statement));
            runStatement(m_db, query);
        }

        QSqlQuery findPlate = preparedStatement(m_db, QStringLiteral(
            "SELECT code, description, euro FROM subplateall WHERE id = ?"));
        QSqlQuery addPlate = preparedStatement(m_db, QStringLiteral(
            "INSERT INTO userplate (code, description, euro, kol, id) VALUES (?, ?, ?, ?, ?)"));
        for (qsizetype i = 0; i < plates.size(); ++i) {
            findPlate.addBindValue(plates.at(i).id);
            runStatement(m_db, findPlate);
            const bool found = findPlate.next();
            if (found) {
                for (int column = 0; column < 3; ++column)
                    addPlate.addBindValue(findPlate.value(column));
            }
            findPlate.finish();
            if (!found) {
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
            findValve.addBindValue(valves.at(i).id);
            runStatement(m_db, findValve);
            const bool found = findValve.next();
            if (found) {
                for (int column = 0; column < 4; ++column)
                    addValve.addBindValue(findValve.value(column));
            }
            findValve.finish();
            if (!found) {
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
    if (!m_db.commit()) {
        const QSqlError error = m_db.lastError();
        m_db.rollback();
        throw CatalogueError(error);
    }
    return skipped;
}

} // namespace kvartson
