#pragma once

#include "common/usererror.h"

#include <QSqlError>
#include <QString>

namespace kvartson {

// A failure of the catalogue database, carrying the driver's own text.
class CatalogueError : public UserError
{
public:
    using UserError::UserError;
    explicit CatalogueError(const QSqlError &error)
        : UserError(textOf(error)) {}

    static QString textOf(const QSqlError &error)
    {
        QString text = error.databaseText().trimmed();
        if (text.isEmpty())
            text = error.driverText().trimmed();
        if (text.isEmpty())
            text = error.text().trimmed();
        return text;
    }
};

} // namespace kvartson
