#include "catalogue/catalogue.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/migrations.h"
#include "catalogue/privatescratch.h"
#include "catalogue/serverrights.h"
#include "catalogue/sqlscript.h"
#include "catalogue/statement.h"
#include "catalogue/structurereading.h"
#include "catalogue/textcollation.h"

#include <QFile>
#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <libpq-fe.h>

namespace kvartson {

namespace {

const SortColumn byIdType{QStringLiteral("id_type")};
const SortColumn stockFirst{QStringLiteral("stock"), true};

// The catalogues of the process by connection name, so that a statement on a
// connection can reopen it when the server lost it.
QHash<QString, Catalogue *> &openCatalogues()
{
    static QHash<QString, Catalogue *> catalogues;
    return catalogues;
}

QString driverOf(CatalogueLocation::Engine engine)
{
    return engine == CatalogueLocation::Engine::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

// A value of a libpq connection option, quoted as libpq reads it.
QString optionValue(const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Where a server connection goes, without a password: libpq reads it from
// PGPASSWORD or ~/.pgpass. A server that does not answer is given up after a
// few seconds instead of holding the program, and so is one that stops
// answering: keep-alives and the TCP time-out notice a dropped network in
// about 25 s where the system's defaults take hours. A connection of the
// window also ends any statement that runs longer than 20 s or waits 10 s for
// a lock, so that the user gets an error box, not a frozen window; the copy
// and the upgrade, long by nature, run without.
void pointAtServer(QSqlDatabase &db, const CatalogueLocation &location, bool interactive)
{
    db.setHostName(location.host);
    db.setPort(location.port);
    db.setDatabaseName(location.database);
    db.setUserName(location.user);
    QStringList options{QStringLiteral("connect_timeout=10"), QStringLiteral("application_name=kvartson"),
                        QStringLiteral("keepalives=1"),       QStringLiteral("keepalives_idle=10"),
                        QStringLiteral("keepalives_interval=5"), QStringLiteral("keepalives_count=3"),
                        QStringLiteral("tcp_user_timeout=25000")};
    if (!location.sslmode.isEmpty())
        options << QStringLiteral("sslmode=") + optionValue(location.sslmode);
    if (!location.sslrootcert.isEmpty())
        options << QStringLiteral("sslrootcert=") + optionValue(location.sslrootcert);
    if (interactive)
        options << QStringLiteral("options=") + optionValue(QStringLiteral("-c statement_timeout=20000 -c lock_timeout=10000"));
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

// libpq's own functions, taken from the libpq the driver loaded at run time:
// a start on a catalogue file stays free of libpq and all it pulls in.
template<typename Function>
Function libpqFunction(const char *name)
{
    return reinterpret_cast<Function>(QLibrary::resolve(QStringLiteral("pq"), 5, name));
}

const PGconn *libpqConnection(const QSqlDatabase &db)
{
    // Qt names the handle's type by libpq's typedef or by its structure.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// Qt's driver drops a prepared statement with its query, and says so when the
// connection it was prepared on is gone; the server forgot it with the
// connection, so there is nothing to say.
QLoggingCategory::CategoryFilter g_filterBefore = nullptr;
void withoutDriverWarnings(QLoggingCategory *category)
{
    if (g_filterBefore)
        g_filterBefore(category);
    // Qt 6.4's driver warns in the default category, later ones in their own.
    if (qstrcmp(category->categoryName(), "qt.sql.postgresql") == 0
        || qstrcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtWarningMsg, false);
}

} // namespace

Catalogue::Catalogue(QObject *parent)
    : Catalogue(Engine::SQLite, parent)
{
}

Catalogue::Catalogue(Engine engine, QObject *parent)
    : QObject(parent),
      m_connectionName(QStringLiteral("catalogue-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_engine(engine)
{
    m_location.engine = engine;
    m_db = QSqlDatabase::addDatabase(driverOf(engine), m_connectionName);
    openCatalogues().insert(m_connectionName, this);
    defineDatasets();
    // The program's working lists on a server are its session's, on every
    // connection it opens (see ServerSession).
    if (m_engine == Engine::PostgreSQL) {
        addConnectedStep([](Catalogue &catalogue) {
            catalogue.m_session.attach(catalogue.m_db);
            if (!catalogue.m_session.holdsLock())
                catalogue.m_lockRetry.start();
        });
        // The session's lock, still the old connection's after a reconnect,
        // is taken in the background once the server lets it go.
        m_lockRetry.setInterval(lockRetryInterval());
        connect(&m_lockRetry, &QTimer::timeout, this, &Catalogue::retrySessionLock);
    }
}

Catalogue::~Catalogue()
{
    for (Dataset *dataset : std::as_const(m_ordered))
        dataset->close();
    qDeleteAll(m_ordered);
    m_ordered.clear();
    m_datasets.clear();
    openCatalogues().remove(m_connectionName);
    endSession();
    m_db.close();
    dropKeptStatements();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

Dataset *Catalogue::add(const QString &name, const QString &table, const QStringList &columns,
                        const QList<SortColumn> &order, const QString &filter)
{
    auto *dataset = new Dataset(name, m_db);
    dataset->setTable(table);
    dataset->setDeclaredColumns(columns);
    dataset->setOrder(order);
    dataset->setFilter(filter);
    m_datasets.insert(name, dataset);
    m_ordered << dataset;
    return dataset;
}

void Catalogue::follow(const QString &detail, const QString &master, const QString &masterColumn)
{
    dataset(detail)->setMaster(dataset(master), masterColumn);
}

void Catalogue::defineDatasets()
{
    // The columns each dataset reads: a catalogue lacking one fails to open.
    const QStringList component{QStringLiteral("id"), QStringLiteral("id_type"), QStringLiteral("brand"),
                                QStringLiteral("code"), QStringLiteral("description"), QStringLiteral("euro"),
                                QStringLiteral("stock")};
    const auto with = [&component](std::initializer_list<const char *> extra) {
        QStringList columns = component;
        for (const char *column : extra)
            columns << QLatin1String(column);
        return columns;
    };
    const auto only = [](std::initializer_list<const char *> names) {
        QStringList columns;
        for (const char *column : names)
            columns << QLatin1String(column);
        return columns;
    };
    const QStringList motor = with({"rpm", "pow", "dimid"});
    const QStringList starter = only({"id", "id_starter", "code", "description", "euro", "brand", "stock"});
    const QStringList gauge = with({"kol"});
    const QStringList plate = with({"idbrand"});
    const QStringList scratch = only({"id_type", "brand", "code", "description", "euro", "stock", "kol", "id"});

    add(QStringLiteral("motortype"), QStringLiteral("motortype"), only({"id", "type", "tok"}));
    add(QStringLiteral("motor"), QStringLiteral("motor"), motor, {byIdType, stockFirst});
    add(QStringLiteral("motors"), QStringLiteral("motor"), motor, {{QStringLiteral("description")}});
    add(QStringLiteral("starter"), QStringLiteral("starter"), starter, {{QStringLiteral("id_starter")}, stockFirst});
    add(QStringLiteral("cable"), QStringLiteral("starter"), starter, {{QStringLiteral("id_starter")}, stockFirst},
        QStringLiteral("id_starter=0"));
    add(QStringLiteral("pumptype"), QStringLiteral("pumptype"), only({"id", "type", "description"}));
    add(QStringLiteral("pump"), QStringLiteral("pump"), with({"vol"}), {byIdType, stockFirst});
    add(QStringLiteral("block"), QStringLiteral("block1"), with({"pop"}), {byIdType});
    add(QStringLiteral("poppet"), QStringLiteral("poppet"), component, {stockFirst});
    add(QStringLiteral("coil"), QStringLiteral("coil"), with({"volt"}), {stockFirst});
    add(QStringLiteral("socket"), QStringLiteral("socket"), with({"volt"}), {{QStringLiteral("volt")}});
    add(QStringLiteral("tanktype"), QStringLiteral("tanktype"), only({"id", "type"}));
    add(QStringLiteral("tank"), QStringLiteral("tank"), with({"gid", "dimid", "vol"}), {byIdType, {QStringLiteral("vol")}});
    add(QStringLiteral("gorl"), QStringLiteral("gorl"), component, {byIdType});
    add(QStringLiteral("bracket"), QStringLiteral("bracket"), component);
    add(QStringLiteral("flow"), QStringLiteral("flow"), component);
    add(QStringLiteral("plastic"), QStringLiteral("plastic"), component);
    add(QStringLiteral("filter"), QStringLiteral("filter"), component, {}, QStringLiteral("id_type=0"));
    add(QStringLiteral("sfilter"), QStringLiteral("sfilter"), component);
    add(QStringLiteral("plug"), QStringLiteral("plug"), component, {byIdType});
    add(QStringLiteral("coupling"), QStringLiteral("coupling"), component, {byIdType});
    add(QStringLiteral("control"), QStringLiteral("control"), component, {stockFirst}, QStringLiteral("id_type=0"));
    add(QStringLiteral("manometr"), QStringLiteral("manometr"), gauge, {}, QStringLiteral("id_type=1"));
    add(QStringLiteral("adapter"), QStringLiteral("manometr"), gauge);
    add(QStringLiteral("subplate"), QStringLiteral("subplate"), plate, {stockFirst});
    add(QStringLiteral("a1plate"), QStringLiteral("subplateall"), plate, {byIdType});
    add(QStringLiteral("iniplate"), QStringLiteral("subplateall"), plate, {{QStringLiteral("id")}});
    add(QStringLiteral("valve"), QStringLiteral("valve"), with({"spooll", "spoold", "spool"}),
        {stockFirst, {QStringLiteral("spool")}});
    add(QStringLiteral("inivalve"), QStringLiteral("valveall"), with({"spool", "volt", "spooll", "spoold"}),
        {{QStringLiteral("id")}});
    add(QStringLiteral("v_brand"), QStringLiteral("v_brand"), only({"id", "brand"}));
    add(QStringLiteral("v_volt"), QStringLiteral("v_volt"), only({"id", "volt", "tex"}));
    add(QStringLiteral("vv_brand"), QStringLiteral("vv_brand"), only({"id", "brand"}));
    add(QStringLiteral("vv_volt"), QStringLiteral("vv_volt"), only({"id", "volt"}));
    add(QStringLiteral("v_spool"), QStringLiteral("v_spool"), only({"id", "spool"}));
    add(QStringLiteral("userplate"), QStringLiteral("userplate"), scratch);
    add(QStringLiteral("uservalve"), QStringLiteral("uservalve"), scratch + only({"volt", "id_code"}));
    add(QStringLiteral("report"), QStringLiteral("report"),
        only({"n", "description", "code", "kol", "cena", "summa", "cenap"}));
    // The editor's dataset takes whatever columns its table has.
    add(QStringLiteral("edit"), QStringLiteral("motor"), {});

    follow(QStringLiteral("motor"), QStringLiteral("motortype"), QStringLiteral("id"));
    follow(QStringLiteral("starter"), QStringLiteral("motortype"), QStringLiteral("id"));
    follow(QStringLiteral("coupling"), QStringLiteral("motortype"), QStringLiteral("tok"));
    follow(QStringLiteral("a1plate"), QStringLiteral("motortype"), QStringLiteral("tok"));
    follow(QStringLiteral("pump"), QStringLiteral("pumptype"), QStringLiteral("type"));
    follow(QStringLiteral("block"), QStringLiteral("pumptype"), QStringLiteral("type"));
    follow(QStringLiteral("socket"), QStringLiteral("coil"), QStringLiteral("volt"));
    follow(QStringLiteral("tank"), QStringLiteral("tanktype"), QStringLiteral("id"));
    follow(QStringLiteral("gorl"), QStringLiteral("tank"), QStringLiteral("gid"));
}

QList<FileBringUp::Requirement> Catalogue::requirements() const
{
    QList<FileBringUp::Requirement> required;
    for (const Dataset *dataset : m_ordered) {
        // The editor's table is chosen in the editor, and the central plates'
        // is switched at run time: both plate views are named below.
        if (dataset->name() == QLatin1String("edit") || dataset->name() == QLatin1String("block"))
            continue;
        required << FileBringUp::Requirement{dataset->table(), dataset->declaredColumns()};
    }
    const QStringList plate = m_datasets.value(QStringLiteral("block"))->declaredColumns();
    required << FileBringUp::Requirement{QStringLiteral("block1"), plate}
             << FileBringUp::Requirement{QStringLiteral("block0"), plate};
    // The specification reads a chosen central plate by its key from the
    // plates' own table, whichever view showed it.
    required << FileBringUp::Requirement{QStringLiteral("block"),
                                         {QStringLiteral("id"), QStringLiteral("id_type"), QStringLiteral("code"),
                                          QStringLiteral("description"), QStringLiteral("euro")}};
    // Rows the program writes and addresses one by one.
    for (const char *table : {"userplate", "uservalve", "report"})
        required << FileBringUp::Requirement{QLatin1String(table), {}, true};
    return required;
}

Dataset *Catalogue::dataset(const QString &name) const
{
    Dataset *found = m_datasets.value(name);
    if (!found)
        throw CatalogueError(QStringLiteral("Unknown dataset %1").arg(name));
    return found;
}

void Catalogue::connectTo(const QString &filePath, Scratch scratch)
{
    connectTo(CatalogueLocation::file(filePath), scratch);
}

void Catalogue::connectTo(const CatalogueLocation &location, Scratch scratch)
{
    if (location.engine != m_engine)
        throw CatalogueError(QStringLiteral("Каталог %1 другого вида, чем открытый").arg(location.shown()));
    m_location = location;
    m_scratch = scratch;
    m_everOpened = false;
    open();
}

void Catalogue::endSession()
{
    if (m_session.id() == 0 || isLost())
        return;
    try {
        m_session.end(m_db);
    } catch (const CatalogueError &) {
        // A session that could not be ended goes stale and is removed by a
        // later start (see ServerSession); the program is ending anyway.
    }
}

void Catalogue::addConnectedStep(ConnectedStep step)
{
    m_connectedSteps << std::move(step);
}

void Catalogue::reopen()
{
    open();
}

void Catalogue::dropKeptStatements()
{
    if (m_kept.isEmpty())
        return;
    // Called with the connection closed: the server dropped the statements
    // with it, and no round trip is spent on dropping them one by one.
    g_filterBefore = QLoggingCategory::installFilter(withoutDriverWarnings);
    m_kept.clear();
    QLoggingCategory::installFilter(g_filterBefore);
    g_filterBefore = nullptr;
}

void Catalogue::open()
{
    m_db.close();
    dropKeptStatements();
    if (m_engine == Engine::SQLite) {
        const QString filePath = m_location.filePath;
        // Opened as a URI in read-write mode so that a missing file is an error
        // instead of a new, empty catalogue. The name is set first, so that a
        // later statement on the closed connection can name the catalogue.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        m_db.setDatabaseName(QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded)
                             + (m_scratch == Scratch::Private ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
        if (!QFile::exists(filePath))
            throw CatalogueError(QStringLiteral("unable to open database file: %1").arg(filePath));
        if (!m_db.open())
            throw CatalogueError(m_db.lastError());
    } else {
        pointAtServer(m_db, m_location, true);
        if (!m_db.open()) {
            const QSqlError error = m_db.lastError();
            m_db.close();
            throw CatalogueError(QStringLiteral("%1: %2").arg(m_location.shown(), CatalogueError::textOf(error)));
        }
    }
    try {
        if (m_engine == Engine::SQLite) {
            TextCollation::registerWith(m_db);
            // A file that is not a database opens; its first read tells.
            runStatement(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            Migrations::refuseNewer(Migrations::appliedVersion(m_db), m_location.shown());
            // A file opened read-only is only checked: the command line
            // quotes from a file that was never brought up.
            if (m_scratch == Scratch::InFile) {
                FileBringUp::bringUp(m_db, m_location.filePath, requirements());
            } else {
                FileBringUp::check(m_db, m_location.filePath, requirements());
                PrivateScratch::shadow(m_db);
            }
        } else {
            const int version = Migrations::appliedVersion(m_db);
            if (version == 0)
                throw CatalogueError(QStringLiteral("%1: в базе нет каталога").arg(m_location.shown()));
            Migrations::refuseNewer(version, m_location.shown());
            // Only the catalogue's owner moves a server's schema, and only a
            // program that may write its catalogue does it (not the command
            // line); none works on a schema older than it knows.
            if (version < Migrations::latestVersion()) {
                if (m_scratch != Scratch::InFile || !ServerRights::mayMigrate(m_db))
                    throw CatalogueError(
                        QStringLiteral("Каталог %1 версии %2, а программе нужна версия %3: его должен обновить "
                                       "администратор командой make_catalogue --upgrade %1 "
                                       "(в пакете kvartson-catalogue)")
                            .arg(m_location.shown())
                            .arg(version)
                            .arg(Migrations::latestVersion()));
                Migrations::upgrade(m_db);
            }
        }
        for (const ConnectedStep &step : std::as_const(m_connectedSteps))
            step(*this);
    } catch (...) {
        m_db.close();
        throw;
    }
    m_everOpened = true;
}

void Catalogue::retrySessionLock()
{
    if (!m_db.isOpen() || isLost() || m_session.id() == 0) {
        m_lockRetry.stop();
        return;
    }
    try {
        if (m_session.takeLockIfFree(m_db))
            m_lockRetry.stop();
    } catch (const CatalogueError &) {
        // The user's next action meets the same fault and reports it.
        m_lockRetry.stop();
    }
}

bool Catalogue::isLost() const
{
    if (m_engine != Engine::PostgreSQL || !m_everOpened)
        return false;
    if (!m_db.isOpen())
        return true;
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid())
        return false;
    const PGconn *connection = libpqConnection(m_db);
    if (!connection)
        return true;
    static const auto status = libpqFunction<decltype(&PQstatus)>("PQstatus");
    return status && status(connection) == CONNECTION_BAD;
}

std::optional<QSqlQuery> keptStatement(const QSqlDatabase &db, const QString &statement)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return std::nullopt;
    Catalogue *catalogue = openCatalogues().value(db.connectionName());
    if (!catalogue || !catalogue->m_db.isOpen())
        return std::nullopt;
    // A copy of a query shares its statement, which is the point here;
    // Qt warns that copies are not meant to be made.
    const auto shared = [](const QSqlQuery &kept) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return std::optional<QSqlQuery>(kept);
        QT_WARNING_POP
    };
    const auto found = catalogue->m_kept.constFind(statement);
    if (found != catalogue->m_kept.constEnd())
        return shared(*found);
    // Statements whose text carries a list's length are kept per length; a
    // bound keeps a long run from gathering them without end.
    constexpr qsizetype mostKept = 256;
    if (catalogue->m_kept.size() >= mostKept)
        catalogue->m_kept.erase(catalogue->m_kept.begin());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        throw CatalogueError(db, query.lastError());
    return shared(*catalogue->m_kept.insert(statement, std::move(query)));
}

void forgetKeptStatements(const QSqlDatabase &db)
{
    if (Catalogue *catalogue = openCatalogues().value(db.connectionName()))
        catalogue->m_kept.clear();
}

bool forgetOutdatedStatement(const QSqlDatabase &db, const QSqlQuery &failed)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    Catalogue *catalogue = openCatalogues().value(db.connectionName());
    static const auto nextResult = libpqFunction<decltype(&PQgetResult)>("PQgetResult");
    static const auto clearResult = libpqFunction<decltype(&PQclear)>("PQclear");
    static const auto transactionStatus = libpqFunction<decltype(&PQtransactionStatus)>("PQtransactionStatus");
    PGconn *connection = const_cast<PGconn *>(libpqConnection(db));
    if (!catalogue || !connection || !nextResult || !clearResult || !transactionStatus)
        return false;
    // The failed statement's end, read now, tells whether a transaction was
    // open, and a connection that the server closed is known to be lost
    // before the next statement, which then connects again.
    while (PGresult *rest = nextResult(connection))
        clearResult(rest);
    // "cached plan must not change result type", or a statement the server
    // does not know (any more).
    const QString code = failed.lastError().nativeErrorCode();
    if ((code != QLatin1String("0A000") && code != QLatin1String("26000"))
        || !catalogue->m_kept.remove(failed.lastQuery()))
        return false;
    return transactionStatus(connection) == PQTRANS_IDLE;
}

void Catalogue::reopenIfLost(const QSqlDatabase &db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return;
    Catalogue *catalogue = openCatalogues().value(db.connectionName());
    if (catalogue && catalogue->isLost())
        catalogue->reopen();
}

bool lostServerConnection(const QSqlDatabase &db, QString *where)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return false;
    const Catalogue *catalogue = openCatalogues().value(db.connectionName());
    if (!catalogue || !catalogue->isLost())
        return false;
    if (where)
        *where = catalogue->location().shown();
    return true;
}

void reopenIfLost(const QSqlDatabase &db)
{
    Catalogue::reopenIfLost(db);
}

double Catalogue::smallestPumpVolumeAtLeast(double displacement) const
{
    QSqlQuery volume =
        preparedStatement(m_db, QStringLiteral("SELECT vol FROM pump WHERE vol >= ? ORDER BY vol LIMIT 1"));
    volume.addBindValue(displacement);
    runStatement(m_db, volume);
    return volume.next() ? volume.value(0).toDouble() : 0.0;
}

void Catalogue::openStartDatasets()
{
    static const char *const firstGroup[] = {
        "motortype", "motor", "motors", "starter", "pumptype", "pump", "block", "tanktype", "tank",
        "bracket", "flow", "plastic", "filter", "gorl", "plug", "coupling", "control"};
    static const char *const secondGroup[] = {
        "poppet", "coil", "socket", "v_spool", "v_brand", "v_volt", "vv_brand", "vv_volt",
        "manometr", "adapter", "uservalve", "cable", "iniplate", "inivalve", "userplate"};
    const StructureReading structure(m_db);
    for (const char *name : firstGroup)
        dataset(QLatin1String(name))->open();
    for (const char *name : secondGroup)
        dataset(QLatin1String(name))->open();
}

void Catalogue::emptyScratchTables()
{
    for (const char *name : {"userplate", "uservalve"}) {
        Dataset *scratch = dataset(QLatin1String(name));
        scratch->open();
        // Emptying a list that holds nothing still writes the file and waits
        // for the disk to take it, at every start.
        if (!scratch->isEmpty())
            scratch->removeAll();
        scratch->close();
    }
}

QSqlDatabase Catalogue::openConnection(const CatalogueLocation &location, const QString &connectionName,
                                       bool mustExist)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driverOf(location.engine), connectionName);
    if (location.isServer()) {
        pointAtServer(db, location, false);
    } else if (mustExist) {
        if (!QFile::exists(location.filePath))
            throw CatalogueError(QStringLiteral("unable to open database file: %1").arg(location.filePath));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        db.setDatabaseName(QUrl::fromLocalFile(location.filePath).toString(QUrl::FullyEncoded)
                           + QStringLiteral("?mode=rw"));
    } else {
        db.setDatabaseName(location.filePath);
    }
    if (!db.open()) {
        const CatalogueError error(
            QStringLiteral("%1: %2").arg(location.shown(), CatalogueError::textOf(db.lastError())));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw error;
    }
    TextCollation::registerWith(db);
    return db;
}

void Catalogue::createIn(QSqlDatabase db, const QStringList &rowScripts)
{
    if (Migrations::appliedVersion(db) != 0)
        throw CatalogueError(QStringLiteral("%1: there is a catalogue in it already").arg(db.databaseName()));
    Migrations::upgrade(db);
    for (const QString &script : rowScripts)
        SqlScript::runFile(db, script);
}

int Catalogue::upgrade(const CatalogueLocation &location)
{
    if (!location.isServer()) {
        Catalogue file;
        file.connectTo(location);
        return Migrations::appliedVersion(file.database());
    }
    const QString connectionName = QStringLiteral("upgrade-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int version = 0;
    try {
        {
            QSqlDatabase db = openConnection(location, connectionName);
            if (Migrations::appliedVersion(db) == 0)
                throw CatalogueError(QStringLiteral("%1: в базе нет каталога").arg(location.shown()));
            if (!ServerRights::mayMigrate(db))
                throw CatalogueError(
                    QStringLiteral("%1: обновить каталог может только его владелец").arg(location.shown()));
            Migrations::upgrade(db);
            version = Migrations::appliedVersion(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    } catch (...) {
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return version;
}

void Catalogue::createFile(const QString &filePath, const QStringList &rowScripts)
{
    if (QFile::exists(filePath))
        throw CatalogueError(QStringLiteral("%1 exists already").arg(filePath));
    const QString connectionName = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = openConnection(CatalogueLocation::file(filePath), connectionName, false);
        try {
            createIn(db, rowScripts);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            QFile::remove(filePath);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

} // namespace kvartson
