#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace kvartson {

// A catalogue file as its owner keeps it is brought up to what the program
// needs when it is opened: the users' catalogues were made by hand from the
// catalogue's table list, and this program recorded every file it opened at
// its latest version without adding anything, so neither the file's version
// nor who made it tells what it has. The file's own tables, columns and
// indexes do (SQLite's table_info and index_list).
//
// What the program cannot add, a table or a column it reads, refuses the file,
// naming the file and what is missing. What it can add it adds: the columns
// the program's schema adds to its own tables (report.handmade), the indexes
// of the program's schema, on the tables that have them in the schema and in
// the file, and the schema's pending steps. Nothing of the owner's is dropped,
// retyped or redefined: not a column, not a row, not one of the catalogue's
// own views (valve, block1, block0, tank, poppet), whose definitions are the
// owner's data. Everything goes in one transaction, so that a file that
// cannot take it (closed for writing, locked) is left exactly as it was.
//
// The program's writes need no column of their own: the rows of the plate
// and valve lists and the specification lines are keyed by SQLite's rowid,
// which every ordinary table has (see ReportLines).
//
// SQLite files only: a server's catalogue is made by the program's own
// migrations.
namespace FileBringUp {

// A table or view the program reads, with the columns it reads. A table the
// program keys rows of by rowid says so.
struct Requirement
{
    QString table;
    QStringList columns;
    bool keyedByRowId = false;
};

// The definitions ("handmade INTEGER NOT NULL ...") of the columns the
// program's schema adds to the file's table and the table lacks; empty for
// a table the file does not have.
QStringList missingColumns(const QSqlDatabase &db, const QString &table);

// Throws CatalogueError naming the file and everything the program needs
// that it lacks; reads only, for a file that must not change.
void check(const QSqlDatabase &db, const QString &filePath, const QList<Requirement> &required);

// check(), then the schema's pending steps and the additions in one
// transaction; does not write when nothing is missing. Throws CatalogueError
// naming the file and what it lacks when the file cannot take them, with the
// file unchanged.
void bringUp(QSqlDatabase db, const QString &filePath, const QList<Requirement> &required);

} // namespace FileBringUp

} // namespace kvartson
