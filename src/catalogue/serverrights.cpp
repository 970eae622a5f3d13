/*
 * Answers, for a PostgreSQL connection, whether its login may migrate the catalogue or edit its
 * editor tables, and grants logins the catalogue's group roles. On any other driver both checks
 * answer true and grant throws. Role and database names enter statements through quoted(); every
 * other value is bound. grant runs its checks before touching anything. It then creates any
 * missing group roles, calls regrant and sets the login's membership, all inside one transaction
 * that is rolled back on any exception.
 */
#include "catalogue/serverrights.h"

#include "catalogue/catalogueerror.h"
#include "catalogue/migrations.h"
#include "catalogue/statement.h"

namespace kvartson::ServerRights {

namespace {

bool onServer(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

// A role's or a database's name as an identifier of a statement: they cannot
// be bound, so they are quoted whole, whatever they hold.
QString quoted(const QString &name)
{
    QString text = name;
    // Inner double quotes are doubled and the whole name is wrapped, so a"b becomes "a""b" and
    // stays one identifier.
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString currentDatabase(const QSqlDatabase &db)
{
    QSqlQuery query = preparedStatement(db, QStringLiteral("SELECT current_database()"));
    runStatement(db, query);
    // No row gives an empty string.
    return query.next() ? query.value(0).toString() : QString();
}

bool roleExists(const QSqlDatabase &db, const QString &role)
{
    QSqlQuery query = preparedStatement(db, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
    query.addBindValue(role);
    runStatement(db, query);
    return query.next();
}

// Whether a role has another's rights, directly or through a third.
bool isMember(const QSqlDatabase &db, const QString &role, const QString &of)
{
    // The MEMBER mode counts membership through other roles too, so an editor that holds the user
    // role through a third role counts as a member.
    QSqlQuery query = preparedStatement(db, QStringLiteral("SELECT pg_has_role(?, ?, 'MEMBER')"));
    query.addBindValue(role);
    query.addBindValue(of);
    runStatement(db, query);
    return query.next() && query.value(0).toBool();
}

// What a program of the session's login writes: its session and the rows of
// its lists, through the views and in the tables under them (the views check
// the login's rights, see 0003_row_owners).
const char *const sessionObjects =
    "kvartson_session, session_userplate, session_uservalve, session_vv_brand, session_vv_volt, session_report, "
    "userplate, uservalve, vv_brand, vv_volt, report";

} // namespace

const QStringList &editorTables()
{
    // The list is built once, on first call. mayEditCatalogue compares its count with this list's
    // size, 17.
    static const QStringList tables{
        QStringLiteral("motor"),    QStringLiteral("starter"),     QStringLiteral("pump"),
        QStringLiteral("block"),    QStringLiteral("poppetall"),   QStringLiteral("tankall"),
        QStringLiteral("bracket"),  QStringLiteral("flow"),        QStringLiteral("plastic"),
        QStringLiteral("filter"),   QStringLiteral("gorl"),        QStringLiteral("plug"),
        QStringLiteral("coupling"), QStringLiteral("control"),     QStringLiteral("subplateall"),
        QStringLiteral("valveall"), QStringLiteral("manometr")};
    return tables;
}

QString groupRole(const QString &database, Role role)
{
    // The database name is used as it is: a database cat gives cat_user and cat_editor.
    return database + (role == Role::Editor ? QStringLiteral("_editor") : QStringLiteral("_user"));
}

bool mayMigrate(const QSqlDatabase &db)
{
    if (!onServer(db))
        return true;
    // to_regclass yields null when schema_migrations is missing, so no row matches and the answer
    // is false. pg_has_role with USAGE is true for the table's owner, for a role whose rights the
    // login inherits, and for a superuser.
    QSqlQuery query = preparedStatement(db, QStringLiteral(
        "SELECT pg_has_role(c.relowner, 'USAGE') FROM pg_class AS c "
        "WHERE c.oid = to_regclass('public.schema_migrations')"));
    runStatement(db, query);
    return query.next() && query.value(0).toBool();
}

bool mayEditCatalogue(const QSqlDatabase &db)
{
    if (!onServer(db))
        return true;
    // The names go in as one bound, comma-joined string that the server splits. Only tables in
    // public that allow all three of INSERT, UPDATE and DELETE are counted, so one missing table
    // or right leaves the count under 17 and the answer false.
    QSqlQuery query = preparedStatement(db, QStringLiteral(
        "SELECT count(*) FROM pg_class AS c "
        "WHERE c.relnamespace = 'public'::regnamespace AND c.relname = ANY (string_to_array(?, ',')) "
        "AND has_table_privilege(c.oid, 'INSERT') AND has_table_privilege(c.oid, 'UPDATE') "
        "AND has_table_privilege(c.oid, 'DELETE')"));
    query.addBindValue(editorTables().join(QLatin1Char(',')));
    runStatement(db, query);
    return query.next() && query.value(0).toInt() == editorTables().size();
}

void regrant(const QSqlDatabase &db)
{
    // The group names come from the server's own database name, so they match the ones grant
    // created.
    const QString database = currentDatabase(db);
    const QString user = groupRole(database, Role::User);
    const QString editor = groupRole(database, Role::Editor);
    if (roleExists(db, user)) {
        const QString to = QStringLiteral(" TO ") + quoted(user);
        runUnprepared(db, QStringLiteral("GRANT CONNECT ON DATABASE ") + quoted(database) + to);
        runUnprepared(db, QStringLiteral("GRANT USAGE ON SCHEMA public") + to);
        // ALL TABLES covers only the tables that exist now, which is why this runs again after
        // each upgrade.
        runUnprepared(db, QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public") + to);
        runUnprepared(db, QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA public") + to);
        runUnprepared(db, QStringLiteral("GRANT INSERT, UPDATE, DELETE ON ") + QLatin1String(sessionObjects) + to);
        runUnprepared(db, QStringLiteral("GRANT EXECUTE ON FUNCTION kvartson_remove_stale_sessions(DOUBLE PRECISION)")
                              + to);
    }
    if (roleExists(db, editor)) {
        // The editor joins the user group only once; the check keeps a second GRANT from running.
        if (roleExists(db, user) && !isMember(db, editor, user))
            runUnprepared(db, QStringLiteral("GRANT %1 TO %2").arg(quoted(user), quoted(editor)));
        runUnprepared(db, QStringLiteral("GRANT INSERT, UPDATE, DELETE ON %1 TO %2")
                              .arg(editorTables().join(QStringLiteral(", ")), quoted(editor)));
    }
}

void grant(QSqlDatabase db, const QString &login, Role role)
{
    // Each check throws before anything is changed, in this order: server, non-empty login,
    // catalogue present (version 0 means none applied), same version as the program, owner's
    // rights, login exists.
    if (!onServer(db))
        throw CatalogueError(QStringLiteral("Права выдаются только на каталог на сервере PostgreSQL"));
    if (login.trimmed().isEmpty())
        throw CatalogueError(QStringLiteral("Не указано имя пользователя"));
    const int version = Migrations::appliedVersion(db);
    if (version == 0)
        throw CatalogueError(QStringLiteral("В базе нет каталога"));
    if (version != Migrations::latestVersion())
        throw CatalogueError(QStringLiteral("Каталог версии %1, программа — версии %2: сначала --upgrade")
                            .arg(version)
                            .arg(Migrations::latestVersion()));
    if (!mayMigrate(db))
        throw CatalogueError(QStringLiteral("Права на каталог выдаёт только его владелец"));
    if (!roleExists(db, login))
        throw CatalogueError(QStringLiteral("На сервере нет пользователя «%1»: сначала создайте его "
                                       "(createuser --pwprompt %1)")
                            .arg(login));
    const QString database = currentDatabase(db);
    const QString user = groupRole(database, Role::User);
    const QString editor = groupRole(database, Role::Editor);
    beginTransaction(db);
    try {
        // Missing group roles are created inside the transaction, so a later failure rolls their
        // creation back as well.
        for (const QString &group : {user, editor}) {
            if (!roleExists(db, group))
                runUnprepared(db, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoted(group)));
        }
        regrant(db);
        if (role == Role::Editor) {
            runUnprepared(db, QStringLiteral("GRANT %1 TO %2").arg(quoted(editor), quoted(login)));
        } else {
            runUnprepared(db, QStringLiteral("GRANT %1 TO %2").arg(quoted(user), quoted(login)));
            // A login made a user loses any editor membership it holds, so it ends with the user's
            // rights only.
            if (isMember(db, login, editor))
                runUnprepared(db, QStringLiteral("REVOKE %1 FROM %2").arg(quoted(editor), quoted(login)));
        }
        commitTransaction(db);
    } catch (...) {
        // Rolling back before rethrowing leaves the server as it was and lets the caller see the
        // original error.
        db.rollback();
        throw;
    }
}

} // namespace kvartson::ServerRights
