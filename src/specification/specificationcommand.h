#pragma once

#include "common/configuration.h"
#include "specification/specificationwindow.h"

#include <QObject>

namespace kvartson {

class Catalogue;

// The command behind "Спецификация": builds the lines of a configuration,
// leaves the gauge and accessory datasets filtered as the build used them,
// sets the next line number, tells the user once what was left out and
// opens the specification window on the last line. A failure is shown in
// the error box; the lines written before it stay and the window stays shut.
class SpecificationCommand : public QObject
{
    Q_OBJECT

public:
    SpecificationCommand(Catalogue *catalogue, SpecificationWindow *window, LineNumbering numbering,
                         QWidget *parentWindow);

    // True when the window was opened.
    bool run(const Configuration &configuration);

signals:
    // The gauge dataset now offers the tank type's kind of gauges; when the
    // chosen gauge is not among them the gauge list must show no choice.
    void gaugesRefiltered(bool gaugeKept);

private:
    Catalogue *m_catalogue;
    SpecificationWindow *m_window;
    LineNumbering m_numbering;
    QWidget *m_parentWindow;
};

} // namespace kvartson
