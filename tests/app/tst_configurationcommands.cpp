/*
 * Tests the file menu's save and open commands by driving the main window as a user would. It
 * checks the file dialogs they show, the .hpk name and bytes written, the overwrite question and
 * the refusals, and the quote, meaning the discount and hand-made specification lines, that a
 * saved file brings back on the first build after it is opened. Private helpers click the toolbar
 * buttons and type into the specification window and the line dialog, then read the report lines
 * straight from the catalogue database. Files go into the fixture's working directory through
 * path(), and each slot ending in _data supplies rows for the slot of the same name.
 */
#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "catalogue/lookuplist.h"
#include "catalogue/reportlines.h"
#include "config_files/configurationfile.h"
#include "config_files/inifile.h"
#include "specification/linedialog.h"
#include "specification/specificationwindow.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/testserver.h"
#include "support/testfiles.h"
#include "support/userinput.h"
#include "support/valvegroupsteps.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace kvartson;
using namespace kvartson::test;

// "Файл" → "Сохранить" and "Открыть" as a user meets them: the dialogs, the
// name written, and the files refused without touching the page.
class ConfigurationCommandsTest : public ProgramTest
{
    Q_OBJECT

public:
    ConfigurationCommandsTest() : ProgramTest({}, Start::AsShown) {}

private:

    // Joins a bare file name onto the fixture's working directory, so every file a test creates or
    // expects lies in one place that the directory listings below can check.
    QString path(const QString &name) const { return QDir(fixture->workingDirectory()).filePath(name); }

    // Runs the menu command and, once its dialog is up, hands the dialog to
    // the user's part.
    void runWithDialog(const char *action, const std::function<void(QFileDialog *)> &user)
    {
        // The handler is registered before the action fires because trigger() runs the dialog
        // modally and returns only after it closes. The following QVERIFY fails the test if the
        // action opened no QFileDialog at all.
        const auto dialog = onModal<QFileDialog>(user);
        fixture->find<QAction>(QLatin1String(action))->trigger();
        QVERIFY(dialog.seen());
    }

    SpecificationWindow *specificationWindow() const
    {
        // Found by object name each time, so callers get the same window across repeated builds.
        return fixture->window<SpecificationWindow>(QStringLiteral("f_report"));
    }

    // Reads what the build stored in the catalogue database rather than what the window displays,
    // so the comparisons cover saved data.
    QList<ReportLine> lines() const { return ReportLines(fixture->main()->catalogue()->database()).all(); }

    // "Спецификация" on the page; the window is left open.
    void build()
    {
        QTest::mouseClick(fixture->find<QToolButton>(QStringLiteral("SpeedButton4")), Qt::LeftButton);
        QTRY_VERIFY(specificationWindow()->isVisible());
    }

    void typeDiscount(const QString &text)
    {
        // The old text is selected and deleted first so the typed value replaces it instead of
        // joining it. Return then commits the value to the window.
        QLineEdit *field = specificationWindow()->discountField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        typeText(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // "Добавить позицию" with the line's fields, then "OK".
    void addLine(const QString &description, const QString &code, const QString &kol, const QString &price)
    {
        // Looked up before the click because the dialog already exists and the wait below needs it
        // in order to see it become visible.
        auto *dialog = fixture->window<LineDialog>(QStringLiteral("f_ad"));
        QTest::mouseClick(specificationWindow()->findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        QTRY_VERIFY(dialog->isVisible());
        const std::pair<QLineEdit *, QString> fields[] = {{dialog->descriptionField(), description},
                                                          {dialog->codeField(), code},
                                                          {dialog->quantityField(), kol},
                                                          {dialog->priceField(), price}};
        // Each field is emptied before typing, so values left from the previous line cannot mix
        // into this one.
        for (const auto &[field, text] : fields) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            typeText(field, text);
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
    }

    void closeSpecification()
    {
        // Closes without accepting. The wait keeps the next build from starting while the window
        // is still showing.
        specificationWindow()->reject();
        QTRY_VERIFY(!specificationWindow()->isVisible());
    }

    // What a customer's document shows of the lines.
    static QStringList shown(const QList<ReportLine> &lines)
    {
        QStringList result;
        // The single arg(description, code) call fills %2 and %3 together. The handmade flag is
        // not part of the string, so equal results can still differ in which lines are hand-made,
        // and the tests check that flag separately.
        for (const ReportLine &line : lines)
            result << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                          .arg(line.n)
                          .arg(line.description, line.code)
                          .arg(line.kol)
                          .arg(line.cena)
                          .arg(line.summa)
                          .arg(line.cenap);
        return result;
    }

private slots:
    // Every case on the catalogue file and on the catalogue server alike.
    void initTestCase_data() { addEngineRows(); }

    void dialogsOfferTheOneFilterAndRememberNoName_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<bool>("saving");
        // N22 is the save action and N21 the open action. Only saving adds a default suffix and
        // works in AcceptSave mode.
        QTest::newRow("save") << "N22" << "SaveDialog1" << true;
        QTest::newRow("open") << "N21" << "OpenDialog1" << false;
    }

    void dialogsOfferTheOneFilterAndRememberNoName()
    {
        QFETCH(QString, action);
        QFETCH(QString, dialogName);
        QFETCH(bool, saving);
        QVERIFY(fixture->find<QAction>(action)->isEnabled());
        // The first pass picks a name and cancels, and the second pass checks that the dialog
        // starts with only its directory selected rather than that name.
        for (int time = 0; time < 2; ++time) {
            runWithDialog(action.toLatin1(), [&](QFileDialog *dialog) {
                QCOMPARE(dialog->objectName(), dialogName);
                QCOMPARE(dialog->nameFilters(), QStringList(QStringLiteral("Кварцон Велтарис *.hpk (*.hpk)")));
                QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
                QVERIFY(dialog->isSizeGripEnabled());
                QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
                QCOMPARE(dialog->acceptMode(), saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
                QCOMPARE(dialog->defaultSuffix(), saving ? QStringLiteral("hpk") : QString());
                QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
                // No name is remembered from the first time.
                QCOMPARE(dialog->selectedFiles().value(0), dialog->directory().absolutePath());
                if (time == 0) {
                    dialog->selectFile(path("first"));
                    dialog->reject();
                }
            });
        }
        // Cancelling wrote nothing, so the directory holds no .hpk file.
        QVERIFY(QDir(fixture->workingDirectory()).entryList({"*.hpk"}).isEmpty());
    }

    void savingAppendsTheExtensionOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // Rows run from no extension to an upper-case one. In every case exactly one file must
        // appear, without a second extension added.
        QTest::newRow("no extension") << "unit" << "unit.hpk";
        QTest::newRow("extension") << "unit.hpk" << "unit.hpk";
        QTest::newRow("extension in upper case") << "UNIT.HPK" << "UNIT.HPK";
    }

    void savingAppendsTheExtensionOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        runWithDialog("N22", [&](QFileDialog *dialog) {
            typeFileName(dialog, path(typed));
        });
        // The three patterns also catch an upper-case name and a doubled extension, so any extra
        // or misnamed file makes the list differ from the single expected name.
        QCOMPARE(QDir(fixture->workingDirectory()).entryList({"*.hpk", "*.HPK", "*.hpk.hpk"}), QStringList(written));
        // The written file starts with the motor section and uses CRLF line ends.
        QVERIFY(bytesOf(path(written)).startsWith("[motor]\r\nvolt="));
    }

    void overwritingAnExistingFileAsksFirst()
    {
        const QByteArray old = "[notes]\r\nkept=1\r\n";
        QFile file(path("unit.hpk"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        // No comes first so that the file is still in its old state for the Yes pass.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            QString question;
            runWithDialog("N22", [&](QFileDialog *dialog) {
                // Registered inside the dialog's handler because the overwrite question appears
                // only once the typed name is accepted, while the file dialog is still running.
                const auto box = onModal<QMessageBox>([&](QMessageBox *box) {
                    question = box->text();
                    box->button(answer)->click();
                });
                typeFileName(dialog, path("unit"));
                QVERIFY(box.seen());
            });
            // The question names the file with the extension that saving adds, although only
            // "unit" was typed.
            QVERIFY(question.contains(QStringLiteral("unit.hpk")));
            if (answer == QMessageBox::No)
                QCOMPARE(bytesOf(path("unit.hpk")), old);
        }
        // Key by key: the old lines are still there, the configuration after them.
        QVERIFY(bytesOf(path("unit.hpk")).startsWith(old + "[motor]\r\nvolt="));
    }

    void aReadOnlyFileIsRefusedAndKept()
    {
        const QByteArray old = "[motor]\r\nvolt=1\r\n";
        QFile file(path("locked.hpk"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        // With only owner read permission left, writing to the file fails.
        QVERIFY(QFile::setPermissions(path("locked.hpk"), QFileDevice::ReadOwner));
        // saveAs is called directly without a dialog. It must throw, and the existing bytes must
        // stay untouched.
        QVERIFY_THROWS_EXCEPTION(std::exception, fixture->main()->configurationCommands()->saveAs(path("locked")));
        QCOMPARE(bytesOf(path("locked.hpk")), old);
    }

    void aMissingOrForeignFileChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // An empty content column means no file is created, which gives the missing case.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("Файл %1 не найден.");
        // Bytes that do not form a configuration, written under the expected .hpk name.
        QTest::newRow("not a configuration") << QByteArray("\x89PNG\r\n\x1a\n")
                                             << QStringLiteral("Файл %1 не является файлом конфигурации.");
    }

    void aMissingOrForeignFileChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString name = path("chosen.hpk");
        if (!content.isEmpty()) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        auto *motorType = fixture->find<LookupList>("DBLookupComboboxEh1");
        // The motor type shown before opening. It must be unchanged afterwards, which shows that a
        // refused file leaves the page as it was.
        const QString before = motorType->text();
        QVERIFY(!before.isEmpty());

        MessageBoxWatcher watcher;
        runWithDialog("N21", [&](QFileDialog *dialog) {
            typeFileName(dialog, name);
        });
        // QTRY because the message box can appear after the dialog has returned. The expected text
        // contains the full path that was chosen.
        QTRY_COMPARE(watcher.texts(), QStringList(message.arg(name)));
        QCOMPARE(watcher.titles(), QStringList(QStringLiteral("Кварцон")));
        QCOMPARE(motorType->text(), before);
    }

    // The quote goes with its file: after opening it, the first
    // "Спецификация" appends the hand-made lines after the built ones and
    // puts the saved discount in force, so the same quote comes back; later
    // builds work as before.
    void aSavedQuoteComesBackWithItsFile()
    {
        build();
        // The discount is typed with a decimal comma. The file stores it with a point, as the
        // expected section below shows.
        typeDiscount(QStringLiteral("7,5"));
        addLine(QStringLiteral("Шланг РВД Ø12, 1 м³"), QStringLiteral("HS-12"), QStringLiteral("2"),
                QStringLiteral("38,4"));
        addLine(QStringLiteral("Скидка по договору"), QString(), QStringLiteral("1"), QStringLiteral("-150"));
        const QList<ReportLine> made = lines();
        // The two lines added by hand are the last two, so everything before them came from the
        // build.
        const int built = int(made.size()) - 2;
        QVERIFY(built > 0);
        closeSpecification();
        fixture->main()->configurationCommands()->saveAs(path("unit"));
        QVERIFY(!fixture->main()->configurationCommands()->isModified());
        const QByteArray section = "[quote]\r\ndiscount=7.5\r\ncount=2\r\n"
            + IniFile::encode(QStringLiteral("d1=Шланг РВД \\u00D812, 1 м\\u00B3\r\nc1=HS-12\r\nk1=2\r\np1=38.4\r\n"
                                             "d2=Скидка по договору\r\nc2=\r\nk2=1\r\np2=-150\r\n"));
        QVERIFY2(bytesOf(path("unit.hpk")).endsWith(section), bytesOf(path("unit.hpk")).constData());

        // Another build drops the hand-made lines, another discount is typed.
        build();
        // Discount 0 and a size of exactly built show that a rebuild keeps only the built lines.
        typeDiscount(QStringLiteral("0"));
        QCOMPARE(lines().size(), built);
        closeSpecification();

        MessageBoxWatcher boxes;
        ConfigurationCommands *commands = fixture->main()->configurationCommands();
        commands->openFile(path("unit.hpk"));
        QVERIFY(!commands->isModified());
        // Saved again before a build: the opened quote is what is saved.
        commands->saveAs(path("again"));
        QVERIFY(bytesOf(path("again.hpk")).endsWith(section));
        QVERIFY(!commands->isModified());
        // Opened again so the build below is the first one after an opening.
        commands->openFile(path("unit.hpk"));
        build();
        // The quote put on the lines changes nothing of the page.
        QTRY_VERIFY(!fixture->main()->windowTitle().endsWith(QLatin1Char('*')));
        QVERIFY(!commands->isModified());
        QCOMPARE(boxes.texts(), QStringList());
        QCOMPARE(specificationWindow()->discountField()->text(), QStringLiteral("7,5"));
        QCOMPARE(shown(lines()), shown(made));
        QVERIFY(lines().at(built).handmade && lines().at(built + 1).handmade && !lines().at(built - 1).handmade);
        // The saved discount applies to hand-made prices as well: 38.4 × (1 − 0.075) = 38.4 ×
        // 0.925 = 35.52.
        QCOMPARE(lines().at(built).cena, 35.52);
        // The built lines plus the two hand-made ones take numbers 1 to built + 2, so the next
        // number is built + 3.
        QCOMPARE(fixture->main()->nextLineNumber(), built + 3);
        closeSpecification();

        // Later builds work as before: built lines only, at the discount in force.
        build();
        // The quote is used only once, but the discount stays in force.
        QCOMPARE(lines().size(), built);
        QCOMPARE(specificationWindow()->discountField()->text(), QStringLiteral("7,5"));
        closeSpecification();
    }

    // A quote waits for the first build after its file is opened only while
    // that file is the page's: "Новая" and opening another file drop it.
    void aWaitingQuoteGoesWithItsFile()
    {
        ConfigurationCommands *commands = fixture->main()->configurationCommands();
        build();
        typeDiscount(QStringLiteral("5"));
        addLine(QStringLiteral("Ручная"), QStringLiteral("R-1"), QStringLiteral("3"), QStringLiteral("10"));
        const int built = int(lines().size()) - 1;
        closeSpecification();
        commands->saveAs(path("quoted"));
        // Saved right after quoted.hpk with nothing changed in between, so both files hold the
        // same quote.
        commands->saveAs(path("plain"));
        // Read and written back through ConfigurationFile, which leaves a file with no quote
        // section, as aFileWithoutAQuoteBehavesAsBefore checks for its own copy.
        ConfigurationFile::write(path("other.hpk"), ConfigurationFile::read(path("plain.hpk")));

        const auto handMade = [this] {
            int count = 0;
            for (const ReportLine &line : lines())
                count += line.handmade ? 1 : 0;
            return count;
        };
        // "Новая" after the opening: the page as at start, no line of the file.
        commands->openFile(path("quoted.hpk"));
        // A new configuration clears the file name and drops the quote that was waiting from the
        // opening.
        commands->newConfiguration();
        QVERIFY(!commands->isModified());
        QCOMPARE(commands->currentFile(), QString());
        build();
        QCOMPARE(handMade(), 0);
        closeSpecification();
        commands->saveAs(path("new"));
        QVERIFY(!bytesOf(path("new.hpk")).contains("R-1"));

        // Another file opened after it: its own (missing) quote is the one.
        commands->openFile(path("quoted.hpk"));
        commands->openFile(path("other.hpk"));
        build();
        QCOMPARE(handMade(), 0);
        // Opening a file without a quote replaces the waiting quote from quoted.hpk, so only built
        // lines appear.
        QCOMPARE(lines().size(), built);
        closeSpecification();

        // Opened last, the file's quote comes back.
        commands->openFile(path("quoted.hpk"));
        build();
        QCOMPARE(handMade(), 1);
        // The hand-made line is placed after the built ones.
        QCOMPARE(lines().constLast().code, QStringLiteral("R-1"));
        QCOMPARE(specificationWindow()->discountField()->text(), QStringLiteral("5"));
        QVERIFY(!commands->isModified());
        closeSpecification();
    }

    // A file without the section opens as it always did: no lines are
    // added, and the discount in force stays.
    void aFileWithoutAQuoteBehavesAsBefore()
    {
        fixture->main()->configurationCommands()->saveAs(path("plain"));
        // The same round trip as in aWaitingQuoteGoesWithItsFile, checked on the next line to give
        // a file without a quote section.
        ConfigurationFile::write(path("old.hpk"), ConfigurationFile::read(path("plain.hpk")));
        QVERIFY(!bytesOf(path("old.hpk")).contains("[quote]"));
        build();
        typeDiscount(QStringLiteral("10"));
        addLine(QStringLiteral("Ручная"), QStringLiteral("R"), QStringLiteral("1"), QStringLiteral("5"));
        const int built = int(lines().size()) - 1;
        closeSpecification();

        fixture->main()->configurationCommands()->openFile(path("old.hpk"));
        build();
        // The hand-made line from before the opening is not added back.
        QCOMPARE(lines().size(), built);
        // With no quote in the file, the discount typed earlier stays.
        QCOMPARE(specificationWindow()->discountField()->text(), QStringLiteral("10"));
        for (const ReportLine &line : lines())
            QVERIFY(!line.handmade);
        closeSpecification();
        // The lines of the build before the opening belong to no file now.
        fixture->main()->configurationCommands()->saveAs(path("saved"));
        // The saved quote keeps the discount in force but lists no lines.
        QVERIFY(bytesOf(path("saved.hpk")).endsWith("[quote]\r\ndiscount=10\r\ncount=0\r\n"));
    }

    // Files of older programs hold 0 for an empty quantity: the rows keep it,
    // the opening names them, and no document says "0 ×".
    void rowsWithoutAQuantityAreNamedAndLeftOut()
    {
        QFile file(path("old.hpk"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file holds two plate rows and one valve row, with quantities 0, 2 and -1, plus one
        // quote line with quantity 0.
        file.write("[motor]\r\nvolt=1\r\n[v&p]\r\nenable=1\r\n[p]\r\ncount=2\r\np1=7\r\npk1=0\r\np2=1\r\npk2=2\r\n"
                   "[v]\r\ncount=1\r\nv1=2\r\nvk1=-1\r\nvv1=220 \xc2\r\n"
                   "[quote]\r\ncount=1\r\nd1=\xd0\xf3\xf7\xed\xe0\xff\r\nk1=0\r\np1=5\r\n");
        file.close();
        MessageBoxWatcher boxes;
        fixture->main()->configurationCommands()->openFile(path("old.hpk"));
        // One message lists every row with a quantity below 1, grouped by plates, valves and saved
        // quote lines, each with its row number and value.
        QTRY_COMPARE(boxes.texts(),
                     QStringList{QStringLiteral(
                         "В этих строках количество меньше 1; укажите его («Редактировать»), иначе строка не войдет в "
                         "спецификацию:\nплита, строка 1: количество 0\nраспределитель, строка 1: количество -1\n\n"
                         "Эти сохраненные строки спецификации без количества в нее не войдут:\nстрока 1 «Ручная»: "
                         "количество 0")});
        // The row keeps its 0 rather than being dropped or corrected on opening.
        QCOMPARE(fixture->main()->configurationCommands()->produce().plates.first().quantity, 0);
        // Cleared so that the next check counts only the message from the build.
        boxes.clear();
        build();
        // The build names the same rows again, in one message.
        QTRY_COMPARE(boxes.texts().size(), 1);
        const QString told = boxes.texts().first();
        QVERIFY2(told.contains(QStringLiteral("«Плита»: «SP-1»: количество 0, укажите его в строке списка")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("«Распределитель»: «V-2»: количество -1")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("«Строка спецификации»: «Ручная»: количество 0")), qPrintable(told));
        // Every row with a quantity below 1 is left out of the specification.
        for (const ReportLine &line : lines())
            QVERIFY2(line.kol >= 1, qPrintable(line.code));
        // The plate row with quantity 2 still gives a specification, so it is not left empty.
        QCOMPARE(lines().size() > 0, true);
        closeSpecification();
    }
};

// The moc include that follows is needed because this Q_OBJECT class is declared in the .cpp file
// itself.
QTEST_MAIN(ConfigurationCommandsTest)
#include "tst_configurationcommands.moc"
