#include "catalogue/serversession.h"

#include "catalogue/statement.h"

#include <QVariant>

namespace kvartson {

void ServerSession::attach(const QSqlDatabase &db)
{
    if (m_id == 0) {
        removeStale(db, staleAfter());
        QSqlQuery start = preparedStatement(db, QStringLiteral(
            "INSERT INTO kvartson_session DEFAULT VALUES RETURNING session"));
        runStatement(db, start);
        if (!start.next())
            throw CatalogueError(QStringLiteral("kvartson_session: no session was started"));
        m_id = start.value(0).toLongLong();
        start.finish();
    }
    QSqlQuery name = preparedStatement(db, QStringLiteral("SELECT set_config('kvartson.session', ?, false)"));
    name.addBindValue(QString::number(m_id));
    runStatement(db, name);
    name.finish();
    QSqlQuery lock = preparedStatement(db, QStringLiteral("SELECT pg_advisory_lock(?, ?)"));
    lock.addBindValue(SessionLock);
    lock.addBindValue(int(m_id));
    runStatement(db, lock);
    lock.finish();
    // Back after a lost connection: no longer stale, or, removed meanwhile,
    // started again with empty lists.
    QSqlQuery seen = preparedStatement(db, QStringLiteral(
        "INSERT INTO kvartson_session (session) VALUES (?) "
        "ON CONFLICT (session) DO UPDATE SET dead_since = NULL"));
    seen.addBindValue(m_id);
    runStatement(db, seen);
}

void ServerSession::end(const QSqlDatabase &db)
{
    if (m_id == 0)
        return;
    const qint64 id = m_id;
    m_id = 0;
    QSqlQuery remove = preparedStatement(db, QStringLiteral("DELETE FROM kvartson_session WHERE session = ?"));
    remove.addBindValue(id);
    runStatement(db, remove);
    QSqlQuery unlock = preparedStatement(db, QStringLiteral("SELECT pg_advisory_unlock(?, ?)"));
    unlock.addBindValue(SessionLock);
    unlock.addBindValue(int(id));
    runStatement(db, unlock);
}

void ServerSession::removeStale(const QSqlDatabase &db, std::chrono::seconds after)
{
    runStatement(db, QStringLiteral(
        "UPDATE kvartson_session SET dead_since = now() "
        "WHERE dead_since IS NULL AND session NOT IN (SELECT session FROM kvartson_connected_session)"));
    QSqlQuery remove = preparedStatement(db, QStringLiteral(
        "DELETE FROM kvartson_session WHERE dead_since < now() - make_interval(secs => ?) "
        "AND session NOT IN (SELECT session FROM kvartson_connected_session)"));
    remove.addBindValue(double(after.count()));
    runStatement(db, remove);
}

} // namespace kvartson
