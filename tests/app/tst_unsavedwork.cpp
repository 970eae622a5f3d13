/*
 * Drives the main window through user actions and checks how unsaved work is marked and guarded.
 * The tests change the page by clicking a checkbox or picking a lookup entry, then trigger menu
 * actions. onModal handlers, registered before each command, answer the message boxes and file
 * dialogs it opens. Results are read from the window title, ConfigurationCommands state, the
 * recent-files menu and the .hpk files in the fixture's working directory. changeThePage, saveAs
 * and answerQuestion hold the shared steps, and finishing clears the stored recent files between
 * cases.
 */
#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "app/recentfiles.h"
#include "catalogue/lookuplist.h"
#include "common/configuration.h"
#include "config_files/configurationfile.h"
#include "support/messageboxwatcher.h"
#include "support/modalsteps.h"
#include "support/programfixture.h"
#include "support/programtest.h"
#include "support/userinput.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

// A day's work is never lost without a question: the title says when the page
// holds unsaved work, closing, "Новая" and opening ask first, and the files
// last used are offered again in "Файл".
class UnsavedWorkTest : public ProgramTest
{
    Q_OBJECT

public:
    // The base gets an empty first argument and Start::AsShown, so the window is on screen and the
    // close tests can read isVisible() afterwards.
    UnsavedWorkTest() : ProgramTest({}, Start::AsShown) {}

private:
    // The title with no current file and nothing unsaved. The other expected titles append " -
    // name" and then "*", e.g. caption + " - unit.hpk*".
    const QString caption = QStringLiteral("Кварцон  1.0.1.8");

    QString path(const QString &name) const { return QDir(fixture->workingDirectory()).filePath(name); }
    ConfigurationCommands *commands() const { return fixture->main()->configurationCommands(); }
    QAction *action(const char *name) const { return fixture->find<QAction>(QLatin1String(name)); }

    // A change a user makes on the page: the suction filter box clicked.
    void changeThePage()
    {
        // The click lands at x=8, half-way down, on the box's indicator; QTRY_VERIFY polls because
        // the title may change only after further events.
        auto *filter = fixture->find<QCheckBox>(QStringLiteral("CheckBox4"));
        QVERIFY(filter);
        QTest::mouseClick(filter, Qt::LeftButton, {}, QPoint(8, filter->height() / 2));
        QTRY_VERIFY(fixture->main()->windowTitle().endsWith(QLatin1Char('*')));
    }

    // "Сохранить" with the name typed into its dialog.
    void saveAs(const QString &name)
    {
        // The dialog selects the current file a little after it shows.
        const auto dialog = onModal<QFileDialog>([&](QFileDialog *d) { typeFileName(d, path(name)); }, {.looks = 2});
        // N22 opens the save dialog. The program adds the suffix the tests expect, so "unit" is
        // written as unit.hpk.
        action("N22")->trigger();
        // Fails the case when no dialog came up at all.
        QVERIFY(dialog.seen());
    }

    // Runs the command; the question is answered with the button, its text
    // and buttons recorded. The steps run on whatever the answer opens next.
    QStringList answerQuestion(const std::function<void()> &command, QMessageBox::StandardButton answer,
                               const std::function<void(QFileDialog *)> &inSaveDialog = {})
    {
        QStringList seen;
        // The save-dialog watch is set before the question's handler and before the command,
        // because answering Yes opens the dialog while the question is still being handled.
        std::optional<ModalSteps> dialog;
        if (inSaveDialog)
            dialog.emplace(onModal<QFileDialog>(inSaveDialog));
        const auto question = onModal<QMessageBox>([&](QMessageBox *box) {
            seen << box->text();
            // Yes, No and Cancel are recorded in that order, with an empty string for a missing
            // one. The list therefore always has four entries after the text, e.g. {"Сохранить
            // изменения в конфигурации?", "Да", "Нет", "Отмена"}.
            for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                seen << (box->button(button) ? box->button(button)->text() : QString());
            box->button(answer)->click();
        });
        command();
        // An empty result means no question appeared; callers use isEmpty() to assert that one
        // did.
        if (!question.seen())
            return {};
        // A marker is appended when a save dialog was expected but never shown, so a comparison
        // against the four expected entries fails.
        if (dialog && !dialog->seen())
            seen << QStringLiteral("no save dialog");
        return seen;
    }

    QStringList recentTexts() const
    {
        QStringList texts;
        for (QAction *item : fixture->find<QMenu>(QStringLiteral("N_recent"))->actions())
            texts << item->objectName() + QLatin1Char(' ') + item->text();
        return texts;
    }

    void finishing() override
    {
        // The next case begins without this one's recent files.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kvartson"), QStringLiteral("kvartson"))
            .clear();
    }

private slots:
    void titleShowsTheFileAndUnsavedWork()
    {
        MainWindow *main = fixture->main();
        QCOMPARE(main->windowTitle(), caption);
        QVERIFY(!commands()->isModified());
        changeThePage();
        QCOMPARE(main->windowTitle(), caption + QLatin1Char('*'));
        // Back as it was: nothing unsaved.
        QTest::mouseClick(fixture->find<QCheckBox>(QStringLiteral("CheckBox4")), Qt::LeftButton, {}, QPoint(8, 8));
        QTRY_COMPARE(main->windowTitle(), caption);
        changeThePage();
        saveAs(QStringLiteral("unit"));
        // After saving, the title carries the file name and no "*".
        QCOMPARE(commands()->currentFile(), path(QStringLiteral("unit.hpk")));
        QCOMPARE(main->windowTitle(), caption + QStringLiteral(" - unit.hpk"));
        // A different kind of change, a pick in a lookup list, marks a saved file as changed
        // again.
        pick(fixture->find<LookupList>(QStringLiteral("DBLookupComboboxEh1")), QStringLiteral("220 В"));
        QTRY_COMPARE(main->windowTitle(), caption + QStringLiteral(" - unit.hpk*"));
    }

    // A file opened on a page without unsaved work, in each way a file comes
    // to the page, is the page's unchanged state from the start: its name in
    // the title, no "*", nothing asked on closing. So is the page "Новая"
    // gives back after it.
    void openedFileShowsNoUnsavedWork_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("named at start (double click)") << QStringLiteral("start");
        QTest::newRow("from the recent files") << QStringLiteral("recent");
    }

    void openedFileShowsNoUnsavedWork()
    {
        QFETCH(QString, way);
        MainWindow *main = fixture->main();
        // Other than the page at start, as any saved unit is.
        Configuration unit;
        // The file is written with ConfigurationFile::write, outside the window, so the page has
        // no current file before it is opened.
        unit.motorType = 1;
        unit.motor = 1;
        unit.pumpGroup = 1;
        unit.pump = 1;
        unit.tankType = 1;
        unit.tank = 1;
        const QString file = path(QStringLiteral("unit.hpk"));
        ConfigurationFile::write(file, unit);
        if (way == QLatin1String("start")) {
            // The "start" way calls openFile directly, as a file named on the command line would.
            commands()->openFile(file);
        } else {
            // RecentFiles::add stores the entry and the hand-emitted signal lets the menu show it;
            // being the newest, it is N_recent1.
            RecentFiles::add(file);
            emit commands()->recentFilesChanged();
            action("N_recent1")->trigger();
        }
        QCOMPARE(commands()->currentFile(), file);
        QCOMPARE(main->windowTitle(), caption + QStringLiteral(" - unit.hpk"));
        // Still so once the page's lists have settled.
        QCoreApplication::processEvents();
        QCOMPARE(main->windowTitle(), caption + QStringLiteral(" - unit.hpk"));
        QVERIFY(!commands()->isModified());

        MessageBoxWatcher boxes;
        // "Новая" asks nothing because nothing is unsaved.
        action("N_new")->trigger();
        QVERIFY(boxes.texts().isEmpty());
        QCOMPARE(main->windowTitle(), caption);
        QCoreApplication::processEvents();
        QCOMPARE(main->windowTitle(), caption);
        QVERIFY(!commands()->isModified());
    }

    void saveOpensOnTheCurrentFile()
    {
        saveAs(QStringLiteral("first"));
        QString offered;
        // The second save opens the dialog with first.hpk preselected; the dialog is rejected, so
        // nothing more is written.
        const auto dialog = onModal<QFileDialog>([&](QFileDialog *d) {
            offered = d->selectedFiles().value(0);
            d->reject();
        }, {.looks = 2});
        action("N22")->trigger();
        QVERIFY(dialog.seen());
        QCOMPARE(offered, path(QStringLiteral("first.hpk")));
    }

    void closingAsksAboutUnsavedWork_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("savedAs");
        QTest::addColumn<bool>("closes");
        // The rows cover No, Cancel, and Yes followed by a name or by cancelling the dialog. Only
        // the name row writes unit.hpk; the two cancel rows keep the window open.
        QTest::newRow("no closes and writes nothing") << int(QMessageBox::No) << QString() << true;
        QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << QString() << false;
        QTest::newRow("yes saves and closes") << int(QMessageBox::Yes) << "unit" << true;
        QTest::newRow("yes with the dialog cancelled keeps the window") << int(QMessageBox::Yes) << QString()
                                                                         << false;
    }

    void closingAsksAboutUnsavedWork()
    {
        QFETCH(int, answer);
        QFETCH(QString, savedAs);
        QFETCH(bool, closes);
        MainWindow *main = fixture->main();
        changeThePage();
        // This snapshot checks at the end that the answer left the page untouched.
        const Configuration changed = commands()->produce();
        const QStringList seen = answerQuestion(
            [main] { main->close(); }, QMessageBox::StandardButton(answer),
            answer == QMessageBox::Yes ? std::function<void(QFileDialog *)>([&](QFileDialog *dialog) {
                if (savedAs.isEmpty())
                    dialog->reject();
                else
                    typeFileName(dialog, path(savedAs));
            })
                                       : std::function<void(QFileDialog *)>());
        QCOMPARE(seen, (QStringList{QStringLiteral("Сохранить изменения в конфигурации?"), QStringLiteral("Да"),
                                    QStringLiteral("Нет"), QStringLiteral("Отмена")}));
        QCOMPARE(main->isVisible(), !closes);
        // Only the named row should leave a file, and then exactly savedAs + ".hpk".
        const QStringList written = QDir(fixture->workingDirectory()).entryList({QStringLiteral("*.hpk")});
        QCOMPARE(written, savedAs.isEmpty() ? QStringList() : QStringList(savedAs + QStringLiteral(".hpk")));
        // What is kept open is kept as it was.
        QCOMPARE(commands()->produce(), changed);
    }

    void closingWithoutChangesOrAfterSavingAsksNothing()
    {
        // The watcher is set up before the change; the save clears the mark, so closing raises no
        // box at all.
        MessageBoxWatcher boxes;
        changeThePage();
        saveAs(QStringLiteral("unit"));
        fixture->main()->close();
        QVERIFY(!fixture->main()->isVisible());
        QVERIFY(boxes.texts().isEmpty());
    }

    void newGivesThePageAsAtStartAfterTheQuestion()
    {
        // The page as the program starts, before any save or change.
        const Configuration atStart = commands()->produce();
        saveAs(QStringLiteral("unit"));
        // Two changes after the save make the page differ from both the start page and unit.hpk.
        pick(fixture->find<LookupList>(QStringLiteral("DBLookupComboboxEh1")), QStringLiteral("220 В"));
        changeThePage();
        const Configuration changed = commands()->produce();
        QVERIFY(changed != atStart);

        // Cancel keeps the page; no drops the work for the page at start.
        QVERIFY(!answerQuestion([this] { action("N_new")->trigger(); }, QMessageBox::Cancel).isEmpty());
        QCOMPARE(commands()->produce(), changed);
        // No gives back the start page, not the saved unit.hpk, and clears the current file.
        QVERIFY(!answerQuestion([this] { action("N_new")->trigger(); }, QMessageBox::No).isEmpty());
        QCOMPARE(commands()->produce(), atStart);
        QCOMPARE(commands()->currentFile(), QString());
        QTRY_COMPARE(fixture->main()->windowTitle(), caption);
        QVERIFY(action("N_new")->isEnabled());
        QCOMPARE(action("N_new")->text(), QStringLiteral("Новая"));
        // Nothing unsaved: no question.
        MessageBoxWatcher boxes;
        action("N_new")->trigger();
        QVERIFY(boxes.texts().isEmpty());
    }

    void openingAsksBeforeTheDialog()
    {
        changeThePage();
        bool dialogShown = false;
        // The dialog watch is in place, but Cancel on the question must stop the opening before
        // any dialog shows.
        const auto dialog = onModal<QFileDialog>([&](QFileDialog *d) {
            dialogShown = true;
            d->reject();
        });
        QVERIFY(!answerQuestion([this] { action("N21")->trigger(); }, QMessageBox::Cancel).isEmpty());
        QVERIFY(!dialogShown);
    }

    void recentFilesAreTheLastFiveOpenedOrSaved()
    {
        // With the list cleared by finishing, the recent menu starts disabled.
        QVERIFY(!fixture->find<QMenu>(QStringLiteral("N_recent"))->menuAction()->isEnabled());
        // Six saves keep five entries, newest first: unit1 is dropped.
        for (int n = 1; n <= 6; ++n)
            saveAs(QStringLiteral("unit%1").arg(n));
        QCOMPARE(recentTexts(), (QStringList{"N_recent1 &1 unit6.hpk", "N_recent2 &2 unit5.hpk", "N_recent3 &3 unit4.hpk",
                                             "N_recent4 &4 unit3.hpk", "N_recent5 &5 unit2.hpk"}));
        QVERIFY(fixture->find<QMenu>(QStringLiteral("N_recent"))->menuAction()->isEnabled());
        // The tooltip carries the full path with native separators.
        QCOMPARE(fixture->find<QAction>(QStringLiteral("N_recent3"))->toolTip(),
                 QDir::toNativeSeparators(path(QStringLiteral("unit4.hpk"))));

        // Opened from the list, after the question: it comes first.
        changeThePage();
        // Reopening unit4 moves it to the front, giving unit4, unit6, unit5, unit3, unit2.
        QVERIFY(!answerQuestion([this] { action("N_recent3")->trigger(); }, QMessageBox::No).isEmpty());
        QCOMPARE(commands()->currentFile(), path(QStringLiteral("unit4.hpk")));
        QVERIFY(!commands()->isModified());
        QCOMPARE(recentTexts().value(0), QStringLiteral("N_recent1 &1 unit4.hpk"));

        // A file gone since is said so and leaves the list.
        QVERIFY(QFile::remove(path(QStringLiteral("unit6.hpk"))));
        MessageBoxWatcher boxes;
        action("N_recent2")->trigger();
        QTRY_COMPARE(boxes.texts(),
                     QStringList(QStringLiteral("Файл %1 не найден.")
                                     .arg(QDir::toNativeSeparators(path(QStringLiteral("unit6.hpk"))))));
        // The missing file leaves the list (5 to 4) while unit4 stays the current file.
        QCOMPARE(recentTexts().size(), 4);
        QVERIFY(!recentTexts().join(QLatin1Char(' ')).contains(QStringLiteral("unit6")));
        QCOMPARE(commands()->currentFile(), path(QStringLiteral("unit4.hpk")));
    }

    void recentFilesAreKeptInTheTestsOwnSettings()
    {
        saveAs(QStringLiteral("unit"));
        const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("kvartson"),
                                 QStringLiteral("kvartson"));
        // The settings file must lie outside the home directory; QVERIFY2 prints its path on
        // failure.
        QVERIFY2(!settings.fileName().startsWith(QDir::homePath()), qPrintable(settings.fileName()));
        // A single save leaves exactly one stored path.
        QCOMPARE(RecentFiles::list(), QStringList(path(QStringLiteral("unit.hpk"))));
    }
};

// QTEST_MAIN builds the application and runs the private slots in order. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(UnsavedWorkTest)
#include "tst_unsavedwork.moc"
