/*
 * Makes the main window's secondary windows when they are first asked for, and wires the commands
 * that open them. Each maker first looks for a direct child of the main window with the window's
 * objectName and constructs one only when none is found. joinDialogs hands these makers to menus
 * and groups as lambdas, and dialog() reaches the same makers by name. The specification command
 * and the configuration commands share the kept quote through two lambdas set here.
 */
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
    // The diagram is built from the catalogue's database and a configuration produced at this
    // moment. The symbol folder and title come from the working directory and the current file, so
    // each call reflects the page as it is now.
    return buildCircuit(main->catalogue()->database(), main->configurationCommands()->produce(),
                        circuitSymbolFolder(main->workingDirectory()),
                        report::circuitTitle(main->workingDirectory(), main->configurationCommands()->currentFile()));
}

// A window once made is the main window's child by its name.
template<typename Window>
Window *made(MainWindow *main, const char *objectName)
{
    // Only direct children are searched, so a widget of the same name deeper in the main window's
    // tree is not mistaken for the window.
    return main->findChild<Window *>(QLatin1String(objectName), Qt::FindDirectChildrenOnly);
}

QString imagesFolder(MainWindow *main)
{
    return QDir(main->workingDirectory()).filePath(QStringLiteral("Images"));
}

LineNumbering lineNumbering(MainWindow *main)
{
    // Both callbacks capture the main window, so every window given this pair reads and advances
    // the one counter MainWindow holds.
    return {[main] { return main->nextLineNumber(); }, [main](int number) { main->setNextLineNumber(number); }};
}

CatalogueEditor *catalogueEditor(MainWindow *main)
{
    if (auto *editor = made<CatalogueEditor>(main, "f_edit"))
        return editor;
    // The password is read from the main window only when the editor is constructed.
    return new CatalogueEditor(main, main->catalogue(), main->cataloguePassword());
}

PlateDialog *plateDialog(MainWindow *main)
{
    if (auto *dialog = made<PlateDialog>(main, "f_userplate"))
        return dialog;
    return new PlateDialog(main->catalogue(), imagesFolder(main), main);
}

ValveDialog *valveDialog(MainWindow *main)
{
    if (auto *dialog = made<ValveDialog>(main, "f_uservalve"))
        return dialog;
    return new ValveDialog(main->catalogue(), imagesFolder(main), main);
}

LineDialog *lineDialog(MainWindow *main)
{
    if (auto *dialog = made<LineDialog>(main, "f_ad"))
        return dialog;
    return new LineDialog(main);
}

SpecificationWindow *specificationWindow(MainWindow *main)
{
    if (auto *window = made<SpecificationWindow>(main, "f_report"))
        return window;
    // The line dialog maker, the enabled print button and the print handler are attached only on
    // construction. A window found by name keeps the connections it got then.
    auto *specification = new SpecificationWindow(main->catalogue()->database(), lineNumbering(main), main);
    specification->setLineDialog([main] { return lineDialog(main); });
    specification->printButton()->setEnabled(true);
    // Each print reads the lines from the database and rebuilds the diagram, so the preview
    // matches the current state. The work runs inside guarded with the specification window.
    QObject::connect(specification, &SpecificationWindow::printRequested, specification, [main, specification] {
        guarded(specification, [&] {
            const ReportLines lines(main->catalogue()->database());
            const CircuitModel circuit = circuitOfPage(main);
            report::previewSpecification(specification, main->workingDirectory(), report::toReportRows(lines.all()),
                                         circuitSvg(circuit, layOutCircuit(circuit)));
        });
    });
    return specification;
}

CircuitWindow *circuitWindow(MainWindow *main)
{
    if (auto *window = made<CircuitWindow>(main, "f_circuit"))
        return window;
    return new CircuitWindow(main);
}

} // namespace

void joinDialogs(MainWindow *main)
{
    CatalogueEditor::joinMenu(main, [main] { return catalogueEditor(main); });
    main->valvesGroup()->setDialogs([main] { return plateDialog(main); }, [main] { return valveDialog(main); });
    // A new DrawingWindow is made each time the group asks; this maker does no lookup by name.
    main->drawingsGroup()->setEnlargedWindow([main] { return new DrawingWindow(main); });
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
    // "Гидросхема": the diagram in a window of its own.
    QToolButton *circuitButton = main->ui()->SpeedButtonCircuit;
    // The button is widened to its size hint when that is larger, keeping its height.
    circuitButton->resize(qMax(circuitButton->width(), circuitButton->sizeHint().width()), circuitButton->height());
    QObject::connect(circuitButton, &QToolButton::clicked, main, [main] {
        CircuitWindow *window = circuitWindow(main);
        // The window is shown modally only when guarded reports that building the diagram
        // succeeded.
        if (guarded(main, [&] { window->setCircuit(circuitOfPage(main)); }))
            window->exec();
    });
    // What the page's "Спецификация" runs with the configuration it shows;
    // the quote it keeps is saved and opened with the configuration.
    SpecificationWindowSource specification{[main] { return specificationWindow(main); },
                                            [main] { return made<SpecificationWindow>(main, "f_report"); }};
    // The main window is the command's Qt parent. The getter and setter below let saving and
    // opening a configuration carry the command's quote.
    auto *specificationCommand = new SpecificationCommand(main->catalogue(), specification, lineNumbering(main), main);
    main->setSpecificationCommand(specificationCommand);
    main->configurationCommands()->setQuoteKeeping(
        [specificationCommand] { return specificationCommand->quote(); },
        [specificationCommand](const std::optional<Quote> &quote) { specificationCommand->setOpenedQuote(quote); });
}

QDialog *dialog(MainWindow *main, const QString &objectName)
{
    // Names with a maker go through it, so a window made here gets the same setup as when its
    // command opens it.
    if (objectName == QLatin1String("f_edit"))
        return catalogueEditor(main);
    if (objectName == QLatin1String("f_userplate"))
        return plateDialog(main);
    if (objectName == QLatin1String("f_report"))
        return specificationWindow(main);
    if (objectName == QLatin1String("f_uservalve"))
        return valveDialog(main);
    if (objectName == QLatin1String("f_drow"))
        return main->drawingsGroup()->enlargedWindow();
    if (objectName == QLatin1String("f_ad"))
        return lineDialog(main);
    if (objectName == QLatin1String("f_circuit"))
        return circuitWindow(main);
    // Any other name: a descendant dialog at any depth, or null.
    return main->findChild<QDialog *>(objectName);
}

} // namespace kvartson
