/*
 * Drives group 7 of the main window and its plate and valve dialogs through simulated clicks and
 * typing, then checks both the widgets and the userplate and uservalve rows written to the
 * catalogue file. The fixture built by ProgramTest, with extraRows added, supplies the catalogue.
 * Most slots turn the group on with switchGroup and then act through the shared steps addPlate,
 * addValve, withRowDialog, pick and typeQuantity. The helpers in the class read the outcome back:
 * fileRows queries the scratch tables, gridText and currentRow read the grids, and answerNextBox
 * answers the confirmation box raised by the delete buttons. pictureFileNames checks
 * componentPictureFile alone, without the window.
 */
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "configurator/componentpicture.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/valvegroupsteps.h"
#include "support/userinput.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// Plates and valves beyond the shared fixture: two plates with one
// description, a plate out of stock, a plate whose code points out of the
// Images folder, valves of both makers at 24 V, 220 V and without a coil.
const char *const extraRows = R"(
INSERT INTO subplate (id, id_type, brand, code, description, euro, stock, idbrand) VALUES
    (2, 0, 'К', 'SP-2', 'Плита двухместная', 30, 1, 1),
    (3, 0, 'К', 'SP-3', 'Плита трехместная', 40, 0, 1),
    (4, 0, 'К', 'SP-4A', 'Плита двойник', 45, 1, 1),
    (5, 0, 'К', 'SP-4B', 'Плита двойник', 46, 1, 1),
    (6, 0, 'К', '../Data/outside', 'Плита с чужим кодом', 10, 1, 1);
INSERT INTO valveall (id, id_type, brand, code, description, euro, stock, spool, volt, spooll, spoold) VALUES
    (3, 1, 'Argo', 'V-3', 'Распределитель Ду6 24 В J', 85, 1, 3, 24, 'J', 'J'),
    (4, 1, 'Argo', 'V-4', 'Распределитель без катушки', 50, 1, 4, 0, 'X', 'G'),
    (5, 2, 'Duplomatic', 'V-5', 'Распределитель Duplomatic 24 В', 99, 1, 5, 24, 'C', 'C'),
    (6, 1, 'Argo', 'V-6', 'Распределитель с чужой схемой', 70, 1, 6, 24, 'Z', '..');
)";

// Writes a 40 by 20 BMP of one colour, so the dialogs find a readable picture under the given
// name. QVERIFY inside a helper only returns from the helper, but the failure is still recorded
// against the running test.
void writePicture(const QString &path)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, "BMP"));
}

} // namespace

// Group 7 and the plate and valve dialogs as a user meets them: switching the
// lists on and off, adding, changing and removing rows, and what the rows hold
// in the catalogue file afterwards.
class ValvesTest : public ProgramTest
{
    Q_OBJECT

public:
    // The extra rows are passed as UTF-8 because their descriptions are Cyrillic.
    ValvesTest() : ProgramTest(QString::fromUtf8(extraRows)) {}

private:

    // Looks a widget up through the fixture by object name; the dialogs reuse names such as
    // DBEditEh1 and SpeedButton1, so inGroup narrows the search to GroupBox8.
    template<typename T>
    T *find(const char *name) { return fixture->find<T>(QLatin1String(name)); }
    // Controls of group 7: the dialogs reuse some of its names.
    template<typename T>
    T *inGroup(const char *name) { return find<QGroupBox>("GroupBox8")->findChild<T *>(QLatin1String(name)); }
    // The dialogs are top-level windows, so they are found by window object name and not as
    // children of the group.
    QDialog *plateDialog() { return fixture->window<QDialog>(QStringLiteral("f_userplate")); }
    QDialog *valveDialog() { return fixture->window<QDialog>(QStringLiteral("f_uservalve")); }
    // Searches inside the given dialog only, so a name shared with the main window cannot match
    // the wrong control.
    LookupList *inDialog(QDialog *dialog, const char *name) { return dialog->findChild<LookupList *>(QLatin1String(name)); }
    QTableView *grid(const char *name) { return inGroup<QTableView>(name); }
    QCheckBox *groupSwitch() { return inGroup<QCheckBox>("CheckBox10"); }
    // Clicks the switch's box, as a user does.
    void switchGroup()
    {
        QCheckBox *box = groupSwitch();
        // The point lies 8 pixels from the left edge, halfway down the widget, so the press goes
        // through the widget's own mouse handling just as a user's click would.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    }

    // Answers the next message box with the given button and returns its text.
    QString answerNextBox(QMessageBox::StandardButton answer, const std::function<void()> &action)
    {
        QString text;
        // The handler is registered before action runs, because a modal box blocks inside action
        // until it is answered. The text is recorded as "title|text".
        const auto box = onModal<QMessageBox>([&](QMessageBox *box) {
            text = box->windowTitle() + QLatin1Char('|') + box->text();
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        // When action raises no box, text stays empty; deleteOnAnEmptyListAsksNothing relies on
        // this.
        action();
        return text;
    }

    // The rows of a scratch table in the catalogue file, in list order.
    QStringList fileRows(const char *table, const char *columns = "id, code, description, euro, kol")
    {
        // Reads the file through the catalogue's own connection, not through the grids' datasets,
        // so the checks see what was actually stored.
        QSqlQuery query(fixture->main()->catalogue()->database());
        // ORDER BY rowid gives SQLite's insertion order. On failure the method warns and returns
        // an empty list, so a misspelt column makes the comparison fail instead of crashing.
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(QLatin1String(columns), QLatin1String(table))))
            qWarning() << query.lastError().text();
        QStringList rows;
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
            rows << fields.join(QLatin1Char('|'));
        }
        return rows;
    }

    int currentRow(QTableView *view)
    {
        // Relies on row selection. Returns -1 when nothing is selected, so a lost current row
        // shows up as -1 in a comparison.
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    QString gridText(QTableView *view, int row, const char *column)
    {
        const QAbstractItemModel *model = view->model();
        // Matches the column by its shown header title, not by its field name, so the tests follow
        // what the user sees.
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(column))
                return model->index(row, c).data().toString();
        }
        // "?" when no header matches, so a missing column fails the comparison with a visible
        // value instead of an empty one.
        return QStringLiteral("?");
    }

    void selectGridRow(QTableView *view, int row)
    {
        // Presses the centre of the cell in model column 3, so the selection comes from a real
        // mouse press; the check after it confirms the press landed on the intended row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(row, 3)).center());
        QCOMPARE(currentRow(view), row);
    }

private slots:
    // Covers the whole on/off cycle. Off: grids painted in the button colour, buttons disabled,
    // DBEditEh1 empty. On: the A01 plate text appears and rows can be added. Off again: both
    // scratch tables are emptied in the file. On again: the lists are empty but enabled.
    void switchingTheGroupOpensAndEmptiesTheLists()
    {
        // Base is the colour an enabled grid must have; Button is the face colour a switched-off
        // grid is painted with.
        const QColor window = QApplication::palette().color(QPalette::Base);
        const QColor buttonFace = QApplication::palette().color(QPalette::Button);
        for (const char *name : {"DBGridEh1", "DBGridEh2"})
            QCOMPARE(grid(name)->palette().color(QPalette::Base), buttonFace);
        for (const char *name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton5", "SpeedButton6", "SpeedButton7"})
            QVERIFY(!inGroup<QToolButton>(name)->isEnabled());
        QVERIFY(inGroup<QLineEdit>("DBEditEh1")->text().isEmpty());

        // Turning the group on fills DBEditEh1 with the A01 plate for the default motor type.
        switchGroup();
        QCOMPARE(inGroup<QLineEdit>("DBEditEh1")->text(), QStringLiteral("Плита A01 для 380/220 В"));
        // Shown from its beginning, whole in the tooltip.
        QCOMPARE(inGroup<QLineEdit>("DBEditEh1")->cursorPosition(), 0);
        QCOMPARE(inGroup<QLineEdit>("DBEditEh1")->toolTip(), QStringLiteral("Плита A01 для 380/220 В"));
        // addPlate takes the description and the quantity; addValve takes the maker, the voltage,
        // the code and the quantity.
        addPlate(*fixture, QStringLiteral("Плита двухместная"), QStringLiteral("2"));
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-1"), QStringLiteral("3"));
        QCOMPARE(grid("DBGridEh1")->model()->rowCount(), 1);
        QCOMPARE(gridText(grid("DBGridEh1"), 0, "Описание"), QStringLiteral("Плита двухместная"));
        // The valve grid's К-во column shows the 3 given to addValve.
        QCOMPARE(gridText(grid("DBGridEh2"), 0, "К-во"), QStringLiteral("3"));

        // Turning the group off deletes the rows from the file itself, not only from view.
        switchGroup();
        QVERIFY(fileRows("userplate").isEmpty());
        QVERIFY(fileRows("uservalve").isEmpty());
        QVERIFY(inGroup<QLineEdit>("DBEditEh1")->text().isEmpty());
        QVERIFY(!inGroup<QToolButton>("SpeedButton1")->isEnabled());

        // Turning the group on again brings back no rows, while the grids and all six buttons
        // become usable.
        switchGroup();
        for (const char *name : {"DBGridEh1", "DBGridEh2"}) {
            QCOMPARE(grid(name)->model()->rowCount(), 0);
            QVERIFY(grid(name)->isEnabled());
            QCOMPARE(grid(name)->palette().color(QPalette::Base), window);
        }
        for (const char *name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton5", "SpeedButton6", "SpeedButton7"})
            QVERIFY(inGroup<QToolButton>(name)->isEnabled());
    }

    // Each grid shows three columns: Код, Описание, К-во. Code and quantity keep their given
    // widths, the description takes the rest, and the three together fill the viewport exactly.
    // For DBGridEh1 that means 51 + description + 31 equals the viewport width, with the
    // description at least 252.
    void gridsShowTheirColumns()
    {
        switchGroup();
        const QList<QPair<const char *, QList<int>>> grids{{"DBGridEh1", {51, 252, 31}}, {"DBGridEh2", {93, 212, 31}}};
        for (const auto &[name, widths] : grids) {
            QTableView *view = grid(name);
            QStringList titles;
            QList<int> shownWidths;
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                // Columns hidden in the view are skipped, so only the shown order and widths are
                // compared.
                if (view->isColumnHidden(column))
                    continue;
                titles << view->model()->headerData(column, Qt::Horizontal).toString();
                shownWidths << view->columnWidth(column);
            }
            QCOMPARE(titles, QStringList({QStringLiteral("Код"), QStringLiteral("Описание"), QStringLiteral("К-во")}));
            // The code and the quantity at their given widths (these codes
            // fit them), the description in the rest of the grid.
            QCOMPARE(shownWidths.value(0), widths.value(0));
            QCOMPARE(shownWidths.value(2), widths.value(2));
            QVERIFY(shownWidths.value(1) >= widths.value(1));
            QCOMPARE(shownWidths.value(0) + shownWidths.value(1) + shownWidths.value(2), view->viewport()->width());
            QVERIFY(view->horizontalHeader()->font().bold());
            // The grids are read-only; rows change only through the dialogs.
            QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
    }

    // The A01 plate follows the motor type picked in the main window's DBLookupComboboxEh1.
    // Picking 24 В turns "Плита A01 для 380/220 В" into "Плита A01 для 24 В", and the field stays
    // disabled so it cannot be typed over.
    void a01PlateFollowsTheMotorType()
    {
        switchGroup();
        pick(find<LookupList>("DBLookupComboboxEh1"), QStringLiteral("24 В"));
        QCOMPARE(inGroup<QLineEdit>("DBEditEh1")->text(), QStringLiteral("Плита A01 для 24 В"));
        QVERIFY(!inGroup<QLineEdit>("DBEditEh1")->isEnabled());
    }

    // After OK, whether adding or changing, the last row of the grid is current. The file rows
    // keep their order, and only the quantity of the edited row changes.
    void okMakesTheLastRowCurrent()
    {
        switchGroup();
        addPlate(*fixture, QStringLiteral("Плита промежуточная Ду6"), QStringLiteral("1"));
        addPlate(*fixture, QStringLiteral("Плита двухместная"), QStringLiteral("2"));
        addPlate(*fixture, QStringLiteral("Плита трехместная"), QStringLiteral("3"));
        // Three plates added, so the last is row 2.
        QCOMPARE(currentRow(grid("DBGridEh1")), 2);

        // Changing the middle row: the last row is current afterwards.
        selectGridRow(grid("DBGridEh1"), 1);
        withRowDialog(*fixture, "SpeedButton2", plateDialog(), [&](QDialog *dialog) {
            QCOMPARE(inDialog(dialog, "DBLookupComboboxEh2")->text(), QStringLiteral("Плита двухместная"));
            auto *quantity = dialog->findChild<QLineEdit *>("DBEditEh1");
            QCOMPARE(quantity->text(), QStringLiteral("2"));
            // Selecting all first makes the typed 5 replace the stored 2; without it the field
            // would read 25.
            quantity->selectAll();
            typeQuantity(dialog, QStringLiteral("5"));
            clickOk(dialog);
        });
        // The middle row was edited, yet row 2 is current again, while the file shows SP-2 in its
        // old place with kol 5.
        QCOMPARE(currentRow(grid("DBGridEh1")), 2);
        QCOMPARE(fileRows("userplate"), QStringList({QStringLiteral("7|SP-1|Плита промежуточная Ду6|20|1"),
                                                     QStringLiteral("2|SP-2|Плита двухместная|30|5"),
                                                     QStringLiteral("3|SP-3|Плита трехместная|40|3")}));

        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-1"));
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-3"));
        selectGridRow(grid("DBGridEh2"), 0);
        // OK with nothing changed on row 0 still moves the current row to the last, row 1.
        withRowDialog(*fixture, "SpeedButton6", valveDialog(), [&](QDialog *dialog) { clickOk(dialog); });
        QCOMPARE(currentRow(grid("DBGridEh2")), 1);
        // The voltage is stored as the text "24 В", while valveall holds 24, and id_code repeats
        // the catalogue id of the valve.
        QCOMPARE(fileRows("uservalve", "id, code, description, euro, kol, id_type, volt, id_code"),
                 QStringList({QStringLiteral("1|V-1|Распределитель Ду6 24 В|90|1|1|24 В|1"),
                              QStringLiteral("3|V-3|Распределитель Ду6 24 В J|85|1|1|24 В|3")}));
    }

    // Cancelling an add and deleting a row both make the first row current. Answering No in the
    // confirmation keeps the row; Yes deletes the selected one.
    void deletionAndPlateCancelMakeTheFirstRowCurrent()
    {
        switchGroup();
        addPlate(*fixture, QStringLiteral("Плита промежуточная Ду6"));
        addPlate(*fixture, QStringLiteral("Плита двухместная"));
        addPlate(*fixture, QStringLiteral("Плита трехместная"));
        withRowDialog(*fixture, "SpeedButton1", plateDialog(), [&](QDialog *dialog) {
            pick(inDialog(dialog, "DBLookupComboboxEh2"), QStringLiteral("Плита двойник"));
            clickCancel(dialog);
        });
        // The plate picked before Cancel was not written.
        QCOMPARE(fileRows("userplate").size(), 3);
        QCOMPARE(currentRow(grid("DBGridEh1")), 0);

        // Row 2 is SP-3, the row whose deletion is checked below.
        selectGridRow(grid("DBGridEh1"), 2);
        // The box carries the title Information and the question Удалить запись?
        QCOMPARE(answerNextBox(QMessageBox::No, [&] { QTest::mouseClick(inGroup<QToolButton>("SpeedButton3"), Qt::LeftButton); }),
                 QStringLiteral("Information|Удалить запись?"));
        QCOMPARE(fileRows("userplate").size(), 3);
        answerNextBox(QMessageBox::Yes, [&] { QTest::mouseClick(inGroup<QToolButton>("SpeedButton3"), Qt::LeftButton); });
        QCOMPARE(fileRows("userplate").size(), 2);
        QVERIFY(!fileRows("userplate").join(QLatin1Char(' ')).contains(QStringLiteral("SP-3")));
        // After deleting the last row, the first row becomes current, not its neighbour.
        QCOMPARE(currentRow(grid("DBGridEh1")), 0);

        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-1"));
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-3"));
        // No row is selected by hand here. The current row after addValve is the last one, V-3, so
        // that is the row deleted and V-1 remains.
        answerNextBox(QMessageBox::Yes, [&] { QTest::mouseClick(inGroup<QToolButton>("SpeedButton7"), Qt::LeftButton); });
        QCOMPARE(fileRows("uservalve", "code"), QStringList{QStringLiteral("V-1")});
        QCOMPARE(currentRow(grid("DBGridEh2")), 0);
    }

    // With an empty list, neither delete button raises a box, so answerNextBox returns an empty
    // text.
    void deleteOnAnEmptyListAsksNothing()
    {
        switchGroup();
        for (const char *button : {"SpeedButton3", "SpeedButton7"})
            QVERIFY(answerNextBox(QMessageBox::Yes, [&] { QTest::mouseClick(inGroup<QToolButton>(button), Qt::LeftButton); }).isEmpty());
    }

    // Unlike a plate Cancel, a valve Cancel leaves the current row where it was: row 1 before and
    // after.
    void valveCancelKeepsThePreviousRow()
    {
        switchGroup();
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-1"));
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-3"));
        QCOMPARE(currentRow(grid("DBGridEh2")), 1);
        withRowDialog(*fixture, "SpeedButton5", valveDialog(), [&](QDialog *dialog) {
            pick(inDialog(dialog, "DBLookupComboboxEh1"), QStringLiteral("24 В"));
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-1"));
            clickCancel(dialog);
        });
        QCOMPARE(currentRow(grid("DBGridEh2")), 1);
        QCOMPARE(fileRows("uservalve").size(), 2);
    }

    // Two voltages with the drop-down columns each must show: the first shown field and whether
    // spoold is shown.
    void valveColumnsFollowTheVoltage_data()
    {
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("firstColumn");
        QTest::addColumn<bool>("schemeShown");
        QTest::newRow("without coil") << "Без катушки" << "description" << false;
        QTest::newRow("24 V") << "24 В" << "code" << true;
    }

    // In the valve drop-down, Без катушки puts description first and hides spoold, while 24 В puts
    // code first and shows spoold. spooll is shown in both cases, and the list must hold at least
    // one valve.
    void valveColumnsFollowTheVoltage()
    {
        QFETCH(QString, voltage);
        QFETCH(QString, firstColumn);
        QFETCH(bool, schemeShown);
        switchGroup();
        withRowDialog(*fixture, "SpeedButton5", valveDialog(), [&](QDialog *dialog) {
            LookupList *valve = inDialog(dialog, "DBLookupComboboxEh3");
            pick(inDialog(dialog, "DBLookupComboboxEh1"), voltage);
            openDropDown(valve);
            QTableView *view = valve->dropDownView();
            // Field names come from the drop-down's dataset model, so the column index here
            // matches the view's column index.
            const QSqlRecord columns = valve->dataset()->model()->record();
            QList<QString> shown;
            for (int column = 0; column < columns.count(); ++column) {
                if (!view->isColumnHidden(column))
                    shown << columns.fieldName(column);
            }
            QCOMPARE(shown.first(), firstColumn);
            QCOMPARE(shown.contains(QStringLiteral("spoold")), schemeShown);
            QVERIFY(shown.contains(QStringLiteral("spooll")));
            QVERIFY(valve->dataset()->count() > 0);
            // Closes the open list so it does not stay up over the dialog.
            valve->hidePopup();
        });
    }

    // Edit on an empty list acts as Add: OK starts disabled because no row is chosen, and each
    // dialog writes a new row.
    void editOnAnEmptyListAddsARow()
    {
        switchGroup();
        withRowDialog(*fixture, "SpeedButton2", plateDialog(), [&](QDialog *dialog) {
            // Inside the dialogs SpeedButton1 is the OK button, a name shared with a group 7
            // button.
            QVERIFY(!dialog->findChild<QPushButton *>("SpeedButton1")->isEnabled());
            pick(inDialog(dialog, "DBLookupComboboxEh2"), QStringLiteral("Плита двухместная"));
            typeQuantity(dialog, QStringLiteral("1"));
            clickOk(dialog);
        });
        withRowDialog(*fixture, "SpeedButton6", valveDialog(), [&](QDialog *dialog) {
            // The valve dialog opens with Argo already chosen as the maker.
            QCOMPARE(inDialog(dialog, "DBLookupComboboxEh2")->text(), QStringLiteral("Argo"));
            pick(inDialog(dialog, "DBLookupComboboxEh1"), QStringLiteral("24 В"));
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-3"));
            typeQuantity(dialog, QStringLiteral("1"));
            clickOk(dialog);
        });
        QCOMPARE(fileRows("userplate", "code"), QStringList{QStringLiteral("SP-2")});
        QCOMPARE(fileRows("uservalve", "code"), QStringList{QStringLiteral("V-3")});
    }

    // Two plates, ids 4 and 5, share the description Плита двойник. The test picks id 5 by
    // clicking its code cell, so the choice cannot come from the text. A later edit that changes
    // only the quantity must keep SP-4B and id 5, not switch to SP-4A.
    void unchangedPlateKeepsItsId()
    {
        switchGroup();
        // Two plates share a description; the second one is chosen.
        withRowDialog(*fixture, "SpeedButton1", plateDialog(), [&](QDialog *dialog) {
            LookupList *plate = inDialog(dialog, "DBLookupComboboxEh2");
            openDropDown(plate);
            QTableView *view = plate->dropDownView();
            // findRow gives the drop-down row of id 5; the code column supplies the cell to click.
            const int row = plate->dataset()->findRow(QStringLiteral("id"), 5);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->visualRect(view->model()->index(row, plate->dataset()->columnIndex("code"))).center());
            typeQuantity(dialog, QStringLiteral("1"));
            clickOk(dialog);
        });
        QCOMPARE(fileRows("userplate"), QStringList{QStringLiteral("5|SP-4B|Плита двойник|46|1")});
        withRowDialog(*fixture, "SpeedButton2", plateDialog(), [&](QDialog *dialog) {
            dialog->findChild<QLineEdit *>("DBEditEh1")->selectAll();
            typeQuantity(dialog, QStringLiteral("4"));
            clickOk(dialog);
        });
        QCOMPARE(fileRows("userplate"), QStringList{QStringLiteral("5|SP-4B|Плита двойник|46|4")});
    }

    // When adding, OK needs a row actually chosen from the catalogue. A typed plate name that is
    // not in the catalogue, plus a quantity, keeps OK disabled. For valves, the quantity and the
    // voltage are not enough without a valve, and changing the maker clears the choice again. Both
    // dialogs end in Cancel, so nothing is written.
    void okNeedsAChosenCatalogueRowWhenAdding()
    {
        switchGroup();
        withRowDialog(*fixture, "SpeedButton1", plateDialog(), [&](QDialog *dialog) {
            auto *ok = dialog->findChild<QPushButton *>("SpeedButton1");
            QVERIFY(!ok->isEnabled());
            LookupList *plate = inDialog(dialog, "DBLookupComboboxEh2");
            clickInto(plate);
            plate->hidePopup();
            typeText(plate->lineEdit(), QStringLiteral("Плита не из каталога"));
            QVERIFY(!ok->isEnabled());
            typeQuantity(dialog, QStringLiteral("1"));
            QVERIFY(!ok->isEnabled());
            pick(plate, QStringLiteral("Плита двухместная"));
            QVERIFY(ok->isEnabled());
            clickCancel(dialog);
        });
        withRowDialog(*fixture, "SpeedButton5", valveDialog(), [&](QDialog *dialog) {
            auto *ok = dialog->findChild<QPushButton *>("SpeedButton1");
            QVERIFY(!ok->isEnabled());
            typeQuantity(dialog, QStringLiteral("1"));
            QVERIFY(!ok->isEnabled());
            pick(inDialog(dialog, "DBLookupComboboxEh1"), QStringLiteral("24 В"));
            QVERIFY(!ok->isEnabled());
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-3"));
            QVERIFY(ok->isEnabled());
            // A new maker empties voltage and valve: nothing chosen again.
            pick(inDialog(dialog, "DBLookupComboboxEh2"), QStringLiteral("Duplomatic"));
            QVERIFY(inDialog(dialog, "DBLookupComboboxEh1")->text().isEmpty());
            QVERIFY(inDialog(dialog, "DBLookupComboboxEh3")->text().isEmpty());
            QVERIFY(!ok->isEnabled());
            clickCancel(dialog);
        });
        QVERIFY(fileRows("userplate").isEmpty());
        QVERIFY(fileRows("uservalve").isEmpty());
    }

    // When editing, a row with no catalogue pick keeps its own values and OK stays enabled.
    // Quantities are typed without selecting first, so they are appended: 2 then 7 gives kol 27,
    // and 1 then 0 gives kol 10.
    void editingWithoutACatalogueRowKeepsTheRowsOwnValues()
    {
        switchGroup();
        addPlate(*fixture, QStringLiteral("Плита двухместная"), QStringLiteral("2"));
        withRowDialog(*fixture, "SpeedButton2", plateDialog(), [&](QDialog *dialog) {
            LookupList *plate = inDialog(dialog, "DBLookupComboboxEh2");
            clickInto(plate);
            plate->hidePopup();
            plate->lineEdit()->selectAll();
            typeText(plate->lineEdit(), QStringLiteral("Нет такой"));
            QVERIFY(dialog->findChild<QPushButton *>("SpeedButton1")->isEnabled());
            typeQuantity(dialog, QStringLiteral("7"));
            clickOk(dialog);
        });
        // SP-2, its description and its price stay, even though the text in the list was changed
        // to Нет такой.
        QCOMPARE(fileRows("userplate"), QStringList{QStringLiteral("2|SP-2|Плита двухместная|30|27")});

        addValve(*fixture, QStringLiteral("Duplomatic"), QStringLiteral("220 В"), QStringLiteral("V-2"), QStringLiteral("1"));
        withRowDialog(*fixture, "SpeedButton6", valveDialog(), [&](QDialog *dialog) {
            // A new maker leaves no valve chosen; ОК keeps the row's valve.
            pick(inDialog(dialog, "DBLookupComboboxEh2"), QStringLiteral("Argo"));
            QVERIFY(dialog->findChild<QPushButton *>("SpeedButton1")->isEnabled());
            typeQuantity(dialog, QStringLiteral("0"));
            clickOk(dialog);
        });
        // Picking Argo left no valve chosen, so the row keeps Duplomatic's V-2, with id_type 2 and
        // 220 В.
        QCOMPARE(fileRows("uservalve", "id, code, description, euro, kol, id_type, volt, id_code"),
                 QStringList{QStringLiteral("2|V-2|Распределитель Ду6 220 В|95|10|2|220 В|2")});
    }

    // The dialog is made at its first opening, after the row was chosen in
    // the grid: a new valve starts with that row's maker all the same.
    void addingAValveStartsWithTheMakerOfTheChosenRow()
    {
        // Both rows are written straight to the file with an empty brand. The Duplomatic expected
        // below must therefore come from the row's other values.
        switchGroup();
        QSqlQuery query(fixture->main()->catalogue()->database());
        QVERIFY(query.exec("INSERT INTO uservalve (id_type, brand, code, description, euro, stock, kol, volt, id_code, id) "
                           "VALUES (1, '', 'V-1', 'Распределитель', 90, 1, 1, '24 В', 1, 1), "
                           "(2, '', 'V-2', 'Распределитель Ду6 220 В', 95, 1, 1, '220 В', 2, 2)"));
        // Requery makes the grid see rows written outside its dataset.
        fixture->main()->catalogue()->dataset(QStringLiteral("uservalve"))->requery();
        selectGridRow(grid("DBGridEh2"), 1);
        // Here the dialog is named by its window name instead of being passed as a pointer.
        withRowDialog(*fixture, "SpeedButton5", QStringLiteral("f_uservalve"), [&](QDialog *dialog) {
            QCOMPARE(inDialog(dialog, "DBLookupComboboxEh2")->text(), QStringLiteral("Duplomatic"));
            // After this click on the dialog's SpeedButton2, the file still holds only the two
            // inserted rows.
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        });
        QCOMPARE(fileRows("uservalve").size(), 2);
    }

    // Edit opens the valve under the row's own maker and voltage, so all three lists are filled:
    // Duplomatic, 220 В, V-2. Only the quantity is changed, and the other row is untouched.
    void editingAValveFindsItUnderItsOwnMakerAndVoltage()
    {
        switchGroup();
        addValve(*fixture, QStringLiteral("Duplomatic"), QStringLiteral("220 В"), QStringLiteral("V-2"));
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-3"));
        selectGridRow(grid("DBGridEh2"), 0);
        withRowDialog(*fixture, "SpeedButton6", valveDialog(), [&](QDialog *dialog) {
            QCOMPARE(inDialog(dialog, "DBLookupComboboxEh2")->text(), QStringLiteral("Duplomatic"));
            QCOMPARE(inDialog(dialog, "DBLookupComboboxEh1")->text(), QStringLiteral("220 В"));
            QCOMPARE(inDialog(dialog, "DBLookupComboboxEh3")->text(), QStringLiteral("V-2"));
            dialog->findChild<QLineEdit *>("DBEditEh1")->selectAll();
            typeQuantity(dialog, QStringLiteral("2"));
            clickOk(dialog);
        });
        QCOMPARE(fileRows("uservalve", "id, code, description, euro, kol, id_type, volt, id_code"),
                 QStringList({QStringLiteral("2|V-2|Распределитель Ду6 220 В|95|2|2|220 В|2"),
                              QStringLiteral("3|V-3|Распределитель Ду6 24 В J|85|1|1|24 В|3")}));

        // A row whose valve the catalogue no longer has keeps its own values.
        QSqlQuery query(fixture->main()->catalogue()->database());
        // The changed row now holds id 77 and code OLD-77, which valveall does not have.
        QVERIFY(query.exec("UPDATE uservalve SET id = 77, id_code = 77, code = 'OLD-77' WHERE code = 'V-3'"));
        Dataset *userValves = fixture->main()->catalogue()->dataset(QStringLiteral("uservalve"));
        userValves->requery();
        // Makes that row current, so SpeedButton6 opens it.
        userValves->last();
        withRowDialog(*fixture, "SpeedButton6", valveDialog(), [&](QDialog *dialog) {
            // The valve list stays empty, since no catalogue valve matches the row.
            QVERIFY(inDialog(dialog, "DBLookupComboboxEh3")->text().isEmpty());
            dialog->findChild<QLineEdit *>("DBEditEh1")->selectAll();
            typeQuantity(dialog, QStringLiteral("6"));
            clickOk(dialog);
        });
        // OK keeps the row's own code, description, price and id values; only kol becomes 6.
        QCOMPARE(fileRows("uservalve", "id, code, description, euro, kol, id_type, volt, id_code").last(),
                 QStringLiteral("77|OLD-77|Распределитель Ду6 24 В J|85|6|1|24 В|77"));
    }

    // Closing by the frame, and Esc on the dialog, both act as Cancel. The plate and valve picked
    // before closing are not written later: the next add stores only its own row.
    void closingByTheFrameIsCancel()
    {
        switchGroup();
        addPlate(*fixture, QStringLiteral("Плита двухместная"), QStringLiteral("1"));
        withRowDialog(*fixture, "SpeedButton1", plateDialog(), [&](QDialog *dialog) {
            pick(inDialog(dialog, "DBLookupComboboxEh2"), QStringLiteral("Плита трехместная"));
            dialog->close();
        });
        withRowDialog(*fixture, "SpeedButton5", valveDialog(), [&](QDialog *dialog) {
            pick(inDialog(dialog, "DBLookupComboboxEh1"), QStringLiteral("24 В"));
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-3"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        // The next stored row is the only one written.
        addPlate(*fixture, QStringLiteral("Плита промежуточная Ду6"), QStringLiteral("2"));
        // Two rows: the plate added before the cancelled dialogs, and the plate added after them.
        QCOMPARE(fileRows("userplate"), QStringList({QStringLiteral("2|SP-2|Плита двухместная|30|1"),
                                                     QStringLiteral("7|SP-1|Плита промежуточная Ду6|20|2")}));
        QVERIFY(fileRows("uservalve").isEmpty());
    }

    // A quantity is a whole number of pieces from 1 to 9 999: other keys are
    // refused, and ОК stays disabled, with the rule beside the field, until
    // the field holds one.
    void quantityTakesWholeNumbersFrom1To9999_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("whole") << "12" << "12" << true;
        QTest::newRow("letters and separators dropped") << "1x2,5" << "125" << true;
        QTest::newRow("no sign") << "-3" << "3" << true;
        QTest::newRow("largest") << "9999" << "9999" << true;
        QTest::newRow("fifth digit refused") << "12345" << "1234" << true;
        QTest::newRow("zero") << "0" << "0" << false;
        QTest::newRow("zeros") << "000" << "000" << false;
        QTest::newRow("empty") << "" << "" << false;
    }

    void quantityTakesWholeNumbersFrom1To9999()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, accepted);
        switchGroup();
        // The rule writes 9 999 with a no-break space as the thousands separator.
        const QString rule = QStringLiteral("Количество — целое число от 1 до 9\u00A0999");
        withRowDialog(*fixture, "SpeedButton1", plateDialog(), [&](QDialog *dialog) {
            auto *ok = dialog->findChild<QPushButton *>("SpeedButton1");
            auto *hint = dialog->findChild<QLabel *>("quantityHint");
            QVERIFY(hint);
            pick(inDialog(dialog, "DBLookupComboboxEh2"), QStringLiteral("Плита двухместная"));
            QVERIFY(!ok->isEnabled());
            QVERIFY(hint->isVisible());
            QCOMPARE(hint->text(), rule);
            // The quantity is typed after the plate is picked, so ОК depends only on the quantity
            // at this point.
            typeQuantity(dialog, typed);
            QCOMPARE(dialog->findChild<QLineEdit *>("DBEditEh1")->text(), shown);
            QCOMPARE(ok->isEnabled(), accepted);
            QCOMPARE(hint->isVisible(), !accepted);
            clickOk(dialog);
            // On an invalid quantity, clicking OK leaves the dialog open, since the button is
            // disabled.
            QCOMPARE(dialog->isVisible(), !accepted);
            if (!accepted) {
                // The rule is met once the field holds a valid quantity.
                dialog->findChild<QLineEdit *>("DBEditEh1")->clear();
                typeQuantity(dialog, QStringLiteral("2"));
                QVERIFY(ok->isEnabled());
                QVERIFY(!hint->isVisible());
                clickOk(dialog);
            }
        });
        // The stored kol is the shown text read as a number, for example 1234 from 12345. For
        // refused input it is the 2 typed afterwards.
        QCOMPARE(fileRows("userplate", "kol"), QStringList{accepted ? QString::number(shown.toInt()) : QStringLiteral("2")});

        // The valve dialog keeps the same rule.
        withRowDialog(*fixture, "SpeedButton5", valveDialog(), [&](QDialog *dialog) {
            pick(inDialog(dialog, "DBLookupComboboxEh1"), QStringLiteral("24 В"));
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-1"));
            auto *ok = dialog->findChild<QPushButton *>("SpeedButton1");
            QVERIFY(!ok->isEnabled());
            QCOMPARE(dialog->findChild<QLabel *>("quantityHint")->text(), rule);
            typeQuantity(dialog, typed);
            QCOMPARE(ok->isEnabled(), accepted);
            // A refused quantity is cancelled here, so no valve row is stored in that case.
            if (!accepted)
                clickCancel(dialog);
            else
                clickOk(dialog);
        });
        QCOMPARE(fileRows("uservalve", "kol"), accepted ? QStringList{QString::number(shown.toInt())} : QStringList());
    }

    // Esc in the field puts the stored quantity back; a row read from an
    // older file with no quantity (0) is asked for one when it is edited.
    void editedRowIsAskedForAValidQuantity()
    {
        // Esc inside the quantity field restores the stored 125 and leaves the dialog open, unlike
        // Esc on the dialog in closingByTheFrameIsCancel. A stored quantity of 0 opens with OK
        // disabled and the rule shown until a valid value is typed.
        switchGroup();
        addPlate(*fixture, QStringLiteral("Плита двухместная"), QStringLiteral("125"));
        withRowDialog(*fixture, "SpeedButton2", plateDialog(), [&](QDialog *dialog) {
            auto *quantity = dialog->findChild<QLineEdit *>("DBEditEh1");
            quantity->setFocus();
            // Moves the cursor to the end without selecting, so Backspace removes the last digit:
            // 125 becomes 12.
            quantity->end(false);
            QTest::keyClick(quantity, Qt::Key_Backspace);
            QCOMPARE(quantity->text(), QStringLiteral("12"));
            QTest::keyClick(quantity, Qt::Key_Escape);
            QCOMPARE(quantity->text(), QStringLiteral("125"));
            QVERIFY(dialog->isVisible());
            clickCancel(dialog);
        });

        QSqlQuery query(fixture->main()->catalogue()->database());
        // Written straight to the file to give the row a 0 quantity, which the dialog itself
        // refuses; requery shows the change to the grid.
        QVERIFY(query.exec(QStringLiteral("UPDATE userplate SET kol = 0")));
        fixture->main()->catalogue()->dataset(QStringLiteral("userplate"))->requery();
        withRowDialog(*fixture, "SpeedButton2", plateDialog(), [&](QDialog *dialog) {
            auto *ok = dialog->findChild<QPushButton *>("SpeedButton1");
            auto *quantity = dialog->findChild<QLineEdit *>("DBEditEh1");
            QCOMPARE(quantity->text(), QStringLiteral("0"));
            QVERIFY(!ok->isEnabled());
            QCOMPARE(dialog->findChild<QLabel *>("quantityHint")->text(),
                     QStringLiteral("Количество — целое число от 1 до 9\u00A0999"));
            QVERIFY(dialog->findChild<QLabel *>("quantityHint")->isVisible());
            quantity->selectAll();
            typeQuantity(dialog, QStringLiteral("3"));
            QVERIFY(ok->isEnabled());
            clickOk(dialog);
        });
        QCOMPARE(fileRows("userplate", "kol"), QStringList{QStringLiteral("3")});
    }

    // Pictures are looked up in the working directory's Images folder at each pick. A plate's
    // picture is named by its code, a valve's by its scheme. The picture is hidden when there is
    // no file, when the file is unreadable, or when the name would lead out of Images.
    void picturesFollowTheFiles()
    {
        const QDir images(QDir(fixture->workingDirectory()).filePath(QStringLiteral("Images")));
        writePicture(images.filePath(QStringLiteral("SP-2.bmp")));
        writePicture(images.filePath(QStringLiteral("J.bmp")));
        // "..." plus "bmp" is the file name that the scheme '..' with .bmp added would give. The
        // file exists, so only the name check can hide V-6's picture.
        writePicture(images.filePath(QStringLiteral("...bmp")));
        // Plate 6's code, ../Data/outside, would lead from Images to this file. The file exists,
        // so the hidden picture comes from refusing the name.
        writePicture(QDir(fixture->workingDirectory()).filePath(QStringLiteral("Data/outside.bmp")));
        // SP-3.bmp exists but is not an image, to show that a file that cannot be read hides the
        // picture.
        QFile broken(images.filePath(QStringLiteral("SP-3.bmp")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        switchGroup();
        withRowDialog(*fixture, "SpeedButton1", plateDialog(), [&](QDialog *dialog) {
            auto *picture = dialog->findChild<QLabel *>("Image1");
            LookupList *plate = inDialog(dialog, "DBLookupComboboxEh2");
            QVERIFY(!picture->isVisible());
            pick(plate, QStringLiteral("Плита промежуточная Ду6"));
            QVERIFY2(!picture->isVisible(), "no file");
            pick(plate, QStringLiteral("Плита двухместная"));
            QVERIFY2(picture->isVisible(), "file present");
            pick(plate, QStringLiteral("Плита трехместная"));
            QVERIFY2(!picture->isVisible(), "unreadable file");
            // Returning to SP-2 first shows the picture again, so the hidden state after the next
            // pick is caused by that pick.
            pick(plate, QStringLiteral("Плита двухместная"));
            pick(plate, QStringLiteral("Плита с чужим кодом"));
            QVERIFY2(!picture->isVisible(), "code leading out of Images");
            clickCancel(dialog);
        });
        // The dialog still exists after Cancel, and its picture stays hidden.
        QVERIFY(!plateDialog()->findChild<QLabel *>("Image1")->isVisible());

        withRowDialog(*fixture, "SpeedButton5", valveDialog(), [&](QDialog *dialog) {
            auto *picture = dialog->findChild<QLabel *>("Image1");
            // E.bmp is written only while the dialog is open and removed after one pick. This
            // shows the file is checked again at each pick, not remembered.
            writePicture(images.filePath(QStringLiteral("E.bmp")));
            pick(inDialog(dialog, "DBLookupComboboxEh1"), QStringLiteral("24 В"));
            // The first valve, on which the list already stands after the voltage step.
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-1"));
            QVERIFY2(picture->isVisible(), "scheme E");
            QFile::remove(images.filePath(QStringLiteral("E.bmp")));
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-3"));
            QVERIFY2(picture->isVisible(), "scheme J");
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-1"));
            // E.bmp is gone by now, so V-1's scheme has no picture.
            QVERIFY2(!picture->isVisible(), "scheme E has no file");
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-3"));
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-6"));
            QVERIFY2(!picture->isVisible(), "scheme '..'");
            pick(inDialog(dialog, "DBLookupComboboxEh3"), QStringLiteral("V-3"));
            QVERIFY(picture->isVisible());
            // Choosing a voltage resets the valve choice and hides the picture.
            pick(inDialog(dialog, "DBLookupComboboxEh1"), QStringLiteral("220 В"));
            QVERIFY2(!picture->isVisible(), "voltage step hides the picture");
            clickCancel(dialog);
        });
    }

    void pictureFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("code") << "SP3-1-G14" << "/w/Images/SP3-1-G14.bmp";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("parent") << "../Data/data" << "";
        QTest::newRow("dots") << ".." << "";
        QTest::newRow("separator") << "a/b" << "";
        QTest::newRow("backslash") << "a\\b" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
    }

    void pictureFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(componentPictureFile(QStringLiteral("/w/Images"), name), file);
    }

    // A trigger aborts every insert into userplate with the message disk full. OK then shows a box
    // with that database text and keeps the dialog open with its choices. Once the trigger is
    // dropped, OK stores the row once.
    void databaseErrorKeepsTheRowPending()
    {
        switchGroup();
        QSqlQuery query(fixture->main()->catalogue()->database());
        QVERIFY(query.exec("CREATE TRIGGER refuse BEFORE INSERT ON userplate BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        MessageBoxWatcher watcher;
        withRowDialog(*fixture, "SpeedButton1", plateDialog(), [&](QDialog *dialog) {
            pick(inDialog(dialog, "DBLookupComboboxEh2"), QStringLiteral("Плита двухместная"));
            typeQuantity(dialog, QStringLiteral("2"));
            clickOk(dialog);
            // QTRY_COMPARE keeps polling, with events processed, until the watcher has seen one
            // box.
            QTRY_COMPARE(watcher.texts().size(), 1);
            QVERIFY(watcher.texts().first().contains(QStringLiteral("disk full")));
            QVERIFY(dialog->isVisible());
            QCOMPARE(inDialog(dialog, "DBLookupComboboxEh2")->text(), QStringLiteral("Плита двухместная"));
            QCOMPARE(dialog->findChild<QLineEdit *>("DBEditEh1")->text(), QStringLiteral("2"));
            QVERIFY(query.exec("DROP TRIGGER refuse"));
            // The second OK writes with the same picks, and the file ends with one row of kol 2.
            clickOk(dialog);
        });
        QCOMPARE(fileRows("userplate"), QStringList{QStringLiteral("2|SP-2|Плита двухместная|30|2")});
    }
};

// QTEST_MAIN builds the application object the widgets need and runs the private slots; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ValvesTest)
#include "tst_valves.moc"
