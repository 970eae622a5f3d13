#pragma once

#include "catalogue/cataloguelocation.h"

#include <QString>

namespace kvartson {

// Where the program finds its catalogue, first found first: the command
// line's --catalogue (a postgresql:// URL or a file), the [server] section of
// Data/catalogue.ini (host, port, database, user, sslmode; never a password), or else
// Data/data.sqlite, as always.
struct CatalogueChoice
{
    CatalogueLocation location;
    // Why no catalogue can be chosen (a wrong URL or server section); the
    // start shows it as it shows a catalogue that does not open.
    QString fault;

    static CatalogueChoice of(const QString &workingDirectory, const QString &option = {});
    // The settings file beside the catalogue.
    static QString settingsFilePath(const QString &workingDirectory);
    static QString defaultFilePath(const QString &workingDirectory);
};

} // namespace kvartson
