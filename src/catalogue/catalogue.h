#pragma once

#include "catalogue/cataloguelocation.h"
#include "catalogue/dataset.h"
#include "catalogue/filebringup.h"
#include "catalogue/serversession.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace kvartson {

// The catalogue database: one connection, to Data/data.sqlite or to a
// PostgreSQL server, and every dataset of the program, each named after its
// table as the rest of the program knows it.
//
// The engine is fixed when the catalogue is made, since the datasets and the
// program's parts keep the connection; connectTo() then opens it. Every
// opening and reopening of the connection goes through one place, open(),
// which afterwards runs the connected steps in the order they were added:
// what a connection needs before the program's statements run on it (SQLite's
// collation, the schema's pending migrations, the private lists of
// Scratch::Private, a server session's own set-up). A server connection that
// is lost is not reopened at once: the statement fails with the driver's
// text, and the next statement (through preparedStatement() or a dataset)
// reopens it, running the connected steps again.
class Catalogue : public QObject
{
    Q_OBJECT

public:
    using Engine = CatalogueLocation::Engine;

    explicit Catalogue(QObject *parent = nullptr);
    explicit Catalogue(Engine engine, QObject *parent = nullptr);
    ~Catalogue() override;

    // Whose the configuration's lists and the specification lines are: the
    // file's, as for the program, or the connection's own, with the file
    // opened read-only (see PrivateScratch). On a server every session's lists
    // are its own either way; Private then only means the catalogue is not
    // upgraded.
    enum class Scratch { InFile, Private };

    // Connects to an existing catalogue file; never creates one. Throws
    // CatalogueError with the driver's text.
    void connectTo(const QString &filePath, Scratch scratch = Scratch::InFile);
    // Connects to the catalogue at a location of this catalogue's engine; on
    // a server, a database without a catalogue is refused, not filled.
    void connectTo(const CatalogueLocation &location, Scratch scratch = Scratch::InFile);
    QSqlDatabase database() const { return m_db; }
    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::PostgreSQL; }
    CatalogueLocation location() const { return m_location; }
    Scratch scratch() const { return m_scratch; }

    // A step run on every opening of the connection, after the built-in
    // ones, with the connection open. A step that throws fails the opening:
    // the connection is closed again and the error goes to the caller.
    using ConnectedStep = std::function<void(Catalogue &catalogue)>;
    void addConnectedStep(ConnectedStep step);
    // Opens the connection again (closing it first) and runs the connected
    // steps: the one place where the connection is opened.
    void reopen();
    // Before a statement on db: when db is a catalogue's server connection
    // that was lost, reopens it. Does nothing for a SQLite connection or one
    // that is alive. Throws CatalogueError when the server cannot be reached.
    static void reopenIfLost(const QSqlDatabase &db);
    // Whether the connection is known to be lost (a server's that the server
    // closed); always false for SQLite.
    bool isLost() const;
    // On a server: the session whose working lists this program has (0 on
    // SQLite, and before the first connection).
    qint64 sessionId() const { return m_session.id(); }
    // Whether the server session holds its lock (see ServerSession); a
    // program that reconnected tries again every lockRetryInterval() until
    // it does.
    bool holdsSessionLock() const { return m_session.holdsLock(); }
    static std::chrono::milliseconds lockRetryInterval() { return std::chrono::seconds(5); }
    // Ends the server session, removing its working lists; the destructor
    // does it for a program's normal end. Failures are left to the removal
    // of stale sessions.
    void endSession();

    // Opens the datasets the program keeps open from start, in start-up order.
    void openStartDatasets();
    // Empties the scratch tables userplate and uservalve and leaves them closed.
    void emptyScratchTables();

    Dataset *dataset(const QString &name) const;

    // The volume query: the smallest pump displacement of the catalogue that
    // is at least the given one, or 0 when no pump is that large.
    double smallestPumpVolumeAtLeast(double displacement) const;
    QList<Dataset *> datasets() const { return m_ordered; }

    // Creates a new catalogue file with the program's schema (for demo
    // catalogues and test fixtures). Fails if the file exists.
    static void createFile(const QString &filePath, const QStringList &rowScripts = {});
    // Creates the program's schema in an empty database (either engine) and
    // runs the row scripts into it.
    static void createIn(QSqlDatabase db, const QStringList &rowScripts = {});

    // Brings a catalogue up to the program's schema, as its owner's tool
    // does (on a server the program's of a user refuses an older schema);
    // returns the version it is at then. Throws CatalogueError, naming the
    // versions or that the login does not own the catalogue.
    static int upgrade(const CatalogueLocation &location);

    // A connection of its own to a location, for tools that copy or create
    // catalogues: the driver, the collation, nothing else. Remove it with
    // QSqlDatabase::removeDatabase(connectionName) when done. Throws
    // CatalogueError.
    static QSqlDatabase openConnection(const CatalogueLocation &location, const QString &connectionName,
                                       bool mustExist = true);

    // The tables and columns the program reads, for checking and bringing up
    // a catalogue file (see FileBringUp).
    QList<FileBringUp::Requirement> requirements() const;

    // The statements a server connection keeps prepared (see keptStatement).
    int keptStatementCount() const { return int(m_kept.size()); }

private:
    friend std::optional<QSqlQuery> keptStatement(const QSqlDatabase &db, const QString &statement);
    friend void forgetKeptStatements(const QSqlDatabase &db);
    friend bool forgetOutdatedStatement(const QSqlDatabase &db, const QSqlQuery &failed);
    void open();
    void dropKeptStatements();
    void retrySessionLock();
    Dataset *add(const QString &name, const QString &table, const QStringList &columns,
                 const QList<SortColumn> &order = {}, const QString &filter = {});
    void follow(const QString &detail, const QString &master, const QString &masterColumn);
    void defineDatasets();

    QString m_connectionName;
    Engine m_engine = Engine::SQLite;
    CatalogueLocation m_location;
    Scratch m_scratch = Scratch::InFile;
    QList<ConnectedStep> m_connectedSteps;
    ServerSession m_session;
    QTimer m_lockRetry;
    bool m_everOpened = false;
    QSqlDatabase m_db;
    // A statement with values costs a server three round trips when it is
    // prepared, run and dropped again; the statements of a server connection
    // are prepared once and kept until the connection is closed or replaced,
    // so that each later use is one round trip. Only the connection's own:
    // a server forgets them with it.
    QHash<QString, QSqlQuery> m_kept;
    QMap<QString, Dataset *> m_datasets;
    QList<Dataset *> m_ordered;
};

} // namespace kvartson
