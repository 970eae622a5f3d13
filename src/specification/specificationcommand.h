#pragma once

#include "common/configuration.h"
#include "common/quote.h"
#include "specification/specificationwindow.h"

#include <QObject>

#include <functional>
#include <optional>

namespace kvartson {

class Catalogue;

// The specification window, made when a build first opens it: make() makes it
// then and gives the same one after; made() gives it once made, null before.
struct SpecificationWindowSource
{
    std::function<SpecificationWindow *()> make;
    std::function<SpecificationWindow *()> made;
};

// The command behind "Спецификация": builds the lines of a configuration,
// leaves the gauge and accessory datasets filtered as the build used them,
// sets the next line number, tells the user once what was left out and
// opens the specification window on the last line. A failure is shown in
// the error box; the lines written before it stay and the window stays shut.
class SpecificationCommand : public QObject
{
    Q_OBJECT

public:
    SpecificationCommand(Catalogue *catalogue, SpecificationWindowSource window, LineNumbering numbering,
                         QWidget *parentWindow);

    // True when the window was opened.
    bool run(const Configuration &configuration);

    // The quote a saved configuration carries: an opened file's quote until a
    // build puts it on the lines; after a build the discount in force and
    // the lines added through the line dialog; otherwise the discount alone.
    Quote quote() const;
    // A configuration file was opened: its quote (nothing for a file without
    // one) waits for the next build, which appends its lines after the built
    // ones and puts its discount in force. The lines of an earlier build no
    // longer belong to the configuration.
    void setOpenedQuote(const std::optional<Quote> &quote);

signals:
    // The gauge dataset now offers the tank type's kind of gauges; when the
    // chosen gauge is not among them the gauge list must show no choice.
    void gaugesRefiltered(bool gaugeKept);

private:
    Catalogue *m_catalogue;
    SpecificationWindowSource m_window;
    LineNumbering m_numbering;
    QWidget *m_parentWindow;
    std::optional<Quote> m_openedQuote;
    // Whether the lines in report are those of a build of this configuration.
    bool m_linesBelong = false;
};

} // namespace kvartson
