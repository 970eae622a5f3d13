#include "support/testcatalogue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kvartson::test {

TestCatalogue::TestCatalogue(const QString &extraSql)
    : WorkingDirectory(extraSql)
{
    connectTo(cataloguePath());
}

QList<QVariantList> rowsOf(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        qFatal("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

} // namespace kvartson::test
