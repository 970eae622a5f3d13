#pragma once

#include "common/configuration.h"
#include "common/quote.h"

#include <QString>

#include <optional>

namespace kvartson {

// The configuration files (".hpk"): the Configuration value written to an INI
// file and read back, with no widget and no catalogue. Writing goes key by
// key in the order the users' existing files have, so a file written here
// opens in every copy of the program, and every line of an existing file
// that this program does not write stays as it was. Reading trusts nothing in
// the file: counts are bounds, not loop lengths, and a file that is missing
// or holds no configuration section is refused before anything is changed.
class ConfigurationFile
{
public:
    static const QString extension;    // ".hpk"
    static const QString dialogFilter; // the one filter entry of the file dialogs

    // The name written for a name chosen in the save dialog: ".hpk" is
    // appended only when the name lacks it, in any letter case.
    static QString withExtension(const QString &chosenName);

    // Writes the configuration into the file, and the quote, when given, into
    // the section [quote], whole (no key of an earlier, longer quote stays);
    // without a quote that section is left as it is. Throws UserError
    // "Unable to write to <full name>" and leaves the old file as it was when
    // the file may not be written.
    static void write(const QString &filePath, const Configuration &configuration,
                      const std::optional<Quote> &quote = std::nullopt);

    // Reads a configuration. Keys and sections the file lacks read as
    // nothing chosen. Throws UserError for a file that does not exist, cannot
    // be read or holds none of the configuration's sections. When asked, the
    // file's quote goes into *quote: nothing for a file without [quote].
    static Configuration read(const QString &filePath, std::optional<Quote> *quote = nullptr);

    // How a text of the quote is written so that it reads back exactly in a
    // Windows-1251 file that trims its values: "\\" for a backslash, and
    // "\uXXXX" (a UTF-16 unit in hexadecimal) for a character the code page
    // lacks, a control character, and a blank at either end.
    static QString escapedText(const QString &text);
    static QString unescapedText(const QString &written);
};

} // namespace kvartson
