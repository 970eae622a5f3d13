#pragma once

#include "catalogue/cataloguelocation.h"

#include <QSqlDatabase>
#include <QStringList>

namespace kvartson {

// Copies a catalogue from one database into another, either engine to either:
// the whole schema as the program's migrations make it, every catalogue
// table's rows with their keys, each key's sequence set past the largest key,
// so that new rows go on numbering, and the catalogue's own view definitions
// (block1, block0, tank, poppet, valve: its owner's, not the schema's
// defaults), translated where the engines' SQL differs. The working lists
// of a running program (userplate, uservalve, report) are not catalogue data
// and stay behind.
namespace CatalogueCopy {

// The tables whose rows a copy carries, in a fixed order.
QStringList tablesOf(const QSqlDatabase &db);

// Copies into a database without a catalogue: the schema, the rows and the
// views in one transaction, the source read in one snapshot, so that a
// failure leaves the target as it was. Throws CatalogueError naming the
// table or the view that failed.
void copy(const QSqlDatabase &from, QSqlDatabase to);

// The same between two locations: a file that does not exist yet is made
// (and removed again when the copy fails), a server database must exist and
// hold no catalogue. Throws CatalogueError.
void copy(const CatalogueLocation &from, const CatalogueLocation &to);

} // namespace CatalogueCopy

} // namespace kvartson
