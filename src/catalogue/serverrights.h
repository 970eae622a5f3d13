#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kvartson {

// Who may do what with a catalogue on a server. The administrator, the owner
// of the catalogue's tables, grants a login one of two roles of the catalogue:
// a user reads the catalogue and works with the session's own lists and
// specification lines (see ServerSession); an editor may also change the
// tables of the catalogue editor. Each role is a group role of the server,
// named after the database (<database>_user, <database>_editor, the editor a
// member of the user), so that the rights follow the schema: every upgrade
// grants them again on what it added. Only the owner moves the schema.
//
// On a SQLite file every right is the file's: these answer yes.
namespace ServerRights {

enum class Role { User, Editor };

// The tables the catalogue editor changes.
const QStringList &editorTables();
// The group role of a catalogue's database.
QString groupRole(const QString &database, Role role);

// Whether the connection's login owns the catalogue's schema (or is a
// superuser), and so may bring it up. Throws CatalogueError.
bool mayMigrate(const QSqlDatabase &db);
// Whether the connection's login may change every table of the catalogue
// editor. Throws CatalogueError.
bool mayEditCatalogue(const QSqlDatabase &db);

// Makes the login a user or an editor of the catalogue (and no more: an
// editor made a user loses the editor's rights), creating the two group roles
// on first use. For the owner only, on a catalogue at the program's version.
// Throws CatalogueError or UserError naming what is wrong; nothing is changed
// then.
void grant(QSqlDatabase db, const QString &login, Role role);
// Grants the group roles, where they exist, their rights on the schema as it
// is now: inside the caller's transaction, after an upgrade.
void regrant(const QSqlDatabase &db);

} // namespace ServerRights

} // namespace kvartson
