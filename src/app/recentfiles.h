#pragma once

#include <QString>
#include <QStringList>

namespace kvartson {

// The last configuration files the user opened or saved, newest first, kept
// in the user's settings so that "Файл" offers them in the next session too.
// Organisation and application are both "kvartson": tests point the user
// scope of QSettings at a folder of their own and never touch the user's file.
namespace RecentFiles {

constexpr int Limit = 5;

QStringList list();
// Puts the file first; one entry per file, at most Limit.
void add(const QString &filePath);
void remove(const QString &filePath);

} // namespace RecentFiles
} // namespace kvartson
