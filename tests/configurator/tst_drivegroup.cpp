/*
 * Tests the drive group on the configurator page by choosing rows in lookup lists found by object
 * name, through pick, typeText and clickInto. After each choice it reads the lists' texts, keys
 * and enabled state, the central plate's text, and status panels 0 and 1, which hold flow and
 * pressure. initTestCase_data adds a row for each catalogue engine, so every test runs once
 * against the catalogue file and once against the server. The two layout tests build a new fixture
 * whose setup SQL lengthens the plate's description, activate it, and resize the main window
 * before measuring.
 */
#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/testserver.h"
#include "support/userinput.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QGroupBox>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// The text colour of a label that shows as disabled. looksEnabled treats any other WindowText
// colour as enabled.
const QColor silver(192, 192, 192);

bool looksEnabled(QLabel *label)
{
    return label->palette().color(QPalette::WindowText) != silver;
}

} // namespace

// The drive group as a user meets it: motor type, motor, starter, pump group,
// pump, central plate, relief valve, coil, coupling and the status bar.
class DriveGroupTest : public ProgramTest
{
    Q_OBJECT

public:
    DriveGroupTest() {}

private:

    // A list that cannot be found makes find return a value the callers use directly, so names
    // here must match the page.
    LookupList *list(const char *name) { return fixture->find<LookupList>(QLatin1String(name)); }
    // Panel 0 holds the flow text and panel 1 the pressure text.
    QString panel(int index) { return fixture->main()->statusPanelText(index); }
    // The central plate's description, read as plain text from its read-only field.
    QString plate() { return fixture->find<QPlainTextEdit>("DBEditEh2")->toPlainText(); }

private slots:
    // Every case on the catalogue file and on the catalogue server alike.
    void initTestCase_data() { addEngineRows(); }

    // The start state: 380 В and Группа 1 chosen, no motor or pump, unloading on, the relief-valve
    // list enabled, the coil list and its label disabled, and both panels empty.
    void initialState()
    {
        QCOMPARE(list("DBLookupComboboxEh1")->text(), QStringLiteral("380 В"));
        QCOMPARE(list("DBLookupComboboxEh4")->text(), QStringLiteral("Группа 1"));
        QVERIFY(list("DBLookupComboboxEh2")->text().isEmpty());
        QVERIFY(list("DBLookupComboboxEh5")->text().isEmpty());
        QVERIFY(fixture->find<QCheckBox>("CheckBox1")->isChecked());
        QCOMPARE(plate(), QStringLiteral("Плита гр.1 с разгрузкой"));
        QVERIFY(list("DBLookupComboboxEh6")->isEnabled());
        QVERIFY(!list("DBLookupComboboxEh14")->isEnabled());
        QVERIFY(!looksEnabled(fixture->find<QLabel>("Label21")));
        QVERIFY(panel(0).isEmpty());
        QVERIFY(panel(1).isEmpty());
    }

    void flowAndPressureOfTheChosenDrive_data()
    {
        QTest::addColumn<QString>("motor");
        QTest::addColumn<QString>("pump");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("pressure");
        // 1400 × 4,2 × 0,95 / 1000 = 5,586 → 5,6; 1,5 × 550 / 5,6 = 147,32… → 147,3
        QTest::newRow("example") << "АИР80В4 1,5 кВт 1400" << "Насос 4,2 см3/об" << "Подача: 5,6 л/мин" << "Давление: 147,3 бар";
        // 1400 × 1,6 × 0,95 / 1000 = 2,128 → 2,1; 0,55 × 550 / 2,1 = 144,047… → 144
        QTest::newRow("whole pressure") << "АИР71А4 0,55 кВт 1400" << "Насос 1,6 см3/об" << "Подача: 2,1 л/мин" << "Давление: 144 бар";
        // A motor without speed gives no flow; no pressure is shown rather than a division by zero.
        QTest::newRow("motor without speed") << "Мотор без оборотов" << "Насос 4,2 см3/об" << "Подача: 0 л/мин" << "";
    }

    // The pump comes first, and the flow panel stays empty until the motor is picked, so the
    // figures appear only once both are known.
    void flowAndPressureOfTheChosenDrive()
    {
        QFETCH(QString, motor);
        QFETCH(QString, pump);
        QFETCH(QString, flow);
        QFETCH(QString, pressure);
        pick(list("DBLookupComboboxEh5"), pump);
        QVERIFY2(panel(0).isEmpty(), "a pump alone gives no flow");
        pick(list("DBLookupComboboxEh2"), motor);
        QCOMPARE(panel(0), flow);
        QCOMPARE(panel(1), pressure);
    }

    // A pump with no displacement gives a flow of 0. Pressure would divide by that 0, so its panel
    // stays empty.
    void pumpWithoutDisplacementShowsZeroFlowOnly()
    {
        pick(list("DBLookupComboboxEh4"), QStringLiteral("Группа 2"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        pick(list("DBLookupComboboxEh5"), QStringLiteral("Насос без объема"));
        QCOMPARE(panel(0), QStringLiteral("Подача: 0 л/мин"));
        QVERIFY(panel(1).isEmpty());
    }

    // Clearing the pump leaves the panels as they were. A later motor choice then shows that the
    // old 5,6 and 147,3 stay instead of being recomputed for the new motor.
    void motorWithoutPumpLeavesThePanels()
    {
        pick(list("DBLookupComboboxEh5"), QStringLiteral("Насос 4,2 см3/об"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        list("DBLookupComboboxEh5")->clearChoice();
        QCOMPARE(panel(0), QStringLiteral("Подача: 5,6 л/мин"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР71А4 0,55 кВт 1400"));
        QCOMPARE(panel(0), QStringLiteral("Подача: 5,6 л/мин"));
        QCOMPARE(panel(1), QStringLiteral("Давление: 147,3 бар"));
    }

    void typingAPumpRecomputes()
    {
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        LookupList *pump = list("DBLookupComboboxEh5");
        // Clicking into the list opens its popup. Hiding it makes the first keystrokes go to the
        // line edit.
        clickInto(pump);
        pump->hidePopup();
        // Not the group's first pump, so that only the last keystroke can give
        // the right figures: 1400 × 1,6 × 0,95 / 1000 → 2,1; 1,5 × 550 / 2,1 → 392,9
        typeText(pump->lineEdit(), QStringLiteral("Насос 1,6"));
        // Typing opens the drop-down, and the rest of the text goes to its view, as a user's
        // further keystrokes would.
        QVERIFY(pump->isDropDownVisible());
        typeText(pump->dropDownView(), QStringLiteral(" см3/об"));
        // The last keystroke must select the pump with key 3. A partial match on a different row
        // would give other figures.
        QCOMPARE(pump->key().toInt(), 3);
        QCOMPARE(panel(0), QStringLiteral("Подача: 2,1 л/мин"));
        QCOMPARE(panel(1), QStringLiteral("Давление: 392,9 бар"));
    }

    // A typed text that names no row gives no reading: the dataset still
    // stands on the pump chosen before. Emptying the list leaves the panels.
    void typedTextWithoutARowEmptiesThePanels()
    {
        pick(list("DBLookupComboboxEh5"), QStringLiteral("Насос 4,2 см3/об"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        QCOMPARE(panel(0), QStringLiteral("Подача: 5,6 л/мин"));
        LookupList *pump = list("DBLookupComboboxEh5");
        clickInto(pump);
        pump->hidePopup();
        pump->lineEdit()->selectAll();
        typeText(pump->lineEdit(), QStringLiteral("abc"));
        // A text matching no row leaves the key null, and both panels clear.
        QVERIFY(pump->key().isNull());
        QVERIFY(panel(0).isEmpty());
        QVERIFY(panel(1).isEmpty());
        // Back to a real row: the reading returns; then an empty list keeps it.
        pump->hidePopup();
        pump->lineEdit()->selectAll();
        typeText(pump->lineEdit(), QStringLiteral("Насос 4,2 см3/об"));
        QCOMPARE(panel(0), QStringLiteral("Подача: 5,6 л/мин"));
        pump->hidePopup();
        pump->lineEdit()->selectAll();
        // Deleting the whole text empties the list but keeps the last reading in both panels.
        QTest::keyClick(pump->lineEdit(), Qt::Key_Delete);
        QVERIFY(pump->text().isEmpty());
        QCOMPARE(panel(0), QStringLiteral("Подача: 5,6 л/мин"));
        QCOMPARE(panel(1), QStringLiteral("Давление: 147,3 бар"));
    }

    // The window's sizes the page is laid out for: the given one (the left
    // column at its given width), a laptop's screen and a desktop's, where
    // the columns share the extra width.
    void windowSizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1191 x 842") << QSize(1191, 842);
        QTest::newRow("1366 x 768") << QSize(1366, 768);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    }

    // Leaves any maximized state first, since a maximized window ignores resize. QTRY_COMPARE then
    // waits until the window manager has applied the size.
    void resizeWindow(const QSize &size)
    {
        MainWindow *main = fixture->main();
        main->setWindowState(Qt::WindowNoState);
        main->resize(size);
        QTRY_COMPARE(main->size(), size);
    }

    // The central plate's description is shown whole, as many lines as it
    // needs, dark on the button face, however wide the window.
    void centralPlateShowsItsWholeText_data() { windowSizes(); }

    void centralPlateShowsItsWholeText()
    {
        QFETCH(QSize, size);
        const QString longText = QStringLiteral(
            "Плита центральная гр.1 с разгрузкой, обратный клапан, порты P/T G1/4, манометр G1/4, фланец");
        // A new fixture whose setup SQL gives block 1 a long description. It replaces the one made
        // for this test and is activated before use.
        fixture = std::make_unique<ProgramFixture>(
            QStringLiteral("UPDATE block SET description = '%1' WHERE id = 1;").arg(longText), currentEngine());
        QVERIFY(fixture->activate());
        resizeWindow(size);
        auto *plate = fixture->find<QPlainTextEdit>("DBEditEh2");
        QVERIFY(plate);
        QTRY_COMPARE(plate->toPlainText(), longText);
        // It wraps into three lines in the column's given width, fewer as the
        // column widens.
        const int atLeast = size.width() <= 1191 ? 3 : size.width() <= 1366 ? 2 : 1;
        // In a QPlainTextEdit the document layout reports its height in lines, not pixels, so this
        // compares a line count.
        QTRY_VERIFY(plate->document()->documentLayout()->documentSize().height() >= atLeast);
        const int lines = int(plate->document()->documentLayout()->documentSize().height());
        // Every line in view: the text's lines fit the field's height.
        QVERIFY2(plate->viewport()->height() >= lines * plate->fontMetrics().lineSpacing(),
                 qPrintable(QStringLiteral("%1 lines in %2 px").arg(lines).arg(plate->viewport()->height())));
        // A scroll-bar maximum of 0 means nothing lies outside the view.
        QCOMPARE(plate->verticalScrollBar()->maximum(), 0);
        const QPalette palette = plate->palette();
        // The read-only field takes the window text colour and the button face as background in
        // its disabled state.
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Active, QPalette::WindowText));
        QCOMPARE(palette.color(QPalette::Disabled, QPalette::Base), palette.color(QPalette::Active, QPalette::Button));
    }

    // The central-plate group grows with the plate's lines, and the groups
    // below it move down: nothing inside overlaps, nothing is cut off.
    void centralPlateGroupMakesRoomForItsText_data() { windowSizes(); }

    void centralPlateGroupMakesRoomForItsText()
    {
        QFETCH(QSize, size);
        fixture = std::make_unique<ProgramFixture>(QStringLiteral(
            "UPDATE block SET description = 'Плита центральная гр.1 с разгрузкой, обратный клапан, порты P/T G1/4, "
            "манометр G1/4, фланец SAE A, клапан разгрузочный' WHERE id = 1;"), currentEngine());
        QVERIFY(fixture->activate());
        resizeWindow(size);
        auto *group = fixture->find<QGroupBox>("GroupBox3");
        auto *plate = fixture->find<QPlainTextEdit>("DBEditEh2");
        QTRY_VERIFY(plate->toPlainText().contains(QStringLiteral("клапан разгрузочный")));
        // As many lines as the text needs in the plate's width, more than
        // the two of a short text wherever the column is at its given width.
        const auto linesNeeded = [plate] {
            // Measures the wrapped text in the viewport's width inside a rectangle far taller than
            // needed, then divides the height by the line spacing to get the number of lines.
            const QFontMetrics metrics = plate->fontMetrics();
            return metrics.boundingRect(QRect(0, 0, plate->viewport()->width(), 100000), Qt::TextWordWrap,
                                        plate->toPlainText()).height() / metrics.lineSpacing();
        };
        QTRY_VERIFY(plate->viewport()->height() >= linesNeeded() * plate->fontMetrics().lineSpacing());
        // The extra checks apply only at the given width, where the long text takes more lines
        // than a short one.
        if (size.width() <= 1191) {
            QTRY_VERIFY(plate->height() > 3 * plate->fontMetrics().lineSpacing());
            QTRY_VERIFY(group->height() > 161);
        }

        auto *label = fixture->find<QLabel>("Label20");
        QTRY_VERIFY2(label->geometry().top() >= plate->geometry().bottom(),
                 qPrintable(QStringLiteral("label at %1, plate ends at %2").arg(label->geometry().top()).arg(plate->geometry().bottom())));
        QVERIFY(label->height() >= label->sizeHint().height());
        for (const char *name : {"CheckBox1", "DBEditEh2", "Label20", "DBLookupComboboxEh6", "Label21", "DBLookupComboboxEh14"}) {
            auto *child = fixture->find<QWidget>(QLatin1String(name));
            // Each listed child lies wholly inside the group's contents, so nothing is cut off at
            // its edges.
            QVERIFY2(group->contentsRect().contains(child->geometry()), name);
        }
        auto *badge = fixture->find<QLabel>("GroupBox3Badge");
        QVERIFY(badge);
        // The badge's bottom row is two pixels above the group's last row, which is height minus
        // 1.
        QCOMPARE(badge->geometry().bottom(), group->height() - 1 - 2);

        // The groups of the left column follow one another without
        // overlapping, once the column has laid itself out again, all as wide
        // as the column (at least its given 329 pixels), and left of the
        // valves' group of the middle column.
        QWidget *page = fixture->find<QWidget>("TabSheet1");
        const int middleColumn = fixture->find<QGroupBox>("GroupBox8")->mapTo(page, QPoint(0, 0)).x();
        const int columnWidth = fixture->find<QGroupBox>("GroupBox1")->width();
        QVERIFY2(columnWidth >= 329, qPrintable(QString::number(columnWidth)));
        // Collects the name of each left-column group that starts at or above the previous group's
        // bottom, is not at x 16, differs in width, or reaches the middle column. It adds "page"
        // when the page's minimum height does not pass the last bottom. The joined names serve as
        // the failure text.
        const auto overlap = [&] {
            QStringList faults;
            int bottom = 0;
            for (const char *name : {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "GroupBox6", "GroupBox7"}) {
                auto *box = fixture->find<QGroupBox>(QLatin1String(name));
                const QRect onPage(box->mapTo(page, QPoint(0, 0)), box->size());
                if (onPage.top() <= bottom || onPage.left() != 16 || onPage.width() != columnWidth
                    || onPage.right() >= middleColumn)
                    faults << QLatin1String(name);
                bottom = onPage.bottom();
            }
            if (page->minimumHeight() <= bottom)
                faults << QStringLiteral("page");
            return faults.join(QLatin1Char(' '));
        };
        // Retried until the column has laid itself out again after the resize and the new
        // description.
        QTRY_COMPARE(overlap(), QString());
    }

    void programChangeWithoutFocusDoesNotRecompute()
    {
        pick(list("DBLookupComboboxEh5"), QStringLiteral("Насос 4,2 см3/об"));
        // With the focus on the check box, setText below is a change made by code, not by the
        // user.
        fixture->find<QCheckBox>("CheckBox1")->setFocus();
        QTRY_VERIFY(fixture->find<QCheckBox>("CheckBox1")->hasFocus());
        list("DBLookupComboboxEh2")->setText(QStringLiteral("АИР80В4 1,5 кВт 1400"));
        QCOMPARE(list("DBLookupComboboxEh2")->text(), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        // Both panels stay empty: a change without focus in the list does not recompute the
        // readings.
        QVERIFY(panel(0).isEmpty());
        QVERIFY(panel(1).isEmpty());
    }

    void motorTypeChangeClearsItsDependants()
    {
        pick(list("DBLookupComboboxEh5"), QStringLiteral("Насос 4,2 см3/об"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        QCOMPARE(list("DBLookupComboboxEh12")->text(), QStringLiteral("Муфта 1"));
        QVERIFY(!panel(0).isEmpty());

        // 24 В enables the starter, which must be chosen before the 24 В motor. That motor's
        // coupling is Муфта 2.
        pick(list("DBLookupComboboxEh1"), QStringLiteral("24 В"));
        pick(list("DBLookupComboboxEh3"), QStringLiteral("Стартер 24 В"));
        pick(list("DBLookupComboboxEh2"), QStringLiteral("Двигатель 24 В 2,2 кВт"));
        QCOMPARE(list("DBLookupComboboxEh12")->text(), QStringLiteral("Муфта 2"));

        // Switching to 12 В empties the motor, starter and coupling lists together with their
        // keys, and the panels.
        pick(list("DBLookupComboboxEh1"), QStringLiteral("12 В"));
        for (const char *name : {"DBLookupComboboxEh2", "DBLookupComboboxEh3", "DBLookupComboboxEh12"}) {
            QVERIFY2(list(name)->text().isEmpty(), name);
            QVERIFY2(list(name)->key().isNull(), name);
        }
        QVERIFY(panel(0).isEmpty());
        QVERIFY(panel(1).isEmpty());
        // The starter list then offers only the one row for the new motor type.
        QCOMPARE(list("DBLookupComboboxEh3")->dataset()->count(), 1);
    }

    void starterFollowsTheMotorType_data()
    {
        QTest::addColumn<QString>("motorType");
        QTest::addColumn<bool>("starterEnabled");
        QTest::newRow("key 1") << "380 В" << false;
        QTest::newRow("key 2") << "220 В" << false;
        QTest::newRow("key 3") << "24 В" << true;
        QTest::newRow("key 4") << "12 В" << true;
    }

    void starterFollowsTheMotorType()
    {
        QFETCH(QString, motorType);
        QFETCH(bool, starterEnabled);
        // Start from the opposite state, so that the rule has to act.
        pick(list("DBLookupComboboxEh1"), starterEnabled ? QStringLiteral("220 В") : QStringLiteral("24 В"));
        pick(list("DBLookupComboboxEh1"), motorType);
        QCOMPARE(list("DBLookupComboboxEh3")->isEnabled(), starterEnabled);
        QCOMPARE(looksEnabled(fixture->find<QLabel>("Label3")), starterEnabled);
        const QColor background = list("DBLookupComboboxEh3")->palette().color(QPalette::Base);
        // An enabled starter list has the usual Base background. A disabled one takes the button
        // colour.
        QCOMPARE(background, QApplication::palette().color(starterEnabled ? QPalette::Base : QPalette::Button));
    }

    void pumpGroupChangeClearsPumpAndReliefValveButKeepsTheCoil()
    {
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        pick(list("DBLookupComboboxEh5"), QStringLiteral("Насос 4,2 см3/об"));
        pick(list("DBLookupComboboxEh6"), QStringLiteral("Клапан разгрузки с электромагнитом"));
        QCOMPARE(list("DBLookupComboboxEh14")->text(), QStringLiteral("Катушка 24 В"));
        QVERIFY(!panel(0).isEmpty());

        pick(list("DBLookupComboboxEh4"), QStringLiteral("Группа 2"));
        QVERIFY(list("DBLookupComboboxEh5")->text().isEmpty());
        QVERIFY(list("DBLookupComboboxEh6")->text().isEmpty());
        QVERIFY(panel(0).isEmpty());
        QVERIFY(panel(1).isEmpty());
        // The plate text follows the new group, while the unloading choice stays on.
        QCOMPARE(plate(), QStringLiteral("Плита гр.2 с разгрузкой"));
        // The coil rule reads the relief valve still current in its dataset.
        QVERIFY(list("DBLookupComboboxEh14")->isEnabled());
        QCOMPARE(list("DBLookupComboboxEh14")->text(), QStringLiteral("Катушка 24 В"));
    }

    void coilFollowsTheReliefValve_data()
    {
        QTest::addColumn<QString>("reliefValve");
        QTest::addColumn<bool>("coilEnabled");
        QTest::addColumn<QString>("coil");
        // The coil last chosen stays the current row of its list's dataset.
        QTest::newRow("no solenoid") << "Клапан разгрузки ручной" << false << "";
        QTest::newRow("solenoid") << "Клапан разгрузки с электромагнитом" << true << "Катушка 220 В";
        QTest::newRow("solenoid out of stock") << "Клапан разгрузки НЗ" << true << "Катушка 220 В";
    }

    void coilFollowsTheReliefValve()
    {
        QFETCH(QString, reliefValve);
        QFETCH(bool, coilEnabled);
        QFETCH(QString, coil);
        // The rule runs afresh on every relief-valve choice, whatever the
        // coil list showed before.
        pick(list("DBLookupComboboxEh6"), QStringLiteral("Клапан разгрузки с электромагнитом"));
        pick(list("DBLookupComboboxEh14"), QStringLiteral("Катушка 220 В"));
        list("DBLookupComboboxEh6")->clearChoice();
        pick(list("DBLookupComboboxEh6"), reliefValve);
        QCOMPARE(list("DBLookupComboboxEh14")->isEnabled(), coilEnabled);
        QCOMPARE(looksEnabled(fixture->find<QLabel>("Label21")), coilEnabled);
        QCOMPARE(list("DBLookupComboboxEh14")->text(), coil);
    }

    void unloadingSwitchesThePlateTableAndTheValveLists()
    {
        pick(list("DBLookupComboboxEh6"), QStringLiteral("Клапан разгрузки с электромагнитом"));
        QVERIFY(list("DBLookupComboboxEh14")->isChosen());
        auto *unloading = fixture->find<QCheckBox>("CheckBox1");

        // The click at x 8, mid-height, lands on the check box's indicator.
        QTest::mouseClick(unloading, Qt::LeftButton, Qt::NoModifier, QPoint(8, unloading->height() / 2));
        QVERIFY(!unloading->isChecked());
        QCOMPARE(plate(), QStringLiteral("Плита гр.1 без разгрузки"));
        // Without unloading, the plate's dataset reads from the block0 table.
        QCOMPARE(fixture->main()->catalogue()->dataset("block")->table(), QStringLiteral("block0"));
        for (const char *name : {"DBLookupComboboxEh6", "DBLookupComboboxEh14"}) {
            QVERIFY2(!list(name)->isEnabled(), name);
            QVERIFY2(list(name)->text().isEmpty(), name);
        }
        QVERIFY(!looksEnabled(fixture->find<QLabel>("Label20")));
        QVERIFY(!looksEnabled(fixture->find<QLabel>("Label21")));

        QTest::mouseClick(unloading, Qt::LeftButton, Qt::NoModifier, QPoint(8, unloading->height() / 2));
        QVERIFY(unloading->isChecked());
        QCOMPARE(plate(), QStringLiteral("Плита гр.1 с разгрузкой"));
        QVERIFY(list("DBLookupComboboxEh6")->isEnabled());
        QVERIFY(looksEnabled(fixture->find<QLabel>("Label20")));
        QVERIFY(looksEnabled(fixture->find<QLabel>("Label21")));
        // Re-checking enables the relief-valve list, but the coil list stays disabled until a
        // relief valve with a solenoid is chosen again.
        QVERIFY2(!list("DBLookupComboboxEh14")->isEnabled(), "the coil waits for a relief valve");
    }
};

QTEST_MAIN(DriveGroupTest)
#include "tst_drivegroup.moc"
