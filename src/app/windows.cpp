#include "app/windows.h"

#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogueeditor.h"
#include "catalogue/reportlines.h"
#include "common/errorguard.h"
#include "configurator/drawingsgroup.h"
#include "configurator/drawingwindow.h"
#include "configurator/platedialog.h"
#include "configurator/valvedialog.h"
#include "configurator/valvesgroup.h"
#include "specification/designer/templatedesigner.h"
#include "specification/linedialog.h"
#include "specification/report/reportprinting.h"
#include "specification/specificationcommand.h"
#include "specification/specificationwindow.h"
#include "ui_mainwindow.h"

#include <QDialog>
#include <QDir>
#include <QToolButton>

namespace kvartson {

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
            report::previewSpecification(specification, main->workingDirectory(), report::toReportRows(lines.all()));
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
    // What the page's "Спецификация" runs with the configuration it shows.
    main->setSpecificationCommand(new SpecificationCommand(main->catalogue(), specification, numbering, main));
}

} // namespace kvartson
