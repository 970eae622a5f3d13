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
    // After a lost connection the server may hold the lock for the old one
    // until its keep-alive gives up: never wait for it here (see
    // takeLockIfFree()).
    m_lockHeld = false;
    takeLockIfFree(db);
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
