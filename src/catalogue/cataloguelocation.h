#pragma once

#include <QString>
#include <QStringList>

namespace kvartson {

// Where the catalogue is: a SQLite file (Data/data.sqlite, for one user) or a
// database on a PostgreSQL server that a whole team shares. A server location
// never holds a password: libpq finds it in PGPASSWORD or ~/.pgpass.
struct CatalogueLocation
{
    enum class Engine { SQLite, PostgreSQL };

    Engine engine = Engine::SQLite;
    QString filePath; // SQLite
    QString host;     // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    // libpq's sslmode (disable … verify-full); empty leaves it to libpq
    // (PGSSLMODE, or else "prefer").
    QString sslmode;
    // The file of the certificate authority that verify-ca and verify-full
    // check the server's certificate against; empty leaves it to libpq
    // (~/.postgresql/root.crt).
    QString sslrootcert;

    static CatalogueLocation file(const QString &path);
    // postgresql://user@host:port/db (port and user optional), with
    // ?sslmode=…&sslrootcert=… if wanted. Throws
    // UserError naming what is wrong; a password in it is refused, since it
    // would end up in shell histories and process lists.
    static CatalogueLocation fromUrl(const QString &url);
    static bool looksLikeUrl(const QString &text);
    // The values libpq takes for sslmode.
    static const QStringList &sslModes();

    bool isServer() const { return engine == Engine::PostgreSQL; }
    // The server's URL, or the file's path: for messages and for the
    // command line.
    QString shown() const;
};

} // namespace kvartson
