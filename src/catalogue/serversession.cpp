#include "catalogue/serversession.h"

#include "catalogue/statement.h"

#include <QVariant>

namespace kvartson {

void ServerSession::attach(const QSqlDatabase &db)
{
    // What a connection needs of its session is one statement, a round trip
    // that a user far from the server waits for at every start. The first
    // time it also removes the stale sessions and starts a new one: the new
    // row is made from the removal's result, so the removal has run before
    // and never sees it without its lock. Back after a lost connection, the
    // session is no longer stale, or, removed meanwhile, started again with
    // empty lists. Either way the connection names the session and takes
    // its lock if it is free: after a lost connection the server may hold
    // the lock for the old one until its keep-alive gives up, and nothing
    // here waits for it (see takeLockIfFree()).
    const bool starting = m_id == 0;
    QSqlQuery named = preparedStatement(
        db, starting ? QStringLiteral("WITH stale AS (SELECT kvartson_remove_stale_sessions(?) AS removed), "
                                      "started AS (INSERT INTO kvartson_session (started) "
                                      "SELECT now() FROM stale RETURNING session) "
                                      "SELECT session, set_config('kvartson.session', CAST(session AS TEXT), false), "
                                      "pg_try_advisory_lock(?, CAST(session AS INTEGER)) FROM started")
                     : QStringLiteral("WITH seen AS (INSERT INTO kvartson_session (session) VALUES (?) "
                                      "ON CONFLICT (session) DO UPDATE SET dead_since = NULL RETURNING session) "
                                      "SELECT session, set_config('kvartson.session', CAST(session AS TEXT), false), "
                                      "pg_try_advisory_lock(?, CAST(session AS INTEGER)) FROM seen"));
    if (starting)
        named.addBindValue(double(staleAfter().count()));
    else
        named.addBindValue(m_id);
    named.addBindValue(SessionLock);
    runStatement(db, named);
    if (!named.next())
        throw CatalogueError(QStringLiteral("kvartson_session: no session was started"));
    m_id = named.value(0).toLongLong();
    m_lockHeld = named.value(2).toBool();
    named.finish();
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
    m_lockHeld = false;
}

bool ServerSession::takeLockIfFree(const QSqlDatabase &db)
{
    if (m_id == 0 || m_lockHeld)
        return m_lockHeld;
    QSqlQuery lock = preparedStatement(db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"));
    lock.addBindValue(SessionLock);
    lock.addBindValue(int(m_id));
    runStatement(db, lock);
    m_lockHeld = lock.next() && lock.value(0).toBool();
    return m_lockHeld;
}

void ServerSession::removeStale(const QSqlDatabase &db, std::chrono::seconds after)
{
    // Other logins' sessions are out of this login's sight: the server's
    // function does it with the catalogue owner's rights.
    QSqlQuery remove = preparedStatement(db, QStringLiteral("SELECT kvartson_remove_stale_sessions(?)"));
    remove.addBindValue(double(after.count()));
    runStatement(db, remove);
}

} // namespace kvartson
