/*
 * Keeps one copy of the program on a catalogue by holding a QLockFile named after the catalogue
 * file with ".lock" added. acquire() tries once without waiting and, on success, starts a timer
 * that calls refresh() every RefreshMinutes. refresh() only moves the lock file's modification
 * time forward. abandonedBy() turns that time into a verdict on a lock held by another computer,
 * and takeOver() acts only on that verdict before calling acquire() again.
 */
#include "app/cataloguelock.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace kvartson {

CatalogueLock::CatalogueLock(const QString &catalogueFilePath)
    : m_path(catalogueFilePath + QStringLiteral(".lock")), m_lock(m_path)
{
    // Never taken by age alone: Qt's own check removes a lock whose process
    // is gone on this computer; one from another computer is offered to the
    // user (takeOver).
    m_lock.setStaleLockTime(0);
    // RefreshMinutes is in minutes and QTimer counts milliseconds: 1 × 60 × 1000 = 60000 ms.
    m_heartbeat.setInterval(RefreshMinutes * 60 * 1000);
    QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { refresh(); });
}

bool CatalogueLock::acquire()
{
    if (m_lock.tryLock(0)) {
        refresh();
        m_heartbeat.start();
        return true;
    }
    // Only a lock held by someone else refuses the start; any other error, such as no permission,
    // returns true with no lock held and no heartbeat running.
    return m_lock.error() != QLockFile::LockFailedError;
}

QString CatalogueLock::holder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock.getLockInfo(&pid, &host, &application))
        return QString();
    return host;
}

QString CatalogueLock::abandonedBy() const
{
    const QString host = holder();
    // A lock naming this computer is never treated as abandoned here, and neither is a lock whose
    // info cannot be read.
    if (host.isEmpty() || host == QSysInfo::machineHostName())
        return QString();
    const QDateTime refreshed = QFileInfo(m_path).lastModified();
    // Age of the last refresh against AbandonedMinutes × 60 seconds: refreshed 240 s ago gives 240
    // < 300, so the lock is still alive; at 300 s or more the host is named.
    if (!refreshed.isValid() || refreshed.secsTo(QDateTime::currentDateTime()) < AbandonedMinutes * 60)
        return QString();
    return host;
}

bool CatalogueLock::takeOver()
{
    if (abandonedBy().isEmpty())
        return false;
    // If QLockFile declines to remove the file, it is deleted directly; a file already gone counts
    // as removed.
    if (!m_lock.removeStaleLockFile() && QFile::exists(m_path) && !QFile::remove(m_path))
        return false;
    return acquire();
}

void CatalogueLock::refresh()
{
    if (!m_lock.isLocked())
        return;
    QFile file(m_path);
    // setFileTime works only on an open file, so the lock file is opened just to move its
    // modification time.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
}

QString CatalogueLock::refusal() const
{
    const QString host = holder();
    const QString where = host.isEmpty() ? QString() : QStringLiteral(" на компьютере %1").arg(host);
    return QStringLiteral("Каталог уже открыт другой копией программы Кварцон%1. "
                          "Закройте ее и запустите программу снова")
        .arg(where);
}

QString CatalogueLock::takeOverQuestion() const
{
    return QStringLiteral("Каталог занят копией программы Кварцон на компьютере %1, которая не отмечалась "
                          "больше %2 минут; вероятно, она завершилась сбоем. Занять каталог?")
        .arg(abandonedBy())
        .arg(AbandonedMinutes);
}

} // namespace kvartson
