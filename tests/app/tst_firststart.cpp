/*
 * Checks the desktop start of the program: command-line parsing, and the working folder under
 * XDG_DATA_HOME that the first-start dialog sets up from the demo copy or from a server's
 * settings. Each case gets a fresh temporary data home in init. cleanup returns to the previous
 * current directory before that folder is deleted. Dialogs and message boxes are answered by
 * onModal callbacks that are registered before the call that shows them, and MessageBoxWatcher
 * gathers every box text for the checks. Server settings are read back through IniFile and
 * CatalogueChoice, and some cases start a full Program in the set-up folder.
 */
#include "app/cataloguechoice.h"
#include "app/commandline.h"
#include "app/desktopstart.h"
#include "app/firststartdialog.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "catalogue/lookuplist.h"
#include "common/usererror.h"
#include "config_files/inifile.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/testfiles.h"
#include "support/testserver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// Lists every file under the folder, recursively, as a sorted path relative to it
// ("Data/data.sqlite"), so two trees compare as plain lists whatever order the iterator walks them
// in.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

void typeInto(QLineEdit *field, const QString &text)
{
    // Selecting first makes the typed text replace what the field held.
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A user's answer in f_firststart.
struct Answer
{
    // False means the demo choice; location is filled in only when this is true.
    bool server = false;
    CatalogueLocation location;
};

void fillIn(QDialog *dialog, const Answer &answer)
{
    // Clicks the radio button for the answer, then checks that the server group is enabled only
    // for the server choice.
    auto *choice = dialog->findChild<QRadioButton *>(answer.server ? QStringLiteral("serverChoice") : QStringLiteral("demoChoice"));
    QVERIFY(choice);
    QTest::mouseClick(choice, Qt::LeftButton);
    QVERIFY(choice->isChecked());
    QCOMPARE(dialog->findChild<QGroupBox *>(QStringLiteral("serverGroup"))->isEnabled(), answer.server);
    if (!answer.server)
        return;
    typeInto(dialog->findChild<QLineEdit *>(QStringLiteral("hostEdit")), answer.location.host);
    auto *port = dialog->findChild<QSpinBox *>(QStringLiteral("portEdit"));
    // The spin box is filled the same way, by selecting its text and typing the digits.
    port->selectAll();
    QTest::keyClicks(port, QString::number(answer.location.port));
    typeInto(dialog->findChild<QLineEdit *>(QStringLiteral("databaseEdit")), answer.location.database);
    typeInto(dialog->findChild<QLineEdit *>(QStringLiteral("userEdit")), answer.location.user);
    auto *sslmode = dialog->findChild<QComboBox *>(QStringLiteral("sslmodeList"));
    // findText gives -1 for a mode the list lacks, which the comparison below then catches.
    sslmode->setCurrentIndex(sslmode->findText(answer.location.sslmode));
    QCOMPARE(sslmode->currentText(), answer.location.sslmode);
}

void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    // Finds the button box by object name and clicks the button for the given role.
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which), Qt::LeftButton);
}

} // namespace

// `kvartson --desktop`, as the menu entry starts the program: the working
// directory is the user's data folder, set up on the first start through
// f_firststart from the demo or for a team's server, never written over.
class FirstStartTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The demo folder is looked up from the application's directory and must be the one the
        // test environment names in KVARTSON_DEMO_DIR.
        prepareApplication();
        m_demo = desktopstart::demoDirectory(QCoreApplication::applicationDirPath());
        QCOMPARE(m_demo, QDir::cleanPath(qEnvironmentVariable("KVARTSON_DEMO_DIR")));
    }

    void init()
    {
        // Kept so cleanup can leave the folder a case may have entered.
        m_previous = QDir::currentPath();
        m_data = std::make_unique<QTemporaryDir>();
        // Points the data home at a new temporary folder, so the desktop working directory
        // resolves to "<temp>/kvartson" and nothing touches a real user's data.
        qputenv("XDG_DATA_HOME", m_data->path().toLocal8Bit());
        m_folder = QDir(m_data->path()).filePath(QStringLiteral("kvartson"));
        QCOMPARE(desktopstart::workingDirectory(), m_folder);
    }

    void cleanup()
    {
        // The current directory is restored before the temporary folder is deleted, because a case
        // may have entered the folder inside it.
        QDir::setCurrent(m_previous);
        qunsetenv("XDG_DATA_HOME");
        m_data.reset();
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QString>("openedFile");
        // The action enum is stored as int in the data columns and compared as int below.
        const int window = int(CommandLine::Action::Window);
        const int refused = int(CommandLine::Action::Refused);
        QTest::newRow("menu entry") << QStringList{"--desktop"} << window << true << QString();
        QTest::newRow("double click") << QStringList{"--desktop", "unit.hpk"} << window << true << "unit.hpk";
        QTest::newRow("two files") << QStringList{"--desktop", "a.hpk", "b.hpk"} << refused << false << QString();
        // A specification run with --output is refused under --desktop, like two files.
        QTest::newRow("quote") << QStringList{"--desktop", "--specification", "u.hpk", "--output", "q.pdf"} << refused
                               << false << QString();
        // A terminal's start is as it always was: the current directory, the
        // rest left to Qt.
        QTest::newRow("terminal") << QStringList{"unit.hpk"} << window << false << QString();
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(bool, desktop);
        QFETCH(QString, openedFile);
        // The program name is prepended as argv[0], as a real start passes it.
        const CommandLine command = CommandLine::parse(QStringList{QStringLiteral("kvartson")} + arguments);
        QCOMPARE(int(command.action), action);
        QCOMPARE(command.desktop, desktop);
        QCOMPARE(command.openedFile, openedFile);
        // A refused command line must carry a fault text to show.
        if (action == int(CommandLine::Action::Refused))
            QVERIFY(!command.fault.isEmpty());
    }

    void demoChoiceCopiesTheDemoAndTheProgramStartsThere()
    {
        const QByteArray demoCatalogue = bytesOf(QDir(m_demo).filePath(QStringLiteral("Data/data.sqlite")));
        MessageBoxWatcher boxes;
        QString intro;
        // Checks the dialog's title and intro text, checks that the demo choice is preselected,
        // then accepts it.
        auto dialog = onModal<QDialog>(
            [&](QDialog *dialog) {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("Кварцон"));
                intro = dialog->findChild<QLabel *>(QStringLiteral("intro"))->text();
                QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("demoChoice"))->isChecked());
                fillIn(dialog, Answer{});
                press(dialog, QDialogButtonBox::Ok);
            },
            {QStringLiteral("f_firststart")});
        QVERIFY(enterDesktopWorkingDirectory());
        QVERIFY(dialog.seen());
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
        // The intro must name the folder that will be set up.
        QVERIFY2(intro.contains(m_folder), qPrintable(intro));
        QCOMPARE(QDir::currentPath(), m_folder);

        QStringList demoFiles = filesBelow(m_demo);
        // Files ending in ".lock" in the demo are expected not to be copied.
        demoFiles.removeIf([](const QString &file) { return file.endsWith(QLatin1String(".lock")); });
        QCOMPARE(filesBelow(m_folder), demoFiles);
        for (const QString &file : demoFiles)
            QVERIFY2(QFileInfo(QDir(m_folder).filePath(file)).isWritable(), qPrintable(file));
        QCOMPARE(bytesOf(QDir(m_folder).filePath(QStringLiteral("Data/data.sqlite"))), demoCatalogue);

        // A program started in the copy must read its catalogue, so the first list is filled and
        // no box is shown.
        Program program;
        program.start();
        QCOMPARE(program.mainWindow()->workingDirectory(), m_folder);
        QVERIFY(!program.mainWindow()->findChild<LookupList *>(QStringLiteral("DBLookupComboboxEh1"))->text().isEmpty());
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
        // The demo itself is untouched by the program's start in the copy.
        QCOMPARE(bytesOf(QDir(m_demo).filePath(QStringLiteral("Data/data.sqlite"))), demoCatalogue);
    }

    void aSetUpFolderIsEnteredWithoutAQuestion()
    {
        // Copying the demo first makes the folder count as set up, so the start asks nothing.
        desktopstart::copyDemo(m_demo, m_folder);
        auto dialog = onModal<QDialog>([](QDialog *) {}, {QStringLiteral("f_firststart")});
        QVERIFY(enterDesktopWorkingDirectory());
        QVERIFY(!dialog.seen());
        QCOMPARE(QDir::currentPath(), m_folder);
    }

    void exitLeavesNothingBehind()
    {
        // Cancel makes the start fail without creating the folder or leaving the current
        // directory.
        auto dialog = onModal<QDialog>([](QDialog *dialog) { press(dialog, QDialogButtonBox::Cancel); },
                                       {QStringLiteral("f_firststart")});
        QVERIFY(!enterDesktopWorkingDirectory());
        QVERIFY(dialog.seen());
        QVERIFY(!QFileInfo::exists(m_folder));
        QCOMPARE(QDir::currentPath(), m_previous);
    }

    // A folder the user began by hand: the demo fills in what is missing and
    // writes over nothing.
    void filesAlreadyThereAreKept()
    {
        const QString mine = QDir(m_folder).filePath(QStringLiteral("Images/components/motor.png"));
        // A file the user put there first, with content the demo copy must keep.
        QDir().mkpath(QFileInfo(mine).path());
        QFile file(mine);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
        file.close();
        desktopstart::copyDemo(m_demo, m_folder);
        QCOMPARE(bytesOf(mine), QByteArray("mine"));
        // The folder counts as set up once the missing demo files are filled in.
        QVERIFY(desktopstart::isSetUp(m_folder));
        QVERIFY(QFileInfo::exists(QDir(m_folder).filePath(QStringLiteral("Images/components/pump.png"))));
    }

    // A program whose demo is not beside it (a part of the package lost)
    // says so and sets up nothing.
    void missingDemoIsToldAndNothingIsMade()
    {
        // The temporary data home holds no demo, so the lookup gives an empty path.
        QVERIFY(desktopstart::demoDirectory(m_data->path()).isEmpty());
        MessageBoxWatcher boxes;
        // The dialog is built directly with the empty demo path. Ok must show exactly one box and
        // leave the dialog open, and exec is expected to end Rejected.
        FirstStartDialog window(m_folder, desktopstart::demoDirectory(m_data->path()));
        auto steps = onModal<QDialog>(
            [&](QDialog *dialog) {
                press(dialog, QDialogButtonBox::Ok);
                // QTRY_COMPARE waits through event loop passes until the box text has arrived.
                QTRY_COMPARE(boxes.texts().size(), 1);
                QVERIFY(dialog->isVisible());
            },
            {QStringLiteral("f_firststart")});
        QCOMPARE(window.exec(), int(QDialog::Rejected));
        QVERIFY(steps.seen());
        QCOMPARE(boxes.texts().value(0),
                 QStringLiteral("Не найдена демонстрационная папка программы: программа установлена не полностью."));
        QVERIFY(!QFileInfo::exists(m_folder));
    }

    void serverChoiceNamesTheServerAndCopiesTheDrawingFiles()
    {
        KVARTSON_REQUIRE_SERVER();
        // A server catalogue loaded from the demo's own SQLite catalogue.
        ServerDatabase server(QDir(m_demo).filePath(QStringLiteral("Data/data.sqlite")));
        Answer answer{true, server.location()};
        answer.location.sslmode = QStringLiteral("disable");
        MessageBoxWatcher boxes;
        auto dialog = onModal<QDialog>(
            [&](QDialog *dialog) {
                fillIn(dialog, answer);
                press(dialog, QDialogButtonBox::Ok);
            },
            {QStringLiteral("f_firststart")});
        QVERIFY(enterDesktopWorkingDirectory());
        QVERIFY(dialog.seen());
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));

        const IniFile settings(CatalogueChoice::settingsFilePath(m_folder));
        const QString section = QStringLiteral("server");
        QCOMPARE(settings.readString(section, QStringLiteral("host")), answer.location.host);
        QCOMPARE(settings.readInteger(section, QStringLiteral("port")), answer.location.port);
        QCOMPARE(settings.readString(section, QStringLiteral("database")), answer.location.database);
        QCOMPARE(settings.readString(section, QStringLiteral("user")), answer.location.user);
        QCOMPARE(settings.readString(section, QStringLiteral("sslmode")), QStringLiteral("disable"));
        // The password is never written to the settings file.
        QVERIFY(!settings.hasKey(section, QStringLiteral("password")));
        // With the server choice no local catalogue file is made.
        QVERIFY(!QFileInfo::exists(CatalogueChoice::defaultFilePath(m_folder)));
        QStringList expected;
        // Everything outside Data/ is copied, and within Data/ only paths starting with
        // "Data/Dim". The one added file is catalogue.ini.
        for (const QString &file : filesBelow(m_demo)) {
            if (!file.startsWith(QLatin1String("Data/")) || file.startsWith(QLatin1String("Data/Dim")))
                expected << file;
        }
        expected << QStringLiteral("Data/catalogue.ini");
        expected.sort();
        QCOMPARE(filesBelow(m_folder), expected);

        const CatalogueChoice choice = CatalogueChoice::of(m_folder);
        QVERIFY2(choice.fault.isEmpty(), qPrintable(choice.fault));
        QCOMPARE(choice.location.sslmode, QStringLiteral("disable"));
        Program program;
        program.start();
        QVERIFY(program.mainWindow()->catalogue()->isServer());
        QVERIFY(!program.mainWindow()->findChild<LookupList *>(QStringLiteral("DBLookupComboboxEh1"))->text().isEmpty());
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    }

    // A server that does not answer is said with its message; the user may
    // mend the fields, or keep them for a server that is only down.
    void unreachableServerIsAskedAbout()
    {
        Answer answer{true, {}};
        answer.location.host = QStringLiteral("127.0.0.1");
        // The host, database, user and sslmode are arbitrary, but the shown URL below must contain
        // them.
        answer.location.port = 1; // nothing listens there
        answer.location.database = QStringLiteral("kvartson");
        answer.location.user = QStringLiteral("ivanov");
        answer.location.sslmode = QStringLiteral("require");
        // The first pass answers No: the dialog stays open and is cancelled, and the start fails.
        // The second answers Yes: the settings are saved even though the server did not answer.
        for (const bool keep : {false, true}) {
            QString question;
            bool stayedOpen = false;
            auto box = onModal<QMessageBox>([&](QMessageBox *box) {
                question = box->text();
                box->button(keep ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            auto dialog = onModal<QDialog>(
                [&](QDialog *dialog) {
                    fillIn(dialog, answer);
                    press(dialog, QDialogButtonBox::Ok);
                    stayedOpen = dialog->isVisible();
                    if (stayedOpen) {
                        QVERIFY(!desktopstart::isSetUp(m_folder));
                        press(dialog, QDialogButtonBox::Cancel);
                    }
                },
                {QStringLiteral("f_firststart")});
            QCOMPARE(enterDesktopWorkingDirectory(), keep);
            QVERIFY(box.seen());
            QVERIFY2(question.startsWith(QStringLiteral("Не удалось подключиться к каталогу на сервере:\n")), qPrintable(question));
            // The URL lists the user, host, port and database, and sslmode does not appear in it.
            QVERIFY2(question.contains(QStringLiteral("postgresql://ivanov@127.0.0.1:1/kvartson")), qPrintable(question));
            QVERIFY(question.endsWith(QStringLiteral("Сохранить настройку все равно?")));
            QCOMPARE(stayedOpen, !keep);
        }
        // What was saved on the second pass is read back, sslmode included.
        const CatalogueChoice choice = CatalogueChoice::of(m_folder);
        QCOMPARE(choice.location.shown(), QStringLiteral("postgresql://ivanov@127.0.0.1:1/kvartson"));
        QCOMPARE(choice.location.sslmode, QStringLiteral("require"));
    }

    void serverFieldsAreAskedFor_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        QTest::newRow("no host") << "" << "kvartson" << "Укажите сервер каталога.";
        // A database of blanks counts as missing.
        QTest::newRow("no database") << "dbhost" << "  " << "Укажите базу данных каталога.";
    }

    void serverFieldsAreAskedFor()
    {
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, message);
        Answer answer{true, {}};
        answer.location.host = host;
        answer.location.database = database;
        answer.location.sslmode = QStringLiteral("prefer");
        MessageBoxWatcher boxes;
        auto dialog = onModal<QDialog>(
            [&](QDialog *dialog) {
                fillIn(dialog, answer);
                press(dialog, QDialogButtonBox::Ok);
                // The missing field is named in one box while the dialog stays open; the case then
                // cancels, so no folder is made.
                QTRY_COMPARE(boxes.texts(), QStringList{message});
                QVERIFY(dialog->isVisible());
                press(dialog, QDialogButtonBox::Cancel);
            },
            {QStringLiteral("f_firststart")});
        QVERIFY(!enterDesktopWorkingDirectory());
        QVERIFY(dialog.seen());
        QVERIFY(!QFileInfo::exists(m_folder));
    }

    void wrongSslmodeIsRefusedByName()
    {
        // A settings file written by hand with an sslmode outside the allowed list.
        QDir().mkpath(QDir(m_folder).filePath(QStringLiteral("Data")));
        IniFile settings(CatalogueChoice::settingsFilePath(m_folder));
        settings.writeString(QStringLiteral("server"), QStringLiteral("host"), QStringLiteral("dbhost"));
        settings.writeString(QStringLiteral("server"), QStringLiteral("database"), QStringLiteral("kvartson"));
        settings.writeString(QStringLiteral("server"), QStringLiteral("sslmode"), QStringLiteral("always"));
        settings.save();
        const CatalogueChoice choice = CatalogueChoice::of(m_folder);
        // The fault names the section and the bad value and lists the allowed modes.
        QVERIFY2(choice.fault.endsWith(QStringLiteral("раздел [server]: неверный sslmode «always», допустимы: "
                                                      "disable, allow, prefer, require, verify-ca, verify-full")),
                 qPrintable(choice.fault));
    }

private:
    // The demo folder found beside the program, set once for all cases.
    QString m_demo;
    // The current directory before each case, restored in cleanup.
    QString m_previous;
    // The working folder "<temp>/kvartson" that the start is expected to set up.
    QString m_folder;
    // Owns the temporary data home. Resetting it in cleanup deletes the folder and everything set
    // up in it.
    std::unique_ptr<QTemporaryDir> m_data;
};

QTEST_MAIN(FirstStartTest)
#include "tst_firststart.moc"
