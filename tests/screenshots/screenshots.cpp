// Pictures of every window of the program on the demo catalogue, as a user
// sees them, for anyone reviewing a change (scripts/screenshots.sh runs this
// at two screen sizes). It checks nothing: the tests do.
//   kvartson_screenshots FOLDER
#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogueeditor.h"
#include "catalogue/lookuplist.h"
#include "configurator/drawingpicture.h"
#include "configurator/drawingsgroup.h"
#include "specification/designer/templatedesigner.h"
#include "specification/designer/templatescene.h"
#include "specification/report/reportpreview.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdio>

using namespace kvartson;
using namespace kvartson::test;

namespace {

QDir folder;
int written = 0;

void save(QWidget *window, const QString &name)
{
    // Let layouts, pictures and late size changes settle first.
    QTest::qWait(150);
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (window->grab().save(path)) {
        ++written;
        std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    }
}

template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// The first row of each of the drive and tank lists, so that the status bar,
// the figures and the specification have something to show.
void chooseFirstRows(ProgramFixture &program)
{
    Catalogue *catalogue = program.main()->catalogue();
    const struct { const char *list, *dataset; } lists[] = {
        {"DBLookupComboboxEh2", "motor"}, {"DBLookupComboboxEh5", "pump"},
        {"DBLookupComboboxEh6", "poppet"}, {"DBLookupComboboxEh8", "tank"},
    };
    for (const auto &list : lists) {
        Dataset *dataset = catalogue->dataset(QLatin1String(list.dataset));
        if (dataset && dataset->count() > 0)
            program.find<LookupList>(QLatin1String(list.list))->setKey(dataset->valueAt(0, QStringLiteral("id")));
    }
}

// Plates and valves of the demo catalogue on the page, saved as a file, so that
// the grids, the title and the circuit diagram have something to show.
void choosePlatesAndValves(ProgramFixture &program)
{
    ConfigurationCommands *commands = program.main()->configurationCommands();
    Configuration unit = commands->produce();
    unit.valvesAndPlates = true;
    unit.plates = {{1, 1}, {4, 1}};
    unit.valves = {{1, 1, QStringLiteral("12 В DC")}, {2, 2, QStringLiteral("24 В DC")},
                   {6, 1, QStringLiteral("Ручное управление")}};
    const QStringList skipped = commands->apply(unit);
    if (!skipped.isEmpty())
        std::fprintf(stderr, "not in the demo catalogue: %s\n", qPrintable(skipped.join(QStringLiteral(", "))));
    commands->saveAs(QDir(program.workingDirectory()).filePath(QStringLiteral("unit.hpk")));
}

// A field's text replaced as a user types it, ended with Enter.
void retyped(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A dialog that a button opens with its own event loop, pictured from inside it.
void pictureModal(const QString &objectName, const QString &name, const std::function<void()> &open)
{
    const auto steps = onModal<QWidget>([&](QWidget *window) { save(window, name); }, {.objectName = objectName});
    open();
    if (!steps.seen())
        std::fprintf(stderr, "%s did not open\n", qPrintable(objectName));
}

void pictureDesigner(ProgramFixture &program)
{
    const auto steps = onModal<designer::TemplateDesigner>([](designer::TemplateDesigner *designer) {
        save(designer, QStringLiteral("designer"));
        designer->scene()->setCurrentBand(designer::BandKind::Summary);
        save(designer, QStringLiteral("designer-band"));
        designer->scene()->setCurrentBand(std::nullopt);
        child<QTabWidget>(designer, "designTabs")->setCurrentIndex(1);
        save(designer, QStringLiteral("designer-preview"));
    });
    program.find<QAction>(QStringLiteral("N17"))->trigger();
}

void pictureCatalogueEditor(ProgramFixture &program)
{
    const auto password = onModal<QInputDialog>(
        [](QInputDialog *box) {
            save(box, QStringLiteral("password"));
            child<QLineEdit>(box, "PasswordText")->setText(QStringLiteral("quartzline"));
            box->accept();
        },
        {.objectName = QStringLiteral("PasswordBox"), .closeLeftOpen = false});
    const auto editor = onModal<CatalogueEditor>([](CatalogueEditor *editor) { save(editor, QStringLiteral("f_edit")); },
                                                 {.objectName = QStringLiteral("f_edit")});
    program.find<QAction>(QStringLiteral("N3"))->trigger();
}

void pictureSpecification(ProgramFixture &program)
{
    QToolButton *build = program.find<QToolButton>(QStringLiteral("SpeedButton4"));
    build->click();
    QDialog *window = program.window<QDialog>(QStringLiteral("f_report"));
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "f_report did not open\n");
        return;
    }
    QLineEdit *discount = child<QLineEdit>(window, "Edit1");
    retyped(discount, QStringLiteral("7,5"));
    save(window, QStringLiteral("f_report"));
    // A discount out of range: the rule beside the field, 7,5 % still in force.
    retyped(discount, QStringLiteral("150"));
    save(window, QStringLiteral("f_report-bad-discount"));
    retyped(discount, QStringLiteral("7,5"));

    child<QToolButton>(window, "SpeedButton3")->click();
    QDialog *line = program.window<QDialog>(QStringLiteral("f_ad"));
    if (QTest::qWaitForWindowExposed(line)) {
        save(line, QStringLiteral("f_ad"));
        // A quantity and a price out of range: both rules shown, ОК disabled.
        retyped(child<QLineEdit>(line, "kolEdit"), QStringLiteral("0"));
        retyped(child<QLineEdit>(line, "cenaEdit"), QStringLiteral("1e300"));
        save(line, QStringLiteral("f_ad-bad-quantity"));
        line->reject();
    }
    {
        const auto preview = onModal<report::ReportPreview>(
            [](report::ReportPreview *preview) { save(preview, QStringLiteral("report-preview")); });
        child<QToolButton>(window, "SpeedButton1")->click();
    }
    window->reject();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvartson_screenshots FOLDER\n");
        return 2;
    }
    folder = QDir(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        qFatal("cannot make %s", argv[1]);
    prepareApplication();

    ProgramFixture program(demoDirectory());
    program.activate();
    chooseFirstRows(program);
    choosePlatesAndValves(program);
    save(program.main(), QStringLiteral("f_main"));
    // A long list's drop-down, open, as the user reads the names in it.
    auto *pumps = program.find<LookupList>(QStringLiteral("DBLookupComboboxEh5"));
    pumps->showPopup();
    save(pumps->dropDownView()->window(), QStringLiteral("f_main-pumps-open"));
    pumps->hidePopup();
    auto *pages = program.find<QTabWidget>(QStringLiteral("PageControl1"));
    pages->setCurrentIndex(1);
    save(program.main(), QStringLiteral("f_main-calculator"));
    pages->setCurrentIndex(0);

    // A click on the small drawing shown enlarges it.
    for (auto *picture : program.main()->drawingsGroup()->findChildren<DrawingPicture *>())
        if (picture->isVisible()) {
            QTest::mouseClick(picture, Qt::LeftButton);
            break;
        }
    QDialog *drawing = program.window<QDialog>(QStringLiteral("f_drow"));
    if (QTest::qWaitForWindowExposed(drawing)) {
        save(drawing, QStringLiteral("f_drow"));
        drawing->close();
    }

    auto *valves = program.find<QGroupBox>(QStringLiteral("GroupBox8"));
    auto *valvesOn = child<QCheckBox>(valves, "CheckBox10");
    if (!valvesOn->isChecked())
        valvesOn->click();
    pictureModal(QStringLiteral("f_userplate"), QStringLiteral("f_userplate"),
                 [&] { child<QToolButton>(valves, "SpeedButton1")->click(); });
    pictureModal(QStringLiteral("f_uservalve"), QStringLiteral("f_uservalve"),
                 [&] { child<QToolButton>(valves, "SpeedButton5")->click(); });
    // The same with a quantity no line may have: the rule beside the field.
    for (const char *dialog : {"f_userplate", "f_uservalve"}) {
        const QString name = QLatin1String(dialog);
        const auto steps = onModal<QDialog>(
            [&](QDialog *window) {
                auto *quantity = child<QLineEdit>(window, "DBEditEh1");
                quantity->setFocus();
                quantity->selectAll();
                QTest::keyClick(quantity, Qt::Key_Delete);
                QTest::keyClicks(quantity, QStringLiteral("0"));
                save(window, name + QStringLiteral("-bad-quantity"));
                window->reject();
            },
            {.objectName = name});
        child<QToolButton>(valves, name == QLatin1String("f_userplate") ? "SpeedButton1" : "SpeedButton5")->click();
    }

    pictureModal(QStringLiteral("f_circuit"), QStringLiteral("f_circuit"),
                 [&] { program.find<QToolButton>(QStringLiteral("SpeedButtonCircuit"))->click(); });

    pictureSpecification(program);
    pictureCatalogueEditor(program);
    pictureDesigner(program);
    return written > 0 ? 0 : 1;
}
