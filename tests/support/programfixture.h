#pragma once

#include "app/mainwindow.h"
#include "app/program.h"
#include "catalogue/cataloguelocation.h"
#include "catalogue/serverrights.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

namespace kvartson::test {

// The catalogue an existing user has, instead of one the program made: the
// tables of tests/support/existing_catalogue.sql (written from the catalogue's
// table list alone, with the owner's own view definitions, never from the
// program's schema), the rows of tests/support/fixture_catalogue.sql and the
// extra SQL. Nothing of the program's is run on it.
struct ExistingUserCatalogue
{
    QString extraSql;
};

// Makes such a catalogue file at the path, which must not exist yet.
void createExistingUserCatalogue(const QString &path, const QString &extraSql = {});

// A temporary working directory with a small catalogue (Data/data.sqlite made
// from the program's schema and tests/support/fixture_catalogue.sql, plus any
// extra SQL), made the current directory while the fixture lives.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const QString &extraSql = {}, bool withCatalogue = true);
    // The same with an existing user's catalogue.
    explicit WorkingDirectory(const ExistingUserCatalogue &catalogue);
    // A copy of a whole working directory instead (the demo's, for a test
    // that reads the catalogue a user sees).
    struct CopyOf
    {
        QString path;
    };
    explicit WorkingDirectory(const CopyOf &source);
    ~WorkingDirectory();

    QString path() const { return m_dir.path(); }
    QString cataloguePath() const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// The program started in such a working directory, as a user starts it.
class ServerDatabase;
class ServerLogin;

class ProgramFixture
{
public:
    explicit ProgramFixture(const QString &extraSql = {}, bool withCatalogue = true);
    explicit ProgramFixture(const WorkingDirectory::CopyOf &source);
    explicit ProgramFixture(const ExistingUserCatalogue &catalogue);
    // The same catalogue on the test server instead (copied there, named in
    // Data/catalogue.ini, the file removed) when engine is PostgreSQL; call
    // KVARTSON_REQUIRE_SERVER() first.
    ProgramFixture(const QString &extraSql, CatalogueLocation::Engine engine);
    ProgramFixture(const WorkingDirectory::CopyOf &source, CatalogueLocation::Engine engine);
    // On the test server as a login that is not the catalogue's owner, with
    // one of the catalogue's roles.
    ProgramFixture(const QString &extraSql, ServerRights::Role role);
    ~ProgramFixture();

    // Makes the main window the active one, so that focus and clicks behave
    // as on a desktop. False if the platform would not activate it.
    bool activate();

    MainWindow *main() const { return m_program->mainWindow(); }
    Program &program() const { return *m_program; }
    QString workingDirectory() const { return m_dir.path(); }
    QString cataloguePath() const { return m_dir.cataloguePath(); }

    template<typename T>
    T *find(const QString &objectName) const
    {
        T *found = main()->findChild<T *>(objectName);
        if (!found && main()->objectName() == objectName)
            found = qobject_cast<T *>(main());
        return found;
    }

    // One of the program's dialogs by its objectName (f_report, f_ad, ...),
    // made as its command makes it when the user has not opened it yet:
    // tests reach the dialogs through this, not through their being there.
    template<typename T>
    T *window(const QString &objectName) const
    {
        return qobject_cast<T *>(m_program->window(objectName.toLatin1().constData()));
    }

    // The server database the program runs on; null on a file.
    ServerDatabase *server() const { return m_server.get(); }
    // The login the program runs as on the server; null when it is the owner.
    ServerLogin *login() const { return m_login.get(); }

private:
    void start();
    void moveToServer(std::optional<ServerRights::Role> role = std::nullopt);

    WorkingDirectory m_dir;
    std::unique_ptr<ServerDatabase> m_server;
    std::unique_ptr<ServerLogin> m_login;
    std::unique_ptr<Program> m_program;
};

// Starts the program's application set-up once per test process and makes the
// Russian locale the default, as on the users' machines. The user's settings
// (QSettings, user scope) live in a temporary folder for the whole process.
void prepareApplication();

// The demo working directory that the build assembles (KVARTSON_DEMO_DIR).
WorkingDirectory::CopyOf demoDirectory();

} // namespace kvartson::test
