#include "catalogue/textcollation.h"

#include "catalogue/catalogueerror.h"

#include <QCollator>
#include <QLocale>
#include <QSqlDriver>

#include <sqlite3.h>

namespace kvartson::TextCollation {

namespace {

const QCollator &collator()
{
    static const QCollator russian = [] {
        QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        return collator;
    }();
    return russian;
}

// SQLite hands both texts over in the machine's own UTF-16, lengths in bytes.
int compareUtf16(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return compare(QStringView(static_cast<const QChar *>(a), lengthA / qsizetype(sizeof(QChar))),
                   QStringView(static_cast<const QChar *>(b), lengthB / qsizetype(sizeof(QChar))));
}

} // namespace

int compare(QStringView a, QStringView b)
{
    return collator().compare(a, b);
}

bool equal(QStringView a, QStringView b)
{
    return compare(a, b) == 0;
}

void registerWith(const QSqlDatabase &db)
{
    if (!db.driver())
        return;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        throw CatalogueError(CatalogueError::notOpen(db));
    const int result = sqlite3_create_collation_v2(connection, name, SQLITE_UTF16, nullptr, compareUtf16, nullptr);
    if (result != SQLITE_OK)
        throw CatalogueError(QStringLiteral("Cannot register the collation %1: %2")
                                 .arg(QLatin1String(name), QString::fromUtf8(sqlite3_errstr(result))));
}

} // namespace kvartson::TextCollation
