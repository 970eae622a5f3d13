/*
 * Drives the configurator's tank and accessory groups through the ProgramTest fixture, finding
 * each widget by its object name and acting as a user would: it clicks check boxes and picks list
 * items with pick. Small helpers turn a name into a LookupList or QCheckBox, and judge how a list
 * looks by comparing its Base palette colour with the application palette. Each _data slot builds
 * a table, and the test slot of the same name fetches its columns, so the test runs once per table
 * row. The other slots each check one rule: the groups' layout, the start state, the drop-down
 * settings, how the tank type governs tank, filler cap and feet, and how each box switches its
 * list.
 */
#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "configurator/accessoriesgroup.h"
#include "configurator/drivegroup.h"
#include "configurator/tankgroup.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/userinput.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QHash>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

// The tank and accessory groups as a user meets them: tank type and tank, the
// suction filter, and throttle, feet, return pipe, filler cap, gauge and remote
// control with their lists.
class TankGroupTest : public ProgramTest
{
    Q_OBJECT

public:
    TankGroupTest() {}

private:

    // Looks the widget up by object name on every call and caches nothing, so each call sees the
    // widget as it is at that moment.
    LookupList *list(const char *name) { return fixture->find<LookupList>(QLatin1String(name)); }
    QCheckBox *box(const char *name) { return fixture->find<QCheckBox>(QLatin1String(name)); }
    void click(QCheckBox *checkBox)
    {
        // Clicks at a fixed point 8 pixels in from the left edge and halfway down, for example (8,
        // 10) on a box 20 high, rather than at the widget's centre.
        QTest::mouseClick(checkBox, Qt::LeftButton, Qt::NoModifier, QPoint(8, checkBox->height() / 2));
    }
    static bool hasBackground(LookupList *list, QPalette::ColorRole role)
    {
        // Compares the list's own Base colour, which is its field background, with the application
        // palette's colour for the given role. With Base this checks for the normal field colour;
        // with Button it checks for the button-face colour.
        return list->palette().color(QPalette::Base) == QApplication::palette().color(role);
    }
    // An accessory list as its box leaves it: enabled in the window colour, or
    // disabled in the button-face colour.
    static bool looksEnabled(LookupList *list)
    {
        return list->isEnabled() && hasBackground(list, QPalette::Base);
    }
    static bool looksDisabled(LookupList *list)
    {
        // A list that is disabled but still painted in the Base colour passes neither helper, so a
        // test catches a list whose state and colour disagree.
        return !list->isEnabled() && hasBackground(list, QPalette::Button);
    }

private slots:
    void groupsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("above");
        // Titles are compared exactly, surrounding blanks included. The last column names the
        // group above this one, and it is empty for the top group of each column.
        QTest::newRow("motor") << "GroupBox1" << " Электродвигатель " << QRect(16, 16, 329, 121) << QString();
        QTest::newRow("pump") << "GroupBox2" << " Насос " << QRect(16, 144, 329, 81) << "GroupBox1";
        QTest::newRow("plate") << "GroupBox3" << " Центральная плита " << QRect(16, 232, 329, 161) << "GroupBox2";
        QTest::newRow("tank") << "GroupBox4" << " Бак " << QRect(16, 400, 329, 97) << "GroupBox3";
        QTest::newRow("suction filter") << "GroupBox6" << " Всасывающий фильтр" << QRect(16, 504, 329, 65) << "GroupBox4";
        QTest::newRow("coupling") << "GroupBox7" << " Муфта соединительная " << QRect(16, 584, 329, 73) << "GroupBox6";
        QTest::newRow("accessories") << "GroupBox5" << " Дополнительные элементы " << QRect(768, 16, 345, 233) << QString();
    }

    // The given places and sizes hold, widths as minimums; a group is as
    // high as its texts need with the platform's font (the given height is a
    // minimum), and a group of the left column follows the one above it at
    // the given distance.
    void groupsSitAtTheirPlaces()
    {
        QFETCH(QString, group);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        QFETCH(QString, above);
        auto *groupBox = fixture->find<QGroupBox>(group);
        QVERIFY(groupBox);
        QCOMPARE(groupBox->title(), caption);
        QVERIFY(groupBox->font().bold());
        QWidget *page = fixture->find<QWidget>("TabSheet1");
        // mapTo adds up the offsets of every parent up to the page. This makes the place
        // comparable with the given page coordinates, whatever widgets lie in between.
        const QRect onPage(groupBox->mapTo(page, QPoint(0, 0)), groupBox->size());
        // The columns share the page's width beyond the given one: the given
        // places and widths are where a column starts at the least.
        if (group == QLatin1String("GroupBox5")) {
            // The accessories take at least the given width, up to the page's margin.
            QVERIFY2(onPage.left() >= geometry.left(), qPrintable(QString::number(onPage.left())));
            QVERIFY2(onPage.width() >= geometry.width(), qPrintable(QString::number(onPage.width())));
            // QRect::right() is left + width - 1, so this holds only when the group reaches at
            // least 16 pixels short of the page's right edge. For example, a page 1200 wide needs
            // a right edge of 1183 or more.
            QCOMPARE(onPage.right(), qMax(onPage.left() + onPage.width() - 1, page->width() - 16 - 1));
        } else {
            // The left column's groups share its width.
            QCOMPARE(onPage.left(), geometry.left());
            QVERIFY2(onPage.width() >= geometry.width(), qPrintable(QString::number(onPage.width())));
            // Every group of the left column is as wide as leftColumn, so all of them stretch
            // together with it.
            QCOMPARE(onPage.width(), fixture->find<QWidget>("leftColumn")->width());
        }
        QVERIFY2(onPage.height() >= geometry.height(), qPrintable(QString::number(onPage.height())));
        QVERIFY(onPage.top() >= geometry.top());
        if (above.isEmpty()) {
            QCOMPARE(onPage.top(), geometry.top());
        } else {
            // A data row carries only its own rectangle, so the given rectangles of the groups
            // that can sit above are repeated here to work out the given gap.
            static const QHash<QString, QRect> given{
                {"GroupBox1", {16, 16, 329, 121}}, {"GroupBox2", {16, 144, 329, 81}},
                {"GroupBox3", {16, 232, 329, 161}}, {"GroupBox4", {16, 400, 329, 97}},
                {"GroupBox6", {16, 504, 329, 65}}};
            auto *upper = fixture->find<QGroupBox>(above);
            const QRect upperOnPage(upper->mapTo(page, QPoint(0, 0)), upper->size());
            // The gap is the given distance between the two groups. For the pump it is 144 - (16 +
            // 121) = 7; for the coupling below the suction filter it is 584 - (504 + 65) = 15.
            const int gap = geometry.top() - (given.value(above).top() + given.value(above).height());
            // The group must follow the actual bottom of the group above, which may have grown
            // past its given height, by exactly that gap.
            QCOMPARE(onPage.top(), upperOnPage.top() + upperOnPage.height() + gap);
        }
        // Nothing inside is cut off by the group's frame.
        for (QWidget *child : groupBox->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Hidden children are skipped. geometry() is in the group's coordinates, the same as
            // rect(), so the two rectangles can be compared directly.
            if (child->isVisible())
                QVERIFY2(groupBox->rect().contains(child->geometry()), qPrintable(child->objectName()));
        }
    }

    void initialState()
    {
        QCOMPARE(list("DBLookupComboboxEh7")->text(), QStringLiteral("Горизонтальный"));
        // The smallest tank of the type comes first, although it is filed second.
        QCOMPARE(list("DBLookupComboboxEh8")->text(), QStringLiteral("Бак 5 л"));
        QCOMPARE(list("DBLookupComboboxEh11")->text(), QStringLiteral("Горловина малая"));
        QVERIFY(box("CheckBox4")->isChecked());

        QVERIFY(!box("CheckBox2")->isChecked());
        QVERIFY(box("CheckBox2")->isEnabled());
        QVERIFY(looksDisabled(list("DBLookupComboboxEh9")));
        QVERIFY(!box("CheckBox3")->isChecked());
        QVERIFY(box("CheckBox3")->isEnabled());
        QVERIFY(box("CheckBox5")->isChecked());
        QVERIFY(box("CheckBox6")->isChecked());
        QVERIFY(box("CheckBox6")->isEnabled());
        QVERIFY(looksEnabled(list("DBLookupComboboxEh11")));
        QVERIFY(!box("CheckBox7")->isChecked());
        QVERIFY(looksDisabled(list("DBLookupComboboxEh10")));
        QVERIFY(!box("CheckBox8")->isChecked());
        QVERIFY(looksDisabled(list("DBLookupComboboxEh13")));
        // A list whose box is off is empty at the start, not just disabled.
        for (const char *name : {"DBLookupComboboxEh9", "DBLookupComboboxEh10", "DBLookupComboboxEh13"})
            QVERIFY2(list(name)->text().isEmpty(), name);
    }

    void listsHaveTheirDropDowns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("textLines");
        QTest::addColumn<QColor>("outOfStock");
        QTest::addColumn<bool>("pickOnly");
        const QColor silver(192, 192, 192);
        const QColor red(255, 0, 0);
        // Only the tank type row sets pickOnly, so only that list's field must be read-only while
        // it is enabled.
        QTest::newRow("tank type") << "DBLookupComboboxEh7" << 8 << 0 << 1 << QColor() << true;
        QTest::newRow("tank") << "DBLookupComboboxEh8" << 10 << 400 << 2 << silver << false;
        QTest::newRow("throttle") << "DBLookupComboboxEh9" << 10 << 209 << 1 << silver << false;
        QTest::newRow("gauge") << "DBLookupComboboxEh10" << 6 << 209 << 1 << silver << false;
        QTest::newRow("filler cap") << "DBLookupComboboxEh11" << 8 << 0 << 2 << red << false;
        QTest::newRow("coupling") << "DBLookupComboboxEh12" << 8 << 320 << 2 << red << false;
        QTest::newRow("remote control") << "DBLookupComboboxEh13" << 8 << 300 << 2 << silver << false;
    }

    void listsHaveTheirDropDowns()
    {
        QFETCH(QString, name);
        QFETCH(int, rows);
        QFETCH(int, width);
        QFETCH(int, textLines);
        QFETCH(QColor, outOfStock);
        QFETCH(bool, pickOnly);
        auto *lookup = fixture->find<LookupList>(name);
        QCOMPARE(lookup->dropDownRows(), rows);
        QCOMPARE(lookup->dropDownWidth(), width);
        QCOMPARE(lookup->textLines(), textLines);
        QCOMPARE(lookup->outOfStockColour(), outOfStock);
        // A disabled list takes no typing anyway.
        QCOMPARE(lookup->lineEdit()->isReadOnly(), pickOnly || !lookup->isEnabled());
    }

    void tankTypesWithoutFillerCapAndFeet_data()
    {
        QTest::addColumn<QString>("tankType");
        QTest::addColumn<QString>("tank");
        QTest::addColumn<QString>("fillerCap");
        QTest::newRow("vertical, key 3") << "Вертикальный" << "Бак вертикальный 15 л" << "Горловина большая";
        // A type without tanks offers no filler cap either.
        QTest::newRow("without tank, key 5") << "Без бака" << "" << "";
    }

    void tankTypesWithoutFillerCapAndFeet()
    {
        QFETCH(QString, tankType);
        QFETCH(QString, tank);
        QFETCH(QString, fillerCap);
        // The spy records each feetToggled emission with its argument. Checking the feet box emits
        // true, and a type without feet then emits false, which gives the two entries compared
        // below.
        QSignalSpy feet(fixture->main()->accessoriesGroup(), &AccessoriesGroup::feetToggled);
        click(box("CheckBox3"));
        QVERIFY(box("CheckBox3")->isChecked());

        pick(list("DBLookupComboboxEh7"), tankType);
        // For these types both the filler cap box and the feet box end up unchecked and disabled.
        for (const char *name : {"CheckBox6", "CheckBox3"}) {
            QVERIFY2(!box(name)->isChecked(), name);
            QVERIFY2(!box(name)->isEnabled(), name);
        }
        QCOMPARE(feet, (QList<QVariantList>{{true}, {false}}));
        QCOMPARE(list("DBLookupComboboxEh8")->text(), tank);
        // The first fitting filler cap shows in the list although it is off.
        QVERIFY(looksDisabled(list("DBLookupComboboxEh11")));
        QCOMPARE(list("DBLookupComboboxEh11")->text(), fillerCap);

        pick(list("DBLookupComboboxEh7"), QStringLiteral("Горизонтальный с уровнем"));
        QVERIFY(box("CheckBox6")->isChecked());
        QVERIFY(box("CheckBox6")->isEnabled());
        QVERIFY(looksEnabled(list("DBLookupComboboxEh11")));
        QCOMPARE(list("DBLookupComboboxEh11")->text(), QStringLiteral("Горловина большая"));
        QVERIFY2(box("CheckBox3")->isEnabled(), "feet fit again");
        QVERIFY2(!box("CheckBox3")->isChecked(), "but stay as the rule left them");
        // Feet become available again but stay unchecked, and no third feetToggled emission
        // occurs, so the count stays at 2.
        QCOMPARE(feet.size(), 2);
    }

    void feetLeftCheckedBetweenOrdinaryTypes()
    {
        // Feet are checked first and then the type changes to another ordinary type. The box stays
        // checked, and that type's tank shows.
        click(box("CheckBox3"));
        pick(list("DBLookupComboboxEh7"), QStringLiteral("Горизонтальный с уровнем"));
        QVERIFY(box("CheckBox3")->isChecked());
        QCOMPARE(list("DBLookupComboboxEh8")->text(), QStringLiteral("Бак 20 л с уровнем"));
    }

    void tankTypeShowsItsDrawingThenItsTank()
    {
        TankGroup *tankGroup = fixture->main()->tankGroup();
        QStringList events;
        // Both signals write into one list in the order they are emitted, so the expected list
        // proves that each type's drawing comes before its tank change. An empty tankDimension is
        // written as -1, as in "tank -1" after "Без бака".
        connect(tankGroup, &TankGroup::tankTypeChosen, this, [&](int key) { events << QStringLiteral("drawing %1").arg(key); });
        connect(tankGroup, &TankGroup::tankChanged, this, [&] {
            events << QStringLiteral("tank %1").arg(tankGroup->tankDimension().value_or(-1));
        });
        pick(list("DBLookupComboboxEh7"), QStringLiteral("Без бака"));
        pick(list("DBLookupComboboxEh7"), QStringLiteral("Вертикальный"));
        pick(list("DBLookupComboboxEh7"), QStringLiteral("Горизонтальный"));
        QCOMPARE(events, (QStringList{"drawing 5", "tank -1", "drawing 3", "tank 15", "drawing 1", "tank 5"}));
    }

    void anotherTankOfTheSameTypeLeavesTheFillerCap()
    {
        pick(list("DBLookupComboboxEh11"), QStringLiteral("Горловина малая с фильтром"));
        // The spy starts after the filler cap pick, so only the tank pick is counted. It must give
        // one signal and dimension 10, and leave the filler cap and the type as they were.
        QSignalSpy tankChanged(fixture->main()->tankGroup(), &TankGroup::tankChanged);
        pick(list("DBLookupComboboxEh8"), QStringLiteral("Бак 10 л"));
        QCOMPARE(tankChanged.size(), 1);
        QCOMPARE(fixture->main()->tankGroup()->tankDimension(), std::optional<int>(10));
        QCOMPARE(list("DBLookupComboboxEh11")->text(), QStringLiteral("Горловина малая с фильтром"));
        QCOMPARE(list("DBLookupComboboxEh7")->text(), QStringLiteral("Горизонтальный"));
    }

    void dimensionKeysOfMotorAndTank()
    {
        DriveGroup *drive = fixture->main()->driveGroup();
        // Before any motor is picked, there is no motor dimension.
        QCOMPARE(drive->motorDimension(), std::nullopt);
        QSignalSpy motorChanged(drive, &DriveGroup::motorChanged);
        pick(list("DBLookupComboboxEh2"), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        QCOMPARE(motorChanged.size(), 1);
        QCOMPARE(drive->motorDimension(), std::optional<int>(2));
        // The tank dimension is read here only to show it is 5, unchanged by the motor pick; the
        // type change below then empties it.
        QCOMPARE(fixture->main()->tankGroup()->tankDimension(), std::optional<int>(5));
        pick(list("DBLookupComboboxEh7"), QStringLiteral("Без бака"));
        QCOMPARE(fixture->main()->tankGroup()->tankDimension(), std::nullopt);
    }

    void returnPipeStaysChecked()
    {
        // Neither a click nor setChecked(false) unchecks the return pipe box.
        click(box("CheckBox5"));
        QVERIFY(box("CheckBox5")->isChecked());
        box("CheckBox5")->setChecked(false);
        QVERIFY(box("CheckBox5")->isChecked());
    }

    void boxSwitchesItsList_data()
    {
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("item");
        QTest::newRow("throttle") << "CheckBox2" << "DBLookupComboboxEh9" << "Дроссель 2";
        QTest::newRow("filler cap") << "CheckBox6" << "DBLookupComboboxEh11" << "Горловина малая с фильтром";
        QTest::newRow("gauge") << "CheckBox7" << "DBLookupComboboxEh10" << "Манометр 0-400 бар";
        QTest::newRow("remote control") << "CheckBox8" << "DBLookupComboboxEh13" << "Пульт выносной";
    }

    void boxSwitchesItsList()
    {
        QFETCH(QString, boxName);
        QFETCH(QString, listName);
        QFETCH(QString, item);
        auto *checkBox = fixture->find<QCheckBox>(boxName);
        auto *lookup = fixture->find<LookupList>(listName);
        // The box is clicked only when it is off, so every data row starts from a checked box
        // whatever state the row found it in.
        if (!checkBox->isChecked())
            click(checkBox);
        QVERIFY(checkBox->isChecked());
        QVERIFY(looksEnabled(lookup));
        pick(lookup, item);
        QCOMPARE(lookup->text(), item);

        click(checkBox);
        QVERIFY(!checkBox->isChecked());
        QVERIFY(looksDisabled(lookup));
        // Unchecking clears the key as well as the shown text.
        QVERIFY(lookup->text().isEmpty());
        QVERIFY(lookup->key().isNull());

        // Checking the box again makes the list look enabled but leaves it empty.
        click(checkBox);
        QVERIFY(looksEnabled(lookup));
        QVERIFY2(lookup->text().isEmpty(), "checking again brings nothing back");
    }

    void unloadingOffTakesTheThrottle()
    {
        click(box("CheckBox2"));
        pick(list("DBLookupComboboxEh9"), QStringLiteral("Дроссель 1"));
        // Turning CheckBox1 off unchecks and disables the throttle box and empties the throttle
        // list.
        click(box("CheckBox1"));
        QVERIFY(!box("CheckBox1")->isChecked());
        QVERIFY(!box("CheckBox2")->isChecked());
        QVERIFY(!box("CheckBox2")->isEnabled());
        QVERIFY(looksDisabled(list("DBLookupComboboxEh9")));
        QVERIFY(list("DBLookupComboboxEh9")->text().isEmpty());

        // Turning CheckBox1 back on enables the throttle box again, but leaves it unchecked and
        // its list disabled.
        click(box("CheckBox1"));
        QVERIFY(box("CheckBox2")->isEnabled());
        QVERIFY(!box("CheckBox2")->isChecked());
        QVERIFY(looksDisabled(list("DBLookupComboboxEh9")));
    }
};

// QTEST_MAIN supplies main(), which creates a QApplication and runs each private slot in the order
// declared, once per data row where a _data slot exists.
QTEST_MAIN(TankGroupTest)
#include "tst_tankgroup.moc"
