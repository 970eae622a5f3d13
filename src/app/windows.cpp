#include "app/windows.h"

#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogueeditor.h"
#include "catalogue/reportlines.h"
#include "circuit/circuitmodel.h"
#include "circuit/circuitpainter.h"
#include "circuit/circuitwindow.h"
#include "common/errorguard.h"
#include "configurator/drawingsgroup.h"
#include "configurator/drawingwindow.h"
#include "configurator/platedialog.h"
#include "configurator/valvedialog.h"
#include "configurator/valvesgroup.h"
#include "specification/designer/templatedesigner.h"
#include "specification/linedialog.h"
#include "specification/report/reportcircuit.h"
#include "specification/report/reportprinting.h"
#include "specification/specificationcommand.h"
#include "specification/specificationwindow.h"
#include "ui_mainwindow.h"

#include <QDialog>
#include <QDir>
#include <QToolButton>

namespace kvartson {

namespace {

// The diagram of the configuration the page shows, drawn afresh each time;
// the specification's lines are left alone.
CircuitModel circuitOfPage(MainWindow *main)
{
    return buildCircuit(main->catalogue()->database(), main->configurationCommands()->produce(),
                        circuitSymbolFolder(main->workingDirectory()),
                        report::circuitTitle(main->workingDirectory(), main->configurationCommands()->currentFile()));
}

} // namespace

void createDialogs(MainWindow *main)
{
    new CatalogueEditor(main, main->catalogue(), main->cataloguePassword());
    const QString images = QDir(main->workingDirectory()).filePath(QStringLiteral("Images"));
    auto *plateDialog = new PlateDialog(main->catalogue(), images, main);
    LineNumbering numbering{[main] { return main->nextLineNumber(); },
                            [main](int number) { main->setNextLineNumber(number); }};
    auto *specification = new SpecificationWindow(main->catalogue()->database(), numbering, main);
    auto *valveDialog = new ValveDialog(main->catalogue(), images, main);
    main->valvesGroup()->setDialogs(plateDialog, valveDialog);
    main->drawingsGroup()->setEnlargedWindow(new DrawingWindow(main));
    specification->setLineDialog(new LineDialog(main));
    specification->printButton()->setEnabled(true);
    QObject::connect(specification, &SpecificationWindow::printRequested, specification, [main, specification] {
        guarded(specification, [&] {
            const ReportLines lines(main->catalogue()->database());
            const CircuitModel circuit = circuitOfPage(main);
            report::previewSpecification(specification, main->workingDirectory(), report::toReportRows(lines.all()),
                                         circuitSvg(circuit, layOutCircuit(circuit)));
        });
    });
    // "Отчеты" → "Спецификация": the template in the designer, whether or not
    // a specification has been built; its preview shows the current lines.
    QAction *designCommand = main->ui()->N17;
    QObject::connect(designCommand, &QAction::triggered, main, [main] {
        guarded(main, [main] {
            const ReportLines lines(main->catalogue()->database());
            designer::designTemplate(main, main->workingDirectory(), report::toReportRows(lines.all()));
        });
    });
    designCommand->setEnabled(true);
    // "Гидросхема": the diagram in a window of its own, made at its first
    // use so that the start-up makes the program's seven windows as before.
    QToolButton *circuitButton = main->ui()->SpeedButtonCircuit;
    circuitButton->resize(qMax(circuitButton->width(), circuitButton->sizeHint().width()), circuitButton->height());
    QObject::connect(circuitButton, &QToolButton::clicked, main, [main] {
        auto *circuitWindow = main->findChild<CircuitWindow *>(QStringLiteral("f_circuit"), Qt::FindDirectChildrenOnly);
        if (!circuitWindow)
            circuitWindow = new CircuitWindow(main);
        if (guarded(main, [&] { circuitWindow->setCircuit(circuitOfPage(main)); }))
            circuitWindow->exec();
    });
    // What the page's "Спецификация" runs with the configuration it shows;
    // the quote it keeps is saved and opened with the configuration.
    auto *specificationCommand = new SpecificationCommand(main->catalogue(), specification, numbering, main);
    main->setSpecificationCommand(specificationCommand);
    main->configurationCommands()->setQuoteKeeping(
        [specificationCommand] { return specificationCommand->quote(); },
        [specificationCommand](const std::optional<Quote> &quote) { specificationCommand->setOpenedQuote(quote); });
}

} // namespace kvartson
