/*
 * Drives the specification window, its line dialog, the build command and the pricing rules
 * through simulated clicks and keystrokes. Results are checked both in the grid and in the report
 * lines stored in the catalogue database. Most tests first seed lines with build(), which writes
 * them to the database, sets the next line number and opens the window. The helpers then work the
 * discount field, the tool buttons and the dialog by object name. The window and dialog pointers
 * are looked up once the program has started, and both are rejected when each test finishes.
 * Data-driven tests pair a _data table with the test of the same name.
 */
#include "catalogue/catalogue.h"
#include "catalogue/reportlines.h"
#include "specification/linedialog.h"
#include "specification/pricing.h"
#include "specification/report/reportpreview.h"
#include "specification/report/reporttemplate.h"
#include "specification/reportlinesmodel.h"
#include "specification/specificationcommand.h"
#include "specification/specificationgrid.h"
#include "specification/specificationwindow.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/userinput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <cmath>

using namespace kvartson;
using namespace kvartson::test;

// The specification window and its line dialog, driven as a user drives them:
// discount typed into the field, lines added and edited through the dialog.
class SpecificationWindowTest : public ProgramTest
{
    Q_OBJECT

public:
    // Passes an empty first argument and Start::AsShown to ProgramTest; the window and dialog are
    // looked up only afterwards, in started().
    SpecificationWindowTest() : ProgramTest({}, Start::AsShown) {}

private:
    // Set in started() from the fixture's window named "f_report"; it stays null if that lookup
    // fails, which finishing() checks.
    SpecificationWindow *window = nullptr;
    // The line dialog named "f_ad", opened both by the add button and by the edit button.
    LineDialog *dialog = nullptr;

    // Builds an undiscounted line: price and list price are equal, and the sum is the raw,
    // unrounded product, so line(2, 1, 12.345) stores 12.345 in all three fields.
    static ReportLine line(int n, int kol, double cenap, const QString &description = {})
    {
        ReportLine result;
        result.n = n;
        // An empty description becomes "Позиция n"; the code is "K-n" in every case.
        result.description = description.isEmpty() ? QStringLiteral("Позиция %1").arg(n) : description;
        result.code = QStringLiteral("K-%1").arg(n);
        result.kol = kol;
        result.cenap = cenap;
        result.cena = cenap;
        result.summa = kol * cenap;
        return result;
    }

    // Wraps the catalogue's database anew on each call; stored() reads through it, so assertions
    // check the rows in the database rather than the grid's model.
    ReportLines report() const { return ReportLines(fixture->main()->catalogue()->database()); }

    // What the builder leaves: the lines, the next number, the open window.
    void build(const QList<ReportLine> &lines)
    {
        // The lines go straight into the database, bypassing both the dialog and the discount; the
        // window learns of them only in showLines().
        report().replaceAll(lines);
        fixture->main()->setNextLineNumber(int(lines.size()) + 1);
        window->showLines();
        // Waiting for exposure lets later mouse clicks land on laid-out widgets and gives the grid
        // its real width.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    QList<ReportLine> stored() const { return report().all(); }
    ReportLinesModel *model() const { return window->linesModel(); }
    // Reads the model's display text, so numbers come back formatted with a decimal comma, e.g.
    // 100 as "100,00".
    QString shown(int row, int column) const { return model()->index(row, column).data().toString(); }

    // The footer text under the sum column, i.e. the grand total as the user sees it.
    QString footerSum() const { return window->grid()->footer()->text(ReportLinesModel::Summa); }

    void click(const char *name)
    {
        // Any QAbstractButton matches, so the toolbar's QToolButtons can be clicked by name; a
        // missing name fails the test, with that name as the message.
        auto *button = window->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void clickDialog(const char *name)
    {
        // Only QPushButtons inside the dialog match, such as "okButton" and "cancelButton".
        auto *button = dialog->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void retype(QLineEdit *field, const QString &text)
    {
        // Select-all followed by Delete empties the field through key events, so the field's
        // checks see the change as user input rather than as a setText.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        typeText(field, text);
    }

    void fill(const QString &description, const QString &code, const QString &kol, const QString &price)
    {
        // All four fields are retyped in this order; the quantity and price fields keep only the
        // characters they accept (see numericFieldsTakeOnlyTheirCharacters).
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("descriptionEdit")), description);
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("codeEdit")), code);
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("kolEdit")), kol);
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("cenaEdit")), price);
    }

    void selectRow(int row)
    {
        // Clicks the centre of column 0's cell in the viewport, as a mouse user would; this also
        // moves focus off the discount field, and the comparison confirms that the current row
        // really moved.
        const QModelIndex index = model()->index(row, 0);
        QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          window->grid()->visualRect(index).center());
        QCOMPARE(window->grid()->currentIndex().row(), row);
    }

    void addLine(const QString &description, const QString &kol, const QString &price)
    {
        // "SpeedButton2" is the add button; QTRY_VERIFY keeps processing events until the dialog
        // turns visible or the wait times out.
        click("SpeedButton2");
        QTRY_VERIFY(dialog->isVisible());
        // The code is fixed at "H-1"; only the description, quantity and price vary between
        // callers.
        fill(description, QStringLiteral("H-1"), kol, price);
        // With a valid quantity and price, OK closes the dialog and stores the line; an invalid
        // pair leaves it open, and the next wait then fails.
        clickDialog("okButton");
        QTRY_VERIFY(!dialog->isVisible());
    }

    // "Edit1" is the discount field; "discountHint" is the label that explains a rejected discount
    // beside it.
    QLineEdit *discountField() const { return window->findChild<QLineEdit *>(QStringLiteral("Edit1")); }
    QLabel *discountHint() const { return window->findChild<QLabel *>(QStringLiteral("discountHint")); }

    // Types the text into "Скидка" and ends its editing with Enter.
    void typeDiscount(const QString &text)
    {
        // Return ends the editing and puts the text in force; typing alone does not (see
        // discountWaitsForTheEndOfEditing).
        QLineEdit *discount = discountField();
        discount->setFocus();
        discount->selectAll();
        QTest::keyClick(discount, Qt::Key_Delete);
        typeText(discount, text);
        QTest::keyClick(discount, Qt::Key_Return);
    }

    // Runs after the program has started, when the fixture's windows can be found by object name;
    // a missing one fails every test at this point.
    void started() override
    {
        window = fixture->window<SpecificationWindow>(QStringLiteral("f_report"));
        dialog = fixture->window<LineDialog>(QStringLiteral("f_ad"));
        QVERIFY(window && dialog);
    }

    // The dialog is rejected before the window, so the inner modal closes first; both are rejected
    // whether or not they are shown.
    void finishing() override
    {
        if (dialog)
            dialog->reject();
        if (window)
            window->reject();
    }

private slots:
    void windowShowsLinesAsTheCatalogueHoldsThem()
    {
        // The captions and fixed geometry of both windows are checked before any lines exist.
        QCOMPARE(window->windowTitle(), QStringLiteral("Спецификация"));
        QCOMPARE(window->size(), QSize(833, 675));
        QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("0"));
        QVERIFY(!window->findChild<QLineEdit *>(QStringLiteral("Edit1"))->hasFrame());
        auto *print = window->findChild<QToolButton *>(QStringLiteral("SpeedButton1"));
        QVERIFY(print->isEnabled());
        QCOMPARE(print->toolTip(), QStringLiteral("Печать"));
        QVERIFY(!print->icon().isNull());
        QCOMPARE(window->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->text(),
                 QStringLiteral("Добавить позицию"));
        QCOMPARE(window->findChild<QToolButton *>(QStringLiteral("SpeedButton3"))->text(),
                 QStringLiteral("Редактировать"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Добавление спецификации"));
        QCOMPARE(dialog->size(), QSize(322, 231));

        // Prices of 100, 12.345 and 0 test display rounding, the total and an unpriced line in a
        // single build.
        build({line(1, 3, 100.0), line(2, 1, 12.345), line(3, 2, 0.0)});
        QVERIFY(window->isVisible() && window->isModal());
        auto *grid = window->findChild<SpecificationGrid *>(QStringLiteral("DBGridEh1"));
        QCOMPARE(grid, window->grid());
        const QStringList titles{"№", "Описание", "Код", "К-во", "Цена, евро", "Сумма, евро"};
        const QList<int> widths{38, 270, 221, 39, 101, 99};
        for (int column = 0; column < titles.size(); ++column) {
            QCOMPARE(model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
            // The description takes the grid's free width.
            if (column == ReportLinesModel::Description)
                QVERIFY(grid->horizontalHeader()->sectionSize(column) >= widths[column]);
            else
                QCOMPARE(grid->horizontalHeader()->sectionSize(column), widths[column]);
        }
        // The window opens with the cursor on the third line, the last of the three.
        QCOMPARE(grid->currentIndex().row(), 2); // opened on the last line
        QCOMPARE(shown(0, ReportLinesModel::N), QStringLiteral("1"));
        QCOMPARE(shown(0, ReportLinesModel::Cena), QStringLiteral("100,00"));
        // The sum column's text carries a trailing space; the price column's text and the footer
        // total do not.
        QCOMPARE(shown(0, ReportLinesModel::Summa), QStringLiteral("300,00 "));
        // 12.345 is stored unrounded, because line() does not round, but it is shown to the cent
        // as 12,35.
        QCOMPARE(shown(1, ReportLinesModel::Cena), QStringLiteral("12,35"));
        QCOMPARE(grid->footer()->text(ReportLinesModel::Cena), QStringLiteral("Итого, евро"));
        // 300 + 12.345 + 0 = 312.345, which the footer shows as 312,35.
        QCOMPARE(footerSum(), QStringLiteral("312,35"));

        // Read-only: typing into the grid changes nothing.
        selectRow(0);
        // "77" typed at the selected first row must neither open an editor nor change the stored
        // description.
        QTest::keyClicks(grid, "77");
        QCOMPARE(stored()[0].description, QStringLiteral("Позиция 1"));
    }

    void linesAtPriceZeroAreRed()
    {
        // Row 0 has a price and no foreground colour at all; row 1, at price 0, is red in every
        // column.
        build({line(1, 1, 5.0), line(2, 1, 0.0)});
        for (int column = 0; column < ReportLinesModel::ColumnCount; ++column) {
            QCOMPARE(model()->index(0, column).data(Qt::ForegroundRole), QVariant());
            QCOMPARE(model()->index(1, column).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        }
        // A line added by hand at price 0 is coloured as well; only its code column is sampled
        // here.
        addLine(QStringLiteral("Ручная"), QStringLiteral("2"), QStringLiteral("0"));
        QCOMPARE(model()->index(2, ReportLinesModel::Code).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));
    }

    void footerFollowsItsColumns()
    {
        build({line(1, 1, 5.0)});
        SpecificationGrid *grid = window->grid();
        GridFooter *footer = grid->footer();
        // Gives a grid column's window-relative x and its width, taken from its viewport position.
        const auto under = [&](int column) {
            const QPoint left = grid->viewport()->mapTo(window, QPoint(grid->columnViewportPosition(column), 0));
            return QPair<int, int>(left.x(), grid->columnWidth(column));
        };
        // Gives the same pair for a footer cell, mapped into window coordinates so the two pairs
        // compare directly.
        const auto footerCell = [&](int column) {
            const QRect cell = footer->cellRect(column);
            return QPair<int, int>(footer->mapTo(window, cell.topLeft()).x(), cell.width());
        };
        QCOMPARE(footerCell(ReportLinesModel::Summa), under(ReportLinesModel::Summa));
        // Widening the description and moving the sum to the first visual position shifts the
        // columns; the footer must follow both the resize and the move.
        grid->horizontalHeader()->resizeSection(ReportLinesModel::Description, 400);
        grid->horizontalHeader()->moveSection(ReportLinesModel::Summa, 0);
        QCOMPARE(footerCell(ReportLinesModel::Summa), under(ReportLinesModel::Summa));
        QCOMPARE(footerCell(ReportLinesModel::Cena), under(ReportLinesModel::Cena));
        QCOMPARE(footer->palette().color(QPalette::Window).isValid(), true);
        const QImage picture = footer->grab().toImage();
        // The fill painted behind the N cell must be exactly RGB (255, 255, 234).
        QCOMPARE(picture.pixelColor(footer->cellRect(ReportLinesModel::N).center()), QColor(255, 255, 234));
    }

    // Lines of 3 × 100 and 1 × 33,33 euro; each discount starts from the list
    // prices, rounds each price to the cent and sums the rounded prices.
    void discountStartsFromListPrices_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("fieldShows");
        QTest::addColumn<double>("cena");
        QTest::addColumn<double>("summa");
        // Price and sum of each line and the footer's total, as the grid shows them.
        QTest::addColumn<QStringList>("shownPrices");
        QTest::addColumn<QString>("total");
        // At 10 %, 100 becomes 90 and 3 × 90 = 270; 33,33 × 0,9 = 29,997 rounds to 30,00, so the
        // total is 270 + 30 = 300.
        QTest::newRow("10") << QStringList{"10"} << "10" << 90.0 << 270.0
                            << QStringList{"90,00", "270,00 ", "30,00", "30,00 "} << "300,00";
        // Each new discount starts again from the list prices, so 0 and an empty field both
        // restore 100 and 33,33 instead of stacking on the 10 %.
        QTest::newRow("10 then 0") << QStringList{"10", "0"} << "0" << 100.0 << 300.0
                                   << QStringList{"100,00", "300,00 ", "33,33", "33,33 "} << "333,33";
        QTest::newRow("10 then empty") << QStringList{"10", ""} << "" << 100.0 << 300.0
                                       << QStringList{"100,00", "300,00 ", "33,33", "33,33 "} << "333,33";
        // A full stop is accepted and the field shows it as a comma; 33,33 × 0,925 = 30,83025
        // rounds to 30,83, and 277,50 + 30,83 = 308,33.
        QTest::newRow("7.5 with a full stop") << QStringList{"7.5"} << "7,5" << 92.5 << 277.5
                                              << QStringList{"92,50", "277,50 ", "30,83", "30,83 "} << "308,33";
        // 100 × 0,6667 = 66,67 and × 3 = 200,01; 33,33 × 0,6667 = 22,221… rounds to 22,22, so the
        // total is 222,23.
        QTest::newRow("33,33 %") << QStringList{"33,33"} << "33,33" << 66.67 << 200.01
                                 << QStringList{"66,67", "200,01 ", "22,22", "22,22 "} << "222,23";
        // A negative discount counts as none and is not rejected: no hint, no box, and the list
        // prices come back.
        QTest::newRow("negative") << QStringList{"10", "-5"} << "-5" << 100.0 << 300.0
                                  << QStringList{"100,00", "300,00 ", "33,33", "33,33 "} << "333,33";
        // At 100 %, every price, sum and the total fall to 0,00.
        QTest::newRow("100") << QStringList{"100"} << "100" << 0.0 << 0.0
                             << QStringList{"0,00", "0,00 ", "0,00", "0,00 "} << "0,00";
    }

    void discountStartsFromListPrices()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, fieldShows);
        QFETCH(double, cena);
        QFETCH(double, summa);
        QFETCH(QStringList, shownPrices);
        QFETCH(QString, total);
        build({line(1, 3, 100.0), line(2, 1, 33.33)});
        // Created before any typing, so every message box the discount raises is recorded; each
        // row expects none.
        MessageBoxWatcher boxes;
        for (const QString &text : typed)
            typeDiscount(text);
        QCOMPARE(discountField()->text(), fieldShows);
        QVERIFY(!discountHint()->isVisible());
        QCOMPARE(boxes.texts(), QStringList());
        const ReportLine first = stored()[0];
        // The list prices stay at 100 and 33,33; only cena and summa are repriced.
        QCOMPARE(first.cenap, 100.0);
        QCOMPARE(first.cena, cena);
        QCOMPARE(first.summa, summa);
        QCOMPARE(stored()[1].cenap, 33.33);
        const QStringList shownNow{shown(0, ReportLinesModel::Cena), shown(0, ReportLinesModel::Summa),
                                   shown(1, ReportLinesModel::Cena), shown(1, ReportLinesModel::Summa)};
        QCOMPARE(shownNow, shownPrices);
        QCOMPARE(footerSum(), total);
    }

    // Nothing is repriced, and nothing asked, while the text is being typed:
    // "-" on the way to "-5", "1" on the way to "15".
    void discountWaitsForTheEndOfEditing()
    {
        build({line(1, 3, 100.0)});
        MessageBoxWatcher boxes;
        QLineEdit *discount = discountField();
        discount->setFocus();
        discount->selectAll();
        // "-" alone is rejected when the editing ends, yet no hint appears while it is only being
        // typed.
        typeText(discount, QStringLiteral("-"));
        QVERIFY(!discountHint()->isVisible());
        typeText(discount, QStringLiteral("5"));
        discount->selectAll();
        // Selecting all and typing "15" replaces "-5" in mid-edit; only 15 should end up applied.
        typeText(discount, QStringLiteral("15"));
        QCOMPARE(stored()[0].cena, 100.0);
        QCOMPARE(shown(0, ReportLinesModel::Cena), QStringLiteral("100,00"));

        // Leaving the field ends the editing as Enter does.
        selectRow(0);
        QVERIFY(!discount->hasFocus());
        // Moving focus to the grid put 15 % in force: 100 × 0,85 = 85 and 3 × 85 = 255.
        QCOMPARE(stored()[0].cena, 85.0);
        QCOMPARE(stored()[0].summa, 255.0);
        QCOMPARE(shown(0, ReportLinesModel::Cena), QStringLiteral("85,00"));
        QCOMPARE(footerSum(), QStringLiteral("255,00"));
        QCOMPARE(boxes.texts(), QStringList());
    }

    // What is wrong is said beside the field, no box takes the keyboard, and
    // the last valid discount stays on every line until a valid one is entered.
    void badDiscountIsExplainedBesideTheField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // Each hint quotes the rejected text, then names the discount still in force, here the 10
        // % typed before.
        QTest::newRow("-") << "-" << "'-' is not a valid floating point value. Действует скидка 10 %";
        QTest::newRow("abc") << "abc" << "'abc' is not a valid floating point value. Действует скидка 10 %";
        QTest::newRow("1,2,3") << "1,2,3" << "'1,2,3' is not a valid floating point value. Действует скидка 10 %";
        QTest::newRow("above 100") << "150" << "Скидка не может быть больше 100 %. Действует скидка 10 %";
    }

    void badDiscountIsExplainedBesideTheField()
    {
        QFETCH(QString, text);
        QFETCH(QString, hint);
        build({line(1, 3, 100.0)});
        // Puts 10 % in force first, so the test can see it survive the bad entry as 90 and 270.
        typeDiscount(QStringLiteral("10"));
        MessageBoxWatcher boxes;
        typeDiscount(text);
        QCOMPARE(boxes.texts(), QStringList());
        QVERIFY(discountHint()->isVisible());
        QCOMPARE(discountHint()->text(), hint);
        // The rejected text stays in the field for the user to correct; it is not reset.
        QCOMPARE(discountField()->text(), text);
        QCOMPARE(stored()[0].cena, 90.0);
        QCOMPARE(stored()[0].summa, 270.0);
        // The next keystrokes go into the field, and a valid text is put in force.
        QVERIFY(discountField()->hasFocus());
        // 20 % is taken from the list price: 80, and 3 × 80 = 240; the hint hides.
        typeDiscount(QStringLiteral("20"));
        QVERIFY(!discountHint()->isVisible());
        QCOMPARE(shown(0, ReportLinesModel::Cena), QStringLiteral("80,00"));
        QCOMPARE(stored()[0].summa, 240.0);
    }

    void discountRedrawsTheGridOnce()
    {
        build({line(1, 1, 1.0), line(2, 2, 2.0), line(3, 3, 3.0)});
        // The spies are attached after build(), so only the signals caused by the discount are
        // counted.
        QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(model(), &QAbstractItemModel::dataChanged);
        typeDiscount(QStringLiteral("50"));
        // One modelReset and no dataChanged signals: all three lines are repriced in a single
        // reset.
        QCOMPARE(resets.size(), 1);
        QCOMPARE(changes.size(), 0);
    }

    // A new build opens at the discount the field shows, whatever was typed
    // before; the lines of the last build never leak into the next.
    void builtSpecificationOpensDiscounted()
    {
        build({line(1, 3, 100.0)});
        // 7,5 is put in force; the "abc" typed next is rejected and leaves 7,5 in force.
        typeDiscount(QStringLiteral("7.5"));
        typeDiscount(QStringLiteral("abc"));
        // After the window closes, the command is run with motor 1, which rebuilds the lines and
        // reopens the window.
        window->reject();
        auto *command = fixture->find<SpecificationCommand>(QStringLiteral("specificationCommand"));
        Configuration configuration;
        configuration.motor = 1;
        QVERIFY(command->run(configuration));
        QTRY_VERIFY(window->isVisible());
        // The field shows the discount in force, 7,5, not the rejected "abc", and the hint is
        // cleared.
        QCOMPARE(discountField()->text(), QStringLiteral("7,5"));
        QVERIFY(!discountHint()->isVisible());
        for (const ReportLine &built : stored()) {
            // Each built line must equal what Pricing::discounted gives at 7,5 %, so the build
            // applies the same rule as the field.
            QCOMPARE(built.cena, Pricing::discounted(built, 7.5).cena);
            QCOMPARE(built.summa, Pricing::discounted(built, 7.5).summa);
        }
        // 80,50 and 2,00 less 7,5 %.
        QCOMPARE(shown(0, ReportLinesModel::Cena), QStringLiteral("74,46"));
        // 80,50 × 0,925 = 74,4625 rounds to 74,46, and 2,00 × 0,925 = 1,85; 74,46 + 1,85 = 76,31.
        QCOMPARE(footerSum(), QStringLiteral("76,31"));
    }

    void onlyAddedLinesTakeNumbers()
    {
        QList<ReportLine> lines;
        for (int n = 1; n <= 12; ++n)
            lines << line(n, 1, 10.0);
        build(lines);

        click("SpeedButton2");
        QTRY_VERIFY(dialog->isVisible());
        // After twelve built lines the dialog offers number 13, quantity "1" and price "0".
        QCOMPARE(dialog->filledLine().n, 13);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("kolEdit"))->text(), QStringLiteral("1"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("cenaEdit"))->text(), QStringLiteral("0"));
        // "4.5" typed with a full stop is taken as 4,5, so the sum is 2 × 4,5 = 9.
        fill(QStringLiteral("Шланг"), QStringLiteral("SH-1"), QStringLiteral("2"), QStringLiteral("4.5"));
        clickDialog("okButton");
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(stored().size(), 13);
        QCOMPARE(stored().last().n, 13);
        QCOMPARE(stored().last().cenap, 4.5);
        QCOMPARE(stored().last().summa, 9.0);
        // The confirmed add moves the counter from 13 to 14, and the grid moves to the new line at
        // row 12.
        QCOMPARE(fixture->main()->nextLineNumber(), 14);
        QCOMPARE(window->grid()->currentIndex().row(), 12);

        // Cancel, Esc and the frame add nothing and take no number; while
        // the dialog is open it is the one modal window.
        click("SpeedButton2");
        QTRY_VERIFY(dialog->isVisible());
        // The dialog is application modal and, while it is open, it is the active modal widget
        // rather than the window beneath it.
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        clickDialog("cancelButton");
        QTRY_VERIFY(!dialog->isVisible());
        click("SpeedButton2");
        QTRY_VERIFY(dialog->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        click("SpeedButton2");
        QTRY_VERIFY(dialog->isVisible());
        dialog->close();
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(stored().size(), 13);
        QCOMPARE(fixture->main()->nextLineNumber(), 14);

        // Editing keeps the line's number and takes none.
        selectRow(3);
        // "SpeedButton3" edits the selected row, here row 3, which holds number 4.
        click("SpeedButton3");
        QTRY_VERIFY(dialog->isVisible());
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("kolEdit")), QStringLiteral("5"));
        clickDialog("okButton");
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(stored()[3].n, 4);
        // The edit changes the quantity from 1 to 5 in place; the next number stays 14.
        QCOMPARE(stored()[3].kol, 5);
        QCOMPARE(fixture->main()->nextLineNumber(), 14);

        addLine(QStringLiteral("Ещё"), QStringLiteral("1"), QStringLiteral("1"));
        QCOMPARE(stored().last().n, 14);
        QCOMPARE(fixture->main()->nextLineNumber(), 15);
        QList<int> numbers;
        for (const ReportLine &stored : stored())
            numbers << stored.n;
        // The numbers run 1..14 without a gap: the cancelled dialogs and the edit consumed none.
        QCOMPARE(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    }

    // The dialog shows and takes the list price; the line then carries the
    // discount in force like every other line.
    void dialogShowsAndTakesTheListPrice()
    {
        build({line(1, 3, 100.0), line(2, 1, 50.0)});
        typeDiscount(QStringLiteral("10"));

        selectRow(0);
        click("SpeedButton3");
        QTRY_VERIFY(dialog->isVisible());
        // The price field shows the list price 100, without decimals, not the discounted 90.
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("cenaEdit"))->text(), QStringLiteral("100"));
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("descriptionEdit")), QStringLiteral("Новое описание"));
        clickDialog("okButton");
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(stored()[0].cenap, 100.0);
        // Saving reprices from the list price, 90 and 3 × 90 = 270, instead of taking 10 % off 90
        // again.
        QCOMPARE(stored()[0].cena, 90.0);
        QCOMPARE(stored()[0].summa, 270.0);
        QCOMPARE(stored()[0].description, QStringLiteral("Новое описание"));

        selectRow(1);
        click("SpeedButton3");
        QTRY_VERIFY(dialog->isVisible());
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("cenaEdit")), QStringLiteral("60"));
        clickDialog("okButton");
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(stored()[1].cenap, 60.0);
        // The new list price of 60 is stored and discounted: 60 × 0,9 = 54, and the footer shows
        // 270 + 54 = 324.
        QCOMPARE(stored()[1].cena, 54.0);
        QCOMPARE(shown(1, ReportLinesModel::Cena), QStringLiteral("54,00"));
        QCOMPARE(footerSum(), QStringLiteral("324,00"));

        typeDiscount(QStringLiteral("0"));
        QCOMPARE(stored()[0].cena, 100.0);
        QCOMPARE(stored()[1].cena, 60.0);
        // With the discount removed, the list prices return: 300 + 60 = 360.
        QCOMPARE(footerSum(), QStringLiteral("360,00"));
    }

    // The total does not depend on whether the discount came before or
    // after the hand-made line.
    void addedLineIsDiscountedLikeTheOthers_data()
    {
        QTest::addColumn<bool>("discountFirst");
        QTest::addColumn<bool>("enter");
        QTest::newRow("discount, then line") << true << true;
        QTest::newRow("discount typed without Enter, then line") << true << false;
        QTest::newRow("line, then discount") << false << true;
    }

    void addedLineIsDiscountedLikeTheOthers()
    {
        QFETCH(bool, discountFirst);
        QFETCH(bool, enter);
        build({line(1, 1, 100.0)});
        // The rows cover three orders: discount confirmed with Enter before the line, typed but
        // not confirmed before the line, and entered after the line.
        if (discountFirst && enter)
            typeDiscount(QStringLiteral("7,5"));
        if (!enter) {
            // The tool buttons take no focus: the click does not end the editing.
            discountField()->setFocus();
            discountField()->selectAll();
            // The text is typed but not confirmed; the added line must still come out discounted
            // by 7,5 %.
            typeText(discountField(), QStringLiteral("7,5"));
        }
        addLine(QStringLiteral("Ручная"), QStringLiteral("3"), QStringLiteral("20"));
        if (!discountFirst)
            typeDiscount(QStringLiteral("7,5"));
        QCOMPARE(stored()[1].cenap, 20.0);
        QCOMPARE(stored()[1].cena, 18.5);
        QCOMPARE(stored()[1].summa, 55.5);
        QCOMPARE(footerSum(), QStringLiteral("148,00"));
    }

    // "OK" waits for a whole quantity from 1 to 9 999 and a price within
    // ±1 000 000 000 (a credit line may be negative); the hint says which.
    void okWaitsForAValidQuantityAndPrice_data()
    {
        QTest::addColumn<QString>("kol");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantityHint");
        QTest::addColumn<QString>("priceHint");
        const QString quantityRule = QStringLiteral("Количество — целое число от 1 до 9\u00A0999");
        const QString priceRule =
            QStringLiteral("Цена — число от -1\u00A0000\u00A0000\u00A0000 до 1\u00A0000\u00A0000\u00A0000");
        QTest::newRow("valid") << "2" << "5" << "" << "";
        QTest::newRow("credit line") << "1" << "-1000000000" << "" << "";
        // "1e9" in exponent form is accepted and equals the upper price limit exactly.
        QTest::newRow("largest") << "9999" << "1e9" << "" << "";
        QTest::newRow("empty quantity") << "" << "5" << quantityRule << "";
        QTest::newRow("zero quantity") << "0" << "5" << quantityRule << "";
        QTest::newRow("empty price") << "2" << "" << "" << priceRule;
        QTest::newRow("lone minus price") << "2" << "-" << "" << priceRule;
        QTest::newRow("two separators") << "2" << "1,2,3" << "" << priceRule;
        QTest::newRow("price too large") << "2" << "1e300" << "" << priceRule;
        // One cent past the lower limit is already rejected.
        QTest::newRow("credit too large") << "2" << "-1000000000,01" << "" << priceRule;
        QTest::newRow("both") << "0" << "" << quantityRule << priceRule;
    }

    void okWaitsForAValidQuantityAndPrice()
    {
        QFETCH(QString, kol);
        QFETCH(QString, price);
        QFETCH(QString, quantityHint);
        QFETCH(QString, priceHint);
        build({line(1, 1, 10.0)});
        click("SpeedButton2");
        QTRY_VERIFY(dialog->isVisible());
        fill(QStringLiteral("Ручная"), QStringLiteral("R"), kol, price);
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
        // A row is valid only when neither hint is expected, and OK's enabled state must match
        // that.
        const bool valid = quantityHint.isEmpty() && priceHint.isEmpty();
        QCOMPARE(ok->isEnabled(), valid);
        // Each hint label must be visible exactly when its text is expected, and it must then
        // carry that text.
        for (const auto &[name, text] : {std::pair{"quantityHint", quantityHint}, std::pair{"priceHint", priceHint}}) {
            auto *hint = dialog->findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(hint, name);
            QCOMPARE(hint->isVisible(), !text.isEmpty());
            if (!text.isEmpty())
                QCOMPARE(hint->text(), text);
        }
        MessageBoxWatcher boxes;
        // Clicking a disabled OK does nothing and raises no box; an enabled OK stores the line.
        clickDialog("okButton");
        QCOMPARE(boxes.texts(), QStringList());
        if (valid) {
            QTRY_VERIFY(!dialog->isVisible());
            QCOMPARE(stored().size(), 2);
            QCOMPARE(stored()[1].kol, kol.toInt());
            // The stored sum must equal the pricing rule's own line sum for the stored quantity
            // and list price.
            QCOMPARE(stored()[1].summa, Pricing::lineSum(stored()[1].kol, stored()[1].cenap));
            return;
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(stored().size(), 1);
        // The refused attempt consumed no number: the next is still 2.
        QCOMPARE(fixture->main()->nextLineNumber(), 2);

        // Correcting both fields re-enables OK; the line then takes number 2, with a sum of 2 × 5
        // = 10.
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("kolEdit")), QStringLiteral("2"));
        retype(dialog->findChild<QLineEdit *>(QStringLiteral("cenaEdit")), QStringLiteral("5"));
        QVERIFY(ok->isEnabled());
        clickDialog("okButton");
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(stored().size(), 2);
        QCOMPARE(stored()[1].n, 2);
        QCOMPARE(stored()[1].summa, 10.0);
        QCOMPARE(fixture->main()->nextLineNumber(), 3);
    }

    void numericFieldsTakeOnlyTheirCharacters()
    {
        build({line(1, 1, 10.0)});
        click("SpeedButton2");
        QTRY_VERIFY(dialog->isVisible());
        auto *kol = dialog->findChild<QLineEdit *>(QStringLiteral("kolEdit"));
        auto *price = dialog->findChild<QLineEdit *>(QStringLiteral("cenaEdit"));
        kol->clear();
        // Letters and the full stop are dropped from the quantity, so "1a.2" becomes "12".
        QTest::keyClicks(kol, "1a.2");
        QCOMPARE(kol->text(), QStringLiteral("12"));
        price->clear();
        // The price field drops the letter but turns the full stop into a comma, so "3x.5" becomes
        // "3,5".
        QTest::keyClicks(price, "3x.5");
        QCOMPARE(price->text(), QStringLiteral("3,5"));
    }

    void longTextsStayWhole()
    {
        // 248 characters, far wider than the description column, so the cell is cut.
        const QString longText = QStringLiteral("Очень длинное описание позиции ").repeated(8);
        build({line(1, 1, 1.0, longText)});
        QCOMPARE(stored()[0].description, longText);
        QCOMPARE(shown(0, ReportLinesModel::Description), longText);
        SpecificationGrid *grid = window->grid();
        const QModelIndex description = model()->index(0, ReportLinesModel::Description);
        // isCut reports the description cell as cut and the short quantity cell as whole.
        QVERIFY(grid->isCut(description));
        QVERIFY(!grid->isCut(model()->index(0, ReportLinesModel::Kol)));
        // Resting the mouse on the cut cell shows the whole text.
        QToolTip::hideText();
        const QPoint over = grid->visualRect(description).center();
        // A ToolTip help event sent to the viewport at the cell's centre does what the mouse
        // resting there does.
        QHelpEvent rest(QEvent::ToolTip, over, grid->viewport()->mapToGlobal(over));
        QApplication::sendEvent(grid->viewport(), &rest);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longText);
        QToolTip::hideText();
    }

    // The description takes the grid's free width as the window grows; the
    // other columns keep theirs.
    void descriptionFollowsTheWindowsWidth()
    {
        build({line(1, 1, 1.0)});
        SpecificationGrid *grid = window->grid();
        const auto widths = [grid] {
            QList<int> result;
            for (int column = 0; column < ReportLinesModel::ColumnCount; ++column)
                result << grid->columnWidth(column);
            return result;
        };
        const auto total = [&] {
            int sum = 0;
            for (int width : widths())
                sum += width;
            return sum;
        };
        // The column widths must first add up to the viewport's width exactly; QTRY_COMPARE waits
        // for the layout to settle.
        QTRY_COMPARE(total(), grid->viewport()->width());
        const QList<int> before = widths();
        window->resize(window->width() + 200, window->height());
        QTRY_COMPARE(total(), grid->viewport()->width());
        const QList<int> after = widths();
        // Widening the window by 200 pixels gives the description exactly 200 more, while every
        // other column keeps its width.
        QCOMPARE(after.at(ReportLinesModel::Description), before.at(ReportLinesModel::Description) + 200);
        for (int column = 0; column < ReportLinesModel::ColumnCount; ++column) {
            if (column != ReportLinesModel::Description)
                QCOMPARE(after.at(column), before.at(column));
        }
    }

    void findDialogFindsALine()
    {
        build({line(1, 1, 1.0), line(2, 1, 2.0, QStringLiteral("Фильтр сливной")), line(3, 1, 3.0)});
        selectRow(0);
        // Ctrl+F on the grid opens the find dialog, a child of the window named "FindDialog".
        QTest::keyClick(window->grid(), Qt::Key_F, Qt::ControlModifier);
        auto *find = window->findChild<QDialog *>(QStringLiteral("FindDialog"));
        QTRY_VERIFY(find && find->isVisible());
        // A fragment from inside the second word of "Фильтр сливной" is enough to match.
        typeText(find->findChild<QLineEdit *>(QStringLiteral("FindText")), QStringLiteral("сливн"));
        QTest::mouseClick(find->findChild<QPushButton *>(QStringLiteral("FindNext")), Qt::LeftButton);
        // Find Next, started from row 0, moves the current row to 1, the matching line.
        QCOMPARE(window->grid()->currentIndex().row(), 1);
        find->close();
    }

    void buildOpensTheWindowOnItsLastLine()
    {
        auto *command = fixture->find<SpecificationCommand>(QStringLiteral("specificationCommand"));
        QVERIFY(command);
        // A hand-made line left in the table before the build runs.
        report().append(line(1, 1, 99.0, QStringLiteral("Ручная из прошлой сборки")));
        Configuration configuration;
        configuration.motor = 1;
        configuration.suctionFilter = true;
        MessageBoxWatcher boxes;
        QVERIFY(command->run(configuration));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(boxes.texts().isEmpty());
        // The build of motor 1 with a suction filter yields five rows: the first coded M-055, the
        // cursor on the last row 4, and the counter at 6.
        QCOMPARE(model()->rowCount(), 5);
        QCOMPARE(shown(0, ReportLinesModel::Code), QStringLiteral("M-055"));
        QCOMPARE(window->grid()->currentIndex().row(), 4);
        QCOMPARE(fixture->main()->nextLineNumber(), 6);
        // The build also leaves the "adapter" dataset filtered to "id_type=2".
        QCOMPARE(fixture->main()->catalogue()->dataset(QStringLiteral("adapter"))->filter(),
                 QStringLiteral("id_type=2"));

        addLine(QStringLiteral("Ручная"), QStringLiteral("1"), QStringLiteral("3"));
        // A hand-made line added after the build takes number 6.
        QCOMPARE(stored().last().n, 6);
    }

    void buildTellsWhatItLeftOut()
    {
        auto *command = fixture->find<SpecificationCommand>(QStringLiteral("specificationCommand"));
        Configuration configuration;
        configuration.tankType = 2;
        // A gauge set to {true, 17} and an unmatched motor entry; the build reports both in a
        // single box.
        configuration.gauge = {true, 17};
        configuration.unmatched = {{QStringLiteral("Двигатель"), QStringLiteral("АИР")}};
        QSignalSpy refiltered(command, &SpecificationCommand::gaugesRefiltered);
        MessageBoxWatcher boxes;
        QVERIFY(command->run(configuration));
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("«Двигатель»")));
        QVERIFY(boxes.texts().first().contains(QStringLiteral("«Манометр»")));
        // gaugesRefiltered is emitted once, with false as its first argument.
        QCOMPARE(refiltered.size(), 1);
        QCOMPARE(refiltered.first().first().toBool(), false);
        // The "manometr" dataset is left filtered to "id_type=4".
        QCOMPARE(fixture->main()->catalogue()->dataset(QStringLiteral("manometr"))->filter(),
                 QStringLiteral("id_type=4"));
        QCOMPARE(model()->rowCount(), 1);
        // Only one line is built, and the counter stands at 2.
        QCOMPARE(fixture->main()->nextLineNumber(), 2);
    }

    void failedBuildKeepsItsLinesAndTheWindowShut()
    {
        auto *command = fixture->find<SpecificationCommand>(QStringLiteral("specificationCommand"));
        QSqlQuery drop(fixture->main()->catalogue()->database());
        // Dropping the sfilter table makes this suction-filter build fail.
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE sfilter")));
        // A counter value that the failure must leave untouched.
        fixture->main()->setNextLineNumber(7);
        Configuration configuration;
        configuration.motor = 1;
        configuration.suctionFilter = true;
        MessageBoxWatcher boxes;
        // run() returns false, one box names the missing table, and the window stays closed.
        QVERIFY(!command->run(configuration));
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("sfilter")));
        QVERIFY(!window->isVisible());
        // Afterwards the table holds a single line coded M-055, and the counter is still 7.
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored().first().code, QStringLiteral("M-055"));
        QCOMPARE(fixture->main()->nextLineNumber(), 7);
    }

    void pricing_data()
    {
        QTest::addColumn<int>("kol");
        QTest::addColumn<double>("cenap");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("cena");
        QTest::addColumn<double>("summa");
        // With no discount the price keeps all its digits, 12,345, while the sum is rounded: 3 ×
        // 12,345 = 37,035, giving 37,04.
        QTest::newRow("no discount keeps the list price") << 3 << 12.345 << 0.0 << 12.345 << 37.04;
        // 33,33 × 0,925 = 30,83025 rounds to 30,83; the sum uses the rounded price, 3 × 30,83 =
        // 92,49.
        QTest::newRow("discount to the cent") << 3 << 33.33 << 7.5 << 30.83 << 92.49;
        QTest::newRow("negative is none") << 2 << 10.0 << -5.0 << 10.0 << 20.0;
        QTest::newRow("everything off") << 2 << 10.0 << 100.0 << 0.0 << 0.0;
        // Half away from zero on the decimal value, not on the double below it.
        QTest::newRow("55.00 less 7.5 %") << 2 << 55.0 << 7.5 << 50.88 << 101.76;
        // 1 × 0,985 = 0,985 rounds to 0,99; the next row rounds -0,985 to -0,99, away from zero.
        QTest::newRow("1.00 less 1.5 %") << 1 << 1.0 << 1.5 << 0.99 << 0.99;
        QTest::newRow("a credit line rounds away from zero too") << 1 << -1.0 << 1.5 << -0.99 << -0.99;
        // 3 × 0,125 = 0,375 rounds half away from zero to 0,38.
        QTest::newRow("sum of a half cent") << 3 << 0.125 << 0.0 << 0.125 << 0.38;
    }

    // The accountant's rounding that every price and sum goes through.
    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("exact") << 12.5 << 12.5;
        QTest::newRow("tie up") << 0.125 << 0.13;
        // 2.675 is held as a double slightly below 2,675, yet it rounds to 2,68, as the decimal
        // value does.
        QTest::newRow("tie stored below") << 2.675 << 2.68;
        QTest::newRow("tie stored below, negative") << -2.675 << -2.68;
        QTest::newRow("1.005") << 1.005 << 1.01;
        // A sum carrying a tiny binary excess comes back as 965,43.
        QTest::newRow("binary noise of a sum") << 965.4300000000001 << 965.43;
        QTest::newRow("below half") << 0.12499 << 0.12;
        // -0,001 rounds to zero, and the signbit check requires +0 rather than -0.
        QTest::newRow("tiny negative is zero") << -0.001 << 0.0;
        QTest::newRow("large") << 123456789.005 << 123456789.01;
        QTest::newRow("zero") << 0.0 << 0.0;
    }

    void money()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(Pricing::money(value), rounded);
        // A result may carry a sign bit only when the expected value is negative, so no -0,00
        // comes out.
        QVERIFY(!std::signbit(Pricing::money(value)) || rounded < 0);
    }

    void pricing()
    {
        QFETCH(int, kol);
        QFETCH(double, cenap);
        QFETCH(double, percent);
        QFETCH(double, cena);
        QFETCH(double, summa);
        // line() gives an undiscounted line; discounted() must leave cenap unchanged and set cena
        // and summa.
        ReportLine priced = Pricing::discounted(line(1, kol, cenap), percent);
        QCOMPARE(priced.cenap, cenap);
        QCOMPARE(priced.cena, cena);
        QCOMPARE(priced.summa, summa);
    }

    // The print button lays the lines out with the template below the working
    // directory and shows the preview; without a template it says which file
    // it looked for, and where.
    void printButtonOpensThePreviewOfTheLines()
    {
        build({line(1, 3, 100.0), line(2, 1, 12.345)});
        MessageBoxWatcher boxes;
        // Registers a handler that rejects each ReportPreview as soon as it opens modally, so the
        // test is not blocked; seen() tells whether one ever opened.
        const auto preview = onModal<report::ReportPreview>([](report::ReportPreview *preview) { preview->reject(); });

        click("SpeedButton1");
        // Without a template, the box names the full native path it looked for and the working
        // directory.
        QTRY_COMPARE(boxes.texts(),
                     QStringList{QStringLiteral("Шаблон отчета «%1» не найден: он ищется в папке Reports рабочей папки «%2».")
                                     .arg(QDir::toNativeSeparators(QDir::current().filePath(report::templateRelativePath())),
                                          QDir::toNativeSeparators(QDir::currentPath()))});
        // No preview opens while the template is missing.
        QVERIFY(!preview.seen());
        boxes.clear();

        // Creates Reports in the current directory and copies the template from the source tree
        // named by KVARTSON_SOURCE_DIR to the relative path that the print button reads.
        QDir().mkpath(QStringLiteral("Reports"));
        const QString shipped = QDir(qEnvironmentVariable("KVARTSON_SOURCE_DIR")).filePath(QStringLiteral("data/reports/spez.ktpl"));
        QVERIFY(QFile::copy(shipped, report::templateRelativePath()));
        click("SpeedButton1");
        // The preview now opens and is rejected by the handler, and no box appears.
        QTRY_VERIFY(preview.seen());
        QCOMPARE(boxes.texts(), QStringList());
    }
};

// QTEST_MAIN supplies main() and the QApplication the widgets need; the moc include is required
// because this .cpp declares a Q_OBJECT class.
QTEST_MAIN(SpecificationWindowTest)
#include "tst_specificationwindow.moc"
