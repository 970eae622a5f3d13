/*
 * Keeps the recent-files list in an INI file of the user scope. list() reads and cleans what is
 * stored, and add() and remove() each start from that cleaned list, change it and write the whole
 * list back. Paths are made absolute and cleaned before they are compared, so two spellings of one
 * file meet as one entry.
 */
#include "app/recentfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kvartson::RecentFiles {

namespace {

const QString Key = QStringLiteral("recentFiles");

QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kvartson"), QStringLiteral("kvartson"));
}

QString normalised(const QString &filePath)
{
    return QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
}

void store(const QStringList &files)
{
    QSettings settings = userSettings();
    settings.setValue(Key, files);
}

} // namespace

QStringList list()
{
    const QStringList stored = userSettings().value(Key).toStringList();
    QStringList files;
    for (const QString &file : stored) {
        // Empty entries, later duplicates and anything past Limit are dropped, so a hand-edited
        // settings file still yields at most Limit distinct paths.
        if (!file.isEmpty() && !files.contains(file) && files.size() < Limit)
            files << file;
    }
    return files;
}

void add(const QString &filePath)
{
    const QString file = normalised(filePath);
    QStringList files = list();
    files.removeAll(file);
    files.prepend(file);
    store(files.mid(0, Limit));
}

void remove(const QString &filePath)
{
    QStringList files = list();
    // The file is written only when an entry was actually removed.
    if (files.removeAll(normalised(filePath)) > 0)
        store(files);
}

} // namespace kvartson::RecentFiles
