#include "catalogue/cataloguelocation.h"

#include "common/usererror.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace kvartson {

CatalogueLocation CatalogueLocation::file(const QString &path)
{
    CatalogueLocation location;
    location.filePath = path;
    return location;
}

// A static local, built on the first call; its order is the order the sslmode error message lists.
const QStringList &CatalogueLocation::sslModes()
{
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

bool CatalogueLocation::looksLikeUrl(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

CatalogueLocation CatalogueLocation::fromUrl(const QString &text)
{
    const auto refuse = [&text](const QString &fault) {
        return UserError(QStringLiteral("Адрес каталога «%1»: %2").arg(text, fault));
    };
    if (!looksLikeUrl(text))
        throw refuse(QStringLiteral("ожидается postgresql://пользователь@сервер:порт/база"));
    // StrictMode makes QUrl refuse malformed text instead of repairing it, so isValid below
    // catches it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw refuse(url.errorString());
    if (!url.password().isEmpty())
        throw refuse(QStringLiteral("пароль в адресе не допускается (PGPASSWORD или ~/.pgpass)"));
    if (url.hasFragment())
        throw refuse(QStringLiteral("лишние части адреса"));
    CatalogueLocation location;
    // The server's certificate, as libpq's own URLs name it.
    const QUrlQuery query(url);
    // A repeated sslmode keeps the last value; a sslrootcert with an empty value falls to the last
    // branch and is refused as unknown.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("sslmode")) {
            if (!sslModes().contains(value))
                throw refuse(QStringLiteral("неверный sslmode «%1», допустимы: %2")
                                 .arg(value, sslModes().join(QStringLiteral(", "))));
            location.sslmode = value;
        } else if (key == QLatin1String("sslrootcert") && !value.isEmpty()) {
            location.sslrootcert = value;
        } else {
            throw refuse(QStringLiteral("неизвестный параметр «%1» (допустимы sslmode и sslrootcert)").arg(key));
        }
    }
    location.engine = Engine::PostgreSQL;
    location.host = url.host();
    location.port = url.port(5432);
    location.user = url.userName();
    // The path "/base" gives "base"; "" or "/" gives an empty name and "/a/b" keeps a slash, both
    // refused below.
    location.database = url.path().mid(1);
    if (location.host.isEmpty())
        throw refuse(QStringLiteral("не указан сервер"));
    if (location.database.isEmpty() || location.database.contains(QLatin1Char('/')))
        throw refuse(QStringLiteral("не указана база данных"));
    return location;
}

QString CatalogueLocation::shown() const
{
    if (!isServer())
        return QDir::toNativeSeparators(filePath);
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

} // namespace kvartson
