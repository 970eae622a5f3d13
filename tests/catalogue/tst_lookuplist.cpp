/*
 * Qt Test cases for the LookupList drop-down fields of the program's first page, run against a
 * ProgramFixture that is activated before each case and dropped after it. initTestCase_data makes
 * every case run twice, once per eager-row limit, and init applies that limit before the fixture
 * is built. Cases find a list by its object name and then drive it. They use helpers such as pick,
 * clickInto, openDropDown and typeText, or raw QTest keys and mouse moves. They then check the
 * drop-down's model and geometry, the text and key pair, the dataset's current row, the change
 * signals and the label that covers a long text. Several cases replace the fixture with one given
 * extra SQL, or set Dataset's text-index slice steps and restore them with a scope guard.
 */
#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "support/messageboxwatcher.h"
#include "support/programfixture.h"
#include "support/userinput.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>

using namespace kvartson;
using namespace kvartson::test;

// The lookup lists of the first page: what their drop-downs offer and how they
// answer the user and the program.
class LookupListTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> fixture;

    // Looks up a LookupList among the fixture's widgets by object name; the names are the page's
    // widget names and are used as they stand.
    LookupList *list(const QString &name) { return fixture->find<LookupList>(name); }

    // Reads the texts the drop-down shows, top to bottom, in the list's own column. The column
    // number comes from the dataset's columnIndex, so this relies on the view's model numbering
    // its columns as the dataset does. A list with no rows gives an empty list.
    QStringList dropDownTexts(LookupList *lookup)
    {
        QStringList texts;
        const QAbstractItemModel *model = lookup->dropDownView()->model();
        const int column = lookup->dataset()->columnIndex(lookup->listColumn());
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

private slots:
    // Runs once, before any case or data row, so the application is ready when the first fixture
    // is built.
    void initTestCase() { prepareApplication(); }

    // Every case twice: with the lists' short datasets read whole, and read a
    // page at a time as the datasets of a large catalogue are.
    void initTestCase_data()
    {
        // Read by every case through QFETCH_GLOBAL in init.
        QTest::addColumn<int>("eagerRows");
        // The current limit is read here, before init has changed it, so this row keeps the
        // default for the whole run.
        QTest::newRow("read whole") << Dataset::eagerRowLimit();
        QTest::newRow("read in pages") << 0;
    }

    void init()
    {
        QFETCH_GLOBAL(int, eagerRows);
        // Set before the fixture is made, so the datasets the fixture opens are read under this
        // limit.
        Dataset::setEagerRowLimit(eagerRows);
        fixture = std::make_unique<ProgramFixture>();
        // A QVERIFY failing in init fails the case before its body runs.
        QVERIFY(fixture->activate());
    }

    // Destroying the fixture after each case makes the next case start from fresh data. Cases that
    // assign a new fixture destroy the one init made at that point.
    void cleanup() { fixture.reset(); }

    void inStockItemsComeFirst()
    {
        // The in-stock motors come first; the last text is a motor that outOfStockRowsAreColoured
        // lists as out of stock.
        QCOMPARE(dropDownTexts(list("DBLookupComboboxEh2")),
                 QStringList({"АИР71А4 0,55 кВт 1400", "АИР71В4 0,75 кВт 1400", "Мотор без оборотов", "АИР80В4 1,5 кВт 1400"}));
        // Likewise, "Насос 2,7 см3/об" is the out-of-stock pump and comes last.
        QCOMPARE(dropDownTexts(list("DBLookupComboboxEh5")),
                 QStringList({"Насос 4,2 см3/об", "Насос 1,6 см3/об", "Насос 2,7 см3/об"}));
    }

    void outOfStockRowsAreColoured_data()
    {
        // Each row names a list, one text out of stock, one in stock, and the foreground colour
        // expected on the out-of-stock row.
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("outOfStock");
        QTest::addColumn<QString>("inStock");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("motor") << "DBLookupComboboxEh2" << "АИР80В4 1,5 кВт 1400" << "АИР71А4 0,55 кВт 1400" << QColor(192, 192, 192);
        QTest::newRow("pump") << "DBLookupComboboxEh5" << "Насос 2,7 см3/об" << "Насос 4,2 см3/об" << QColor(192, 192, 192);
        QTest::newRow("relief valve") << "DBLookupComboboxEh6" << "Клапан разгрузки НЗ" << "Клапан разгрузки ручной" << QColor(192, 192, 192);
        QTest::newRow("coil") << "DBLookupComboboxEh14" << "Катушка 12 В" << "Катушка 24 В" << QColor(192, 192, 192);
        // The coupling list is the one row expecting red rather than the grey (192, 192, 192) of
        // the others.
        QTest::newRow("coupling") << "DBLookupComboboxEh12" << "Муфта 1" << "Муфта 1Б" << QColor(255, 0, 0);
    }

    void outOfStockRowsAreColoured()
    {
        QFETCH(QString, listName);
        QFETCH(QString, outOfStock);
        QFETCH(QString, inStock);
        QFETCH(QColor, colour);
        LookupList *lookup = list(listName);
        const QAbstractItemModel *model = lookup->dropDownView()->model();
        const int column = lookup->dataset()->columnIndex(lookup->listColumn());
        const QStringList texts = dropDownTexts(lookup);
        // indexOf gives -1 for a missing text, and row -1 makes an invalid index. The check below
        // therefore fails on a missing text instead of reading a wrong row.
        const QModelIndex absent = model->index(texts.indexOf(outOfStock), column);
        const QModelIndex present = model->index(texts.indexOf(inStock), column);
        QVERIFY(absent.isValid() && present.isValid());
        QCOMPARE(absent.data(Qt::ForegroundRole).value<QColor>(), colour);
        // In-stock rows carry no foreground value at all, not a default colour.
        QVERIFY(!present.data(Qt::ForegroundRole).isValid());
        // The colour is in the foreground only; an out-of-stock row has no background value.
        QVERIFY(!absent.data(Qt::BackgroundRole).isValid());
    }

    void typeListsAreNotColoured()
    {
        // Both type lists give an invalid QColor, meaning they have no out-of-stock colour.
        for (const char *name : {"DBLookupComboboxEh1", "DBLookupComboboxEh4"})
            QVERIFY(!list(QLatin1String(name))->outOfStockColour().isValid());
    }

    void clickIntoOpensTheDropDown_data()
    {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<bool>("opens");
        // These five lists should open on a click; the two type lists added below should not.
        for (const char *name : {"DBLookupComboboxEh2", "DBLookupComboboxEh3", "DBLookupComboboxEh5",
                                 "DBLookupComboboxEh6", "DBLookupComboboxEh12"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        QTest::newRow("motor type") << "DBLookupComboboxEh1" << false;
        QTest::newRow("pump group") << "DBLookupComboboxEh4" << false;
    }

    void clickIntoOpensTheDropDown()
    {
        QFETCH(QString, listName);
        QFETCH(bool, opens);
        // The starter list takes input only for motor types that need a starter.
        pick(list("DBLookupComboboxEh1"), QStringLiteral("24 В"));
        LookupList *lookup = list(listName);
        clickInto(lookup);
        QCOMPARE(lookup->isDropDownVisible(), opens);
        // Closes whatever opened, so no popup is left over for the cleanup that follows.
        lookup->hidePopup();
    }

    // Each row gives the list's drop-down row count, a minimum window width, and optionally a
    // column with its minimum width.
    void dropDownSizes_data()
    {
        QTest::addColumn<QString>("listName");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fixedColumn");
        QTest::addColumn<int>("fixedWidth");
        QTest::newRow("motor") << "DBLookupComboboxEh2" << 10 << 380 << "brand" << 520;
        QTest::newRow("relief valve") << "DBLookupComboboxEh6" << 10 << 281 << "description" << 400;
        // An empty column name means the coupling list has no fixed column to check.
        QTest::newRow("coupling") << "DBLookupComboboxEh12" << 8 << 320 << QString() << 0;
    }

    // The widths a list gives are minimums: the drop-down and its fixed
    // columns are never narrower.
    void dropDownSizes()
    {
        QFETCH(QString, listName);
        QFETCH(int, rows);
        QFETCH(int, width);
        QFETCH(QString, fixedColumn);
        QFETCH(int, fixedWidth);
        LookupList *lookup = list(listName);
        // The row count is read from the closed list; the widths only after the drop-down has
        // opened.
        QCOMPARE(lookup->dropDownRows(), rows);
        openDropDown(lookup);
        // The failure message prints the actual width.
        QVERIFY2(lookup->dropDownView()->window()->width() >= width,
                 qPrintable(QString::number(lookup->dropDownView()->window()->width())));
        // Skipped for rows whose fixedColumn is empty.
        if (!fixedColumn.isEmpty())
            QVERIFY(lookup->dropDownView()->columnWidth(lookup->dataset()->columnIndex(fixedColumn)) >= fixedWidth);
        lookup->hidePopup();
    }

    // A long list reads its longest texts between the events, a few rows a
    // slice when asked: once read, the open drop-down shows every row whole,
    // on the screen, with the list's row still highlighted.
    void dropDownShowsLongRowsWhole_data()
    {
        // 0 leaves the slice size as the program reads it; 1 makes the index advance one row per
        // slice.
        QTest::addColumn<int>("sliceSteps");
        QTest::newRow("as the program reads") << 0;
        QTest::newRow("a row a slice") << 1;
    }

    void dropDownShowsLongRowsWhole()
    {
        QFETCH(int, sliceSteps);
        // The scope guard resets the steps to 0 even when a QVERIFY returns early, so later cases
        // are not slowed.
        Dataset::setTextIndexSliceSteps(sliceSteps);
        const auto restore = qScopeGuard([] { Dataset::setTextIndexSliceSteps(0); });
        // The longest row last in the list's order, the last a reading meets.
        fixture = std::make_unique<ProgramFixture>(QStringLiteral(
            "INSERT INTO pump (id, id_type, brand, code, description, euro, stock, vol) VALUES "
            "(90, 10, 'X', 'P-90', 'Насос шестеренный гр.0,5 0,25 см3/об, вал цилиндрический Ø7, правый, "
            "с фланцем SAE A и портами G1/4', 10, 0, 0.25);"));
        QVERIFY(fixture->activate());
        LookupList *pump = list("DBLookupComboboxEh5");
        pick(pump, QStringLiteral("Насос 1,6 см3/об"));
        // Remembered before opening, to check later that the open drop-down still highlights this
        // row.
        const int chosen = pump->dataset()->currentRow();
        openDropDown(pump);
        QTableView *view = pump->dropDownView();
        const int column = pump->dataset()->columnIndex(QStringLiteral("description"));
        // A text counts as clipped when its advance plus this margin exceeds the column width. For
        // example, with a focus-frame margin of 2 the margin is 2 * (2 + 1) = 6, so a 300-pixel
        // text needs a column of at least 306.
        const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        // Gives the texts of the description column that do not fit; an empty result means every
        // row shows whole.
        const auto clipped = [&] {
            QStringList texts;
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QString text = view->model()->index(row, column).data().toString();
                if (view->fontMetrics().horizontalAdvance(text) + margin > view->columnWidth(column))
                    texts << text;
            }
            return texts;
        };
        // QTRY_COMPARE keeps the event loop running and retries until the timeout. That gives the
        // index the time, slice by slice, to reach the long last row and widen the column.
        QTRY_COMPARE(clipped(), QStringList());
        QVERIFY(pump->isDropDownVisible());
        // The drop-down grows past the field's own width to fit the long row.
        QVERIFY(view->window()->width() > pump->width());
        const QRect screen = pump->screen()->availableGeometry();
        // Growing must stop at the screen: no wider than the available area and no further right
        // than its edge.
        QVERIFY(view->window()->width() <= screen.width());
        QVERIFY(view->window()->frameGeometry().right() <= screen.right());
        // The popup's top sits at the field's bottom edge in global coordinates.
        QCOMPARE(view->window()->y(), pump->mapToGlobal(QPoint(0, pump->height())).y());
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        // Exactly one row stays highlighted after the widening, and it is the row picked before
        // opening.
        QCOMPARE(view->selectionModel()->selectedRows().constFirst().row(), chosen);
        pump->hidePopup();
    }

    // Rows fill the drop-down exactly: no empty strip below a short list.
    void shortListsHaveNoEmptyRow()
    {
        pick(list("DBLookupComboboxEh1"), QStringLiteral("24 В"));
        LookupList *starter = list("DBLookupComboboxEh3");
        openDropDown(starter);
        QTableView *view = starter->dropDownView();
        const int rows = view->model()->rowCount();
        // Guards the premise: the starter list has some rows, but fewer than its drop-down can
        // show.
        QVERIFY(rows > 0 && rows < starter->dropDownRows());
        // The viewport height is exactly the row count times the first row's height, so no blank
        // strip appears below.
        QCOMPARE(view->viewport()->height(), rows * view->rowHeight(0));
        starter->hidePopup();
    }

    void dropDownColumnsInTheListsOrder()
    {
        LookupList *motor = list("DBLookupComboboxEh2");
        Dataset *motors = motor->dataset();
        // The table holds brand before description; the list asks the other way round.
        QVERIFY(motors->columnIndex(QStringLiteral("brand")) < motors->columnIndex(QStringLiteral("description")));
        // Description is named first, and brand second with an extra value of 60.
        motor->setDropDownColumns({{QStringLiteral("description")}, {QStringLiteral("brand"), 60}});
        openDropDown(motor);
        const QHeaderView *header = motor->dropDownView()->horizontalHeader();
        QVERIFY(header->visualIndex(motors->columnIndex(QStringLiteral("description")))
                < header->visualIndex(motors->columnIndex(QStringLiteral("brand"))));
        // Description is shown leftmost, starting at x 0.
        QVERIFY(motor->dropDownView()->columnViewportPosition(motors->columnIndex(QStringLiteral("description"))) == 0);
        motor->hidePopup();
    }

    void rowUnderTheMouseIsHighlighted()
    {
        LookupList *motor = list("DBLookupComboboxEh2");
        openDropDown(motor);
        QTableView *view = motor->dropDownView();
        // Row 2, the third row, in the description column.
        const QModelIndex third = view->model()->index(2, motor->dataset()->columnIndex(QStringLiteral("description")));
        // The pointer may rest where an earlier case left it; coming from
        // another row makes the move a real one.
        QTest::mouseMove(view->viewport(), view->visualRect(third.siblingAtRow(0)).center());
        // Moving from row 0 to row 2 produces a real move over a new row.
        QTest::mouseMove(view->viewport(), view->visualRect(third).center());
        // Hovering highlights through the selection model; QTRY waits for the view to react to the
        // move event.
        QTRY_VERIFY(view->selectionModel()->isRowSelected(2, QModelIndex()));
        QTest::keyClick(view, Qt::Key_Return);
        // Return picks the hovered row, so the field takes that row's description.
        QCOMPARE(motor->text(), third.data().toString());
    }

    void tabInAnOpenDropDownPicksAndMovesOn()
    {
        LookupList *pump = list("DBLookupComboboxEh5");
        openDropDown(pump);
        QTableView *view = pump->dropDownView();
        // Down moves the highlight inside the open view.
        QTest::keyClick(view, Qt::Key_Down);
        // Exactly one row should be selected; its description is what Tab must put in the field.
        const QModelIndexList selected = view->selectionModel()->selectedRows(pump->dataset()->columnIndex(QStringLiteral("description")));
        QCOMPARE(selected.size(), 1);
        const QString highlighted = selected.first().data().toString();
        // Tab both picks the highlighted row and closes the drop-down.
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(!pump->isDropDownVisible());
        QCOMPARE(pump->text(), highlighted);
        // Focus must leave the list and all its children, such as its line edit, and land on some
        // other widget.
        QTRY_VERIFY(QApplication::focusWidget() && !pump->isAncestorOf(QApplication::focusWidget())
                    && QApplication::focusWidget() != pump);
    }

    void typeListsMatchTheTypedPrefix()
    {
        LookupList *motorType = list("DBLookupComboboxEh1");
        motorType->setFocus();
        QTRY_VERIFY(motorType->hasFocus());
        // A printable key on the closed field opens the drop-down.
        QTest::keyClick(motorType, '2');
        QVERIFY(motorType->isDropDownVisible());
        // The following keys go to the view and extend the prefix to "24";
        // typingIntoATypeListDropsItDown shows that "2" alone leads to "220 В".
        QTest::keyClick(motorType->dropDownView(), '4');
        QTest::keyClick(motorType->dropDownView(), Qt::Key_Return);
        QCOMPARE(motorType->text(), QStringLiteral("24 В"));
    }

    // Typed keys never wait for the list's text index: the highlight follows
    // when the index has read that far, and Enter picks where the keys lead
    // even while it is still being read.
    void typedPrefixFollowsTheGrowingIndex_data()
    {
        QTest::addColumn<bool>("waitForHighlight");
        QTest::newRow("highlight, then Enter") << true;
        QTest::newRow("Enter at once") << false;
    }

    void typedPrefixFollowsTheGrowingIndex()
    {
        // true waits for the highlight to reach "24 В" before Enter; false presses Enter while the
        // index may still be reading.
        QFETCH(bool, waitForHighlight);
        // One row per slice keeps the index behind the keys; the guard restores 0 on any exit.
        Dataset::setTextIndexSliceSteps(1);
        const auto restore = qScopeGuard([] { Dataset::setTextIndexSliceSteps(0); });
        LookupList *motorType = list("DBLookupComboboxEh1");
        motorType->setFocus();
        QTRY_VERIFY(motorType->hasFocus());
        QTest::keyClick(motorType, '2');
        QVERIFY(motorType->isDropDownVisible());
        QTest::keyClick(motorType->dropDownView(), '4');
        const int column = motorType->dataset()->columnIndex(motorType->listColumn());
        // Returns the highlighted row's text, or an empty string while nothing is selected yet.
        const auto highlighted = [&] {
            const QModelIndexList rows = motorType->dropDownView()->selectionModel()->selectedRows(column);
            return rows.isEmpty() ? QString() : rows.constFirst().data().toString();
        };
        if (waitForHighlight)
            QTRY_COMPARE(highlighted(), QStringLiteral("24 В"));
        QTest::keyClick(motorType->dropDownView(), Qt::Key_Return);
        // In both rows Enter must give "24 В", whether or not the highlight had caught up.
        QCOMPARE(motorType->text(), QStringLiteral("24 В"));
    }

    // The two-line motor list shows its text wrapped, from its start, in the
    // text colour, after every way in and out; while the user types it shows
    // the typed one-line text.
    void twoLineList_data()
    {
        QTest::addColumn<QString>("way");
        // One data row per way of entering or leaving the field.
        for (const char *way : {"mouse pick", "keyboard pick", "tab in", "tab out", "typing"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }

    void twoLineList()
    {
        QFETCH(QString, way);
        const QString longText = QStringLiteral("Электродвигатель АИР80В4 1,5 кВт 1400 об/мин 380 В, фланец IM3681");
        // Adds motor 7 with stock 1 and a description long enough to need two lines.
        fixture = std::make_unique<ProgramFixture>(QStringLiteral(
            "INSERT INTO motor (id, id_type, brand, code, description, euro, stock, rpm, pow, dimid) VALUES "
            "(7, 1, 'ВЭМЗ', 'M-151', '%1', 150, 1, 1400, 1.5, 2);").arg(longText));
        QVERIFY(fixture->activate());
        LookupList *motorType = list("DBLookupComboboxEh1");
        LookupList *motor = list("DBLookupComboboxEh2");
        // The cover label that shows the wrapped text; the case fails at once if the list has
        // none.
        QLabel *wrapped = motor->shownTextLabel();
        QVERIFY(wrapped);
        // The motor list is set up for two lines of text.
        QCOMPARE(motor->textLines(), 2);
        QTableView *view = motor->dropDownView();
        const int column = motor->dataset()->columnIndex(QStringLiteral("description"));

        bool typing = false;
        if (way == QLatin1String("mouse pick")) {
            pick(motor, longText);
        } else if (way == QLatin1String("keyboard pick")) {
            motor->setFocus();
            QTRY_VERIFY(motor->hasFocus());
            // Alt+Down opens the drop-down from the keyboard.
            QTest::keyClick(motor, Qt::Key_Down, Qt::AltModifier);
            QVERIFY(motor->isDropDownVisible());
            // Steps down until the long row is highlighted, then presses Return, which closes the
            // drop-down and ends the loop. The bound of 10 ends the loop if the row is never
            // reached, and the comparison below then fails.
            for (int step = 0; step < 10 && motor->isDropDownVisible(); ++step) {
                const QModelIndexList selected = view->selectionModel()->selectedRows(column);
                if (!selected.isEmpty() && selected.first().data().toString() == longText)
                    QTest::keyClick(view, Qt::Key_Return);
                else
                    QTest::keyClick(view, Qt::Key_Down);
            }
            QCOMPARE(motor->text(), longText);
            QTest::keyClick(motor, Qt::Key_Tab);
            // Tab leaves the field so the closed-field display is the one checked.
            QTRY_VERIFY(!motor->hasFocus());
        } else if (way == QLatin1String("tab in")) {
            // The text is set while the type list has focus, so the field is reached by Tab.
            motor->setText(longText);
            motorType->setFocus();
            QTRY_VERIFY(motorType->hasFocus());
            QTest::keyClick(motorType, Qt::Key_Tab);
            QTRY_VERIFY(motor->hasFocus());
        } else if (way == QLatin1String("tab out")) {
            motor->setFocus();
            QTRY_VERIFY(motor->hasFocus());
            // Typing a prefix opens the drop-down; the later check expects Tab from the view to
            // pick the long motor.
            typeText(motor->lineEdit(), QStringLiteral("электродвигатель"));
            QVERIFY(motor->isDropDownVisible());
            QTest::keyClick(view, Qt::Key_Tab);
            QTRY_VERIFY(!motor->hasFocus());
        } else {
            motor->setText(longText);
            motor->setFocus();
            QTRY_VERIFY(motor->hasFocus());
            // Selecting all first makes the typed text replace the long one.
            motor->lineEdit()->selectAll();
            typeText(motor->lineEdit(), QStringLiteral("АИР"));
            // Closes the drop-down that typing opened, so the field stays in its typing state.
            motor->hidePopup();
            typing = true;
        }

        if (typing) {
            // While typed text is shown, the cover is hidden and the edit shows exactly what was
            // typed.
            QVERIFY(!wrapped->isVisible());
            QCOMPARE(motor->lineEdit()->text(), QStringLiteral("АИР"));
        } else {
            QCOMPARE(motor->text(), longText);
            QVERIFY(wrapped->isVisible());
            // Exactly two lines; joined with a space they must be the start of the long text.
            const QStringList lines = wrapped->text().split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 2);
            QString shown = lines.join(QLatin1Char(' '));
            // U+2026 is the ellipsis that ends cut text, so it is removed before the prefix check.
            if (shown.endsWith(QChar(0x2026)))
                shown.chop(1);
            QVERIFY2(longText.startsWith(shown), qPrintable(shown));
            // More than 20 characters rules out a cover that shows only a stub.
            QVERIFY(shown.size() > 20);
            // An opaque cover over the whole field, not a trick of colours.
            QCOMPARE(wrapped->geometry(), motor->lineEdit()->rect());
            QVERIFY(wrapped->autoFillBackground());
            // The cover is filled with the edit's Base colour and draws in the application's
            // active Text colour.
            QCOMPARE(wrapped->palette().color(wrapped->backgroundRole()), motor->lineEdit()->palette().color(QPalette::Base));
            QCOMPARE(wrapped->palette().color(wrapped->foregroundRole()),
                     QApplication::palette().color(QPalette::Active, QPalette::Text));
            // The field's own text is shown from its start.
            const int start = motor->lineEdit()->hasSelectedText() ? motor->lineEdit()->selectionStart()
                                                                    : motor->lineEdit()->cursorPosition();
            QCOMPARE(start, 0);
            QCOMPARE(motor->lineEdit()->cursorPosition(), 0);
        }
        // The field's text colour is never hidden.
        QCOMPARE(motor->lineEdit()->palette().color(QPalette::Text).alpha(), 255);
    }

    // A closed list shows the beginning of its text after a pick and a Tab in.
    void closedListShowsItsBeginning()
    {
        // Adds pump 90 in stock with a text longer than the field.
        fixture = std::make_unique<ProgramFixture>(QStringLiteral(
            "INSERT INTO pump (id, id_type, brand, code, description, euro, stock, vol) VALUES "
            "(90, 10, 'X', 'P-90', 'Насос шестеренный гр.0,5 0,25 см3/об, вал цилиндрический Ø7, правый', 10, 1, 0.25);"));
        QVERIFY(fixture->activate());
        LookupList *pump = list("DBLookupComboboxEh5");
        const QString longText = QStringLiteral("Насос шестеренный гр.0,5 0,25 см3/об, вал цилиндрический Ø7, правый");
        pick(pump, longText);
        // After a pick the cursor is at 0 and the whole text is selected.
        QCOMPARE(pump->lineEdit()->cursorPosition(), 0);
        QCOMPARE(pump->lineEdit()->selectedText(), longText);
        // Tab out and back in.
        QTest::keyClick(pump, Qt::Key_Tab);
        QTRY_VERIFY(!pump->hasFocus());
        // Backtab from whichever widget took focus returns to the pump list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_VERIFY(pump->hasFocus());
        QCOMPARE(pump->lineEdit()->cursorPosition(), 0);
    }

    // A one-line list whose text does not fit shows its beginning with an
    // ellipsis and the whole text in its tooltip; moving the cursor into the
    // text uncovers the field, leaving the list covers it again.
    void closedListCutsItsTextWithAnEllipsis()
    {
        const QString longText = QStringLiteral("Насос шестеренный гр.0,5 0,25 см3/об, вал цилиндрический Ø7, правый");
        // Adds the same long pump, in stock, so it can be picked.
        fixture = std::make_unique<ProgramFixture>(QStringLiteral(
            "INSERT INTO pump (id, id_type, brand, code, description, euro, stock, vol) VALUES "
            "(90, 10, 'X', 'P-90', '%1', 10, 1, 0.25);").arg(longText));
        QVERIFY(fixture->activate());
        LookupList *pump = list("DBLookupComboboxEh5");
        QLabel *cover = pump->shownTextLabel();
        pick(pump, QStringLiteral("Насос 4,2 см3/об"));
        // A short pick leaves the cover hidden.
        QVERIFY2(!cover->isVisible(), "a text that fits needs no cover");

        pick(pump, longText);
        // A cut text puts the whole text in the list's tooltip.
        QCOMPARE(pump->toolTip(), longText);
        QVERIFY(cover->isVisible());
        QVERIFY(cover->text().endsWith(QChar(0x2026)));
        // The cover shows a prefix of the text followed by U+2026, and it fits the label's
        // contents width.
        QVERIFY(longText.startsWith(cover->text().chopped(1)));
        QVERIFY(cover->fontMetrics().horizontalAdvance(cover->text()) <= cover->contentsRect().width());

        // The pick leaves focus in the list; QTRY waits for it before keys are sent.
        QTRY_VERIFY(pump->hasFocus());
        // End moves the cursor into the text, which hides the cover; the cursor then stands after
        // the last character.
        QTest::keyClick(pump, Qt::Key_End);
        QVERIFY(!cover->isVisible());
        QCOMPARE(pump->lineEdit()->cursorPosition(), longText.size());
        // Leaving with Tab shows the cover again, with the text unchanged.
        QTest::keyClick(pump, Qt::Key_Tab);
        QTRY_VERIFY(!pump->hasFocus());
        QVERIFY(cover->isVisible());
        QCOMPARE(pump->text(), longText);
    }

    // The whole text of a cut list shows when the mouse rests on it, whether
    // the list can be changed or not.
    void cutTextShowsWholeInATooltip_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }

    void cutTextShowsWholeInATooltip()
    {
        QFETCH(bool, enabled);
        const QString longText = QStringLiteral("Насос шестеренный гр.0,5 0,25 см3/об, вал цилиндрический Ø7, правый");
        fixture = std::make_unique<ProgramFixture>(QStringLiteral(
            "INSERT INTO pump (id, id_type, brand, code, description, euro, stock, vol) VALUES "
            "(90, 10, 'X', 'P-90', '%1', 10, 1, 0.25);").arg(longText));
        QVERIFY(fixture->activate());
        LookupList *pump = list("DBLookupComboboxEh5");
        pick(pump, longText);
        QVERIFY(pump->shownTextLabel()->text().endsWith(QChar(0x2026)));
        // The tooltip must work whether the list is enabled or not.
        pump->setListEnabled(enabled);
        QVERIFY(pump->shownTextLabel()->isVisible());
        // Hides any tooltip from earlier, so the visible check below reflects this event only.
        QToolTip::hideText();
        // The help event the application sends to the widget under a resting
        // mouse, which passes it on to its parents until one answers.
        QWidget *window = pump->window();
        // The deepest child at the list's centre, which may be the cover or the edit, receives the
        // event.
        const QPoint over = pump->mapTo(window, pump->rect().center());
        QWidget *under = window->childAt(over);
        QVERIFY(under);
        // The local position is mapped into that child; the global position is the same point on
        // the screen.
        QHelpEvent rest(QEvent::ToolTip, under->mapFrom(window, over), window->mapToGlobal(over));
        QApplication::sendEvent(under, &rest);
        // QTRY lets the tooltip appear through the event loop.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longText);
        QToolTip::hideText();
    }

    void settingTextIgnoresLetterCase()
    {
        LookupList *motor = list("DBLookupComboboxEh2");
        Dataset *motors = motor->dataset();
        // The lowercase text finds the motor with key 2 and shows the row's own letter case.
        motor->setText(QStringLiteral("аир80в4 1,5 квт 1400"));
        QCOMPARE(motor->text(), QStringLiteral("АИР80В4 1,5 кВт 1400"));
        QCOMPARE(motor->key().toInt(), 2);
        // The dataset's current row moves to the matched id.
        QCOMPARE(motors->integer(QStringLiteral("id")), 2);

        // No match: the text stays as given in an editable list, no key, the row stays.
        motor->setText(QStringLiteral("Нет такого"));
        QCOMPARE(motor->text(), QStringLiteral("Нет такого"));
        QVERIFY(motor->key().isNull());
        // After a miss, the dataset stays on the row from the previous match.
        QCOMPARE(motors->integer(QStringLiteral("id")), 2);

        // A pick-only list shows nothing it cannot offer.
        LookupList *pumpGroup = list("DBLookupComboboxEh4");
        // DBLookupComboboxEh4 offers no "Группа 9", so its text stays empty.
        pumpGroup->setText(QStringLiteral("Группа 9"));
        QVERIFY(pumpGroup->text().isEmpty());
    }

    void keysAndClearing()
    {
        LookupList *motor = list("DBLookupComboboxEh2");
        Dataset *motors = motor->dataset();
        // setKey 3 shows that row's text and moves the dataset to it.
        motor->setKey(3);
        QCOMPARE(motor->text(), QStringLiteral("АИР71В4 0,75 кВт 1400"));
        QCOMPARE(motors->integer(QStringLiteral("id")), 3);
        // clearChoice empties the text and the key but leaves the dataset on row id 3.
        motor->clearChoice();
        QVERIFY(motor->text().isEmpty());
        QVERIFY(motor->key().isNull());
        QCOMPARE(motors->integer(QStringLiteral("id")), 3);
        // Key 99 gives no text, yet the list still reports 99 as its key.
        motor->setKey(99);
        QVERIFY(motor->text().isEmpty());
        QCOMPARE(motor->key().toInt(), 99);
    }

    void showsCurrentRowOnlyForTheRowItShows()
    {
        LookupList *pump = list("DBLookupComboboxEh5");
        Dataset *pumps = pump->dataset();
        // After clearing, the list shows no row.
        pump->clearChoice();
        QVERIFY(!pump->showsCurrentRow());
        pick(pump, QStringLiteral("Насос 1,6 см3/об"));
        QVERIFY(pump->showsCurrentRow());
        // Typed in other letter case, the text still names the current row.
        pump->setFocus();
        pump->lineEdit()->selectAll();
        // The typed text names a different pump than the one picked, in upper case, and the list
        // must still show the current row.
        typeText(pump->lineEdit(), QStringLiteral("НАСОС 4,2 СМ3/ОБ"));
        QVERIFY(pump->showsCurrentRow());
        // A text matching no row leaves the current row behind.
        pump->lineEdit()->selectAll();
        typeText(pump->lineEdit(), QStringLiteral("abc"));
        // The dataset keeps a current row even when the text matches none.
        QVERIFY(pumps->currentRow() >= 0);
        QVERIFY(!pump->showsCurrentRow());
        // Closes the drop-down that typing opened.
        pump->hidePopup();
        // The dataset moved by something else: the list no longer shows its row.
        pump->setText(QStringLiteral("Насос 1,6 см3/об"));
        QVERIFY(pump->showsCurrentRow());
        // Moving the dataset directly, not through the list, makes the list's text no longer name
        // the current row.
        pumps->setCurrentRow(pumps->findRow(QStringLiteral("description"), QStringLiteral("Насос 4,2 см3/об")));
        QVERIFY(!pump->showsCurrentRow());
    }

    void changeSignalsOnlyOnARealChange()
    {
        LookupList *motor = list("DBLookupComboboxEh2");
        QSignalSpy texts(motor, &LookupList::listTextChanged);
        QSignalSpy keys(motor, &LookupList::listKeyChanged);
        motor->setText(QStringLiteral("АИР71А4 0,55 кВт 1400"));
        // One text change and one key change for a real choice.
        QCOMPARE(texts.count(), 1);
        QCOMPARE(keys.count(), 1);
        // The same text again, then setKey(1), emit nothing; for the counts to hold, key 1 must be
        // the row just chosen.
        motor->setText(QStringLiteral("АИР71А4 0,55 кВт 1400"));
        motor->setKey(1);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(keys.count(), 1);
        motor->clearChoice();
        // Only the first clearChoice changes anything, so each count rises by one.
        motor->clearChoice();
        QCOMPARE(texts.count(), 2);
        QCOMPARE(keys.count(), 2);
    }

    void typingChoosesAMatchingRow()
    {
        LookupList *pump = list("DBLookupComboboxEh5");
        pump->setFocus();
        // A prefix opens the drop-down but chooses no key yet.
        typeText(pump->lineEdit(), QStringLiteral("насос 1"));
        QVERIFY2(pump->isDropDownVisible(), "typing drops the list down");
        QVERIFY(pump->key().isNull());
        // The rest is typed into the view; the text stays as typed, in lower case, while key 3 is
        // chosen.
        typeText(pump->dropDownView(), QStringLiteral(",6 см3/об"));
        QCOMPARE(pump->text(), QStringLiteral("насос 1,6 см3/об"));
        QCOMPARE(pump->key().toInt(), 3);
        QTest::keyClick(pump->dropDownView(), Qt::Key_Return);
        QVERIFY(!pump->isDropDownVisible());
        // Return replaces the typed text with the row's stored text.
        QCOMPARE(pump->text(), QStringLiteral("Насос 1,6 см3/об"));
    }

    // A typed text equal to a row's (letter case aside) chooses that row, the
    // first of its equals, whether the list's text index has read it yet or
    // not: keys do not wait for the index, the choice follows when it can
    // tell, and a key that acts at once settles it first.
    void typedTextChoosesTheSameRowBeforeTheIndexIsRead_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("closingKey");
        QTest::addColumn<bool>("matches");
        // Key_unknown means no closing key: the case waits for the key to follow the index.
        QTest::newRow("waits for the index") << QString() << int(Qt::Key_unknown) << true;
        QTest::newRow("Enter at once") << QString() << int(Qt::Key_Return) << true;
        QTest::newRow("Escape at once") << QString() << int(Qt::Key_Escape) << true;
        // The extra "ъ" makes the typed text match no row.
        QTest::newRow("no such row, Escape") << QStringLiteral("ъ") << int(Qt::Key_Escape) << false;
        // 0: a click elsewhere closes the drop-down and takes the focus.
        QTest::newRow("leaving the list at once") << QString() << 0 << true;
    }

    void typedTextChoosesTheSameRowBeforeTheIndexIsRead()
    {
        QFETCH(QString, tail);
        QFETCH(int, closingKey);
        QFETCH(bool, matches);
        Dataset::setTextIndexSliceSteps(1);
        const auto restore = qScopeGuard([] { Dataset::setTextIndexSliceSteps(0); });
        LookupList *pump = list("DBLookupComboboxEh5");
        Dataset *pumps = pump->dataset();
        QVERIFY(pumps->count() > 2);
        // The last row's text, and the first row that has it.
        const QString wanted = pumps->valueAt(pumps->count() - 1, pump->listColumn()).toString();
        int expected = 0;
        // The first row whose case-folded text equals the last row's.
        while (pumps->valueAt(expected, pump->listColumn()).toString().toCaseFolded() != wanted.toCaseFolded())
            ++expected;
        // Enter picks the highlighted row, the first that begins so.
        if (closingKey == Qt::Key_Return) {
            expected = 0;
            while (!pumps->valueAt(expected, pump->listColumn()).toString().toCaseFolded().startsWith(wanted.toCaseFolded()))
                ++expected;
        }
        // The key expected once the choice settles.
        const QVariant expectedKey = pumps->valueAt(expected, pump->keyColumn());
        QSignalSpy keys(pump, &LookupList::listKeyChanged);
        pump->setFocus();
        QTRY_VERIFY(pump->hasInputFocus());
        // Pasted in one edit, the whole text is looked for with the index
        // barely begun.
        const QString typed = wanted.toUpper() + tail;
        // Pasting makes the whole upper-case text arrive in one edit, while the index has barely
        // begun.
        QGuiApplication::clipboard()->setText(typed);
        // Ctrl+A selects all and Ctrl+V replaces it with the pasted text.
        QTest::keyClick(pump->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pump->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pump->lineEdit()->text(), typed);
        if (closingKey == Qt::Key_unknown) {
            // Waits for the choice to follow the index; the text keeps the pasted letter case.
            QTRY_COMPARE(pump->key(), expectedKey);
            QCOMPARE(pump->text(), typed);
        } else {
            QVERIFY(pump->isDropDownVisible());
            if (closingKey == 0) {
                // Stands for a click elsewhere: the drop-down closes and another list takes focus.
                pump->hidePopup();
                list("DBLookupComboboxEh4")->setFocus();
                QVERIFY(!pump->hasFocus());
            } else {
                QTest::keyClick(pump->dropDownView(), Qt::Key(closingKey));
            }
            QVERIFY(!pump->isDropDownVisible());
            if (matches) {
                QCOMPARE(pump->key(), expectedKey);
                // Enter shows the chosen row's stored text; Escape or leaving keeps the pasted
                // text.
                QCOMPARE(pump->text(), closingKey == Qt::Key_Return
                                           ? pumps->valueAt(expected, pump->listColumn()).toString()
                                           : typed);
            } else {
                QVERIFY(pump->key().isNull());
                QCOMPARE(pump->text(), typed);
            }
        }
        if (matches) {
            QCOMPARE(pumps->currentRow(), expected);
            QVERIFY(!keys.isEmpty());
            // Several key changes may be emitted; only the last must be the expected key.
            QCOMPARE(keys.constLast().constFirst(), expectedKey);
        }
    }

    void arrowKeysStepThroughTheRows()
    {
        LookupList *pumpGroup = list("DBLookupComboboxEh4");
        pumpGroup->setFocus();
        QTRY_VERIFY(pumpGroup->hasFocus());
        // Down on the closed pick-only list moves to the next group without opening it.
        QTest::keyClick(pumpGroup, Qt::Key_Down);
        QCOMPARE(pumpGroup->text(), QStringLiteral("Группа 2"));
        QVERIFY(!pumpGroup->isDropDownVisible());
        // A second Down leaves "Группа 2", so no row follows it.
        QTest::keyClick(pumpGroup, Qt::Key_Down);
        QCOMPARE(pumpGroup->text(), QStringLiteral("Группа 2"));
        // The group's rule ran as for a pick: the pump list follows the group.
        QCOMPARE(dropDownTexts(list("DBLookupComboboxEh5")),
                 QStringList({"Насос 8 см3/об", "Насос без объема"}));
        QTest::keyClick(pumpGroup, Qt::Key_Up);
        QCOMPARE(pumpGroup->text(), QStringLiteral("Группа 1"));
        // Alt+Down, unlike plain Down, opens the drop-down.
        QTest::keyClick(pumpGroup, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(pumpGroup->isDropDownVisible());
        pumpGroup->hidePopup();
    }

    // A catalogue's own view may list an item more than once (here each
    // relief valve also as a kit, under the same id): Up and Down still step
    // one row at a time through every row, past the rows that repeat a key.
    void arrowKeysStepPastRowsThatRepeatTheirKey()
    {
        // Replaces the valve view so each valve appears twice: once as itself and once as a kit
        // with "-К" added to its code, " (комплект)" to its description and 5 to its euro, under
        // the same id.
        fixture = std::make_unique<ProgramFixture>(QStringLiteral(
            "DROP VIEW poppet;\n"
            "CREATE VIEW poppet AS\n"
            "    SELECT id, id_type, brand, code, description, euro, stock FROM poppetall\n"
            "    UNION ALL\n"
            "    SELECT id, id_type, brand, code || '-К', description || ' (комплект)', euro + 5, stock FROM poppetall;\n"));
        QVERIFY(fixture->activate());
        LookupList *relief = list("DBLookupComboboxEh6");
        Dataset *valves = relief->dataset();
        const int rows = valves->count();
        // At least four rows, so the steps below cross more than one pair.
        QVERIFY2(rows >= 4, qPrintable(QString::number(rows)));
        // Rows 0 and 1 share an id, so a stepping rule based on keys alone would stall on this
        // pair.
        QCOMPARE(valves->valueAt(1, QStringLiteral("id")), valves->valueAt(0, QStringLiteral("id")));
        // setKey chooses the first of the rows with that id, row 0.
        relief->setKey(valves->valueAt(0, QStringLiteral("id")));
        QCOMPARE(valves->currentRow(), 0);
        relief->setFocus();
        QTRY_VERIFY(relief->hasFocus());
        // Each step must leave the drop-down closed and move the row, text and key together.
        const auto stepTo = [&](Qt::Key key, int row) {
            QTest::keyClick(relief, key);
            QVERIFY(!relief->isDropDownVisible());
            QCOMPARE(valves->currentRow(), row);
            QCOMPARE(relief->text(), valves->valueAt(row, QStringLiteral("description")).toString());
            QCOMPARE(relief->key(), valves->valueAt(row, QStringLiteral("id")));
        };
        // Down to the last row and on, then up to the first and on.
        QList<QPair<Qt::Key, int>> steps;
        for (int row = 1; row < rows; ++row)
            steps.append({Qt::Key_Down, row});
        // Down on the last row stays on it, and Up on row 0 stays on row 0. With four rows, for
        // example, the steps are Down 1, 2, 3, 3, then Up 2, 1, 0, 0.
        steps.append({Qt::Key_Down, rows - 1});
        for (int row = rows - 2; row >= 0; --row)
            steps.append({Qt::Key_Up, row});
        steps.append({Qt::Key_Up, 0});
        for (const auto &[key, row] : std::as_const(steps)) {
            stepTo(key, row);
            // A QVERIFY inside the lambda returns only from the lambda, so the loop stops here
            // after the first failure.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void typingIntoATypeListDropsItDown()
    {
        LookupList *motorType = list("DBLookupComboboxEh1");
        motorType->setFocus();
        QTRY_VERIFY(motorType->hasFocus());
        QTest::keyClick(motorType, '2');
        QVERIFY(motorType->isDropDownVisible());
        // Return picks the highlighted row, the first type beginning with "2", which is "220 В".
        QTest::keyClick(motorType->dropDownView(), Qt::Key_Return);
        QVERIFY(!motorType->isDropDownVisible());
        QCOMPARE(motorType->text(), QStringLiteral("220 В"));
    }

    void failingRefreshIsReportedNotFatal()
    {
        // A second connection to the same catalogue file drops the pump table behind the program's
        // back.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(fixture->cataloguePath());
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("DROP TABLE pump")));
        other.close();
        // The handle is cleared before removeDatabase, because Qt warns when a connection is
        // removed while still referenced.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        MessageBoxWatcher boxes;
        LookupList *pumpGroup = list("DBLookupComboboxEh4");
        pumpGroup->setFocus();
        QTRY_VERIFY(pumpGroup->hasFocus());
        // Changing the group makes the pump list read the missing table.
        QTest::keyClick(pumpGroup, Qt::Key_Down);
        // Exactly one message box reports SQLite's error, and the main window stays open.
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(QStringLiteral("no such table: pump")), qPrintable(boxes.texts().first()));
        QVERIFY(fixture->main()->isVisible());
    }

    void socketsFollowTheCoilVoltage()
    {
        // Picking this valve lets the coil list be used.
        pick(list("DBLookupComboboxEh6"), QStringLiteral("Клапан разгрузки с электромагнитом"));
        Dataset *sockets = fixture->main()->catalogue()->dataset(QStringLiteral("socket"));
        // Each coil voltage with the socket descriptions the socket dataset should then hold, in
        // order; "Катушка 220 В" leaves it empty.
        for (const auto &[coil, expected] : {std::pair{"Катушка 12 В", QStringList{"Разъем 12 В"}},
                                             std::pair{"Катушка 24 В", QStringList{"Разъем 24 В", "Разъем 24 В со светодиодом"}},
                                             std::pair{"Катушка 220 В", QStringList{}}}) {
            pick(list("DBLookupComboboxEh14"), QString::fromUtf8(coil));
            QStringList shown;
            for (int row = 0; row < sockets->count(); ++row)
                shown << sockets->valueAt(row, QStringLiteral("description")).toString();
            QCOMPARE(shown, expected);
        }
    }

    void motorTypeWithoutMotorsOffersNothing()
    {
        // The "12 В" type has no motors, so both the motor list and the coupling list offer
        // nothing.
        pick(list("DBLookupComboboxEh1"), QStringLiteral("12 В"));
        QVERIFY(dropDownTexts(list("DBLookupComboboxEh2")).isEmpty());
        QVERIFY(dropDownTexts(list("DBLookupComboboxEh12")).isEmpty());
    }
};

// The test class is declared in this .cpp, so its moc output is included at the end.
QTEST_MAIN(LookupListTest)
#include "tst_lookuplist.moc"
