#pragma once

#include <QLockFile>
#include <QString>
#include <QTimer>

namespace kvartson {

// Every start empties the scratch tables of the catalogue file, so a second
// copy of the program on the same catalogue would wipe the first one's work.
// The lock file beside the catalogue lets only one copy at a time use it. It
// records the computer and the process that hold it; the holder refreshes it
// every minute, so that a lock whose copy crashed on another computer (over a
// shared folder) can be recognised and taken over.
class CatalogueLock
{
public:
    explicit CatalogueLock(const QString &catalogueFilePath);

    // False only when another copy holds the catalogue. A lock that cannot be
    // made at all (no Data folder, read-only medium) does not stop the start:
    // opening the catalogue then reports what is wrong. A lock taken starts
    // the minute's refresh.
    bool acquire();
    // The computer named in a lock held elsewhere that has not been refreshed
    // for five minutes: its copy is gone. Empty when there is no such lock.
    QString abandonedBy() const;
    // Removes a lock that abandonedBy() names and takes the catalogue.
    bool takeOver();
    // Why the start is refused, naming the computer that holds the lock.
    QString refusal() const;
    QString takeOverQuestion() const;

    // Marks the lock as alive; run every minute while it is held.
    void refresh();

    static constexpr int RefreshMinutes = 1;
    static constexpr int AbandonedMinutes = 5;

private:
    QString holder() const;

    QString m_path;
    QLockFile m_lock;
    QTimer m_heartbeat;
};

} // namespace kvartson
