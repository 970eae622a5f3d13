/*
 * Tests the catalogue editor opened from the main window's menu entries. chooseEntry, from the
 * support code, triggers an entry, answers the password box and runs a callback while the editor
 * window is shown. Inside the callbacks the tests click and type into the editor's grid.
 * Afterwards they read the catalogue through a connection of their own (FileReader, or OtherUser
 * on a server) to see what was actually stored, and when. Timer-driven helpers answer or record
 * message boxes, because those boxes run their own event loops while the test waits; each test
 * builds its own ProgramFixture.
 */
#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/catalogueeditor.h"
#include "catalogue/cataloguegrid.h"
#include "catalogue/editortablemodel.h"
#include "catalogue/textcollation.h"
#include "support/editorsteps.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/testcatalogue.h"
#include "support/testserver.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QComboBox>
#include <QTimer>
#include <QToolBar>
#include <QUuid>

#include <functional>

using namespace kvartson;
using namespace kvartson::test;

namespace {

using Column = EditorTableModel::Column;

// Presses the given button of every question box that opens, recording its text.
class QuestionAnswerer : public QObject
{
public:
    // Starts polling at once, so any box that opens while the answerer exists is answered;
    // destroying the answerer stops the timer with it.
    explicit QuestionAnswerer(QMessageBox::StandardButton answer)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // A modal box runs a nested event loop in which this timer still fires; every visible
            // top-level QMessageBox is checked on each tick.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                // Boxes without the chosen button, such as an error box with only OK, are left to
                // other code.
                if (box && box->isVisible() && box->button(m_answer)) {
                    // The text is recorded before the click, while the box is still open.
                    texts << box->text();
                    box->button(m_answer)->click();
                }
            }
        });
        m_timer.start(20);
    }

    // The question texts in the order they were answered, read by the test after the dialog has
    // closed.
    QStringList texts;

private:
    QMessageBox::StandardButton m_answer;
    // A member, so the polling ends exactly when the answerer is destroyed;
    // closingAsksAboutThePendingEdit relies on this to answer only the question its own close()
    // raises.
    QTimer m_timer;
};

// A second connection to the catalogue file: what is really stored there.
class FileReader
{
public:
    // A random connection name keeps several readers and the program's own connection apart in
    // QSqlDatabase's registry of named connections.
    explicit FileReader(const QString &path)
        : m_name(QStringLiteral("reader-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // qFatal ends the whole run, since no test can check stored values without the file.
        if (!db.open())
            qFatal("cannot read the catalogue file");
        // Text columns compare through the program's collation.
        TextCollation::registerWith(db);
    }
    // Closes the connection, then unregisters its name so that later readers can register their
    // own.
    ~FileReader()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Each call fetches the connection by its name; rowsOf, from the support code, runs the
    // statement.
    QList<QVariantList> rows(const QString &sql) const { return rowsOf(QSqlDatabase::database(m_name), sql); }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name); }

    // The first column of the first row. With no row the result is an invalid QVariant, which the
    // tests read as null.
    QVariant value(const QString &sql) const
    {
        const QList<QVariantList> found = rows(sql);
        return found.isEmpty() ? QVariant() : found.first().value(0);
    }

private:
    QString m_name;
};

// Another user of the program's catalogue: a second connection to the file,
// or a program of their own on the server.
class OtherUser
{
public:
    // With a server in the fixture, the other user is a second Catalogue connected to that
    // server's location; otherwise it is a second SQLite connection to the fixture's file.
    explicit OtherUser(const ProgramFixture &fixture)
    {
        if (fixture.server()) {
            m_catalogue = std::make_unique<Catalogue>(CatalogueLocation::Engine::PostgreSQL);
            m_catalogue->connectTo(fixture.server()->location());
        } else {
            m_file = std::make_unique<FileReader>(fixture.cataloguePath());
        }
    }

    // The constructor sets exactly one of the two members, and this picks that one.
    QSqlDatabase database() const { return m_catalogue ? m_catalogue->database() : m_file->database(); }
    QList<QVariantList> rows(const QString &sql) const { return rowsOf(database(), sql); }

private:
    std::unique_ptr<FileReader> m_file;
    std::unique_ptr<Catalogue> m_catalogue;
};

// Found among the fixture's windows by its object name.
CatalogueEditor *editorOf(const ProgramFixture &fixture)
{
    return fixture.window<CatalogueEditor>(QStringLiteral("f_edit"));
}

// The exact password; passwordDecidesAccess shows that a change of letter case, or a blank before
// or after it, is refused.
const QString Password = QStringLiteral("quartzline");

CatalogueGrid *gridOf(CatalogueEditor *editor)
{
    return editor->findChild<CatalogueGrid *>(QStringLiteral("DBGridEh1"));
}

// Display-role text, so prices read as shown ("80,50") rather than as edited.
QString cell(CatalogueGrid *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// Every row of the model, in row order.
QStringList columnTexts(CatalogueGrid *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << cell(grid, row, column);
    return texts;
}

// Types any text, Cyrillic included, one key at a time.
void typeText(QWidget *widget, const QString &text)
{
    // The key code is the upper-case letter's Unicode value, while the event's text carries the
    // character as typed; a line edit inserts the text, so Cyrillic arrives unchanged.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
}

void clickCell(CatalogueGrid *grid, int row, int column)
{
    const QModelIndex index = grid->model()->index(row, column);
    // Scrolled into view first, so visualRect lies inside the viewport and the click lands on the
    // cell.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Opens the cell's editor with F2 and replaces its text by typing.
QLineEdit *typeIntoCell(CatalogueGrid *grid, int row, int column, const QString &text)
{
    clickCell(grid, row, column);
    // F2 opens the editor of the current cell, which the click has just set.
    QTest::keyClick(grid, Qt::Key_F2);
    QLineEdit *field = nullptr;
    // The viewport may hold more than one line edit; the last visible one is taken as the open
    // editor.
    for (QLineEdit *candidate : grid->viewport()->findChildren<QLineEdit *>()) {
        if (candidate->isVisible())
            field = candidate;
    }
    // No editor opened, for example on a cell that cannot be edited; callers QVERIFY the result.
    if (!field)
        return nullptr;
    // Selecting first makes typing replace the cell's text; for an empty text, Delete removes the
    // selection and leaves the cell empty.
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        typeText(field, text);
    return field;
}

// One line per motor in id order, values joined by '|' and NULL written as "NULL", so a NULL stays
// apart from an empty text when the whole table is compared before and after.
QString motorDump(const FileReader &file)
{
    QStringList lines;
    for (const QVariantList &row : file.rows(QStringLiteral("SELECT * FROM motor ORDER BY id"))) {
        QStringList values;
        for (const QVariant &value : row)
            values << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        lines << values.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class CatalogueEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for all tests, before the first fixture is made.
    void initTestCase() { prepareApplication(); }

    void passwordBoxAsksMaskedWithItsOwnButtons()
    {
        ProgramFixture fixture;
        // Esc closes the box after the six letters are typed, so only the box itself is checked
        // and the editor never opens.
        const PasswordBoxSeen seen = chooseEntry(fixture, QStringLiteral("N3"), QStringLiteral("geheim"), {},
                                                 Qt::Key_Escape);
        QVERIFY(seen.seen);
        QCOMPARE(seen.caption, QStringLiteral("Доступ к базе данных"));
        QCOMPARE(seen.prompt, QStringLiteral("Введите пароль"));
        QCOMPARE(seen.echo, QLineEdit::Password);
        QCOMPARE(seen.maxLength, 255);
        // Six typed letters show as six echo characters.
        QCOMPARE(seen.shownText, QStringLiteral("******"));
        QCOMPARE(seen.okText, QStringLiteral("OK"));
        QCOMPARE(seen.cancelText, QStringLiteral("Отмена"));
        QVERIFY(seen.okIsDefault);
    }

    // Only the exact password followed by Enter opens the editor. Any other text raises one box,
    // while Esc, or Enter on an empty field, closes without a box.
    void passwordDecidesAccess_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("messages");
        const QStringList wrong{QStringLiteral("Неверный пароль")};
        QTest::newRow("right, Enter") << Password << int(Qt::Key_Return) << true << QStringList();
        QTest::newRow("first letter capital") << QStringLiteral("Quartzline") << int(Qt::Key_Return) << false << wrong;
        QTest::newRow("all capitals") << QStringLiteral("QUARTZLINE") << int(Qt::Key_Return) << false << wrong;
        QTest::newRow("blank before") << QStringLiteral(" quartzline") << int(Qt::Key_Return) << false << wrong;
        QTest::newRow("blank after") << QStringLiteral("quartzline ") << int(Qt::Key_Return) << false << wrong;
        QTest::newRow("something else") << QStringLiteral("quartz") << int(Qt::Key_Return) << false << wrong;
        QTest::newRow("right, Esc") << Password << int(Qt::Key_Escape) << false << QStringList();
        QTest::newRow("empty, Enter") << QString() << int(Qt::Key_Return) << false << QStringList();
    }

    void passwordDecidesAccess()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, opens);
        QFETCH(QStringList, messages);
        ProgramFixture fixture;
        MessageBoxWatcher boxes;
        // The dataset the editor reads through; it must be open only while the editor is shown.
        Dataset *edit = fixture.main()->catalogue()->dataset(QStringLiteral("edit"));
        bool opened = false;
        bool editOpenWhileShown = false;
        // The callback runs only when the editor opens, and records whether the dataset is open at
        // that moment.
        chooseEntry(fixture, QStringLiteral("N3"), typed, [&](CatalogueEditor *) {
            opened = true;
            editOpenWhileShown = edit->isOpen();
        }, Qt::Key(key));
        QCOMPARE(opened, opens);
        QCOMPARE(editOpenWhileShown, opens);
        QCOMPARE(boxes.texts(), messages);
        if (!messages.isEmpty())
            QCOMPARE(boxes.titles().first(), QStringLiteral("Кварцон"));
        // Closed again after every row, whether the editor opened or not.
        QVERIFY(!edit->isOpen());
    }

    void editorShowsTheSixColumnsInAWindowOfItsOwn()
    {
        ProgramFixture fixture;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [](CatalogueEditor *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Редактирование базы данных"));
            QVERIFY(editor->isModal());
            QCOMPARE(editor->size(), QSize(1305, 675));
            CatalogueGrid *grid = gridOf(editor);
            QVERIFY(grid);
            // The tool bar across the top, the grid filling the rest.
            auto *toolBar = editor->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
            QVERIFY(toolBar);
            QCOMPARE(toolBar->geometry().top(), 0);
            // The grid takes the editor's whole rectangle below the tool bar.
            QCOMPARE(grid->geometry(), editor->rect().adjusted(0, toolBar->geometry().bottom() + 1, 0, 0));
            QHeaderView *header = grid->horizontalHeader();
            const QStringList titles{"Тип", "Производитель", "Код", "Описание", "Цена евро", "Склад"};
            // The last two columns have no width of their own and use the header's default.
            const QList<int> widths{43, 86, 405, 359, header->defaultSectionSize(), header->defaultSectionSize()};
            QCOMPARE(grid->model()->columnCount(), titles.size());
            for (int column = 0; column < titles.size(); ++column) {
                QCOMPARE(grid->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
                QCOMPARE(Qt::Alignment(grid->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt()),
                         Qt::Alignment(Qt::AlignCenter));
                // The given width, unless the platform's font needs more for the title.
                QVERIFY(header->sectionSize(column) >= widths[column]);
                // Each title must be strictly narrower than its section, so it fits.
                QVERIFY(header->fontMetrics().horizontalAdvance(titles[column]) < header->sectionSize(column));
                QCOMPARE(header->sectionResizeMode(column), QHeaderView::Interactive);
            }
            // These two stay at their given widths exactly, unlike the description.
            QCOMPARE(header->sectionSize(Column::IdType), 43);
            QCOMPARE(header->sectionSize(Column::Code), 405);
            // The description takes what the other columns leave of the
            // grid's width, its given 359 the least.
            QVERIFY(header->sectionSize(Column::Description) > 359);
            // The header covers the viewport's width exactly, leaving no empty strip to the right.
            QCOMPARE(header->length(), grid->viewport()->width());
            QVERIFY(header->sectionsMovable());
            // The hidden columns (id, rpm, pow, dimid) are nowhere in the grid.
            QCOMPARE(cell(grid, 0, Column::Code), QStringLiteral("M-055"));
            // Prices as money, two decimals; the edit field keeps every digit.
            QCOMPARE(cell(grid, 0, Column::Euro), QStringLiteral("80,50"));
            QCOMPARE(cell(grid, 1, Column::Euro), QStringLiteral("120,00"));
            // The edit role keeps the stored digits, with the locale's comma and no padding.
            QCOMPARE(grid->model()->index(0, Column::Euro).data(Qt::EditRole).toString(), QStringLiteral("80,5"));
            // Stock is shown as a check state: checked on the first motor, unchecked on the
            // second.
            QCOMPARE(grid->model()->index(0, Column::Stock).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            QCOMPARE(grid->model()->index(1, Column::Stock).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        });
    }

    // Each entry shows every row of its table in key order, as the user
    // sees it: code, brand and type (empty where the table has no type, the
    // type's name where a type table names it).
    void everyEntryOpensItsWholeTable_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rows");
        // Per entry: the menu action's name, its text, the table the edit dataset opens, and each
        // row as code, brand and type joined by blanks, so a row with an empty type ends in a
        // blank.
        const struct { const char *action, *entry, *table; QStringList rows; } entries[] = {
            {"N3", "Электродвигатели", "motor",
             {"M-055 Siemens 380 В", "M-150 Siemens 380 В", "M-075 ВЭМЗ 380 В", "M-000 ВЭМЗ 380 В", "DC-22 Bosch 24 В",
              "M-220 ВЭМЗ 220 В"}},
            {"N18", "Стартеры", "starter", {"ST-24 Bosch ", "ST-24X Bosch ", "CB-1 Кабель ", "ST-12 Bosch "}},
            {"N4", "Насосы", "pump",
             {"P-42 Casappa Группа 1", "P-27 Casappa Группа 1", "P-16 Casappa Группа 1", "P-80 Marzocchi Группа 2",
              "P-00 Marzocchi Группа 2"}},
            {"N5", "Центральные плиты", "block", {"B1-1 К 10", "B1-0 К 10", "B2-1 К 20", "B2-0 К 20"}},
            {"N20", "Разгрузочные клапана", "poppetall", {"RV-0 К 0", "RV-1 К 1", "RV-2 К 1"}},
            {"N6", "Баки", "tankall",
             {"T-10 К Горизонтальный", "T-05 К Горизонтальный", "T-20 К Горизонтальный с уровнем",
              "TV-15 К Вертикальный"}},
            {"N7", "Лапы", "bracket", {"BR-1 К 0"}},
            {"N8", "Дроссель", "flow", {"F-1 К 0", "F-2 К 0"}},
            {"N9", "Обратный пластик", "plastic", {"PL-1 К 0"}},
            {"N10", "Фильтры", "filter", {"FL-1 К 0", "FL-2 К 1"}},
            {"N11", "Заливная горловина", "gorl", {"G-1 К 1", "G-1X К 1", "G-2 К 2"}},
            {"N12", "Заглушки", "plug", {"PG-1 К 0"}},
            {"N13", "Муфта соединительная", "coupling", {"CP-1 К 1", "CP-1B К 1", "CP-2 К 2"}},
            {"N14", "Пульт", "control", {"RC-1 К 0", "RC-2 К 1"}},
            {"N15", "Промежуточные плиты", "subplateall", {"A01-1 К 1", "A01-2 К 2", "SP-1 К 0"}},
            {"N19", "Распределители", "valveall", {"V-1 Argo 1", "V-2 Duplomatic 2"}},
            {"N23", "Манометры", "manometr",
             {"MN-17 К 1", "MN-18 К 1", "MN-19 К 4", "AD-1 К 0", "AD-2 К 2", "AD-3 К 3"}},
        };
        // The Cyrillic entry text serves as the row's name.
        for (const auto &e : entries)
            QTest::newRow(e.entry) << e.action << QString::fromUtf8(e.entry) << e.table << e.rows;
    }

    void everyEntryOpensItsWholeTable()
    {
        QFETCH(QString, action);
        QFETCH(QString, entry);
        QFETCH(QString, table);
        QFETCH(QStringList, rows);
        ProgramFixture fixture;
        QAction *menuEntry = fixture.find<QAction>(action);
        QVERIFY(menuEntry);
        // The action's text and enabled state are checked before it is used.
        QCOMPARE(menuEntry->text(), entry);
        QVERIFY(menuEntry->isEnabled());
        Dataset *edit = fixture.main()->catalogue()->dataset(QStringLiteral("edit"));
        bool opened = false;
        chooseEntry(fixture, action, Password, [&](CatalogueEditor *editor) {
            opened = true;
            QVERIFY(edit->isOpen());
            // The edit dataset is opened on exactly the entry's table.
            QCOMPARE(edit->table(), table);
            CatalogueGrid *grid = gridOf(editor);
            QStringList shown;
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                shown << QStringList{cell(grid, row, Column::Code), cell(grid, row, Column::Brand),
                                     cell(grid, row, Column::IdType)}
                             .join(QLatin1Char(' '));
            QCOMPARE(shown, rows);
        });
        // The callback must have run, and the dataset is closed once the editor is gone.
        QVERIFY(opened);
        QVERIFY(!edit->isOpen());
    }

    void starterShowsAnEmptyTypeColumnAndControlEveryRow()
    {
        ProgramFixture fixture;
        chooseEntry(fixture, QStringLiteral("N18"), Password, [](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            // The starter table has no type, so all four type cells are empty and none can be
            // edited.
            QCOMPARE(columnTexts(grid, Column::IdType), QStringList(4, QString()));
            QCOMPARE(cell(grid, 0, Column::Description), QStringLiteral("Стартер 24 В"));
            QVERIFY(!(grid->model()->index(0, Column::IdType).flags() & Qt::ItemIsEditable));
        });
        chooseEntry(fixture, QStringLiteral("N14"), Password, [](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            // The control editor shows both stored types, 0 and 1.
            QCOMPARE(columnTexts(grid, Column::IdType), (QStringList{"0", "1"}));
            QCOMPARE(columnTexts(grid, Column::Code), (QStringList{"RC-1", "RC-2"}));
        });
        // The configurator's own list still offers only type 0.
        QCOMPARE(fixture.main()->catalogue()->dataset(QStringLiteral("control"))->count(), 1);
    }

    void twoEntriesInTurnShowOnlyTheirOwnRows()
    {
        ProgramFixture fixture;
        QStringList first, second;
        chooseEntry(fixture, QStringLiteral("N3"), Password,
                    [&](CatalogueEditor *editor) { first = columnTexts(gridOf(editor), Column::Code); });
        chooseEntry(fixture, QStringLiteral("N9"), Password,
                    [&](CatalogueEditor *editor) { second = columnTexts(gridOf(editor), Column::Code); });
        // The motor codes from the first opening must not come back in the second; the N9 grid
        // shows only its one row.
        QCOMPARE(first, (QStringList{"M-055", "M-150", "M-075", "M-000", "DC-22", "M-220"}));
        QCOMPARE(second, QStringList{"PL-1"});
    }

    void editIsStoredWhenTheRowIsLeft_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        // A comma and a full stop both read as the separator and store 99,25 either way. An
        // emptied price stores NULL, and 20 letters are still within the brand limit that is
        // tested at 21 below.
        QTest::newRow("price with comma") << int(Column::Euro) << "99,25" << "euro" << QVariant(99.25);
        QTest::newRow("price with full stop") << int(Column::Euro) << "99.25" << "euro" << QVariant(99.25);
        QTest::newRow("price emptied") << int(Column::Euro) << "" << "euro" << QVariant();
        QTest::newRow("description") << int(Column::Description) << "Новый мотор" << "description"
                                     << QVariant(QStringLiteral("Новый мотор"));
        QTest::newRow("brand of 20 letters") << int(Column::Brand) << QString(20, QLatin1Char('b')) << "brand"
                                             << QVariant(QString(20, QLatin1Char('b')));
    }

    void editIsStoredWhenTheRowIsLeft()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        const QString select = QStringLiteral("SELECT %1 FROM motor WHERE id = 1").arg(field);
        const QVariant before = file.value(select);
        QVariant whileInRow;
        QVariant afterLeaving;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            QLineEdit *cellEditor = typeIntoCell(grid, 0, column, typed);
            QVERIFY(cellEditor);
            // Tab moves to the next cell of the same row; the row stays in editing and nothing is
            // stored yet.
            QTest::keyClick(cellEditor, Qt::Key_Tab);
            whileInRow = file.value(select);
            // Leaving the row with Down stores it, after which the model is no longer editing.
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->currentIndex().row(), 1);
            afterLeaving = file.value(select);
            QVERIFY(!editor->tableModel()->isEditing());
        });
        // Before the row is left, the file still has its old value.
        QCOMPARE(whileInRow, before);
        // An emptied price must come back NULL; other values are compared as text, so 99.25 read
        // back as a double matches.
        if (stored.isNull())
            QVERIFY(afterLeaving.isNull());
        else
            QCOMPARE(afterLeaving.toString(), stored.toString());
    }

    void stockIsTickedWithTheSpaceBar()
    {
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            // The second motor, id 2, starts unticked; Space ticks it in the grid at once.
            clickCell(grid, 1, Column::Stock);
            QTest::keyClick(grid, Qt::Key_Space);
            QCOMPARE(grid->model()->index(1, Column::Stock).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
            // Still 0 in the file while the row is current.
            QCOMPARE(file.value(QStringLiteral("SELECT stock FROM motor WHERE id = 2")).toInt(), 0);
            // Up leaves the row and stores the tick.
            QTest::keyClick(grid, Qt::Key_Up);
        });
        QCOMPARE(file.value(QStringLiteral("SELECT stock FROM motor WHERE id = 2")).toInt(), 1);
    }

    void newRowGetsANewId_data()
    {
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("key");
        // The grid has six motors, so row 5 is the last; Insert on row 0 also appends, since both
        // rows expect the new row at index 6.
        QTest::newRow("Down on the last row") << 5 << int(Qt::Key_Down);
        QTest::newRow("Insert on the first row") << 0 << int(Qt::Key_Insert);
    }

    void newRowGetsANewId()
    {
        QFETCH(int, fromRow);
        QFETCH(int, key);
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            clickCell(grid, fromRow, Column::Code);
            QTest::keyClick(grid, Qt::Key(key));
            // Either key adds a seventh row and makes it current.
            QCOMPARE(grid->model()->rowCount(), 7);
            QCOMPARE(grid->currentIndex().row(), 6);
            QLineEdit *cellEditor = typeIntoCell(grid, 6, Column::Code, QStringLiteral("M-300"));
            QVERIFY(cellEditor);
            // Return closes the code cell but keeps the row in editing, so the description can
            // follow.
            QTest::keyClick(cellEditor, Qt::Key_Return);
            cellEditor = typeIntoCell(grid, 6, Column::Description, QStringLiteral("АИР90 3 кВт"));
            QVERIFY(cellEditor);
            // Up from the description editor leaves the new row and stores it.
            QTest::keyClick(cellEditor, Qt::Key_Up);
            QCOMPARE(grid->currentIndex().row(), 5);
            QCOMPARE(cell(grid, 6, Column::Code), QStringLiteral("M-300"));
        });
        const QList<QVariantList> rows = file.rows(
            QStringLiteral("SELECT id, code, description, rpm, pow, dimid FROM motor WHERE code = 'M-300'"));
        QCOMPARE(rows.size(), 1);
        // The new row gets id 7, and the columns the grid does not show (rpm, pow, dimid) are
        // stored as NULL.
        QCOMPARE(rows[0][0].toInt(), 7);
        QCOMPARE(rows[0][2].toString(), QStringLiteral("АИР90 3 кВт"));
        QVERIFY(rows[0][3].isNull() && rows[0][4].isNull() && rows[0][5].isNull());
        QCOMPARE(file.value(QStringLiteral("SELECT count(*) FROM motor")).toInt(), 7);
    }

    void rowLeftUntouchedAddsNothing()
    {
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        // The bracket table has a single row.
        chooseEntry(fixture, QStringLiteral("N7"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            clickCell(grid, 0, Column::Code);
            // Down on the last row adds an empty row to the grid.
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->model()->rowCount(), 2);
            // Leaving the new row untouched removes it again, and nothing reaches the file.
            QTest::keyClick(grid, Qt::Key_Up);
            QCOMPARE(grid->model()->rowCount(), 1);
        });
        QCOMPARE(file.value(QStringLiteral("SELECT count(*) FROM bracket")).toInt(), 1);
    }

    void deletedRowIsGoneFromTheFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("codesLeft");
        // Yes removes F-2 from grid and file; No keeps both rows in both.
        QTest::newRow("confirmed") << int(QMessageBox::Yes) << QStringList{"F-1"};
        QTest::newRow("refused") << int(QMessageBox::No) << QStringList{"F-1", "F-2"};
    }

    void deletedRowIsGoneFromTheFile()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, codesLeft);
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        // Answers the delete question with the row's button and records its text.
        QuestionAnswerer question{QMessageBox::StandardButton(answer)};
        QStringList shown;
        chooseEntry(fixture, QStringLiteral("N8"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            clickCell(grid, 1, Column::Description);
            // Ctrl+Delete on the second row asks before deleting. The file is read after the
            // editor has closed, and it must agree with the grid.
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            shown = columnTexts(grid, Column::Code);
        });
        QCOMPARE(question.texts, QStringList{QStringLiteral("Удалить запись?")});
        QCOMPARE(shown, codesLeft);
        QStringList stored;
        for (const QVariantList &row : file.rows(QStringLiteral("SELECT code FROM flow ORDER BY id")))
            stored << row[0].toString();
        QCOMPARE(stored, codesLeft);
    }

    void badValueIsRefusedAndTheRowStaysInEditing_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The brand limit is enforced by the table's CHECK constraint, whose message is shown with
        // a full stop at the end.
        QTest::newRow("brand of 21 letters") << int(Column::Brand) << QString(21, QLatin1Char('b'))
                                             << "CHECK constraint failed: length(brand) <= 20.";
        // Letters cannot be typed into a number (numberColumnsTakeOnlyNumbers);
        // what the number characters alone make is read by the one reader.
        QTest::newRow("exponent without digits in the price") << int(Column::Euro) << "12e"
                                                               << "'12e' is not a valid floating point value.";
        QTest::newRow("two separators in the price") << int(Column::Euro) << "1,2,5"
                                                     << "'1,2,5' is not a valid floating point value.";
    }

    void badValueIsRefusedAndTheRowStaysInEditing()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        // The whole motor table before editing, compared after the refusal and again at the end.
        const QString before = motorDump(file);
        MessageBoxWatcher boxes;
        QString afterRefusal;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            EditorTableModel *model = editor->tableModel();
            QLineEdit *cellEditor = typeIntoCell(grid, 2, column, typed);
            QVERIFY(cellEditor);
            // Down tries to leave row 2, which stores it. The refusal shows one box and keeps row
            // 2 current and in editing, with the typed text still in the cell.
            QTest::keyClick(cellEditor, Qt::Key_Down);
            QTRY_COMPARE(boxes.texts().size(), 1);
            QTRY_COMPARE(grid->currentIndex().row(), 2);
            QVERIFY(model->isEditing());
            QCOMPARE(cell(grid, 2, column), typed);
            afterRefusal = motorDump(file);
            // Leaving again is refused again; Esc gives the row back.
            QTest::keyClick(grid, Qt::Key_Up);
            QTRY_COMPARE(boxes.texts().size(), 2);
            QTRY_COMPARE(grid->currentIndex().row(), 2);
            // Esc drops the row's edit, while the editor itself stays open.
            QTest::keyClick(grid, Qt::Key_Escape);
            QVERIFY(!model->isEditing());
            QVERIFY(editor->isVisible());
            // With the edit dropped, Up leaves the row normally.
            QTest::keyClick(grid, Qt::Key_Up);
            QCOMPARE(grid->currentIndex().row(), 1);
        });
        QCOMPARE(boxes.texts().value(0), message);
        QCOMPARE(boxes.titles().value(0), QStringLiteral("Кварцон"));
        // Two refusals in all, both carrying the same database message and the program's title.
        QCOMPARE(boxes.texts().size(), 2);
        // Nothing reached the file, neither at the refusal nor by the end.
        QCOMPARE(afterRefusal, before);
        QCOMPARE(motorDump(file), before);
    }

    // Two people edit the first motor: the other one's editor stores first,
    // then the user, in the editor's own window, leaves the row.
    void rowChangedByAnotherUserIsRefusedUntilReadAgain_data()
    {
        QTest::addColumn<int>("otherColumn");
        QTest::addColumn<QString>("otherTyped");
        QTest::addColumn<QString>("otherDescription");
        QTest::addColumn<double>("otherPrice");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("onServer");
        // Each case runs once on the SQLite file and once on the server; the suffix keeps the row
        // names unique.
        for (const bool server : {false, true}) {
            const auto name = [server](const char *text) {
                return QByteArray(text) + (server ? " (server)" : "");
            };
            // The other user changes the description, while the user's own change is the price.
            QTest::newRow(name("another column")) << int(Column::Description) << QStringLiteral("Чужая правка")
                                                  << QStringLiteral("Чужая правка") << 80.5 << true << server;
            // Both change the price: the other's 60 is stored first, and the user's 55 is refused.
            QTest::newRow(name("the same column")) << int(Column::Euro) << QStringLiteral("60")
                                                   << QStringLiteral("АИР71А4 0,55 кВт 1400") << 60.0 << true << server;
            // A change of letter case alone still counts as a change made elsewhere.
            QTest::newRow(name("letter case only"))
                << int(Column::Description) << QStringLiteral("аир71а4 0,55 кВт 1400")
                << QStringLiteral("аир71а4 0,55 кВт 1400") << 80.5 << true << server;
            // -1 means the other user stores nothing, so leaving the row succeeds at once.
            QTest::newRow(name("nothing changed")) << -1 << QString() << QStringLiteral("АИР71А4 0,55 кВт 1400")
                                                   << 80.5 << false << server;
        }
    }

    void rowChangedByAnotherUserIsRefusedUntilReadAgain()
    {
        QFETCH(int, otherColumn);
        QFETCH(QString, otherTyped);
        QFETCH(QString, otherDescription);
        QFETCH(double, otherPrice);
        QFETCH(bool, refused);
        QFETCH(bool, onServer);
        // Rows on the server need a running server.
        if (onServer)
            KVARTSON_REQUIRE_SERVER();
        ProgramFixture fixture(QString(), onServer ? CatalogueLocation::Engine::PostgreSQL
                                                   : CatalogueLocation::Engine::SQLite);
        const OtherUser file(fixture);
        const QString select = QStringLiteral("SELECT description, euro FROM motor WHERE id = 1");
        // Precondition: the first motor as both users read it.
        QCOMPARE(file.rows(select), (QList<QVariantList>{{QStringLiteral("АИР71А4 0,55 кВт 1400"), 80.5}}));
        MessageBoxWatcher boxes;
        QList<QVariantList> afterRefusal;
        QString shownAfterEsc;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            EditorTableModel *model = editor->tableModel();
            // The other user's editor, on a connection of its own, read the
            // table when this one did.
            EditorTableModel other;
            // Loaded while the user's editor is open, so both hold the same row as read.
            other.load(file.database(), QStringLiteral("motor"));
            QLineEdit *cellEditor = typeIntoCell(grid, 0, Column::Euro, QStringLiteral("55"));
            QVERIFY(cellEditor);
            // Tab keeps the user's row in editing without storing it.
            QTest::keyClick(cellEditor, Qt::Key_Tab);
            if (otherColumn >= 0) {
                // The other user's edit is stored before the user leaves the row.
                QVERIFY(other.setData(other.index(0, otherColumn), otherTyped));
                other.store();
            }
            // Leaving the row tries to store the price 55 over a row that no longer matches what
            // was read.
            QTest::keyClick(grid, Qt::Key_Down);
            if (!refused) {
                QCOMPARE(grid->currentIndex().row(), 1);
                QVERIFY(!model->isEditing());
                return;
            }
            QTRY_COMPARE(boxes.texts().size(), 1);
            QTRY_COMPARE(grid->currentIndex().row(), 0);
            QVERIFY(model->isEditing());
            QVERIFY(model->isChangedElsewhere());
            QCOMPARE(cell(grid, 0, Column::Euro), QStringLiteral("55"));
            // What the file holds right after the refusal; it is checked once the editor has
            // closed.
            afterRefusal = file.rows(select);
            // Leaving again is refused again: the row is still as it was read.
            QTest::keyClick(grid, Qt::Key_Down);
            QTRY_COMPARE(boxes.texts().size(), 2);
            QTRY_COMPARE(grid->currentIndex().row(), 0);
            // Esc reads the row again; an edit of what is stored now goes in.
            QTest::keyClick(grid, Qt::Key_Escape);
            QVERIFY(!model->isEditing());
            // The re-read row as shown: description and price, the price with two decimals.
            shownAfterEsc = cell(grid, 0, Column::Description) + QLatin1Char('|') + cell(grid, 0, Column::Euro);
            cellEditor = typeIntoCell(grid, 0, Column::Euro, QStringLiteral("55"));
            QVERIFY(cellEditor);
            // After the re-read, the same 55 goes in when the row is left.
            QTest::keyClick(cellEditor, Qt::Key_Down);
            QCOMPARE(grid->currentIndex().row(), 1);
            QVERIFY(!model->isEditing());
        });
        // The other user's description survives, and the price is the user's 55.
        QCOMPARE(file.rows(select), (QList<QVariantList>{{otherDescription, 55.0}}));
        if (!refused) {
            QVERIFY(boxes.texts().isEmpty());
            return;
        }
        const QString message = QStringLiteral("Запись изменена другим пользователем. "
                                               "Отмените правку (Esc), чтобы перечитать её.");
        // The same refusal text for both attempts to leave the row.
        QCOMPARE(boxes.texts(), (QStringList{message, message}));
        QCOMPARE(boxes.titles().value(0), QStringLiteral("Кварцон"));
        // The first store was never overwritten.
        QCOMPARE(afterRefusal, (QList<QVariantList>{{otherDescription, otherPrice}}));
        // After Esc the grid shows the other user's values, the price formatted like the grid with
        // two decimals in the locale, so 60 shows as "60,00" and 80.5 as "80,50".
        QCOMPARE(shownAfterEsc, otherDescription + QLatin1Char('|') + QLocale().toString(otherPrice, 'f', 2));
    }

    void rowDeletedByAnotherUserIsReportedAndGoesOnEsc()
    {
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        MessageBoxWatcher boxes;
        QStringList codesAfterEsc;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            // Row 1 of the grid is the motor with id 2.
            QLineEdit *cellEditor = typeIntoCell(grid, 1, Column::Euro, QStringLiteral("55"));
            QVERIFY(cellEditor);
            QTest::keyClick(cellEditor, Qt::Key_Tab);
            // Deleted through the other connection while the user's row is still in editing.
            file.rows(QStringLiteral("DELETE FROM motor WHERE id = 2"));
            QTest::keyClick(grid, Qt::Key_Down);
            QTRY_COMPARE(boxes.texts().size(), 1);
            QTRY_COMPARE(grid->currentIndex().row(), 1);
            QTest::keyClick(grid, Qt::Key_Escape);
            QVERIFY(!editor->tableModel()->isEditing());
            codesAfterEsc = columnTexts(grid, Column::Code);
        });
        // The refusal reports that the row cannot be found.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Row cannot be located for updating. "
                                                           "Some values may have been changed since it was last read.")});
        // Esc removes the vanished M-150 from the grid, and the file keeps five motors.
        QCOMPARE(codesAfterEsc, (QStringList{"M-055", "M-075", "M-000", "DC-22", "M-220"}));
        QCOMPARE(file.value(QStringLiteral("SELECT count(*) FROM motor")).toInt(), 5);
    }

    void movedAndResizedColumnsStaySoForTheRun()
    {
        ProgramFixture fixture;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [](CatalogueEditor *editor) {
            QHeaderView *header = gridOf(editor)->horizontalHeader();
            // In the motor editor, Euro is moved to the front and Code is resized.
            header->moveSection(header->visualIndex(Column::Euro), 0);
            header->resizeSection(Column::Code, 200);
        });
        // Opening the pump editor keeps the moved and resized columns, and the header still fills
        // the viewport.
        chooseEntry(fixture, QStringLiteral("N4"), Password, [](CatalogueEditor *editor) {
            QHeaderView *header = gridOf(editor)->horizontalHeader();
            QCOMPARE(header->visualIndex(Column::Euro), 0);
            QCOMPARE(header->sectionSize(Column::Code), 200);
            QCOMPARE(header->length(), gridOf(editor)->viewport()->width());
        });
    }

    // Closing with a row in editing asks; a cell still open counts as typed.
    void closingAsksAboutThePendingEdit_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cellOpen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("staysOpen");
        // When "cellOpen" is false, the cell editor is closed with Return first, so that only the
        // row is in editing.
        QTest::newRow("no discards") << int(QMessageBox::No) << false << "1" << false << false;
        QTest::newRow("no discards an open cell") << int(QMessageBox::No) << true << "1" << false << false;
        QTest::newRow("yes stores") << int(QMessageBox::Yes) << false << "1" << true << false;
        QTest::newRow("yes stores an open cell") << int(QMessageBox::Yes) << true << "1" << true << false;
        // Cancel keeps the window whatever was typed. Yes with "12e", which the number reader
        // refuses, fails to store and keeps the window with its edit.
        QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << false << "1" << false << true;
        QTest::newRow("yes with a refused value keeps the window") << int(QMessageBox::Yes) << false
                                                                   << "12e" << false << true;
    }

    void closingAsksAboutThePendingEdit()
    {
        QFETCH(int, answer);
        QFETCH(bool, cellOpen);
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QFETCH(bool, staysOpen);
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        const QString before = motorDump(file);
        // Error boxes are answered here; the question is left to the answerer.
        QStringList errors;
        // Closes each visible critical box with OK and records its text, leaving question boxes to
        // the QuestionAnswerer.
        QTimer errorCloser;
        connect(&errorCloser, &QTimer::timeout, this, [&errors] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible() && box->icon() == QMessageBox::Critical) {
                    errors << box->text();
                    box->done(QMessageBox::Ok);
                }
            }
        });
        errorCloser.start(20);
        QStringList questions;
        // Declared outside the callback, so an answerer created inside it lives until after
        // chooseEntry returns.
        std::unique_ptr<QuestionAnswerer> finally;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            QLineEdit *cellEditor = typeIntoCell(grid, 0, Column::Euro, typed);
            QVERIFY(cellEditor);
            if (!cellOpen) {
                // Return commits the cell, after which the row shows as in editing.
                QTest::keyClick(cellEditor, Qt::Key_Return);
                QTRY_VERIFY(editor->tableModel()->isEditing());
            }
            {
                // The answerer lives only for this block, so it answers the question that close()
                // raises and nothing later.
                QuestionAnswerer answerer{QMessageBox::StandardButton(answer)};
                editor->close();
                questions = answerer.texts;
            }
            QCOMPARE(editor->isVisible(), staysOpen);
            if (staysOpen) {
                QVERIFY(editor->tableModel()->isEditing());
                QCOMPARE(cell(grid, 0, Column::Euro), typed);
                // The fixture closes the window at the end; this time without storing.
                finally = std::make_unique<QuestionAnswerer>(QMessageBox::No);
            }
        });
        finally.reset();
        // Exactly one question in every row.
        QCOMPARE(questions, QStringList{QStringLiteral("Сохранить изменения?")});
        // An error box appears only in the refused-value row, where Yes tried to store "12e".
        QCOMPARE(errors.size(), staysOpen && answer == QMessageBox::Yes ? 1 : 0);
        if (stored)
            QCOMPARE(file.rows(QStringLiteral("SELECT euro FROM motor WHERE id = 1")).value(0).value(0).toDouble(), 1.0);
        else
            QCOMPARE(motorDump(file), before);
    }

    void closingWithoutChangesAsksNothing()
    {
        ProgramFixture fixture;
        // Cancel would keep the window open if a question came; with no change, no question should
        // come.
        QuestionAnswerer answerer(QMessageBox::Cancel);
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            // Clicking a cell alone does not start an edit.
            clickCell(gridOf(editor), 1, Column::Euro);
        });
        QVERIFY(answerer.texts.isEmpty());
    }

    void configuratorSeesAChangeOnlyWhenItsDatasetIsOpenedAgain()
    {
        ProgramFixture fixture;
        Dataset *motor = fixture.main()->catalogue()->dataset(QStringLiteral("motor"));
        // The configurator's own motor dataset, searched by id, apart from the editor's.
        auto priceOfFirstMotor = [motor] { return motor->valueAt(motor->findRow(QStringLiteral("id"), 1), QStringLiteral("euro")).toDouble(); };
        QCOMPARE(priceOfFirstMotor(), 80.5);
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            QLineEdit *cellEditor = typeIntoCell(grid, 0, Column::Euro, QStringLiteral("55"));
            QTest::keyClick(cellEditor, Qt::Key_Down);
            QVERIFY(!editor->tableModel()->isEditing());
        });
        // Still the old price after the editor has stored 55.
        QCOMPARE(priceOfFirstMotor(), 80.5);
        // Closing and opening the dataset reads the file again.
        motor->close();
        motor->open();
        QCOMPARE(priceOfFirstMotor(), 55.0);
    }

    void tableThatCannotBeOpenedIsReported()
    {
        ProgramFixture fixture;
        {
            // The reader lives only in this block, so its connection is gone before the program
            // opens the entry.
            FileReader file(fixture.cataloguePath());
            file.rows(QStringLiteral("DROP TABLE plug"));
        }
        MessageBoxWatcher boxes;
        bool opened = false;
        // The editor never opens; the database's error is shown in a box with the program's title.
        chooseEntry(fixture, QStringLiteral("N12"), Password, [&](CatalogueEditor *) { opened = true; });
        QVERIFY(!opened);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("no such table: plug.")});
        QCOMPARE(boxes.titles(), QStringList{QStringLiteral("Кварцон")});
        QVERIFY(!fixture.main()->catalogue()->dataset(QStringLiteral("edit"))->isOpen());
    }

    // The tool bar stores or drops the row in editing where it is, a cell
    // still open included; "Найти" opens the search.
    void toolBarStoresOrDropsTheRowInEditing()
    {
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        const QString before = motorDump(file);
        QStringList texts;
        QString afterStoring;
        QString afterDropping;
        QString descriptionAfterDropping;
        bool findShown = false;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            auto *toolBar = editor->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
            // The tool bar's actions in order, separators skipped.
            for (QAction *action : toolBar->actions()) {
                if (!action->isSeparator())
                    texts << action->objectName() + QLatin1Char(' ') + action->text();
            }
            // Looks the action up as a child of the tool bar first, then among its actions, since
            // an action added to it need not be its child.
            const auto trigger = [toolBar](const char *name) {
                QAction *action = toolBar->findChild<QAction *>(QLatin1String(name));
                if (!action) {
                    for (QAction *candidate : toolBar->actions()) {
                        if (candidate->objectName() == QLatin1String(name))
                            action = candidate;
                    }
                }
                QVERIFY(action);
                // Clicks the tool bar button for the action, as a user would.
                QTest::mouseClick(toolBar->widgetForAction(action), Qt::LeftButton);
            };
            CatalogueGrid *grid = gridOf(editor);
            EditorTableModel *model = editor->tableModel();
            // The euro cell is left open, and "Сохранить строку" must store it anyway.
            QVERIFY(typeIntoCell(grid, 0, Column::Euro, QStringLiteral("55")));
            trigger("N_saveRow");
            QVERIFY(!model->isEditing());
            // Storing keeps the current row where it is.
            QCOMPARE(grid->currentIndex().row(), 0);
            afterStoring = motorDump(file);

            QLineEdit *field = typeIntoCell(grid, 1, Column::Description, QStringLiteral("Другой"));
            // Return closes the cell, leaving row 1 in editing.
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY(model->isEditing());
            // "Отменить правку" drops the edit without storing it.
            trigger("N_cancelRow");
            QVERIFY(!model->isEditing());
            descriptionAfterDropping = cell(grid, 1, Column::Description);
            afterDropping = motorDump(file);

            trigger("N_find");
            auto *find = editor->findChild<QDialog *>(QStringLiteral("FindDialog"));
            findShown = find && find->isVisible();
        });
        // Exactly these three actions, in this order.
        QCOMPARE(texts, (QStringList{"N_find Найти", "N_saveRow Сохранить строку", "N_cancelRow Отменить правку"}));
        QVERIFY(afterStoring != before);
        QCOMPARE(file.value(QStringLiteral("SELECT euro FROM motor WHERE id = 1")).toDouble(), 55.0);
        // Dropping the second row's edit changed nothing in the file after the first edit was
        // stored.
        QCOMPARE(afterDropping, afterStoring);
        QCOMPARE(descriptionAfterDropping, QStringLiteral("АИР80В4 1,5 кВт 1400"));
        QVERIFY(findShown);
    }

    // A row with edits not yet stored is painted apart from the others until
    // it is stored or its edit dropped.
    void rowWithUnstoredEditsIsMarked()
    {
        ProgramFixture fixture;
        QList<bool> amber;
        QStringList marks;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            // Grabs the viewport and reads a pixel near the right edge of row 2's brand cell. It
            // records whether red exceeds blue by more than 40, and the row's vertical header
            // text.
            const auto look = [&] {
                // A cell of the row away from the focused one, past its text.
                const QRect brand = grid->visualRect(grid->model()->index(2, Column::Brand));
                const QColor colour =
                    grid->viewport()->grab().toImage().pixelColor(brand.right() - 2, brand.center().y());
                amber << (colour.red() > colour.blue() + 40);
                marks << grid->model()->headerData(2, Qt::Vertical).toString();
            };
            // First sample: the row is current but not edited.
            clickCell(grid, 2, Column::Euro);
            look();
            QLineEdit *field = typeIntoCell(grid, 2, Column::Euro, QStringLiteral("7"));
            // Return closes the cell, so the row is in editing for the second sample.
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY(editor->tableModel()->isEditing());
            look();
            // Esc drops the edit before the third sample.
            QTest::keyClick(grid, Qt::Key_Escape);
            look();
        });
        QCOMPARE(amber, (QList<bool>{false, true, false}));
        // The vertical header shows "✎" only while the row has edits not yet stored.
        QCOMPARE(marks, (QStringList{QString(), QStringLiteral("✎"), QString()}));
    }

    // Letters never reach a number column; a typed full stop is the
    // separator; what is left is read by the one number reader.
    void numberColumnsTakeOnlyNumbers()
    {
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        QString priceShown;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            // Letters are dropped as they are typed, and the full stop turns into a comma, so
            // "1x2a.5b" leaves "12,5".
            QLineEdit *field = typeIntoCell(gridOf(editor), 0, Column::Euro, QStringLiteral("1x2a.5b"));
            QVERIFY(field);
            priceShown = field->text();
            // Down leaves the row and stores 12,5.
            QTest::keyClick(field, Qt::Key_Down);
        });
        QCOMPARE(priceShown, QStringLiteral("12,5"));
        QCOMPARE(file.value(QStringLiteral("SELECT euro FROM motor WHERE id = 1")).toDouble(), 12.5);

        // A whole-number column takes no separator either.
        MessageBoxWatcher boxes;
        QString typeShown;
        chooseEntry(fixture, QStringLiteral("N14"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            // The whole-number column drops letters and the comma too but keeps the minus, so
            // "x1,5-2" becomes "15-2".
            QLineEdit *field = typeIntoCell(grid, 0, Column::IdType, QStringLiteral("x1,5-2"));
            QVERIFY(field);
            typeShown = field->text();
            QTest::keyClick(field, Qt::Key_Down);
            // "15-2" is refused by the integer reader with one box, and Esc drops the edit.
            QTRY_COMPARE(boxes.texts().size(), 1);
            QTest::keyClick(grid, Qt::Key_Escape);
        });
        QCOMPARE(typeShown, QStringLiteral("15-2"));
        QCOMPARE(boxes.texts(), QStringList(QStringLiteral("'15-2' is not a valid integer value.")));
        // The first control's stored type stays 0.
        QCOMPARE(file.value(QStringLiteral("SELECT id_type FROM control WHERE id = 1")).toInt(), 0);
    }

    void typeColumnsShowNamesAndStoreKeys_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<int>("stored");
        // Per entry: the table, the name shown for the first row's type, the list offered (an
        // empty item first), the name picked, and the key the file then holds.
        QTest::newRow("motor: motortype.id named by its type") << "N3" << "motor" << "380 В"
            << QStringList{"", "380 В", "220 В", "24 В", "12 В"} << "24 В" << 3;
        QTest::newRow("pump: pumptype.type named by its description") << "N4" << "pump" << "Группа 1"
            << QStringList{"", "Группа 1", "Группа 2"} << "Группа 2" << 20;
        QTest::newRow("tankall: tanktype.id named by its type") << "N6" << "tankall" << "Горизонтальный"
            << QStringList{"", "Горизонтальный", "Горизонтальный с уровнем", "Вертикальный", "Без бака"}
            << "Без бака" << 5;
    }

    void typeColumnsShowNamesAndStoreKeys()
    {
        QFETCH(QString, action);
        QFETCH(QString, table);
        QFETCH(QString, shown);
        QFETCH(QStringList, offered);
        QFETCH(QString, picked);
        QFETCH(int, stored);
        ProgramFixture fixture;
        FileReader file(fixture.cataloguePath());
        QString shownBefore;
        QStringList listed;
        QString shownAfter;
        chooseEntry(fixture, action, Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            shownBefore = cell(grid, 0, Column::IdType);
            clickCell(grid, 0, Column::IdType);
            // F2 on a type cell opens a combo box named "typeList" in the viewport, not a line
            // edit.
            QTest::keyClick(grid, Qt::Key_F2);
            auto *types = grid->viewport()->findChild<QComboBox *>(QStringLiteral("typeList"));
            QVERIFY(types && types->isVisible());
            for (int item = 0; item < types->count(); ++item)
                listed << types->itemText(item);
            // The combo starts on the current type's name.
            QCOMPARE(types->currentText(), shown);
            types->setCurrentIndex(types->findText(picked));
            // Return commits the picked name, and the row is now in editing.
            QTest::keyClick(types, Qt::Key_Return);
            QTRY_VERIFY(editor->tableModel()->isEditing());
            shownAfter = cell(grid, 0, Column::IdType);
            // Down leaves the row and stores the key, while the grid shows the name.
            QTest::keyClick(grid, Qt::Key_Down);
            QVERIFY(!editor->tableModel()->isEditing());
        });
        QCOMPARE(shownBefore, shown);
        QCOMPARE(listed, offered);
        QCOMPARE(shownAfter, picked);
        QCOMPARE(file.value(QStringLiteral("SELECT id_type FROM %1 WHERE id = 1").arg(table)).toInt(), stored);
    }

    void searchDialogFindsTextInTheGrid()
    {
        ProgramFixture fixture;
        MessageBoxWatcher boxes;
        QList<QPoint> found;
        chooseEntry(fixture, QStringLiteral("N3"), Password, [&](CatalogueEditor *editor) {
            CatalogueGrid *grid = gridOf(editor);
            // The search starts from the type cell of the first row.
            clickCell(grid, 0, Column::IdType);
            // Ctrl+F opens the search dialog.
            QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
            auto *dialog = editor->findChild<QDialog *>(QStringLiteral("FindDialog"));
            QVERIFY(dialog && dialog->isVisible());
            auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("FindText"));
            auto *next = dialog->findChild<QPushButton *>(QStringLiteral("FindNext"));
            // Lower-case text that matches brand cells written in capitals.
            typeText(text, QStringLiteral("вэмз"));
            // Four "FindNext" clicks visit the matching cells in turn, rows 2, 3 and 5 of the
            // brand column, then go back to row 2.
            for (int i = 0; i < 4; ++i) {
                QTest::mouseClick(next, Qt::LeftButton);
                found << QPoint(grid->currentIndex().column(), grid->currentIndex().row());
            }
            text->clear();
            typeText(text, QStringLiteral("нет такого"));
            // Return in the text field searches too; with no match, one box reports the text in
            // quotes.
            QTest::keyClick(text, Qt::Key_Return);
        });
        const int brand = Column::Brand;
        QCOMPARE(found, (QList<QPoint>{{brand, 2}, {brand, 3}, {brand, 5}, {brand, 2}}));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Текст «нет такого» не найден")});
    }
};

QTEST_MAIN(CatalogueEditorTest)
#include "tst_catalogueeditor.moc"
