/*
 * Splits an SQL script into statements and runs them together in one transaction. statements()
 * cuts the text at lines ending with a semicolon, and run() executes the pieces in order, rolling
 * back and throwing at the first failure. runFile reads a file as UTF-8 and hands its text to run.
 */
#include "catalogue/sqlscript.h"

#include "catalogue/catalogueerror.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kvartson {

QStringList SqlScript::statements(const QString &script)
{
    QStringList result;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        // Whole-line "--" comments are dropped, and blank lines are dropped only between
        // statements; a blank line inside a statement is kept. A semicolon that does not end its
        // line does not split, so "a; b" stays in one piece.
        if (line.startsWith(QLatin1String("--")) || (line.isEmpty() && current.isEmpty()))
            continue;
        // The untrimmed line is kept, so the statement keeps its indentation; the trimmed copy is
        // only for the tests.
        current += rawLine;
        current += QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            result << current.trimmed();
            current.clear();
        }
    }
    // Text after the last semicolon still becomes a final statement.
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}

void SqlScript::run(QSqlDatabase db, const QString &script)
{
    if (!db.transaction())
        throw CatalogueError(db.lastError());
    QSqlQuery query(db);
    for (const QString &statement : statements(script)) {
        if (!query.exec(statement)) {
            // The error is taken before the rollback, which runs further statements on the
            // connection.
            const QSqlError error = query.lastError();
            db.rollback();
            // The message names the failing statement by its first 80 characters.
            throw CatalogueError(CatalogueError::textOf(error) + QStringLiteral(" (")
                                 + statement.left(80) + QStringLiteral(")"));
        }
    }
    if (!db.commit())
        throw CatalogueError(db.lastError());
}

void SqlScript::runFile(QSqlDatabase db, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    run(db, QString::fromUtf8(file.readAll()));
}

} // namespace kvartson
