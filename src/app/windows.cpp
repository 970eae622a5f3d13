#include "app/windows.h"

#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogueeditor.h"
#include "configurator/drawingsgroup.h"
#include "configurator/drawingwindow.h"
#include "specification/linedialog.h"
#include "specification/specificationcommand.h"
#include "specification/specificationwindow.h"

#include <QDialog>

namespace kvartson {

namespace {

// A window whose contents arrive with a later part of the program: it already
// has its name, caption and size.
void plainWindow(MainWindow *main, const char *name, const QString &caption, int width, int height)
{
    auto *dialog = new QDialog(main);
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    dialog->resize(width, height);
}

} // namespace

void createDialogs(MainWindow *main)
{
    new CatalogueEditor(main, main->catalogue(), main->cataloguePassword());
    plainWindow(main, "f_userplate", QStringLiteral("Редактирование плиты"), 520, 200);
    LineNumbering numbering{[main] { return main->nextLineNumber(); },
                            [main](int number) { main->setNextLineNumber(number); }};
    auto *specification = new SpecificationWindow(main->catalogue()->database(), numbering, main);
    plainWindow(main, "f_uservalve", QStringLiteral("Редактирование распределителей"), 520, 260);
    main->drawingsGroup()->setEnlargedWindow(new DrawingWindow(main));
    specification->setLineDialog(new LineDialog(main));
    // What the page's "Спецификация" runs with the configuration it shows.
    new SpecificationCommand(main->catalogue(), specification, numbering, main);
}

} // namespace kvartson
