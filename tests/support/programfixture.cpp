/*
 * Builds a temporary working directory with Data, Images and Reports folders and a catalogue,
 * makes it the current directory, and starts the program in it. The catalogue is made from the
 * bundled fixture SQL, made by a plain SQLite connection as an existing user's, or copied from
 * another directory. ProgramFixture owns the directory, an optional server database and login, and
 * the program. moveToServer runs before start, so the program finds the server settings and no
 * catalogue file. The previous current directory comes back when the directory object is
 * destroyed.
 */
#include "support/programfixture.h"

#include "catalogue/catalogue.h"
#include "catalogue/sqlscript.h"
#include "common/usererror.h"
#include "config_files/inifile.h"
#include "support/testserver.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSqlDatabase>
#include <QTest>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped in a function at file scope.
static void initSupportResource()
{
    Q_INIT_RESOURCE(support);
}

namespace kvartson::test {

namespace {

QString fixtureText(const QString &name)
{
    // Called before each read, so any fixture text can be the first one opened.
    initSupportResource();
    QFile file(QStringLiteral(":/fixture/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

QString fixtureRows()
{
    return fixtureText(QStringLiteral("fixture_catalogue.sql"));
}

void writeScript(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(text.toUtf8());
}

} // namespace

WorkingDirectory::WorkingDirectory(const QString &extraSql, bool withCatalogue)
    : m_previous(QDir::currentPath())
{
    QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("Data"));
    dir.mkpath(QStringLiteral("Images"));
    dir.mkpath(QStringLiteral("Reports"));
    if (withCatalogue) {
        const QString rows = dir.filePath(QStringLiteral("rows.sql"));
        // extraSql is appended after the fixture rows, so its statements run after them.
        writeScript(rows, fixtureRows() + QLatin1Char('\n') + extraSql);
        Catalogue::createFile(cataloguePath(), {rows});
        // The script only feeds createFile and does not remain in the working directory.
        QFile::remove(rows);
    }
    // The current directory changes only once the directory is complete.
    QDir::setCurrent(m_dir.path());
}

void createExistingUserCatalogue(const QString &path, const QString &extraSql)
{
    // Making it over an existing file would mix two catalogues, so this is fatal.
    if (QFile::exists(path))
        qFatal("%s exists already", qPrintable(path));
    // A named connection leaves the default one alone. It is removed only after the inner scope
    // has destroyed db, because removeDatabase expects no QSqlDatabase for it to be alive.
    const QString connectionName = QStringLiteral("existing-user-catalogue");
    {
        // A plain connection, as any SQLite tool makes one: no collation, no
        // step of the program's.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot make %s", qPrintable(path));
        try {
            SqlScript::run(db, fixtureText(QStringLiteral("existing_catalogue.sql")) + QLatin1Char('\n')
                                   + fixtureRows() + QLatin1Char('\n') + extraSql);
        } catch (const UserError &error) {
            qFatal("existing user's catalogue: %s", qPrintable(error.message()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

// No fixture catalogue is made first, since createExistingUserCatalogue stops on an existing file.
WorkingDirectory::WorkingDirectory(const ExistingUserCatalogue &catalogue)
    : WorkingDirectory({}, false)
{
    createExistingUserCatalogue(cataloguePath(), catalogue.extraSql);
}

WorkingDirectory::WorkingDirectory(const CopyOf &source)
    : m_previous(QDir::currentPath())
{
    const QDir from(source.path);
    if (source.path.isEmpty() || !from.exists())
        qFatal("no working directory to copy at '%s'", qPrintable(source.path));
    QDirIterator files(source.path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // A lock left by a program run in the source is not the copy's.
        if (file.endsWith(QLatin1String(".lock")))
            continue;
        // Relative paths are kept: source/Data/data.sqlite becomes <temp>/Data/data.sqlite.
        const QString target = QDir(m_dir.path()).filePath(from.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        if (!QFile::copy(file, target))
            qFatal("cannot copy %s", qPrintable(file));
    }
    QDir::setCurrent(m_dir.path());
}

WorkingDirectory::~WorkingDirectory()
{
    QDir::setCurrent(m_previous);
}

QString WorkingDirectory::cataloguePath() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("Data/data.sqlite"));
}

ProgramFixture::ProgramFixture(const QString &extraSql, bool withCatalogue)
    : m_dir(extraSql, withCatalogue)
{
    start();
}

ProgramFixture::ProgramFixture(const WorkingDirectory::CopyOf &source)
    : m_dir(source)
{
    start();
}

ProgramFixture::ProgramFixture(const ExistingUserCatalogue &catalogue)
    : m_dir(catalogue)
{
    start();
}

// The catalogue file is made as usual; for PostgreSQL it is then moved to the server before the
// program starts.
ProgramFixture::ProgramFixture(const QString &extraSql, CatalogueLocation::Engine engine)
    : m_dir(extraSql)
{
    if (engine == CatalogueLocation::Engine::PostgreSQL)
        moveToServer();
    start();
}

ProgramFixture::ProgramFixture(const WorkingDirectory::CopyOf &source, CatalogueLocation::Engine engine)
    : m_dir(source)
{
    if (engine == CatalogueLocation::Engine::PostgreSQL)
        moveToServer();
    start();
}

ProgramFixture::ProgramFixture(const QString &extraSql, ServerRights::Role role)
    : m_dir(extraSql)
{
    moveToServer(role);
    start();
}

void ProgramFixture::moveToServer(std::optional<ServerRights::Role> role)
{
    // The server database is built from the catalogue file. A login is made only when a role is
    // given, and its location then replaces the server's own in catalogue.ini.
    m_server = std::make_unique<ServerDatabase>(m_dir.cataloguePath());
    if (role)
        m_login = std::make_unique<ServerLogin>(*m_server, *role);
    const CatalogueLocation server = m_login ? m_login->location() : m_server->location();
    IniFile settings(QDir(m_dir.path()).filePath(QStringLiteral("Data/catalogue.ini")));
    settings.writeString(QStringLiteral("server"), QStringLiteral("host"), server.host);
    settings.writeInteger(QStringLiteral("server"), QStringLiteral("port"), server.port);
    settings.writeString(QStringLiteral("server"), QStringLiteral("database"), server.database);
    settings.writeString(QStringLiteral("server"), QStringLiteral("user"), server.user);
    settings.save();
    // Nothing may read the file by mistake.
    QFile::remove(m_dir.cataloguePath());
}

void ProgramFixture::start()
{
    m_program = std::make_unique<Program>();
    m_program->start();
    QWidget *window = m_program->mainWindow();
    // Activated before waiting, so the wait also covers the window becoming active.
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("main window not exposed");
}

bool ProgramFixture::activate()
{
    // Returns false when the main window did not become active in time.
    QApplication::setActiveWindow(main());
    return QTest::qWaitForWindowActive(main());
}

ProgramFixture::~ProgramFixture()
{
    // The program goes first, while the server it may be using still exists.
    m_program.reset();
    m_server.reset();
    m_login.reset();
}

WorkingDirectory::CopyOf demoDirectory()
{
    // An unset variable gives an empty path, which the CopyOf constructor stops on.
    return {qEnvironmentVariable("KVARTSON_DEMO_DIR")};
}

void prepareApplication()
{
    // The user's settings (the recent files) of every program a test starts
    // go to a folder of the test's own, never to the real user's.
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // The default locale is Russian, so numbers read and show as they would for the program's
    // users.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    setUpApplication();
}

} // namespace kvartson::test
