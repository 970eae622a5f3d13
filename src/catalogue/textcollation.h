#pragma once

#include <QSqlDatabase>
#include <QStringView>

namespace kvartson {

// How the catalogue compares texts: Russian alphabetical order with letter
// case ignored ("Ёлка" after "Ель", "насос" equal to "Насос"). SQLite's own
// NOCASE folds Latin letters only and its default order is by code point, so
// the program registers this comparison on every connection it opens, and the
// schema declares it on every text column; ORDER BY and = on those columns
// then follow it without naming it.
namespace TextCollation {

// The collation's name as the schema and statements spell it. A PostgreSQL
// catalogue would define a collation of this name in the database.
inline constexpr char name[] = "ru_ci";

// Negative, zero or positive as a sorts before, equal to or after b.
int compare(QStringView a, QStringView b);
bool equal(QStringView a, QStringView b);

// Makes the collation known to an open connection. Drivers other than
// SQLite's keep their collations in the database and need nothing here.
// Throws CatalogueError when SQLite refuses it.
void registerWith(const QSqlDatabase &db);

// The schema's placeholder for the collation, replaced by its name.
inline constexpr char schemaPlaceholder[] = "@TEXT_COLLATION@";

} // namespace TextCollation

} // namespace kvartson
