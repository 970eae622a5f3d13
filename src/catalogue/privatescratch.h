#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace kvartson {

// The tables a running configuration writes: the plate and valve lists
// (userplate, uservalve), the valve dialog's maker and voltage (vv_brand,
// vv_volt) and the specification lines (report). On a connection that must
// leave the catalogue file as it is (the command line quoting beside a
// running program), each of them is hidden by a temporary table of the same
// name and columns, which only that connection sees and which goes with it;
// a column the program's schema adds and the file lacks is added to the
// hiding table alone (see FileBringUp).
// Views that read one of them are hidden the same way, since a view of the
// file keeps reading the file's tables. Every statement of the program then
// runs unchanged on the connection's own rows.
//
// This is SQLite's form of it (temporary objects shadow the file's). On a
// shared catalogue server the same lists belong to each user's session.
namespace PrivateScratch {

QStringList tables();

// Creates the hiding tables and views on the open connection, copying the
// file's maker and voltage rows and starting every list empty. Throws
// CatalogueError.
void shadow(const QSqlDatabase &db);

} // namespace PrivateScratch

} // namespace kvartson
