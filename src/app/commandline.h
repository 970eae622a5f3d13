#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace kvartson {

// What the program is asked on its command line. Without any of its own
// options it is the window, as always (Qt's own options, such as -platform,
// are left to the application object).
struct CommandLine
{
    enum class Action { Window, Help, Version, Specification, Refused };

    Action action = Action::Window;
    QString configuration; // --specification
    QString output;        // --output
    QString circuit;       // --circuit: the circuit diagram's file, .svg or .pdf
    QString discount;      // --discount, as typed; empty when not given
    QString format;        // --format, as typed; empty when not given
    QString catalogue;     // --catalogue: a server's URL or a file; empty for Data/
    QString fault;         // why the command line is refused
    // --desktop: the working directory is the user's data folder (see
    // desktopstart), as the menu entry starts the window; a configuration
    // file given after it opens in the window.
    bool desktop = false;
    QString openedFile;

    // The arguments as the process got them, the program's name first.
    static CommandLine parse(const QStringList &arguments);
    static QString helpText();
    static QString versionText();
};

// The output formats of a specification run.
enum class OutputFormat { Pdf, Xlsx, Rtf, Jpeg, Csv };

// The format --format names, or else the one the output's extension names.
// Throws UserError naming the output file for neither.
OutputFormat outputFormatOf(const CommandLine &command);

// The discount a --discount text means, read by the discount field's own
// rule; a full stop and a comma both mark the decimals, whatever the locale.
// Throws UserError naming the option and the fault.
double discountOf(const QString &text);

// The circuit diagram's formats, by the extension of --circuit.
enum class CircuitFormat { Svg, Pdf };
// Throws UserError naming the option and the file for any other extension.
CircuitFormat circuitFormatOf(const QString &path);

// `kvartson --specification unit.hpk --output quote.pdf`: opens the
// configuration on the page as "Файл" → "Открыть" does, builds the
// specification as "Спецификация" does, applies the discount as the discount
// field does and writes the document laid out by the report template as the
// preview's export writes it. The page runs in the working directory's
// catalogue (or the one --catalogue names) with its lists and lines in a
// connection of its own: the catalogue is only read, no lock is taken, and
// other programs and runs are not disturbed.
// Needs an application object and no screen. Prints a one-line summary to
// out; each fault, and each entry of the configuration that the catalogue
// lacks, as one line to err. Returns the exit status: 0 on success, 1 when
// nothing was written. With --circuit it also writes the unit's circuit
// diagram; with --circuit alone only the diagram.
int runSpecification(const CommandLine &command, QTextStream &out, QTextStream &err);

} // namespace kvartson
