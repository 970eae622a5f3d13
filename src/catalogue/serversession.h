#pragma once

#include <QSqlDatabase>
#include <QtGlobal>

#include <chrono>

namespace kvartson {

// A program's own working lists on a catalogue server: the plate and valve
// lists (userplate, uservalve), the valve dialog's maker and voltage
// (vv_brand, vv_volt) and the specification lines (report).
//
// On a server they are views over tables shared by every program, each row
// marked with its session, and each view shows, and writes, the rows of the
// session its connection names in the setting kvartson.session. Every
// statement of the program runs on them as on the catalogue file's tables,
// and the valve view follows the session's maker and voltage. A session's rows
// stay while its program runs, also across a lost connection: the session
// is named again on the new connection and finds them as they were.
//
// A session is connected while its connection holds the server's advisory
// lock (SessionLock, session); after a reconnect the lock is taken once the
// server lets the old connection go (the catalogue tries again meanwhile).
// Rows carry their login, and the server shows a login only its own sessions
// and rows, whichever session a connection names. One that lost its connection is first marked
// and removed, with its rows, when it has stayed away for staleAfter(); a
// program's normal end removes its own at once.
class ServerSession
{
public:
    static constexpr int SessionLock = 19286;
    static std::chrono::seconds staleAfter() { return std::chrono::hours(24 * 7); }

    // The session of this program; 0 before the first attach().
    qint64 id() const { return m_id; }

    // Names the session on a (new) connection. The first time, a new session
    // starts, after the sessions that went stale are removed. Throws
    // CatalogueError.
    void attach(const QSqlDatabase &db);
    // Takes the session's lock when no connection holds it any more: the
    // old connection's, after a reconnect, until the server notices it gone.
    // Never waits. Returns whether the session now holds it. Throws
    // CatalogueError.
    bool takeLockIfFree(const QSqlDatabase &db);
    bool holdsLock() const { return m_lockHeld; }
    // Removes the session and its rows; the next attach() starts a new one.
    // Throws CatalogueError.
    void end(const QSqlDatabase &db);

    // Marks the sessions whose connection is gone, and removes those marked
    // longer ago than the given time. Throws CatalogueError.
    static void removeStale(const QSqlDatabase &db, std::chrono::seconds after);

private:
    qint64 m_id = 0;
    bool m_lockHeld = false;
};

} // namespace kvartson
