#include "catalogue/textcollation.h"

#include "catalogue/catalogueerror.h"

#include <QCollator>
#include <QLocale>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>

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

// The letters, digits, blank and signs of a keyboard with the Latin and the
// Russian alphabet: each has a weight of its own in the Russian order that
// only its capital shares, none is ignored and none joins with its
// neighbour. Two texts of these alone are equal exactly when they are equal
// letter by letter, capitals aside.
char16_t plainFolded(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'a' && u <= u'~')
        return u;
    if (u >= u' ' && u <= u'`')
        return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    if (u >= u'а' && u <= u'я')
        return u;
    if (u >= u'А' && u <= u'Я')
        return char16_t(u + (u'а' - u'А'));
    if (u == u'ё' || u == u'Ё')
        return u'ё';
    return 0;
}

} // namespace

int compare(QStringView a, QStringView b)
{
    if (a == b)
        return 0;
    return collator().compare(a, b);
}

bool equal(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Most list texts are plain and are told apart here, without the
    // collator, whose tables would otherwise be read into memory as the
    // first lists are filled at start.
    const auto plain = [](QStringView text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return plainFolded(c) != 0; });
    };
    if (plain(a) && plain(b)) {
        return a.size() == b.size()
               && std::equal(a.begin(), a.end(), b.begin(),
                             [](QChar x, QChar y) { return plainFolded(x) == plainFolded(y); });
    }
    return collator().compare(a, b) == 0;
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
