#pragma once

#include "common/usererror.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QUrl>

namespace kvartson {

// Whether db is a catalogue's server connection that the server closed (see
// Catalogue::isLost), and the catalogue's address for the message.
bool lostServerConnection(const QSqlDatabase &db, QString *where);

// A failure of the catalogue database, carrying the driver's own text.
class CatalogueError : public UserError
{
public:
    using UserError::UserError;
    explicit CatalogueError(const QSqlError &error)
        : UserError(textOf(error)) {}

    // A statement's failure on a connection. On a connection that is not
    // open (the start could not open the catalogue) Qt gives no text at all;
    // the error then names the catalogue that is not open.
    // A server connection that was lost says so, with the server's words.
    CatalogueError(const QSqlDatabase &db, const QSqlError &error)
        : UserError(textFor(db, error)) {}

    static QString textFor(const QSqlDatabase &db, const QSqlError &error)
    {
        QString where;
        if (lostServerConnection(db, &where))
            return QStringLiteral("Связь с сервером каталога %1 потеряна, при следующем действии программа "
                                  "соединится снова: %2")
                .arg(where, textOf(error));
        return db.isOpen() ? textOf(error) : notOpen(db);
    }

    static QString textOf(const QSqlError &error)
    {
        QString text = error.databaseText().trimmed();
        if (text.isEmpty())
            text = error.driverText().trimmed();
        if (text.isEmpty())
            text = error.text().trimmed();
        if (text.isEmpty())
            text = QStringLiteral("Ошибка базы данных без описания");
        return text;
    }

    static QString notOpen(const QSqlDatabase &db)
    {
        QString name = db.databaseName();
        // The catalogue is opened as a file URI with options after "?".
        if (name.startsWith(QLatin1String("file:")))
            name = QUrl(name.left(name.indexOf(QLatin1Char('?')))).toLocalFile();
        if (name.isEmpty())
            return QStringLiteral("Каталог не открыт");
        return QStringLiteral("Каталог %1 не открыт").arg(QDir::toNativeSeparators(name));
    }
};

} // namespace kvartson
