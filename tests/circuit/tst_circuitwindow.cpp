/*
 * Drives the circuit window the way a user reaches it, from the outline-drawing page of the main
 * window. started() copies the demo's SVG symbols into the working directory before the tests run.
 * addStack() turns on the valve stack and adds valves to the page. inWindow() registers a handler
 * for the CircuitWindow, clicks the page's button, and runs a slot's checks inside the window
 * while it is shown. save() nests a second handler for the file dialog that a save button opens.
 * The slots check the button's placement, fitting and zoom, the missing-symbol label, and the SVG
 * and PDF files that are written.
 */
#include "circuit/circuitwindow.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/testfiles.h"
#include "support/userinput.h"
#include "support/valvegroupsteps.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// A valve whose scheme code has no symbol, and a lever-operated one ("Без
// катушки" is the fixture's voltage text of volt 0).
const char *const extraRows =
    "INSERT INTO valveall (id, id_type, brand, code, description, euro, stock, spool, volt, spooll, spoold) VALUES\n"
    "    (3, 1, 'Argo', 'V-Q', 'Распределитель Ду6 схема Q', 99, 1, 1, 24, 'Q', 'Q'),\n"
    "    (4, 1, 'Argo', 'V-J', 'Распределитель Ду6 с рычагом', 80, 1, 1, 0, 'J', 'J');\n";

} // namespace

// "Гидросхема" beside the outline drawing, as a user meets it: the diagram of
// the page's unit in the window f_circuit, fitted, zoomed and saved.
class CircuitWindowTest : public ProgramTest
{
    Q_OBJECT

public:
    // The base class receives extraRows, so the rows with codes V-Q and V-J are there for the
    // tests to pick by code.
    CircuitWindowTest() : ProgramTest(QString::fromUtf8(extraRows)) {}

private:
    QWidget *page() const { return fixture->find<QWidget>(QStringLiteral("TabSheet1")); }
    // findChild searches the page recursively and gives nullptr when no child has this name;
    // buttonSitsBesideTheOutlineDrawing checks for that case before using the button.
    QToolButton *button() const { return page()->findChild<QToolButton *>(QStringLiteral("SpeedButtonCircuit")); }
    CircuitWindow *window() const { return fixture->find<CircuitWindow>(QStringLiteral("f_circuit")); }
    template<typename T>
    T *in(QWidget *window, const char *name) const { return window->findChild<T *>(QLatin1String(name)); }

    // Runs before the slots. Without these symbols, windowFitsAndZooms would find the
    // missing-symbols label shown.
    void started() override
    {
        // The symbol set as the demo ships it.
        const QDir from(QDir(demoDirectory().path).filePath(QStringLiteral("Images/circuit")));
        const QDir to(QDir(fixture->workingDirectory()).filePath(QStringLiteral("Images/circuit")));
        // mkpath creates every missing folder on the path, because QFile::copy does not create the
        // target folder.
        QDir().mkpath(to.path());
        // QFile::copy leaves an existing target file in place, and its result is ignored, so a
        // symbol already in the working directory stays as it is.
        for (const QString &file : from.entryList({QStringLiteral("*.svg")}, QDir::Files))
            QFile::copy(from.filePath(file), to.filePath(file));
    }

    void addStack()
    {
        auto *stack = page()->findChild<QCheckBox *>(QStringLiteral("CheckBox10"));
        // The box is clicked only when it is unchecked, because a click on a checked box would
        // turn the stack off. The click lands 8 pixels from the left edge, at half the box's
        // height.
        if (!stack->isChecked())
            QTest::mouseClick(stack, Qt::LeftButton, Qt::NoModifier, QPoint(8, stack->height() / 2));
        // The last arguments of these two calls, 2 and 1, add up to the three valves that
        // windowFitsAndZooms and savesSvgAndPdf count.
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-1"), QStringLiteral("2"));
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("Без катушки"), QStringLiteral("V-J"), QStringLiteral("1"));
    }

    // Clicks "Гидросхема" and runs the steps in the open window.
    void inWindow(const std::function<void(CircuitWindow *)> &steps)
    {
        // A failing QVERIFY inside the lambda returns from the lambda before ran is set.
        // QVERIFY(ran) then also reports steps that stopped early or never ran.
        bool ran = false;
        // The handler is registered before the click below, so it is waiting when the window
        // opens.
        const auto shown = onModal<CircuitWindow>([&](CircuitWindow *w) {
            QVERIFY(QTest::qWaitForWindowExposed(w));
            steps(w);
            ran = true;
        });
        QTest::mouseClick(button(), Qt::LeftButton);
        // Fails when the click opened no CircuitWindow at all.
        QVERIFY(shown.seen());
        QVERIFY(ran);
    }

    // Types the path into the dialog's "fileNameEdit" field and accepts the dialog. The accept
    // call is queued, so it runs from the dialog's own event loop after the handler has returned,
    // not inside the handler.
    static void save(CircuitWindow *w, const char *buttonName, const QString &path)
    {
        const auto dialog = onModal<QFileDialog>(
            [&](QFileDialog *d) {
                auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(path);
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            },
            {.closeLeftOpen = false, .looks = 2});
        // The click opens the file dialog that the handler above answers. dialog.seen() confirms
        // that the dialog appeared.
        QTest::mouseClick(w->findChild<QToolButton *>(QLatin1String(buttonName)), Qt::LeftButton);
        QVERIFY(dialog.seen());
    }

private slots:
    void buttonSitsBesideTheOutlineDrawing()
    {
        QToolButton *circuit = button();
        QVERIFY(circuit);
        QCOMPARE(circuit->text(), QStringLiteral("Гидросхема"));
        QVERIFY(circuit->isEnabled());
        // A width below the size hint would clip the button's text.
        QVERIFY(circuit->width() >= circuit->sizeHint().width());
        auto *specification = page()->findChild<QToolButton *>(QStringLiteral("SpeedButton4"));
        QVERIFY(circuit->geometry().top() >= specification->geometry().bottom());
        // In the right column with the specification button, wherever the
        // shared width puts the column: never on the valves' group.
        QCOMPARE(circuit->x(), specification->x());
        auto *valves = page()->findChild<QWidget *>(QStringLiteral("GroupBox8"));
        QVERIFY(valves);
        // On failure, the message gives the button's x and the valve group's right edge.
        QVERIFY2(!circuit->geometry().intersects(valves->geometry()),
                 qPrintable(QStringLiteral("button at %1, valves end at %2")
                                .arg(circuit->x()).arg(valves->geometry().right())));
    }

    // The window shows the page's unit fitted, lists no missing symbol for
    // the shipped schemes, zooms and fits again.
    void windowFitsAndZooms()
    {
        addStack();
        inWindow([&](CircuitWindow *w) {
            // Three valves: two of V-1 and one V-J, from addStack().
            QCOMPARE(w->circuit().count(CircuitElement::Kind::Valve), 3);
            QVERIFY(w->fitsWindow());
            auto *missing = in<QLabel>(w, "MissingSymbolsLabel");
            QVERIFY(missing->isHidden());
            auto *view = in<QWidget>(w, "CircuitView");
            auto *scroll = in<QScrollArea>(w, "CircuitScroll");
            QVERIFY(view->width() <= scroll->viewport()->width());
            QVERIFY(view->height() <= scroll->viewport()->height());
            // The fitted zoom is kept, so the Fit button can later be checked to restore exactly
            // this value.
            const double fitted = w->zoom();
            QTest::mouseClick(in<QToolButton>(w, "ZoomInButton"), Qt::LeftButton);
            QTest::mouseClick(in<QToolButton>(w, "ZoomInButton"), Qt::LeftButton);
            // Two zoom-in steps must together raise the zoom by more than half. For example, a
            // step of 1.25 would give 1.5625 times the fitted zoom.
            QVERIFY(w->zoom() > fitted * 1.5);
            QVERIFY(!w->fitsWindow());
            // Once zoomed in, the view is wider than the viewport, so the scroll area has to
            // scroll.
            QVERIFY(view->width() > scroll->viewport()->width());
            QTest::mouseClick(in<QToolButton>(w, "FitButton"), Qt::LeftButton);
            QVERIFY(w->fitsWindow());
            QCOMPARE(w->zoom(), fitted);

            // Screenshots are taken only when this environment variable names a folder, so normal
            // runs write nothing.
            const QString folder = qEnvironmentVariable("KVARTSON_PICTURES");
            if (!folder.isEmpty()) {
                for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
                    // The width is capped to the screen's available width and the height is the
                    // size's height minus 80. On a 1280-wide screen, the 1366 shot becomes 1280 by
                    // 688.
                    w->resize(std::min(size.width(), w->screen()->availableSize().width()), size.height() - 80);
                    // The short wait lets the resize be laid out and painted before grab() takes
                    // the picture.
                    QTest::qWait(50);
                    w->grab().save(QDir(folder).filePath(QStringLiteral("f_circuit-%1.png").arg(size.width())));
                }
            }
        });
    }

    // A scheme without a symbol is drawn plain and named in the window.
    void missingSymbolsAreListed()
    {
        addStack();
        // V-Q's scheme code Q has no SVG among the shipped symbols.
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-Q"), QStringLiteral("1"));
        inWindow([&](CircuitWindow *w) {
            // Exactly {"Q"}: the symbols for the schemes of V-1 and V-J were found.
            QCOMPARE(w->circuit().missingSymbols, QStringList {QStringLiteral("Q")});
            auto *missing = in<QLabel>(w, "MissingSymbolsLabel");
            // isVisible() is only true while the window is shown, which is why this check runs
            // inside inWindow.
            QVERIFY(missing->isVisible());
            QVERIFY2(missing->text().contains(QStringLiteral("Q")), qPrintable(missing->text()));
        });
    }

    // "Сохранить SVG…" and "Сохранить PDF…" write files other programs read:
    // an SVG with one valve group per station, a PDF whose text has the ports.
    void savesSvgAndPdf()
    {
        addStack();
        const QString svg = QDir(fixture->workingDirectory()).filePath(QStringLiteral("unit.svg"));
        const QString pdf = QDir(fixture->workingDirectory()).filePath(QStringLiteral("unit.pdf"));
        inWindow([&](CircuitWindow *w) {
            save(w, "SaveSvgButton", svg);
            save(w, "SavePdfButton", pdf);
        });
        // The window has closed at this point, so both files are complete before they are read.
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        int valves = 0;
        while (!xml.atEnd()) {
            // Counts every g element with class "valve" at any depth, one per station.
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("g")
                && xml.attributes().value(QLatin1String("class")) == QLatin1String("valve"))
                ++valves;
        }
        // A parse error would end the loop early, so this also proves that the SVG is well formed
        // to its end.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(valves, 3);
        // Runs pdftotext with layout kept and "-" as the output, so the text comes back on
        // standard output; pdftotext has to be installed.
        const QString text = outputOf(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Ports A1, B1, A3, B3 and both valve codes must appear as text in the PDF, not only as
        // drawn shapes. The failure message shows the first 800 characters.
        for (const char *port : {"A1", "B1", "A3", "B3", "V-1", "V-J"})
            QVERIFY2(text.contains(QLatin1String(port)), qPrintable(text.left(800)));
    }
};

QTEST_MAIN(CircuitWindowTest)
#include "tst_circuitwindow.moc"
