/*
 * Decides which catalogue the program opens. A non-empty option wins and is read either as a
 * postgresql URL or as a file path resolved against the working directory. Otherwise a [server]
 * section in Data/catalogue.ini describes a server, and failing that the default Data/data.sqlite
 * is kept. Any UserError raised on the way is caught into fault, leaving location on the default
 * file.
 */
#include "app/cataloguechoice.h"

#include "common/usererror.h"
#include "config_files/inifile.h"

#include <QDir>

namespace kvartson {

QString CatalogueChoice::settingsFilePath(const QString &workingDirectory)
{
    return QDir(workingDirectory).filePath(QStringLiteral("Data/catalogue.ini"));
}

QString CatalogueChoice::defaultFilePath(const QString &workingDirectory)
{
    return QDir(workingDirectory).filePath(QStringLiteral("Data/data.sqlite"));
}

CatalogueChoice CatalogueChoice::of(const QString &workingDirectory, const QString &option)
{
    CatalogueChoice choice;
    choice.location = CatalogueLocation::file(defaultFilePath(workingDirectory));
    try {
        if (!option.isEmpty()) {
            choice.location = CatalogueLocation::looksLikeUrl(option)
                ? CatalogueLocation::fromUrl(option)
                : CatalogueLocation::file(QDir(workingDirectory).absoluteFilePath(option));
            return choice;
        }
        const QString section = QStringLiteral("server");
        const IniFile settings(settingsFilePath(workingDirectory));
        if (!settings.hasSection(section))
            return choice;
        // Prefixes each message with the settings file's native path and the section name.
        const auto refuse = [&](const QString &fault) {
            return UserError(QStringLiteral("%1, раздел [server]: %2")
                                 .arg(QDir::toNativeSeparators(settings.filePath()), fault));
        };
        CatalogueLocation server;
        server.engine = CatalogueLocation::Engine::PostgreSQL;
        server.host = settings.readString(section, QStringLiteral("host"));
        server.database = settings.readString(section, QStringLiteral("database"));
        server.user = settings.readString(section, QStringLiteral("user"));
        const QString port = settings.readString(section, QStringLiteral("port"));
        // An empty port keeps CatalogueLocation's own port. A given port must be a whole number
        // from 1 to 65535, so 0 or 70000 is refused.
        if (!port.isEmpty()) {
            bool ok = false;
            server.port = port.toInt(&ok);
            if (!ok || server.port < 1 || server.port > 65535)
                throw refuse(QStringLiteral("неверный порт «%1»").arg(port));
        }
        if (server.host.isEmpty())
            throw refuse(QStringLiteral("не указан сервер (host)"));
        if (server.database.isEmpty())
            throw refuse(QStringLiteral("не указана база данных (database)"));
        server.sslmode = settings.readString(section, QStringLiteral("sslmode")).trimmed();
        // An empty sslmode is allowed. Any other value must be one of CatalogueLocation::sslModes,
        // which the message lists.
        if (!server.sslmode.isEmpty() && !CatalogueLocation::sslModes().contains(server.sslmode))
            throw refuse(QStringLiteral("неверный sslmode «%1», допустимы: %2")
                             .arg(server.sslmode, CatalogueLocation::sslModes().join(QStringLiteral(", "))));
        server.sslrootcert = settings.readString(section, QStringLiteral("sslrootcert")).trimmed();
        // A password key is refused even when its value is empty, since only its presence is
        // checked.
        if (settings.hasKey(section, QStringLiteral("password")))
            throw refuse(QStringLiteral("пароль здесь не хранится (PGPASSWORD или ~/.pgpass)"));
        choice.location = server;
    } catch (const UserError &error) {
        choice.fault = error.message();
    }
    return choice;
}

} // namespace kvartson
