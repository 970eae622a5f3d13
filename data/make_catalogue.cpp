// Builds a catalogue file from the program's schema and row scripts:
//   make_catalogue [--rows N] <catalogue.sqlite> <rows.sql>...
// With --rows, the catalogue made from the scripts (the demo's) is then grown
// to N rows per component table, a large catalogue for measuring speed.
//   make_catalogue --copy <from> <to>
// copies a whole catalogue between a file and a PostgreSQL server, either
// way (each a file or postgresql://user@host:port/db): the schema by the
// program's migrations, the rows with their keys, the key sequences.
//   make_catalogue --upgrade <catalogue>
// brings a catalogue up to the program's schema: on a server, the owner's
// task, since the programs of its users refuse an older schema.
//   make_catalogue --grant-user|--grant-editor <login> <postgresql://…>
// makes a server's login a user or an editor of the catalogue there (see
// ServerRights).
// Installed, the tool is called kvartson-catalogue; its messages name it as
// it was called.
#include "catalogue_generator.h"

#include "catalogue/catalogue.h"
#include "catalogue/cataloguecopy.h"
#include "catalogue/catalogueerror.h"
#include "catalogue/serverrights.h"
#include "catalogue/textcollation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QByteArray name = QFileInfo(app.arguments().constFirst()).fileName().toLocal8Bit();
    const auto usage = [&name](std::FILE *to) {
        std::fprintf(to,
                     "usage: %s [--rows N] <catalogue.sqlite> <rows.sql>...\n"
                     "       %s --copy <from> <to> (a file or postgresql://user@host:port/db)\n"
                     "       %s --upgrade <catalogue>\n"
                     "       %s --grant-user <login> <postgresql://…>\n"
                     "       %s --grant-editor <login> <postgresql://…>\n",
                     name.constData(), name.constData(), name.constData(), name.constData(), name.constData());
    };
    if (!args.isEmpty() && (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        usage(stdout);
        return 0;
    }
    const auto locationOf = [](const QString &text) {
        return kvartson::CatalogueLocation::looksLikeUrl(text) ? kvartson::CatalogueLocation::fromUrl(text)
                                                               : kvartson::CatalogueLocation::file(text);
    };
    const bool grantUser = !args.isEmpty() && args.first() == QLatin1String("--grant-user");
    const bool grantEditor = !args.isEmpty() && args.first() == QLatin1String("--grant-editor");
    const bool upgrade = !args.isEmpty() && args.first() == QLatin1String("--upgrade");
    if (grantUser || grantEditor || upgrade) {
        if (args.size() != (upgrade ? 2 : 3)) {
            usage(stderr);
            return 2;
        }
        const QString connection = QStringLiteral("administer");
        try {
            const kvartson::CatalogueLocation where = locationOf(args.constLast());
            if (upgrade) {
                const int version = kvartson::Catalogue::upgrade(where);
                std::printf("%s: версия %d\n", qPrintable(where.shown()), version);
            } else {
                QSqlDatabase db = kvartson::Catalogue::openConnection(where, connection);
                kvartson::ServerRights::grant(db, args.at(1),
                                              grantEditor ? kvartson::ServerRights::Role::Editor
                                                          : kvartson::ServerRights::Role::User);
                db.close();
            }
            QSqlDatabase::removeDatabase(connection);
        } catch (const kvartson::UserError &error) {
            QSqlDatabase::removeDatabase(connection);
            std::fprintf(stderr, "%s: %s\n", name.constData(), qPrintable(error.message()));
            return 1;
        }
        return 0;
    }
    if (!args.isEmpty() && args.first() == QLatin1String("--copy")) {
        if (args.size() != 3) {
            usage(stderr);
            return 2;
        }
        try {
            kvartson::CatalogueCopy::copy(locationOf(args.at(1)), locationOf(args.at(2)));
        } catch (const kvartson::UserError &error) {
            std::fprintf(stderr, "%s: %s\n", name.constData(), qPrintable(error.message()));
            return 1;
        }
        return 0;
    }
    int rows = 0;
    if (args.size() >= 2 && args.first() == QLatin1String("--rows")) {
        bool ok = false;
        rows = args.at(1).toInt(&ok);
        if (!ok || rows < 1000 || rows > 1000000) {
            std::fprintf(stderr, "%s: --rows takes a number from 1000 to 1000000\n", name.constData());
            return 2;
        }
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        usage(stderr);
        return 2;
    }
    const QString target = args.takeFirst();
    QFile::remove(target);
    try {
        kvartson::Catalogue::createFile(target, args);
        if (rows > 0) {
            const QString connection = QStringLiteral("grow");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
                db.setDatabaseName(target);
                if (!db.open())
                    throw kvartson::CatalogueError(db.lastError());
                kvartson::TextCollation::registerWith(db);
                growCatalogue(db, rows);
                db.close();
            }
            QSqlDatabase::removeDatabase(connection);
        }
    } catch (const kvartson::UserError &error) {
        std::fprintf(stderr, "%s: %s\n", name.constData(), qPrintable(error.message()));
        QFile::remove(target);
        return 1;
    }
    return 0;
}
