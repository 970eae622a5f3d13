/*
 * Drives the configurator page the way a user does and checks what saving and opening a
 * configuration file do to it. Each case starts from the ProgramTest fixture, with the rows of
 * extraRows added to its catalogue. Widgets are found by object name under TabSheet1 and changed
 * through real mouse clicks and list picks. Files are saved with ConfigurationCommands::saveAs,
 * opened with openFile while a MessageBoxWatcher collects the boxes shown, and written by hand
 * through IniFile::encode with CRLF line ends. Results are read back three ways: a text snapshot
 * of every list and box, SQL rows from userplate and uservalve, and the raw bytes of the .hpk
 * file.
 */
#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "config_files/inifile.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/testserver.h"
#include "support/valvegroupsteps.h"
#include "support/userinput.h"
#include "support/testfiles.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// A second valve maker's valve at 220 V and a plate out of the dialog's list
// but in the full plate table.
const char *const extraRows = R"(
INSERT INTO subplate (id, id_type, brand, code, description, euro, stock, idbrand) VALUES
    (8, 0, 'К', 'SP-2', 'Плита двухместная', 30, 1, 1);
INSERT INTO subplateall (id, id_type, brand, code, description, euro, stock, idbrand) VALUES
    (8, 0, 'К', 'SP-2', 'Плита двухместная', 30, 1, 1);
)";

} // namespace

// The configuration on the "Конфигуратор" page saved and opened again, as a
// user does it: set the page by hand, save, change the page, open the file,
// and find the same unit, with every rule run as after the user's choices.
class ConfigurationPageTest : public ProgramTest
{
    Q_OBJECT

public:
    // The SQL is handed to the base fixture, so every case here starts with plate 8 (SP-2, "Плита
    // двухместная") in both subplate and subplateall, beside the fixture's own rows.
    ConfigurationPageTest() : ProgramTest(QString::fromUtf8(extraRows)) {}

private:

    // The other finders search only below this widget, so a list or box is found only if it lives
    // on the TabSheet1 page.
    QWidget *page() const { return fixture->find<QWidget>(QStringLiteral("TabSheet1")); }
    LookupList *list(const char *name) const { return page()->findChild<LookupList *>(QLatin1String(name)); }
    QCheckBox *box(const char *name) const { return page()->findChild<QCheckBox *>(QLatin1String(name)); }
    // Every file of a case sits in the fixture's working directory. "first" becomes "<working
    // directory>/first", and saveAs is expected to add ".hpk", since the tests read back
    // "first.hpk".
    QString path(const QString &name) const { return QDir(fixture->workingDirectory()).filePath(name); }
    // Save and open are driven through this object with a path already chosen, so no file dialog
    // has to be answered.
    ConfigurationCommands *commands() const { return fixture->main()->configurationCommands(); }

    static void click(QCheckBox *checkBox)
    {
        // A real mouse click, 8 pixels from the left edge at mid height, so the box toggles
        // through the same signals a user's click sends rather than through setChecked.
        QTest::mouseClick(checkBox, Qt::LeftButton, Qt::NoModifier, QPoint(8, checkBox->height() / 2));
    }

    // The page set by hand, one way per data row.
    void setUpPage(const QString &unit)
    {
        // This row leaves the page as it started, so its save records the start-up state.
        if (unit == QLatin1String("as the program starts"))
            return;
        // The vertical tank comes first because the gauge list is picked only after CheckBox7
        // turns the gauge on.
        if (unit == QLatin1String("vertical tank")) {
            pick(list("DBLookupComboboxEh7"), QStringLiteral("Вертикальный"));
            click(box("CheckBox7"));
            pick(list("DBLookupComboboxEh10"), QStringLiteral("Манометр 0-250 бар"));
            return;
        }
        // A whole unit: every list and box away from its start.
        pick(list("DBLookupComboboxEh1"), QStringLiteral("24 В"));
        // The lists are picked top to bottom, as a user would. The block rows of
        // openingSetsThePage show the page turning lists off after the choices above them: with
        // unloading off, the valve and coil lists are off.
        pick(list("DBLookupComboboxEh2"), QStringLiteral("Двигатель 24 В 2,2 кВт"));
        pick(list("DBLookupComboboxEh3"), QStringLiteral("Стартер 24 В усиленный"));
        pick(list("DBLookupComboboxEh4"), QStringLiteral("Группа 2"));
        pick(list("DBLookupComboboxEh5"), QStringLiteral("Насос 8 см3/об"));
        // "С разгрузкой" is checked from the start.
        pick(list("DBLookupComboboxEh6"), QStringLiteral("Клапан разгрузки с электромагнитом"));
        pick(list("DBLookupComboboxEh14"), QStringLiteral("Катушка 220 В"));
        pick(list("DBLookupComboboxEh7"), QStringLiteral("Горизонтальный с уровнем"));
        // The saved bytes checked below expect [filter] enable=0 after this single click.
        click(box("CheckBox4"));
        click(box("CheckBox2"));
        pick(list("DBLookupComboboxEh9"), QStringLiteral("Дроссель 2"));
        click(box("CheckBox3"));
        click(box("CheckBox7"));
        pick(list("DBLookupComboboxEh10"), QStringLiteral("Манометр 0-400 бар"));
        click(box("CheckBox8"));
        pick(list("DBLookupComboboxEh13"), QStringLiteral("Пульт выносной"));
        click(box("CheckBox10"));
        // Plate 8 goes in first with quantity 2, then plate 7 with quantity 1, so the file lists
        // p1=8 and p2=7.
        addPlate(*fixture, QStringLiteral("Плита двухместная"), QStringLiteral("2"));
        addPlate(*fixture, QStringLiteral("Плита промежуточная Ду6"), QStringLiteral("1"));
        // A row without a quantity, as an older program's file leaves one.
        QSqlQuery emptied(fixture->main()->catalogue()->database());
        // Id 7 is the second plate (SP-1). Its quantity is cleared in the database directly, and
        // the dataset is requeried so the page sees the NULL. Opening later reports it as "плита,
        // строка 2: количество 0".
        QVERIFY(emptied.exec(QStringLiteral("UPDATE userplate SET kol = NULL WHERE id = 7")));
        fixture->main()->catalogue()->dataset(QStringLiteral("userplate"))->requery();
        // The 220 V valve is added first, so the file begins with v1=2, vk1=3, vv1=220 В.
        addValve(*fixture, QStringLiteral("Duplomatic"), QStringLiteral("220 В"), QStringLiteral("V-2"), QStringLiteral("3"));
        addValve(*fixture, QStringLiteral("Argo"), QStringLiteral("24 В"), QStringLiteral("V-1"), QStringLiteral("1"));
    }

    // Choices away from any saved unit, so that opening has work to do.
    void changePage()
    {
        // Changes the voltage, the tank and the valve-and-plate group, so the shown state differs
        // from every data row's saved unit.
        pick(list("DBLookupComboboxEh1"), QStringLiteral("12 В"));
        pick(list("DBLookupComboboxEh7"), QStringLiteral("Без бака"));
        click(box("CheckBox10"));
    }

    // A configuration file as a hand or another program wrote it.
    void writeFile(const QString &name, const QString &text)
    {
        // The hand-written text uses "\n". It is copied before replace, which works in place, and
        // turned into CRLF. It is then encoded as IniFile encodes, so a file reads as if the
        // program had written it.
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(IniFile::encode(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))));
    }

    // Opens the file as "Открыть" does after its dialog; returns the texts
    // of the message boxes it showed.
    QStringList open(const QString &name)
    {
        // The watcher exists before openFile runs, so it catches every box the open shows.
        MessageBoxWatcher boxes;
        commands()->openFile(path(name));
        // Runs anything the open posted to the event loop before the texts are read.
        QCoreApplication::processEvents();
        return boxes.texts();
    }

    // Returns each result row as its fields joined by '|', with NULL written as "NULL": id 7, code
    // SP-1, quantity NULL gives "7|SP-1|NULL". A failing statement returns a single entry holding
    // the database error, so a comparison prints the error rather than an empty list.
    QStringList rows(const QString &statement) const
    {
        QSqlQuery query(fixture->main()->catalogue()->database());
        if (!query.exec(statement))
            return {query.lastError().text()};
        QStringList result;
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
            result << fields.join(QLatin1Char('|'));
        }
        return result;
    }

    // What the page shows: every list's text and every box's state.
    QStringList shownState() const
    {
        // Each entry is "name=text" or "name=0/1", with " (off)" added for a disabled widget:
        // "CheckBox3=0 (off)". Whole snapshots are compared in order, while openingSetsThePage
        // looks entries up by name.
        QStringList state;
        for (const char *name : {"DBLookupComboboxEh1", "DBLookupComboboxEh2", "DBLookupComboboxEh3",
                                 "DBLookupComboboxEh4", "DBLookupComboboxEh5", "DBLookupComboboxEh6",
                                 "DBLookupComboboxEh14", "DBLookupComboboxEh7", "DBLookupComboboxEh8",
                                 "DBLookupComboboxEh12", "DBLookupComboboxEh9", "DBLookupComboboxEh11",
                                 "DBLookupComboboxEh10", "DBLookupComboboxEh13"})
            state << QStringLiteral("%1=%2%3").arg(QLatin1String(name), list(name)->text(),
                                                   list(name)->isEnabled() ? QString() : QStringLiteral(" (off)"));
        for (const char *name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6",
                                 "CheckBox7", "CheckBox8", "CheckBox10"})
            state << QStringLiteral("%1=%2%3").arg(QLatin1String(name), QLatin1String(box(name)->isChecked() ? "1" : "0"),
                                                   box(name)->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return state;
    }

private slots:
    // Every case on the catalogue file and on the catalogue server alike.
    void initTestCase_data() { addEngineRows(); }

    void saveOpenSaveGivesTheSameBytes_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::newRow("as the program starts") << "as the program starts";
        QTest::newRow("vertical tank") << "vertical tank";
        QTest::newRow("whole unit") << "whole unit";
    }

    // Saves the page, spoils it, opens the save, then saves again. The page and the bytes must
    // both come back as they were.
    void saveOpenSaveGivesTheSameBytes()
    {
        QFETCH(QString, unit);
        setUpPage(unit);
        // The snapshot and the plate rows are taken before the save, so they describe what the
        // file must restore.
        const QStringList before = shownState();
        const QStringList plates = rows(QStringLiteral("SELECT id, code, kol FROM userplate ORDER BY rowid"));
        commands()->saveAs(path("first"));

        changePage();
        // Without this the equality after opening would prove nothing if changePage had failed to
        // move anything.
        QVERIFY(shownState() != before);
        // The whole unit's second plate has no quantity, and is named.
        QCOMPARE(open(QStringLiteral("first.hpk")),
                 unit == QLatin1String("whole unit")
                     ? QStringList{QStringLiteral("В этих строках количество меньше 1; укажите его («Редактировать»), "
                                                  "иначе строка не войдет в спецификацию:\nплита, строка 2: количество 0")}
                     : QStringList());
        QCOMPARE(shownState(), before);
        // An empty quantity comes back as 0, the rest as saved.
        QCOMPARE(rows(QStringLiteral("SELECT id, code, coalesce(kol, 0) FROM userplate ORDER BY rowid")).size(),
                 plates.size());

        // The second save comes from the page as the open rebuilt it.
        commands()->saveAs(path("second"));
        const QByteArray first = bytesOf(path("first.hpk"));
        // Byte equality covers section and key order, encoding and CRLF line ends, not just the
        // values.
        QCOMPARE(bytesOf(path("second.hpk")), first);
        if (unit == QLatin1String("whole unit")) {
            QVERIFY(first.contains("[tank]\r\ntype=2\r\nvolume=3\r\n"));
            QVERIFY(first.contains("[filter]\r\nenable=0\r\n"));
            QVERIFY(first.contains("[flow]\r\nenable=1\r\ntype=2\r\n"));
            QVERIFY(first.contains("[bracket]\r\nenable=1\r\n"));
            QVERIFY(first.contains("[manometr]\r\nenable=1\r\ntype=18\r\n"));
            QVERIFY(first.contains("[control]\r\nenable=1\r\ntype=1\r\n"));
            QVERIFY(first.contains("[v&p]\r\nenable=1\r\n"));
            // The plate whose quantity was NULL is written as pk2=0.
            QVERIFY(first.contains("[p]\r\ncount=2\r\np1=8\r\npk1=2\r\np2=7\r\npk2=0\r\n"));
            // The valve section holds Cyrillic voltage text, so the expected bytes are encoded the
            // same way as the file.
            QVERIFY(first.contains(IniFile::encode(
                QStringLiteral("[v]\r\ncount=2\r\nv1=2\r\nvk1=3\r\nvv1=220 В\r\nv2=1\r\nvk2=1\r\nvv2=24 В\r\n"))));
        }
    }

    // Opening the unit that is on screen sets every key to the value it has:
    // no rule runs, no list is emptied and filled again.
    void openingTheUnitOnScreenRunsNoRule()
    {
        setUpPage(QStringLiteral("whole unit"));
        commands()->saveAs(path("unit"));
        // QSignalSpy derives from QObject and cannot be copied, so the spies sit in the list
        // behind shared pointers.
        QList<std::shared_ptr<QSignalSpy>> spies;
        // One spy per list on listTextChanged and one per box on toggled. Any emission during the
        // open fails the case.
        for (LookupList *each : page()->findChildren<LookupList *>())
            spies << std::make_shared<QSignalSpy>(each, &LookupList::listTextChanged);
        for (QCheckBox *each : page()->findChildren<QCheckBox *>())
            spies << std::make_shared<QSignalSpy>(each, &QCheckBox::toggled);
        // Only the second plate, which has no quantity, is named.
        QCOMPARE(open(QStringLiteral("unit.hpk")).size(), 1);
        for (const auto &spy : spies)
            QVERIFY2(spy->isEmpty(), spy->signal().constData());
    }

    // The cases of opening a file: the keys a file holds, what the page
    // shows afterwards (lists by text, boxes as 0/1) and what it tells.
    void openingSetsThePage_data()
    {
        // "file" is the hand-written text, "expected" lists only the entries this row checks, and
        // "messages" must equal the box texts exactly.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("messages");

        // Rows whose "messages" is empty expect the open to show no box at all.
        QTest::newRow("same motor type, its motor and coupling decide")
            << "[motor]\nvolt=1\ntype=3\nstarter=0\n[pump]\ngr=1\ntype=1\n[coupling]\ntype=1\n"
            << QStringList{"DBLookupComboboxEh1=380 В", "DBLookupComboboxEh2=АИР71В4 0,75 кВт 1400",
                           "DBLookupComboboxEh12=Муфта 1"}
            << QStringList();
        QTest::newRow("a saved starter is selected again")
            << "[motor]\nvolt=3\ntype=5\nstarter=2\n"
            << QStringList{"DBLookupComboboxEh2=Двигатель 24 В 2,2 кВт", "DBLookupComboboxEh3=Стартер 24 В усиленный"}
            << QStringList();
        QTest::newRow("block type 0 ignores relief valve and coil")
            << "[pump]\ngr=1\n[block]\ntype=0\npoppet=2\ncoil=1\n"
            << QStringList{"CheckBox1=0", "DBLookupComboboxEh6= (off)", "DBLookupComboboxEh14= (off)",
                           "CheckBox2=0 (off)"}
            << QStringList();
        QTest::newRow("relief valve and coil with unloading")
            << "[pump]\ngr=1\n[block]\ntype=1\npoppet=2\ncoil=3\n[flow]\nenable=1\ntype=1\n"
            << QStringList{"CheckBox1=1", "DBLookupComboboxEh6=Клапан разгрузки с электромагнитом",
                           "DBLookupComboboxEh14=Катушка 220 В", "CheckBox2=1", "DBLookupComboboxEh9=Дроссель 1"}
            << QStringList();
        QTest::newRow("vertical tank switches filler cap and feet off")
            << "[tank]\ntype=3\nvolume=30\n[filter]\nenable=1\n[bracket]\nenable=0\n[sapun]\nenable=0\ntype=3\n"
            << QStringList{"DBLookupComboboxEh7=Вертикальный", "DBLookupComboboxEh8=Бак вертикальный 15 л",
                           "CheckBox6=0 (off)", "DBLookupComboboxEh11=Горловина большая (off)", "CheckBox3=0 (off)",
                           "CheckBox4=1"}
            << QStringList();
        QTest::newRow("a level gauge under a plain tank type, as saved before a build")
            << "[tank]\ntype=1\n[manometr]\nenable=1\ntype=19\n"
            << QStringList{"DBLookupComboboxEh7=Горизонтальный", "DBLookupComboboxEh10=Манометр с уровнем"}
            << QStringList();
        QTest::newRow("a level gauge with its tank type")
            << "[tank]\ntype=2\nvolume=3\n[manometr]\nenable=1\ntype=19\n"
            << QStringList{"DBLookupComboboxEh7=Горизонтальный с уровнем", "CheckBox7=1",
                           "DBLookupComboboxEh10=Манометр с уровнем"}
            << QStringList();
        // Values below 1 leave the motor, starter and pump lists empty with no box.
        QTest::newRow("below 1 empties motor, starter and pump without a word")
            << "[motor]\nvolt=3\ntype=-1\nstarter=-5\n[pump]\ngr=1\ntype=-1\n"
            << QStringList{"DBLookupComboboxEh2=", "DBLookupComboboxEh3=", "DBLookupComboboxEh5="} << QStringList();
        // Section and key names are matched regardless of case. Blanks around names and values are
        // ignored. Numbers are read with a "0x", "0X" or "$" hexadecimal prefix as well as in
        // decimal.
        QTest::newRow("hexadecimal, blanks and upper-case names")
            << "[MOTOR]\n VOLT = 0x3 \nType=$5\n[Tank]\nTYPE=0X2\nvolume= 3\n[Manometr]\nEnable=1\ntype=  $11\n"
            << QStringList{"DBLookupComboboxEh1=24 В", "DBLookupComboboxEh2=Двигатель 24 В 2,2 кВт",
                           "DBLookupComboboxEh7=Горизонтальный с уровнем", "DBLookupComboboxEh8=Бак 20 л с уровнем",
                           "CheckBox7=1", "DBLookupComboboxEh10=Манометр 0-250 бар"}
            << QStringList();
        // All unknown keys go into one list in a single box, each labelled by its part and, for
        // plate and valve rows, its row number. That box is followed after a blank line by the
        // quantity message for p3, which has no pk3. The lists that were not found are left empty.
        QTest::newRow("keys the catalogue lacks are skipped and told once")
            << "[motor]\nvolt=1\ntype=99\n[tank]\ntype=1\nvolume=30\n[coupling]\ntype=-1\n"
               "[manometr]\nenable=1\ntype=20\n[v&p]\nenable=1\n[p]\ncount=3\np1=7\npk1=1\np2=99\npk2=1\np3=8\n"
               "[v]\ncount=1\nv1=42\nvk1=1\n"
            << QStringList{"DBLookupComboboxEh2=", "DBLookupComboboxEh8=", "DBLookupComboboxEh12=",
                           "CheckBox7=1", "DBLookupComboboxEh10=", "CheckBox10=1"}
            << QStringList{"В каталоге нет этих записей файла, они пропущены:\n"
                           "электродвигатель: 99\nбак: 30\nмуфта: -1\nманометр: 20\n"
                           "плита, строка 2: 99\nраспределитель, строка 1: 42\n\n"
                           "В этих строках количество меньше 1; укажите его («Редактировать»), иначе строка не войдет в "
                           "спецификацию:\nплита, строка 3: количество 0"};
    }

    // Writes the row's file, opens it and checks the boxes. Each expected entry is then compared
    // with the snapshot entry of the same name.
    void openingSetsThePage()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, messages);
        writeFile(QStringLiteral("hand.hpk"), file);
        QCOMPARE(open(QStringLiteral("hand.hpk")), messages);
        const QStringList state = shownState();
        for (const QString &entry : expected) {
            // The name is the text before the first '='.
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            const auto shown = std::find_if(state.cbegin(), state.cend(),
                                            [&](const QString &s) { return s.startsWith(name + QLatin1Char('=')); });
            QVERIFY(shown != state.cend());
            QCOMPARE(*shown, entry);
        }
    }

    // Rows come back from the catalogue in file order, the first current;
    // a valve row has its maker and voltage text but no id_code until it is
    // edited.
    void restoredRowsComeFromTheCatalogue()
    {
        // The file holds two plates (8 with quantity 4, 7 with none) and two valves (2 with
        // quantity 3 and a voltage, 1 with quantity 1 and no voltage).
        writeFile(QStringLiteral("rows.hpk"),
                  QStringLiteral("[v&p]\nenable=1\n[p]\ncount=2\np1=8\npk1=4\np2=7\n[v]\ncount=2\n"
                                 "v1=2\nvk1=3\nvv1=220 В\nv2=1\nvk2=1\n"));
        // The second plate has no quantity: it is kept, and named.
        QCOMPARE(open(QStringLiteral("rows.hpk")),
                 QStringList{QStringLiteral("В этих строках количество меньше 1; укажите его («Редактировать»), иначе "
                                            "строка не войдет в спецификацию:\nплита, строка 2: количество 0")});
        // The code, description and price are looked up in the catalogue, since the file holds
        // only the id and the quantity.
        QCOMPARE(rows(QStringLiteral("SELECT id, code, description, euro, kol FROM userplate ORDER BY rowid")),
                 QStringList({QStringLiteral("8|SP-2|Плита двухместная|30|4"),
                              QStringLiteral("7|SP-1|Плита промежуточная Ду6|20|0")}));
        // The second valve has no vv2 key, so its volt stays NULL.
        QCOMPARE(rows(QStringLiteral("SELECT id, id_type, code, euro, kol, volt, id_code FROM uservalve ORDER BY rowid")),
                 QStringList({QStringLiteral("2|2|V-2|95|3|220 В|NULL"), QStringLiteral("1|1|V-1|90|1|NULL|NULL")}));
        // The plate grid shows both restored rows.
        auto *plates = page()->findChild<QTableView *>(QStringLiteral("DBGridEh1"));
        QCOMPARE(plates->model()->rowCount(), 2);
        QCOMPARE(fixture->main()->catalogue()->dataset(QStringLiteral("userplate"))->currentRow(), 0);
        QCOMPARE(fixture->main()->catalogue()->dataset(QStringLiteral("uservalve"))->currentRow(), 0);
        // Unlike groupOffLeavesTheListsEmpty, SpeedButton1 is expected enabled once rows are
        // restored.
        QVERIFY(page()->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->isEnabled());
    }

    // With the group off the lists come back open and empty and the buttons
    // stay disabled.
    void groupOffLeavesTheListsEmpty()
    {
        // Turns the group on and adds a plate, so the open has a checked box and a row to undo.
        click(box("CheckBox10"));
        addPlate(*fixture, QStringLiteral("Плита двухместная"), QStringLiteral("1"));
        writeFile(QStringLiteral("off.hpk"), QStringLiteral("[v&p]\nenable=0\n[p]\ncount=1\np1=8\npk1=1\n"));
        QCOMPARE(open(QStringLiteral("off.hpk")), QStringList());
        QVERIFY(!box("CheckBox10")->isChecked());
        // The rows are gone, yet the dataset stays open for the grid.
        QVERIFY(rows(QStringLiteral("SELECT id FROM userplate")).isEmpty());
        QVERIFY(fixture->main()->catalogue()->dataset(QStringLiteral("userplate"))->isOpen());
        QVERIFY(!page()->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->isEnabled());
    }

    // What a save writes for the page as the user left it: each step is
    // "click <box>", "pick <list> <row text>" or "plate <row text>".
    void savingWritesWhatThePageShows_data()
    {
        // "written" need only appear somewhere in the saved file, so each row checks just the
        // sections it concerns.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("written");
        // With unloading off, [block] ends right after type=0 and the next section, [tank],
        // follows.
        QTest::newRow("unloading off: block holds only its type")
            << QStringList{"click CheckBox1"} << QByteArray("[block]\r\ntype=0\r\n[tank]\r\n");
        // No steps: unloading starts on with no relief valve picked, so both the valve and the
        // coil are written as 0.
        QTest::newRow("unloading with no relief valve")
            << QStringList() << QByteArray("[block]\r\ntype=1\r\npoppet=0\r\ncoil=0\r\n");
        QTest::newRow("throttle off empties its list")
            << QStringList{"click CheckBox2", "pick DBLookupComboboxEh9 Дроссель 1", "click CheckBox2"}
            << QByteArray("[flow]\r\nenable=0\r\ntype=0\r\n");
        QTest::newRow("gauge off empties its list")
            << QStringList{"click CheckBox7", "pick DBLookupComboboxEh10 Манометр 0-400 бар", "click CheckBox7"}
            << QByteArray("[manometr]\r\nenable=0\r\ntype=0\r\n");
        // CheckBox3 is turned on first, so the vertical tank has feet to switch off. The saved
        // filler cap type stays 3 while sapun enable is 0.
        QTest::newRow("vertical tank: no filler cap, no feet, the cap's key kept")
            << QStringList{"click CheckBox3", "pick DBLookupComboboxEh7 Вертикальный"}
            << QByteArray("[tank]\r\ntype=3\r\nvolume=30\r\n[filter]\r\nenable=1\r\n[coupling]\r\ntype=0\r\n"
                          "[flow]\r\nenable=0\r\ntype=0\r\n[bracket]\r\nenable=0\r\n[sapun]\r\nenable=0\r\ntype=3\r\n");
        QTest::newRow("another tank of the type keeps the chosen cap")
            << QStringList{"pick DBLookupComboboxEh11 Горловина малая с фильтром", "pick DBLookupComboboxEh8 Бак 10 л"}
            << QByteArray("[sapun]\r\nenable=1\r\ntype=2\r\n");
        QTest::newRow("group on and empty")
            << QStringList{"click CheckBox10"}
            << QByteArray("[v&p]\r\nenable=1\r\n[p]\r\ncount=0\r\n[v]\r\ncount=0\r\n");
        QTest::newRow("group switched off loses its rows")
            << QStringList{"click CheckBox10", "plate Плита двухместная", "click CheckBox10"}
            << QByteArray("[v&p]\r\nenable=0\r\n[p]\r\ncount=0\r\n[v]\r\ncount=0\r\n");
    }

    void savingWritesWhatThePageShows()
    {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, written);
        // The first word is the action and the second the widget. A pick's row text is everything
        // from the third word on, so "Дроссель 1" keeps its blank. A plate's text runs from the
        // second word on, with quantity 1.
        for (const QString &step : steps) {
            const QString action = step.section(QLatin1Char(' '), 0, 0);
            // The finders take const char*, so the name is kept as Latin-1 bytes.
            const QByteArray name = step.section(QLatin1Char(' '), 1, 1).toLatin1();
            if (action == QLatin1String("click"))
                click(box(name.constData()));
            else if (action == QLatin1String("pick"))
                pick(list(name.constData()), step.section(QLatin1Char(' '), 2));
            else
                addPlate(*fixture, step.section(QLatin1Char(' '), 1), QStringLiteral("1"));
        }
        commands()->saveAs(path("unit"));
        const QByteArray bytes = bytesOf(path("unit.hpk"));
        // On failure the whole saved file is printed.
        QVERIFY2(bytes.contains(written), bytes.constData());
        // The last line also ends with CRLF.
        QVERIFY(bytes.endsWith("\r\n"));
    }

    // A list showing typed text that matches no row saves 0, as an empty
    // list does.
    void typedTextMatchingNoRowSavesZero()
    {
        LookupList *remote = list("DBLookupComboboxEh13");
        // The remote list is filled only after CheckBox8 is turned on and a real row is picked.
        click(box("CheckBox8"));
        pick(remote, QStringLiteral("Пульт выносной"));
        remote->setFocus();
        // Selects the picked row's text, so the typed text replaces it rather than adding to it.
        remote->lineEdit()->selectAll();
        typeText(remote, QStringLiteral("Пульт на луне"));
        QCOMPARE(remote->text(), QStringLiteral("Пульт на луне"));
        commands()->saveAs(path("typed"));
        // The text matches no catalogue row, so the control type is written as 0.
        QVERIFY(bytesOf(path("typed.hpk")).contains("[control]\r\nenable=1\r\ntype=0\r\n"));
    }
};

QTEST_MAIN(ConfigurationPageTest)
#include "tst_configurationpage.moc"
