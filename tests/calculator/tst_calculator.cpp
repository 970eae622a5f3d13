/*
 * Drives the calculator tab of the running program the way a user does. The fixture starts with
 * extra motor and pump rows, and started() switches to the second tab. Each data-driven test sends
 * a list of steps (typing into a field, or picking a motor from the lookup list) through run(),
 * then checks the texts of named controls and the message boxes raised meanwhile. Other tests
 * check layout, colours and tab order, or call CalculatorPage's own members directly. Because
 * type() sends one key at a time, every intermediate text passes through the page's handlers, so
 * some rows expect a box for a lone "-" or an empty field.
 */
#include "app/mainwindow.h"
#include "calculator/calculatorpage.h"
#include "catalogue/lookuplist.h"
#include "support/messageboxwatcher.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/userinput.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// One user action: typing a text into a field (an empty text deletes the whole
// field), or picking a motor by its description from the motor list.
using Steps = QList<QPair<QString, QString>>;
// Control objectName and the text it must show afterwards.
using Texts = QList<QPair<QString, QString>>;

// The lookup list's objectName; run() treats a step whose first member equals it as picking a
// motor instead of typing into a field.
const QString motorList = QStringLiteral("DBLookupComboboxEh15");
// Each text must equal a motor description exactly, since pick() selects by it; the first two
// match rows 7 and 8 of extraRows, and the row with empty speed matches row 9, whose rpm is NULL.
const QString motor1450 = QStringLiteral("Мотор 1450 1,5 кВт");
const QString motor1500 = QStringLiteral("Мотор 1500 4 кВт");
const QString motorWithoutSpeed = QStringLiteral("Мотор без оборотов");
const QString motorWithEmptySpeed = QStringLiteral("Мотор с пустыми оборотами");

// Motors for the drive examples and pumps deliberately not in order of vol, so
// that the first qualifying row is not the nearest size.
const QString extraRows = QStringLiteral(
    "INSERT INTO motor (id, id_type, brand, code, description, euro, stock, rpm, pow, dimid) VALUES\n"
    "    (7, 1, 'ВЭМЗ', 'M-1450', 'Мотор 1450 1,5 кВт', 100, 1, 1450, 1.5, 1),\n"
    "    (8, 1, 'ВЭМЗ', 'M-1500', 'Мотор 1500 4 кВт', 200, 1, 1500, 4, 1),\n"
    "    (9, 1, 'ВЭМЗ', 'M-NULL', 'Мотор с пустыми оборотами', 10, 1, NULL, 2, 1);\n"
    "INSERT INTO pump (id, id_type, brand, code, description, euro, stock, vol) VALUES\n"
    "    (6, 20, 'Marzocchi', 'P-160', 'Насос 16 см3/об', 150, 1, 16),\n"
    "    (7, 10, 'Casappa', 'P-35', 'Насос 3,5 см3/об', 58, 1, 3.5),\n"
    "    (8, 20, 'Marzocchi', 'P-100', 'Насос 10 см3/об', 120, 1, 10);\n");

// The expected box text for a field whose text cannot be read as a number: notANumber("") is the
// box for an emptied field, and notANumber("-") is the box raised when a lone minus sign is typed
// before its digits.
QString notANumber(const QString &text)
{
    return QStringLiteral("'%1' is not a valid floating point value.").arg(text);
}

// The inputs of the two worked cylinder examples, typed field by field.
Steps cylinder(const QString &dp, const QString &dsh, const QString &dh, const QString &vv, const QString &dd)
{
    // Fields are typed in this order, each one running its handlers before the next; "rd" and "uu"
    // are not typed, so their texts in firstCylinder come from the page.
    return {{"dp", dp}, {"dsh", dsh}, {"dh", dh}, {"vv", vv}, {"dd", dd}};
}

// Expected texts after cylinder("50", "25", "200", "5", "100"), units included. For example, "ppo"
// 19,63 см2 is π·5²/4 for a 50 mm diameter, "psho" 14,72 is that less π·2,5²/4 (4,91), "sv" 4
// см/сек is 200 mm over 5 s, and "uu" 1963 and "uoh" 1472 кг are the two areas times the 100 typed
// into "dd".
const Texts firstCylinder = {
    {"ppo", "19,63 см2"}, {"psho", "14,72 см2"}, {"opo", "0,39 л"}, {"osho", "0,29 л"}, {"oo", "0,68 л"},
    {"rd", "4,68"}, {"sv", "4 см/сек"}, {"voh", "3,6 c"}, {"soh", "5,56 см/сек"}, {"vvd", "1,2 c"},
    {"svd", "16,67 см/сек"}, {"uu", "1963"}, {"uoh", "1472 кг"}, {"mp", "0,9 кВт"},
};

// Takes the left list by value, so appending leaves a named list such as first unchanged; this
// lets a row reuse a worked example and add its own steps after it.
Steps operator+(Steps steps, const Steps &more)
{
    steps.append(more);
    return steps;
}

} // namespace

// QTest::addColumn<Steps> needs the type registered; Texts is the same QList<QPair<QString,
// QString>>, so this one declaration covers both columns.
Q_DECLARE_METATYPE(Steps)

// The page "Расчеты" as a user meets it: typing into the cylinder, drive and
// pipe fields under Russian settings and reading what the page shows.
class CalculatorTest : public ProgramTest
{
    Q_OBJECT

public:
    // Hands extraRows to ProgramTest, so the program runs with the extra motors and pumps that the
    // drive rows pick.
    CalculatorTest() : ProgramTest(extraRows) {}

private:

    // Null when no QLineEdit has that name; type() checks for that, while the other callers assume
    // the field exists.
    QLineEdit *field(const QString &name) { return fixture->find<QLineEdit>(name); }

    // Tries a line edit, then a label, then the lookup list under the one name. An unknown name
    // yields a marker text that matches no expectation, so compareTexts fails and names the
    // control.
    QString textOf(const QString &name)
    {
        if (auto *edit = fixture->find<QLineEdit>(name))
            return edit->text();
        if (auto *label = fixture->find<QLabel>(name))
            return label->text();
        if (auto *list = fixture->find<LookupList>(name))
            return list->text();
        return QStringLiteral("<no control %1>").arg(name);
    }

    // QVERIFY returns only from this helper, so callers check QTest::currentTestFailed() to stop.
    void activate()
    {
        QVERIFY(fixture->activate());
    }

    // The field has the focus again, as after a user closed an error box.
    void refocus(QLineEdit *edit)
    {
        // An error box raised by an earlier key can leave the focus elsewhere, and the next key
        // must reach the field; when the field is already focused there is nothing to do.
        if (edit->hasFocus())
            return;
        activate();
        edit->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY2(edit->hasFocus(), qPrintable(edit->objectName()));
    }

    // Clicks into the field, selects its text and types over it key by key.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *edit = field(name);
        QVERIFY2(edit, qPrintable(name));
        activate();
        // A click a few pixels inside the left edge at mid-height gives the field focus as a user
        // would; Ctrl+A then selects everything, so the typed text replaces the old one.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
        QTRY_VERIFY2(edit->hasFocus(), qPrintable(name));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        // For an empty text, Backspace deletes the selection and leaves the field empty; this is
        // how rows such as "empty pressure" produce notANumber("").
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        // One character per key click, refocusing before each. "-5" is therefore seen first as
        // "-", which yields the notANumber("-") box in the negative rows.
        for (const QChar key : text) {
            refocus(edit);
            QTest::keyClicks(edit, QString(key));
        }
    }

    // Stops at the first failed step, so later steps never act on a page in an unknown state.
    void run(const Steps &steps)
    {
        for (const auto &step : steps) {
            if (step.first == motorList) {
                activate();
                pick(fixture->find<LookupList>(motorList), step.second);
            } else {
                type(step.first, step.second);
            }
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Checks every pair and reports the control together with both texts on a mismatch.
    void compareTexts(const Texts &expected)
    {
        for (const auto &[name, text] : expected) {
            const QString actual = textOf(name);
            QVERIFY2(actual == text, qPrintable(QStringLiteral("%1: '%2', expected '%3'").arg(name, actual, text)));
        }
    }

    // The columns shared by typingComputes and driveAndPipe: the steps to run, the texts to read
    // afterwards, and the exact list of box texts in order.
    void addColumns()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Texts>("expected");
        QTest::addColumn<QStringList>("errors");
    }

    // The watcher is created before the steps, so every box they raise is recorded. Texts are
    // compared only when all steps ran, and every box must carry the program's title.
    void runAndCompare()
    {
        QFETCH(Steps, steps);
        QFETCH(Texts, expected);
        QFETCH(QStringList, errors);
        MessageBoxWatcher boxes;
        run(steps);
        if (QTest::currentTestFailed())
            return;
        compareTexts(expected);
        QCOMPARE(boxes.texts(), errors);
        for (const QString &title : boxes.titles())
            QCOMPARE(title, QStringLiteral("Кварцон"));
    }

    // Each case on the calculator page, opened by its tab.
    void started() override
    {
        // Clicks the second tab of "PageControl1" like a user rather than setting the index, then
        // checks that the page shown is "TabSheet2".
        auto *pages = fixture->find<QTabWidget>("PageControl1");
        QTabBar *tabs = pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet2"));
    }

private slots:
    void startsWithZeros()
    {
        // Every listed control shows "0" before anything is typed; rows below that expect a bare
        // "0" for a control that otherwise shows a unit are expecting this starting text.
        for (const char *name : {"dp", "dsh", "dh", "rd", "vv", "dd", "uu", "rd1", "bon", "rd2", "up", "ppo", "psho",
                                 "opo", "osho", "oo", "sv", "vvd", "svd", "voh", "soh", "uoh", "mp", "ron", "brn", "md",
                                 "sp"})
            QCOMPARE(textOf(QLatin1String(name)), QStringLiteral("0"));
        QVERIFY(textOf(motorList).isEmpty());
        QVERIFY(!field("bon")->isVisible());
        auto *page = fixture->find<CalculatorPage>("calculatorPage");
        QVERIFY(page);
        // The page's computed values also start at zero, not only its texts.
        QCOMPARE(page->pistonArea(), 0.0);
        QCOMPARE(page->annulusArea(), 0.0);
        QCOMPARE(page->pistonVolume(), 0.0);
        QCOMPARE(page->rodVolume(), 0.0);
    }

    void groupsSitWhereTheyBelong_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("cylinder") << "GroupBox9" << " Гидроцилиндр " << QRect(8, 16, 497, 289);
        QTest::newRow("drive") << "GroupBox10" << " Привод " << QRect(8, 328, 497, 129);
        QTest::newRow("pipeline") << "GroupBox11" << " Трубопровод " << QRect(8, 488, 497, 97);
    }

    void groupsSitWhereTheyBelong()
    {
        QFETCH(QString, group);
        QFETCH(QString, title);
        QFETCH(QRect, geometry);
        auto *box = fixture->find<QGroupBox>(group);
        QWidget *page = fixture->find<QWidget>("TabSheet2");
        QCOMPARE(box->title(), title);
        QVERIFY(box->font().bold());
        // The given place, and at least the given size: the group grows only
        // where the platform's font needs more room, and then all three alike.
        QCOMPARE(box->mapTo(page, QPoint(0, 0)), geometry.topLeft());
        QVERIFY(box->width() >= geometry.width());
        QCOMPARE(box->height(), geometry.height());
        QCOMPARE(box->width(), fixture->find<QGroupBox>("GroupBox9")->width());
        // Every caption is drawn whole inside its group.
        for (QWidget *child : box->findChildren<QWidget *>()) {
            // Hidden controls, such as "bon" at start, are skipped because their geometry is not
            // what the user sees.
            if (!child->isVisible())
                continue;
            // Only the group titles are bold; controls inside a group must use a normal font.
            QVERIFY2(!child->font().bold(), qPrintable(child->objectName()));
            QVERIFY2(box->contentsRect().contains(QRect(child->mapTo(box, QPoint(0, 0)), child->size())),
                     qPrintable(child->objectName()));
            // Labels of a single character are exempt; longer ones must be at least as wide as
            // their size hint, so their text is not cut.
            if (auto *label = qobject_cast<QLabel *>(child); label && label->text().size() > 1)
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName()));
        }
    }

    void fieldsOfAllGroupsStartAtOneX()
    {
        QWidget *page = fixture->find<QWidget>("TabSheet2");
        // The x of "dp" in page coordinates is the reference; the first fields of the other groups
        // and the motor list must share it.
        const int x = field("dp")->mapTo(page, QPoint(0, 0)).x();
        for (const char *name : {"dsh", "rd1", "rd2", "up"})
            QCOMPARE(field(QLatin1String(name))->mapTo(page, QPoint(0, 0)).x(), x);
        QCOMPARE(fixture->find<LookupList>("DBLookupComboboxEh15")->mapTo(page, QPoint(0, 0)).x(), x);
    }

    void captionsAndColours_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Captions without a colour of their own keep the application palette's text colour, so it
        // is read from the palette rather than fixed.
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        // Colours as RGB triples, compared exactly with the label palette's WindowText.
        const QColor blue(0, 0, 255), green(0, 128, 0), gray(128, 128, 128), maroon(128, 0, 0);
        QTest::newRow("dp") << "dpCaption" << "Диаметр поршня " << text;
        QTest::newRow("vv") << "vvCaption" << "Время выдвижения" << green;
        QTest::newRow("vv unit") << "vvUnit" << "с" << text;
        QTest::newRow("ppo") << "ppoCaption" << "Площадь поршенвой области " << blue;
        QTest::newRow("sv") << "svCaption" << "Скорость выдвижения" << green;
        QTest::newRow("soh") << "sohlabel" << "Скорость обратного хода" << gray;
        QTest::newRow("mp") << "mpCaption" << "Расчетная мощность привода" << maroon;
        QTest::newRow("motor") << "DBLookupComboboxEh15Caption" << "Электродвигатель " << text;
        QTest::newRow("brn") << "brnCaption" << "Ближайший размер насоса" << gray;
        QTest::newRow("brn value") << "brn" << "0" << gray;
        QTest::newRow("md") << "mdCaption" << "Максимальное давление" << blue;
        QTest::newRow("sp") << "spCaption" << "Скорость потока" << blue;
        QTest::newRow("up unit") << "upUnit" << "мм" << text;
    }

    void captionsAndColours()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        auto *label = fixture->find<QLabel>(caption);
        QVERIFY2(label, qPrintable(caption));
        // Captions keep their exact text, trailing blanks and spelling included.
        QCOMPARE(label->text(), text);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    }

    void tabOrder()
    {
        // The fields of all three groups in the order Tab must visit them; the first is focused by
        // typing, so the loop starts at the second.
        const QStringList order = {"dp", "dsh", "dh", "vv", "rd", "dd", "uu", "rd1", motorList, "rd2", "up"};
        type(QStringLiteral("dp"), QStringLiteral("0"));
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            // Tab may land on a widget inside the LookupList; climbing while the parent is a
            // LookupList reaches the list itself, so its objectName can be compared.
            while (focused && focused->objectName() != order[i] && focused->parentWidget()
                   && qobject_cast<LookupList *>(focused->parentWidget()))
                focused = focused->parentWidget();
            QVERIFY(focused);
            QCOMPARE(focused->objectName(), order[i]);
        }
    }

    void typingComputes_data()
    {
        addColumns();
        // Kept in a variable so that later rows can extend it with operator+.
        const Steps first = cylinder("50", "25", "200", "5", "100");
        QTest::newRow("first worked example") << first << firstCylinder << QStringList();
        QTest::newRow("second worked example")
            << cylinder("63", "36", "500", "10", "160")
            << Texts{{"ppo", "31,17 см2"}, {"psho", "20,99 см2"}, {"opo", "1,56 л"}, {"osho", "1,05 л"},
                     {"oo", "2,61 л"}, {"rd", "9,36"}, {"sv", "5 см/сек"}, {"voh", "6,6 c"}, {"soh", "7,58 см/сек"},
                     {"vvd", "3 c"}, {"svd", "16,67 см/сек"}, {"uu", "4987,2"}, {"uoh", "3358,4 кг"},
                     {"mp", "2,88 кВт"}}
            << QStringList();
        // With the flow typed instead of the time, the time is computed back: "vv" becomes 4,8
        // while "rd1" and "rd2" copy the typed flow. "mp" stays "0 кВт" because no pressure was
        // typed.
        QTest::newRow("flow gives the extension time")
            << Steps{{"dp", "50"}, {"dsh", "25"}, {"dh", "200"}, {"rd", "4,68"}}
            << Texts{{"vv", "4,8"}, {"sv", "4,17 см/сек"}, {"voh", "3,6 c"}, {"soh", "5,56 см/сек"}, {"vvd", "1,2 c"},
                     {"svd", "16,67 см/сек"}, {"mp", "0 кВт"}, {"rd1", "4,68"}, {"rd2", "4,68"}}
            << QStringList();
        // The inverse direction: the force 3926 over the 19,63 см2 piston area gives the pressure
        // 200, and 200 times the 14,72 annulus gives 2944 кг.
        QTest::newRow("force gives the pressure")
            << Steps{{"dp", "50"}, {"dsh", "25"}, {"uu", "3926"}}
            << Texts{{"dd", "200"}, {"uoh", "2944 кг"}, {"mp", "0 кВт"}} << QStringList();
        // With no piston area the force is kept as typed and nothing is written; "dd" keeps its
        // starting "0".
        QTest::newRow("force without a piston area changes nothing")
            << Steps{{"uu", "500"}} << Texts{{"uu", "500"}, {"dd", "0"}, {"uoh", "0"}, {"mp", "0"}} << QStringList();
        // Without a rod diameter, "psho" equals "ppo" and both volumes are 0,39 л, showing that
        // the stroke typed first is used once the diameter arrives.
        QTest::newRow("stroke typed before the diameter")
            << Steps{{"dh", "200"}, {"dp", "50"}}
            << Texts{{"ppo", "19,63 см2"}, {"psho", "19,63 см2"}, {"opo", "0,39 л"}, {"osho", "0,39 л"},
                     {"oo", "0,78 л"}}
            << QStringList();
        // A rod wider than the piston is not refused: 19,63 − π·6²/4 (28,27) gives −8,64 см2, and
        // the negative annulus carries on into volume, time and force.
        QTest::newRow("rod larger than the piston")
            << first + Steps{{"dsh", "60"}}
            << Texts{{"psho", "-8,64 см2"}, {"osho", "-0,17 л"}, {"oo", "0,22 л"}, {"rd", "4,68"}, {"voh", "-2,4 c"},
                     {"soh", "4,17 см/сек"}, {"vvd", "7,2 c"}, {"svd", "2,78 см/сек"}, {"uoh", "-864 кг"}}
            << QStringList();
        // A zero time leaves the flow at its earlier 4,68 and writes the speed as a bare "0".
        QTest::newRow("zero time writes no flow")
            << first + Steps{{"vv", "0"}} << Texts{{"vv", "0"}, {"sv", "0"}, {"rd", "4,68"}, {"rd1", "4,68"}}
            << QStringList();
        // The box comes from the lone "-" typed before the "5"; "-5" itself is read, yet still
        // writes no flow.
        QTest::newRow("negative time writes no flow")
            << first + Steps{{"vv", "-5"}} << Texts{{"vv", "-5"}, {"sv", "0"}, {"rd", "4,68"}, {"mp", "0,9 кВт"}}
            << QStringList{notANumber("-")};
        // A zero or negative flow puts the times and speeds back to a bare "0", while "mp" is
        // still computed from it and is negative for a negative flow.
        QTest::newRow("zero flow writes no time")
            << first + Steps{{"rd", "0"}}
            << Texts{{"vv", "5"}, {"voh", "0"}, {"soh", "0"}, {"vvd", "0"}, {"svd", "0"}, {"mp", "0 кВт"},
                     {"rd1", "0"}, {"rd2", "0"}}
            << QStringList();
        QTest::newRow("negative flow writes no time")
            << first + Steps{{"rd", "-2"}}
            << Texts{{"vv", "5"}, {"voh", "0"}, {"soh", "0"}, {"vvd", "0"}, {"svd", "0"}, {"mp", "-0,38 кВт"},
                     {"rd1", "-2"}, {"rd2", "-2"}}
            << QStringList{notANumber("-")};
        // An emptied pressure raises one box and leaves the force, the annulus force and the power
        // at their worked values.
        QTest::newRow("empty pressure")
            << first + Steps{{"dd", ""}} << Texts{{"dd", ""}, {"uu", "1963"}, {"uoh", "1472 кг"}, {"mp", "0,9 кВт"}}
            << QStringList{notANumber("")};
        // An emptied flow zeroes the times and speeds, but "rd1", "rd2" and the power keep their
        // earlier texts.
        QTest::newRow("empty flow")
            << first + Steps{{"rd", ""}}
            << Texts{{"voh", "0"}, {"soh", "0"}, {"vvd", "0"}, {"svd", "0"}, {"mp", "0,9 кВт"}, {"rd1", "4,68"},
                     {"rd2", "4,68"}}
            << QStringList{notANumber("")};
        // Two boxes: one when "dsh" is emptied, and one when typing "dp" reads the empty rod
        // diameter again. "ppo" is written, but what depends on the rod stays as it started.
        QTest::newRow("empty rod diameter stops the piston handler")
            << Steps{{"dsh", ""}, {"dp", "50"}}
            << Texts{{"ppo", "19,63 см2"}, {"psho", "0"}, {"uoh", "0 кг"}, {"uu", "0"}}
            << QStringList{notANumber(""), notANumber("")};
        // A typed full stop shows as a comma in every field. The pressure 2,03 is the force 2,5
        // over the 1,23 см2 piston area of a 12,5 mm diameter.
        QTest::newRow("full stop becomes a comma")
            << Steps{{"dp", "12.5"}, {"dd", "1.5"}, {"uu", "2.5"}, {"dsh", "1.5"}, {"dh", "1.5"}, {"rd", "1.5"}}
            << Texts{{"dp", "12,5"}, {"ppo", "1,23 см2"}, {"dd", "2,03"}, {"uu", "2,5"}, {"dsh", "1,5"},
                     {"dh", "1,5"}, {"rd", "1,5"}, {"rd1", "1,5"}}
            << QStringList();
        // In the time field the full stop is kept, so "2." cannot be read; this raises a box and
        // leaves the speed at "0 см/сек".
        QTest::newRow("full stop stays in the time")
            << Steps{{"vv", "2."}} << Texts{{"vv", "2."}, {"sv", "0 см/сек"}} << QStringList{notANumber("2.")};
        QTest::newRow("same text runs no handler")
            << Steps{{"rd1", "7"}, {"dp", "50"}} << Texts{{"rd", "0"}, {"rd1", "7"}, {"rd2", "0"}, {"mp", "0"}}
            << QStringList();
    }

    void typingComputes() { runAndCompare(); }

    void driveAndPipe_data()
    {
        addColumns();
        // The displacement 3,4 is met by the nearest pump size above it, 3,5. The extra pumps were
        // inserted as 16, 3,5 and 10, so the first row that fits is not the answer. The two blanks
        // before the unit are compared exactly as written.
        QTest::newRow("flow 4,68 at 1450 rpm and 1,5 kW")
            << Steps{{motorList, motor1450}, {"rd1", "4,68"}}
            << Texts{{"ron", "3,4 см3/об"}, {"bon", "3,4"}, {"brn", "3,5  см3/об"}, {"md", "176,28 бар"}}
            << QStringList();
        // Flow first, then motor: 8,42 goes to the 10 pump, not the 16 inserted before it.
        QTest::newRow("flow 12 at 1500 rpm and 4 kW")
            << Steps{{"rd1", "12"}, {motorList, motor1500}}
            << Texts{{"ron", "8,42 см3/об"}, {"brn", "10  см3/об"}, {"md", "183,33 бар"}} << QStringList();
        // A displacement of 72,6 exceeds every pump, so the size shows "0" with its unit.
        QTest::newRow("no pump large enough")
            << Steps{{motorList, motor1450}, {"rd1", "100"}}
            << Texts{{"ron", "72,6 см3/об"}, {"brn", "0  см3/об"}, {"md", "8,25 бар"}} << QStringList();
        // Bringing the flow back to zero after sizes were shown writes zeros with their units.
        QTest::newRow("flow back to zero")
            << Steps{{motorList, motor1450}, {"rd1", "4,68"}, {"rd1", "0"}}
            << Texts{{"ron", "0 см3/об"}, {"brn", "0 см3/об"}, {"md", "0"}} << QStringList();
        // A zero flow typed from the start leaves the pump size at its bare starting "0".
        QTest::newRow("zero flow from the start keeps the pump size")
            << Steps{{motorList, motor1450}, {"rd1", "0"}}
            << Texts{{"ron", "0 см3/об"}, {"brn", "0"}, {"md", "0"}} << QStringList();
        // Picking a motor while the flow field is empty computes nothing.
        QTest::newRow("motor chosen while the flow is empty")
            << Steps{{"rd1", ""}, {motorList, motor1500}}
            << Texts{{"ron", "0"}, {"brn", "0"}, {"md", "0"}} << QStringList();
        QTest::newRow("flow typed after the motor")
            << Steps{{"rd1", ""}, {motorList, motor1500}, {"rd1", "12"}}
            << Texts{{"ron", "8,42 см3/об"}, {"md", "183,33 бар"}} << QStringList();
        // Switching to a motor with no speed zeroes displacement and size but still rewrites "md".
        QTest::newRow("motor without speed")
            << Steps{{motorList, motor1450}, {"rd1", "4,68"}, {motorList, motorWithoutSpeed}}
            << Texts{{"ron", "0 см3/об"}, {"bon", "0"}, {"brn", "0 см3/об"}, {"md", "129,27 бар"}} << QStringList();
        // The same holds for row 9, whose speed is NULL.
        QTest::newRow("motor with an empty speed")
            << Steps{{motorList, motorWithEmptySpeed}, {"rd1", "5"}}
            << Texts{{"ron", "0 см3/об"}, {"brn", "0"}, {"md", "220 бар"}} << QStringList();
        // The cylinder's computed flow reaches "rd1" and "rd2", so the drive and pipe results
        // follow without typing either; 0,99 м/сек matches the "pipe speed from the flow" row.
        QTest::newRow("flow from the cylinder")
            << Steps{{motorList, motor1450}, {"up", "10"}} + cylinder("50", "25", "200", "5", "100")
            << Texts{{"rd1", "4,68"}, {"ron", "3,4 см3/об"}, {"md", "176,28 бар"}, {"rd2", "4,68"},
                     {"sp", "0,99 м/сек"}}
            << QStringList();
        // 12 л/мин is 200 см3/с; through an 8 mm bore of 0,503 см2 that is 397,9 см/с, shown as
        // 3,98 м/сек.
        QTest::newRow("pipe speed from the bore")
            << Steps{{"rd2", "12"}, {"up", "8"}} << Texts{{"sp", "3,98 м/сек"}} << QStringList();
        // 4,68 л/мин is 78 см3/с; over the 0,785 см2 of a 10 mm bore that is about 99,3 см/с,
        // shown as 0,99 м/сек.
        QTest::newRow("pipe speed from the flow")
            << Steps{{"up", "10"}, {"rd2", "4,68"}} << Texts{{"sp", "0,99 м/сек"}} << QStringList();
        // Emptying the bore raises a box, and changing the flow afterwards still leaves the speed
        // at 3,98.
        QTest::newRow("empty bore keeps the speed until the flow changes")
            << Steps{{"rd2", "12"}, {"up", "8"}, {"up", ""}, {"rd2", "5"}}
            << Texts{{"sp", "3,98 м/сек"}} << QStringList{notANumber("")};
        QTest::newRow("full stop becomes a comma")
            << Steps{{"rd1", "1.5"}, {"rd2", "2.5"}, {"up", "3.5"}}
            << Texts{{"rd1", "1,5"}, {"rd2", "2,5"}, {"up", "3,5"}} << QStringList();
    }

    void driveAndPipe() { runAndCompare(); }

    // A result too large for a number is never written: one box says so and
    // every field keeps its text, so that later reads still work.
    void overflowWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("pressure") << "dd" << "1e308";
        QTest::newRow("piston diameter") << "dp" << "1e200";
        QTest::newRow("rod diameter") << "dsh" << "1e200";
    }

    // Starts from the first worked example, so that every dependent field has a known text to
    // keep.
    void overflowWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        run(cylinder("50", "25", "200", "5", "100"));
        compareTexts(firstCylinder);
        // Collected before the box opens, so the scan below covers the main window's own fields
        // and labels.
        const auto edits = fixture->main()->findChildren<QLineEdit *>();
        const auto labels = fixture->main()->findChildren<QLabel *>();
        // Created after the example has run, so only the overflow box is counted.
        MessageBoxWatcher boxes;
        QLineEdit *edit = field(name);
        refocus(edit);
        edit->selectAll();
        // insert() delivers the whole number at once; typed key by key, it would pass through
        // smaller values first.
        edit->insert(text); // as a paste
        // Waits until the one box has appeared.
        QTRY_COMPARE(boxes.texts().size(), 1);
        QCOMPARE(boxes.texts().first(), QStringLiteral("Результат расчета вне допустимого диапазона."));
        // No text may show infinity or NaN in either letter case.
        for (const QLineEdit *other : edits)
            QVERIFY2(!other->text().contains(QLatin1String("inf"), Qt::CaseInsensitive)
                         && !other->text().contains(QLatin1String("nan"), Qt::CaseInsensitive),
                     qPrintable(other->objectName() + QLatin1Char(' ') + other->text()));
        for (const QLabel *label : labels)
            QVERIFY2(!label->text().contains(QLatin1String("inf"), Qt::CaseInsensitive)
                         && !label->text().contains(QLatin1String("nan"), Qt::CaseInsensitive),
                     qPrintable(label->objectName() + QLatin1Char(' ') + label->text()));
        // What the overflowing input feeds keeps its previous text.
        if (name == QLatin1String("dd"))
            compareTexts({{"uu", "1963"}, {"uoh", "1472 кг"}});
        else if (name == QLatin1String("dp"))
            compareTexts({{"ppo", "19,63 см2"}, {"opo", "0,39 л"}, {"oo", "0,68 л"}});
        else
            compareTexts({{"psho", "14,72 см2"}, {"osho", "0,29 л"}, {"uoh", "1472 кг"}});
    }

    void nearestPumpSize_data()
    {
        // The smallest pump size at least as large as the displacement, the displacement itself on
        // an exact match, and 0 when no pump is large enough.
        QTest::addColumn<double>("displacement");
        QTest::addColumn<double>("size");
        QTest::newRow("between sizes") << 3.4 << 3.5;
        QTest::newRow("exactly a size") << 4.2 << 4.2;
        QTest::newRow("below the smallest") << 0.01 << 1.6;
        QTest::newRow("between the largest") << 10.5 << 16.0;
        QTest::newRow("above the largest") << 16.01 << 0.0;
    }

    void nearestPumpSize()
    {
        QFETCH(double, displacement);
        QFETCH(double, size);
        // Calls the page's member directly, without typing.
        QCOMPARE(fixture->find<CalculatorPage>("calculatorPage")->nearestPumpSize(displacement), size);
    }
};

QTEST_MAIN(CalculatorTest)
#include "tst_calculator.moc"
