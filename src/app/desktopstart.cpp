/*
 * Sets up the user's working directory from the installed demo folder, either as a whole copy or,
 * for a server catalogue, as the drawing files plus a settings file naming the server. Every copy
 * goes through copyFile, which leaves files already there alone and throws UserError on failure,
 * so running a set-up again only fills the gaps. copyDemo copies Data/data.sqlite last and
 * setUpForServer saves the settings last. Both call checkDemo first, so a missing demo stops them
 * before anything is written.
 */
#include "app/desktopstart.h"

#include "app/cataloguechoice.h"
#include "catalogue/catalogue.h"
#include "common/usererror.h"
#include "config_files/inifile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kvartson::desktopstart {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void makeFolder(const QString &path)
{
    // mkpath also succeeds when the folder already exists, so this throws only when the folder
    // cannot be made.
    if (!QDir().mkpath(path))
        throw UserError(QStringLiteral("Не удалось создать папку «%1»").arg(shown(path)));
}

// Copies one file unless the target is there already; the copy is the
// user's to change, whatever the installed file's rights.
void copyFile(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to))
        return;
    makeFolder(QFileInfo(to).path());
    // Under a temporary name first, so that a full disk never leaves a cut
    // file under the real one.
    const QString partial = to + QStringLiteral(".part");
    // A .part left by an earlier failed run is removed first, because QFile::copy will not write
    // over an existing file.
    QFile::remove(partial);
    if (!QFile::copy(from, partial) || !QFile::rename(partial, to)) {
        QFile::remove(partial);
        throw UserError(QStringLiteral("Не удалось скопировать «%1» в «%2»").arg(shown(from), shown(to)));
    }
    // Owner read and write are added to whatever rights the copy already has; the other rights
    // stay as they are.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Every file below the demo's folder, by its path relative to the demo.
QStringList filesBelow(const QString &demo, const QString &folder)
{
    QStringList files;
    // QDir::Files with Subdirectories gives the files of nested folders but not the folders
    // themselves.
    QDirIterator it(QDir(demo).filePath(folder), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(demo).relativeFilePath(it.next());
    // Sorted, so the copies always run in the same order.
    files.sort();
    return files;
}

QStringList dimensionTables()
{
    // Named one by one: setUpForServer takes only these three from Data, not the rest of that
    // folder.
    return {QStringLiteral("Data/Dimr.ini"), QStringLiteral("Data/Dims.ini"), QStringLiteral("Data/Dimw.ini")};
}

void checkDemo(const QString &demo)
{
    // A demo counts as present only when its catalogue file exists; for an empty path the message
    // leaves the quoted name out.
    if (demo.isEmpty() || !QFileInfo::exists(CatalogueChoice::defaultFilePath(demo)))
        throw UserError(QStringLiteral("Не найдена демонстрационная папка программы%1: программа установлена не полностью")
                            .arg(demo.isEmpty() ? QString() : QStringLiteral(" «%1»").arg(shown(demo))));
}

// What both set-ups take from the demo: the dimension tables, the pictures
// and the report template.
void copyDrawingFiles(const QString &demo, const QString &workingDirectory)
{
    QStringList files = dimensionTables();
    files << filesBelow(demo, QStringLiteral("Images")) << filesBelow(demo, QStringLiteral("Reports"));
    for (const QString &file : files)
        copyFile(QDir(demo).filePath(file), QDir(workingDirectory).filePath(file));
}

} // namespace

QString workingDirectory()
{
    // Only the path is computed here; the folder is made later, by the copies.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("kvartson"));
}

QString demoDirectory(const QString &executableFolder)
{
    const QDir folder(executableFolder);
    // The installed layout is tried before the build tree's, and the first one holding a catalogue
    // file wins; cleanPath folds the "..", so "/usr/bin/../share/kvartson/demo" becomes
    // "/usr/share/kvartson/demo".
    for (const QString &candidate : {QStringLiteral("../share/kvartson/demo"), QStringLiteral("../demo")}) {
        const QString demo = QDir::cleanPath(folder.filePath(candidate));
        if (QFileInfo::exists(CatalogueChoice::defaultFilePath(demo)))
            return demo;
    }
    return {};
}

bool isSetUp(const QString &workingDirectory)
{
    // Either file is enough on its own.
    return QFileInfo::exists(CatalogueChoice::defaultFilePath(workingDirectory))
        || QFileInfo::exists(CatalogueChoice::settingsFilePath(workingDirectory));
}

void copyDemo(const QString &demo, const QString &workingDirectory)
{
    checkDemo(demo);
    copyDrawingFiles(demo, workingDirectory);
    const QString catalogue = QStringLiteral("Data/data.sqlite");
    // The dimension tables copied by copyDrawingFiles come up again here; copyFile skips them
    // because they now exist.
    for (const QString &file : filesBelow(demo, QStringLiteral("Data"))) {
        // A lock left by a program that ran on the demo is not the user's.
        if (file != catalogue && !file.endsWith(QLatin1String(".lock")))
            copyFile(QDir(demo).filePath(file), QDir(workingDirectory).filePath(file));
    }
    // Copied only after every other file has gone through, so a failure earlier leaves no
    // catalogue file for isSetUp to find.
    copyFile(QDir(demo).filePath(catalogue), QDir(workingDirectory).filePath(catalogue));
}

void checkServer(const CatalogueLocation &server)
{
    try {
        // A throwaway catalogue with private scratch, ended at once: only whether connecting
        // throws matters here.
        Catalogue probe(Catalogue::Engine::PostgreSQL);
        probe.connectTo(server, Catalogue::Scratch::Private);
        probe.endSession();
    } catch (const UserError &error) {
        // The server's own message is kept, with the server named in front of it.
        throw UserError(QStringLiteral("Каталог %1: %2").arg(server.shown(), error.message()));
    }
}

void setUpForServer(const QString &demo, const QString &workingDirectory, const CatalogueLocation &server)
{
    checkDemo(demo);
    copyDrawingFiles(demo, workingDirectory);
    const QString section = QStringLiteral("server");
    // The settings file is written below Data, so the folder is made first in case no table was
    // copied into it.
    makeFolder(QDir(workingDirectory).filePath(QStringLiteral("Data")));
    IniFile settings(CatalogueChoice::settingsFilePath(workingDirectory));
    settings.writeString(section, QStringLiteral("host"), server.host);
    settings.writeInteger(section, QStringLiteral("port"), server.port);
    settings.writeString(section, QStringLiteral("database"), server.database);
    settings.writeString(section, QStringLiteral("user"), server.user);
    // An empty sslmode is left out of the file rather than written empty.
    if (!server.sslmode.isEmpty())
        settings.writeString(section, QStringLiteral("sslmode"), server.sslmode);
    // Saved only after the drawing files are in place, so the settings file that isSetUp looks for
    // appears last.
    settings.save();
}

} // namespace kvartson::desktopstart
