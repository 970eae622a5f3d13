#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace kvartson {

// One line of the specification: a row of the table report.
struct ReportLine
{
    int n = 0;
    QString description;
    QString code;
    // A new line starts with one piece at no price until something is filled in.
    int kol = 1;
    double cena = 0.0;  // unit price after discount, euro
    double summa = 0.0; // kol x cena, euro
    double cenap = 0.0; // list unit price the discount starts from, euro
    // The row's key; 0 for a line not stored yet.
    qint64 id = 0;
    // Added through the line dialog (`handmade`): a saved configuration
    // carries such lines with its quote; a build makes none.
    bool handmade = false;

    friend bool operator==(const ReportLine &, const ReportLine &) = default;
};

// Every statement on the specification lines. Values go in as bound
// parameters; the lines come back in the order they were appended.
// Failures throw CatalogueError with the driver's text.
//
// A line is keyed by SQLite's rowid in a catalogue file, by its id on a
// server. The users' own catalogues have no key column in report, and SQLite
// cannot add one to a table that has rows: it would have to be made again
// under its name, rewriting the owner's definition of it. The rowid is there
// in every ordinary table, grows with every line appended (so it keeps the
// lines' order), is the id itself where the program made the table (an
// INTEGER PRIMARY KEY is the rowid), and needs nothing written into a file
// that is opened read-only, as the command line opens it. A server's
// catalogue is made by the program's migrations and has the id.
class ReportLines
{
public:
    explicit ReportLines(const QSqlDatabase &db);

    QList<ReportLine> all() const;
    int count() const;

    // Stores a new line and returns it with its key.
    ReportLine append(const ReportLine &line);
    // Stores the fields of the line with the line's key.
    void update(const ReportLine &line);
    void clear();

    // Stores the fields of every given line, all or none, in one transaction.
    void updateAll(const QList<ReportLine> &lines);
    // Stores only the price and sum (cena, summa) of every given line, all
    // or none, in one transaction: what a discount changes. Returns the given
    // lines as stored then, in the order all() gives.
    QList<ReportLine> updatePrices(const QList<ReportLine> &lines);
    // Whether the lines are this connection's alone, so that what it last
    // read and wrote is what is stored: a server session's are; a file's may
    // be another program's too.
    bool linesAreOwn() const { return m_db.driverName() == QLatin1String("QPSQL"); }

    // Replaces all lines with the given ones in one transaction. When a line
    // fails, the lines written before it are kept (committed) and the failure
    // is thrown; no line is ever half-written.
    void replaceAll(const QList<ReportLine> &lines);

private:
    QString lineColumns() const;
    static ReportLine lineOf(const QSqlQuery &query);
    void replaceLineByLine(const QList<ReportLine> &lines);
    void insert(const ReportLine &line, ReportLine *stored);

    QSqlDatabase m_db;
    QString m_key; // rowid or id, see above
};

} // namespace kvartson
