/*
 * Hides the catalogue file's scratch tables on one SQLite connection behind temporary tables of
 * the same name. shadow reads each table's CREATE statement from main.sqlite_master, rewrites it
 * as CREATE TEMP and adds the columns the program's schema has and the file lacks. It copies only
 * the maker and voltage rows. It then recreates as temporary every view that reads a hidden table
 * or a hidden view.
 */
#include "catalogue/privatescratch.h"

#include "catalogue/filebringup.h"
#include "catalogue/statement.h"

#include <QRegularExpression>
#include <QVariant>

#include <utility>

namespace kvartson::PrivateScratch {

namespace {

// The CREATE statement the file holds for a table or view, made temporary.
QString temporaryDefinition(const QString &definition, const QString &kind)
{
    QString statement = definition;
    const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+%1\\s+").arg(kind),
                                  QRegularExpression::CaseInsensitiveOption);
    // Only the leading words change: "CREATE TABLE userplate (...)" becomes "CREATE TEMP TABLE
    // userplate (...)" and the rest stays as the file has it; a definition that does not start
    // with CREATE and the kind throws.
    const QRegularExpressionMatch match = head.match(statement);
    if (!match.hasMatch())
        throw CatalogueError(QStringLiteral("Unexpected definition of a catalogue %1: %2").arg(kind.toLower(), definition));
    return statement.replace(0, int(match.capturedLength()), QStringLiteral("CREATE TEMP %1 ").arg(kind));
}

void run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query = preparedStatement(db, statement);
    runStatement(db, query);
}

bool mentions(const QString &definition, const QStringList &names)
{
    for (const QString &name : names) {
        // The name is escaped and matched as a whole word with case ignored, so a name such as
        // reports does not count as reading report.
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                      QRegularExpression::CaseInsensitiveOption);
        if (word.match(definition).hasMatch())
            return true;
    }
    return false;
}

} // namespace

QStringList tables()
{
    return {QStringLiteral("userplate"), QStringLiteral("uservalve"), QStringLiteral("vv_brand"),
            QStringLiteral("vv_volt"), QStringLiteral("report")};
}

void shadow(const QSqlDatabase &db)
{
    QStringList hidden;
    for (const QString &table : tables()) {
        QSqlQuery definition = preparedStatement(
            db, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?"));
        definition.addBindValue(table);
        runStatement(db, definition);
        // A file that lacks one of the listed tables cannot have it hidden, so shadowing stops
        // with an error.
        if (!definition.next())
            throw CatalogueError(QStringLiteral("no such table: %1").arg(table));
        const QString created = temporaryDefinition(definition.value(0).toString(), QStringLiteral("TABLE"));
        // The read of sqlite_master is finished before the CREATE changes the schema.
        definition.finish();
        run(db, created);
        // The program writes its own columns too, which a file never
        // brought up lacks.
        for (const QString &definition : FileBringUp::missingColumns(db, table))
            run(db, QStringLiteral("ALTER TABLE temp.%1 ADD COLUMN %2").arg(table, definition));
        hidden << table;
    }
    // The valve dialog's choice of maker and voltage starts as the file's.
    for (const char *table : {"vv_brand", "vv_volt"})
        run(db, QStringLiteral("INSERT INTO temp.%1 SELECT * FROM main.%1").arg(QLatin1String(table)));

    // Views over the hidden tables, then views over those views.
    QSqlQuery views = preparedStatement(
        db, QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'view' ORDER BY name"));
    runStatement(db, views);
    QList<std::pair<QString, QString>> remaining;
    while (views.next())
        remaining.append({views.value(0).toString(), views.value(1).toString()});
    views.finish();
    // Repeats until a pass hides nothing. A view that reads only another view is found once that
    // view's name is in hidden: in the same pass if it sorts after that view, otherwise in the
    // next pass.
    for (bool found = true; found;) {
        found = false;
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            if (!mentions(remaining.at(i).second, hidden))
                continue;
            run(db, temporaryDefinition(remaining.at(i).second, QStringLiteral("VIEW")));
            hidden << remaining.at(i).first;
            // The i-- makes the loop look again at the entry that moved into the removed place.
            remaining.removeAt(i--);
            found = true;
        }
    }
}

} // namespace kvartson::PrivateScratch
