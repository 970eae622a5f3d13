#include "app/mainwindow.h"
#include "app/cataloguelock.h"
#include "catalogue/catalogue.h"
#include "catalogue/lookuplist.h"
#include "support/messageboxwatcher.h"
#include "support/programfixture.h"
#include "support/testfiles.h"

#include <QDialog>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QSqlQuery>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace kvartson;
using namespace kvartson::test;

namespace {

// The built program started in a working directory as a user starts it (a
// double click), with a user's hand inside (tests/userhand) that reports each
// message box and the main window as a line of standard output and answers
// the boxes with the given button.
class StartedCopy
{
public:
    explicit StartedCopy(const QString &workingDirectory, const QString &answer = QStringLiteral("Ok"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), qEnvironmentVariable("KVARTSON_TEST_PLUGINS"));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kvartsonuserhand"));
        environment.insert(QStringLiteral("KVARTSON_HAND_ANSWER"), answer);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(workingDirectory);
        m_process.start(qEnvironmentVariable("KVARTSON_EXECUTABLE"), {});
    }

    ~StartedCopy()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

    // Waits until the program has said a line that starts with prefix; false
    // when it ended or went two minutes without.
    bool waitFor(const QString &prefix)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000) {
            read();
            for (const QString &line : std::as_const(m_said))
                if (line.startsWith(prefix))
                    return true;
            if (m_process.state() == QProcess::NotRunning)
                return false;
            m_process.waitForReadyRead(200);
        }
        return false;
    }

    // Waits for the program to end; its exit status, -1 when it crashed or
    // is still running after two minutes.
    int waitForEnd()
    {
        const bool ended = m_process.waitForFinished(120000) || m_process.state() == QProcess::NotRunning;
        read();
        return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Ends it as a crash does, with no chance to clean up.
    void crash()
    {
        m_process.kill();
        m_process.waitForFinished(30000);
    }

    bool running() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    QStringList said() const { return m_said; }

private:
    void read()
    {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            m_said << QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_buffer;
    QStringList m_said;
};

// The process a lock file names: its first line.
qint64 lockHolder(const QString &lockPath)
{
    QFile file(lockPath);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
}

const QString MainWindowShown = QStringLiteral("window\tКварцон  1.0.1.8");

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }

    void startsInTheCurrentDirectoryWithCaptionAndFirstTypes()
    {
        ProgramFixture fixture;
        MainWindow *main = fixture.main();
        QCOMPARE(main->objectName(), QStringLiteral("f_main"));
        QCOMPARE(main->windowTitle(), QStringLiteral("Кварцон  1.0.1.8"));
        QCOMPARE(main->workingDirectory(), fixture.workingDirectory());
        QCOMPARE(main->cataloguePassword(), QStringLiteral("quartzline"));
        QCOMPARE(fixture.find<LookupList>("DBLookupComboboxEh1")->text(), QStringLiteral("380 В"));
        QCOMPARE(fixture.find<LookupList>("DBLookupComboboxEh4")->text(), QStringLiteral("Группа 1"));
        auto *pages = fixture.find<QTabWidget>("PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
        QCOMPARE(pages->tabText(0), QStringLiteral("Конфигуратор"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Расчеты"));
    }

    // 1191 x 842 where the screen has room (the 1920 x 1080 run), otherwise
    // the screen's available size, maximised (the 1366 x 768 laptop): the
    // menu and the status bar are on the screen either way.
    void opensAtItsSizeWhereItFitsOtherwiseMaximised()
    {
        ProgramFixture fixture;
        MainWindow *main = fixture.main();
        const QRect available = main->screen()->availableGeometry();
        const bool fits = available.width() >= 1191 && available.height() >= 842;
        QCOMPARE(main->isMaximized(), !fits);
        if (fits) {
            QCOMPARE(main->frameGeometry().size(), QSize(1191, 842));
            QVERIFY(qAbs(main->frameGeometry().center().x() - available.center().x()) <= 1);
            QVERIFY(qAbs(main->frameGeometry().center().y() - available.center().y()) <= 1);
        } else {
            QTRY_COMPARE(main->frameGeometry(), available);
        }
        const QRect menu(main->menuBar()->mapToGlobal(QPoint(0, 0)), main->menuBar()->size());
        auto *status = main->findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
        const QRect statusBar(status->mapToGlobal(QPoint(0, 0)), status->size());
        QVERIFY(available.contains(menu));
        QVERIFY2(available.contains(statusBar), qPrintable(QStringLiteral("%1 %2").arg(statusBar.bottom()).arg(available.bottom())));
    }

    // The start shows the main window alone: each dialog is made, hidden,
    // when it is first opened, and is the same window every time after; the
    // calculator's page is made when its tab is first chosen.
    void makesEachWindowWhenFirstOpened()
    {
        ProgramFixture fixture;
        const auto dialogs = [&fixture] {
            QStringList made;
            for (QObject *child : fixture.main()->children()) {
                if (auto *dialog = qobject_cast<QDialog *>(child))
                    made << dialog->objectName();
            }
            return made;
        };
        QCOMPARE(dialogs(), QStringList());
        const QList<QPair<QString, QString>> expected = {
            {"f_edit", "Редактирование базы данных"},
            {"f_userplate", "Редактирование плиты"},
            {"f_report", "Спецификация"},
            {"f_uservalve", "Редактирование распределителей"},
            {"f_drow", "Габаритный чертеж"},
            {"f_ad", "Добавление спецификации"},
        };
        QStringList names;
        for (const auto &window : expected) {
            names << window.first;
            auto *dialog = fixture.window<QDialog>(window.first);
            QVERIFY2(dialog, qPrintable(window.first));
            QCOMPARE(dialog->windowTitle(), window.second);
            QVERIFY(!dialog->isVisible());
            QCOMPARE(fixture.window<QDialog>(window.first), dialog);
        }
        QCOMPARE(dialogs(), names);

        QVERIFY(fixture.activate());
        QVERIFY(!fixture.find<QWidget>(QStringLiteral("calculatorPage")));
        auto *pages = fixture.find<QTabWidget>(QStringLiteral("PageControl1"));
        QTabBar *tabs = pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        auto *calculator = fixture.find<QWidget>(QStringLiteral("calculatorPage"));
        QVERIFY(calculator);
        QVERIFY(calculator->isVisible());
        QCOMPARE(calculator->geometry(), pages->widget(1)->rect());
    }

    // Nor does a start make the combo boxes' own pop-up lists, which the
    // lookup lists never show, for a caption's font that does not reach
    // them; a list whose font does change is measured by it anew.
    void listsMakeNoPopUpOfTheComboBoxForACaptionsFont()
    {
        ProgramFixture fixture;
        const auto comboPopUps = [](QWidget *list) {
            int found = 0;
            for (QObject *child : list->children())
                found += child->inherits("QComboBoxPrivateContainer") ? 1 : 0;
            return found;
        };
        const QList<LookupList *> lists = fixture.main()->findChildren<LookupList *>();
        QVERIFY(lists.size() > 10);
        for (LookupList *list : lists)
            QVERIFY2(comboPopUps(list) == 0, qPrintable(list->objectName()));

        auto *motors = fixture.find<LookupList>("DBLookupComboboxEh2");
        QVERIFY(!motors->font().bold());
        const QSize regular = motors->sizeHint();
        QFont larger = motors->font();
        larger.setPointSize(larger.pointSize() * 2);
        motors->setFont(larger);
        QVERIFY2(motors->sizeHint().height() > regular.height(),
                 qPrintable(QStringLiteral("%1 → %2").arg(regular.height()).arg(motors->sizeHint().height())));
    }

    void scratchTablesAreEmptiedAndClosed_data()
    {
        QTest::addColumn<QString>("extraSql");
        QTest::addColumn<bool>("fileUntouched");
        QTest::newRow("rows an earlier run left") << QString() << false;
        QTest::newRow("nothing left") << QStringLiteral("DELETE FROM userplate;\nDELETE FROM uservalve;") << true;
    }

    void scratchTablesAreEmptiedAndClosed()
    {
        QFETCH(QString, extraSql);
        QFETCH(bool, fileUntouched);
        const WorkingDirectory source(extraSql);
        const QByteArray before = bytesOf(source.cataloguePath());
        ProgramFixture fixture(WorkingDirectory::CopyOf{source.path()});
        // A start on lists that hold nothing writes nothing to the file.
        QCOMPARE(bytesOf(fixture.cataloguePath()) == before, fileUntouched);
        Catalogue *catalogue = fixture.main()->catalogue();
        for (const char *name : {"userplate", "uservalve"}) {
            QVERIFY(!catalogue->dataset(QLatin1String(name))->isOpen());
            QSqlQuery query(catalogue->database());
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(name))));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 0);
        }
    }

    void badCatalogueShowsTheErrorAndAnEmptyWindow_data()
    {
        QTest::addColumn<QByteArray>("fileContent");
        QTest::addColumn<bool>("writeFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QByteArray() << false << QStringLiteral("unable to open database file");
        QTest::newRow("not a database") << QByteArray("these are not the rows you are looking for, padded to be long enough")
                                        << true << QStringLiteral("file is not a database");
    }

    void badCatalogueShowsTheErrorAndAnEmptyWindow()
    {
        QFETCH(QByteArray, fileContent);
        QFETCH(bool, writeFile);
        QFETCH(QString, message);
        WorkingDirectory dir({}, false);
        if (writeFile) {
            QFile file(dir.cataloguePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileContent.repeated(200));
        }
        MessageBoxWatcher boxes;
        Program program;
        program.start();
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(message), qPrintable(boxes.texts().first()));
        QVERIFY(boxes.texts().first().endsWith(QLatin1Char('.')));
        QCOMPARE(boxes.titles().first(), QStringLiteral("Кварцон"));
        MainWindow *main = program.mainWindow();
        QVERIFY(main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("Кварцон"));
        QVERIFY(main->findChild<LookupList *>("DBLookupComboboxEh1")->text().isEmpty());
        QVERIFY(!QFile::exists(dir.cataloguePath()) || writeFile);
    }

    // After a start without a catalogue, an action that reads it says which
    // catalogue is not open, never a bare period.
    void actionAfterAFailedStartNamesTheCatalogue()
    {
        WorkingDirectory dir({}, false);
        MessageBoxWatcher boxes;
        Program program;
        program.start();
        QTRY_COMPARE(boxes.texts().size(), 1);
        boxes.clear();
        auto *unloading = program.mainWindow()->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        QVERIFY(unloading);
        QTest::mouseClick(unloading, Qt::LeftButton, Qt::NoModifier, QPoint(8, unloading->height() / 2));
        QTRY_COMPARE(boxes.texts().size(), 1);
        const QString text = boxes.texts().first();
        QVERIFY2(text.contains(QStringLiteral("не открыт")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("data.sqlite")), qPrintable(text));
        QVERIFY(text.size() > 1);
    }

    void missingTableOrColumnIsReported_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("named");
        QTest::newRow("table") << "DROP VIEW valve;\nDROP TABLE vv_volt;\n" << "vv_volt";
        QTest::newRow("column") << "ALTER TABLE motor DROP COLUMN rpm;\n" << "rpm";
    }

    void missingTableOrColumnIsReported()
    {
        QFETCH(QString, sql);
        QFETCH(QString, named);
        WorkingDirectory dir(sql);
        MessageBoxWatcher boxes;
        Program program;
        program.start();
        QTRY_COMPARE(boxes.texts().size(), 1);
        QVERIFY2(boxes.texts().first().contains(named), qPrintable(boxes.texts().first()));
        QCOMPARE(program.mainWindow()->windowTitle(), QStringLiteral("Кварцон"));
    }

    // A lock left on another computer: refused while its copy refreshes it,
    // offered for taking over once it has not for five minutes.
    void lockFromAnotherComputer_data()
    {
        QTest::addColumn<int>("minutesAgo");
        QTest::addColumn<bool>("abandoned");
        QTest::newRow("refreshed a minute ago") << 1 << false;
        QTest::newRow("silent for ten minutes") << 10 << true;
    }

    void lockFromAnotherComputer()
    {
        QFETCH(int, minutesAgo);
        QFETCH(bool, abandoned);
        WorkingDirectory dir;
        const QString lockPath = dir.cataloguePath() + QStringLiteral(".lock");
        {
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("4242\nkvartson\nwerkstatt-pc\n");
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                     QFileDevice::FileModificationTime));
        }
        CatalogueLock lock(dir.cataloguePath());
        QVERIFY(!lock.acquire());
        QVERIFY2(lock.refusal().contains(QStringLiteral("werkstatt-pc")), qPrintable(lock.refusal()));
        QCOMPARE(lock.abandonedBy(), abandoned ? QStringLiteral("werkstatt-pc") : QString());
        if (abandoned)
            QVERIFY(lock.takeOverQuestion().contains(QStringLiteral("werkstatt-pc")));
        QCOMPARE(lock.takeOver(), abandoned);
        if (abandoned) {
            // Now this copy holds it, under this computer's name.
            CatalogueLock second(dir.cataloguePath());
            QVERIFY(!second.acquire());
            QVERIFY(second.abandonedBy().isEmpty());
            QVERIFY(second.refusal().contains(QSysInfo::machineHostName()));
        }
    }

    void heldLockIsRefreshed()
    {
        WorkingDirectory dir;
        CatalogueLock lock(dir.cataloguePath());
        QVERIFY(lock.acquire());
        const QString lockPath = dir.cataloguePath() + QStringLiteral(".lock");
        {
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        lock.refresh();
        QVERIFY(QFileInfo(lockPath).lastModified().secsTo(QDateTime::currentDateTime()) < 600);
    }

    // Status texts are shown whole in the platform's font.
    void statusPanelsFitTheirTexts()
    {
        ProgramFixture fixture;
        MainWindow *main = fixture.main();
        main->setStatusPanelText(0, QStringLiteral("Подача: 1234,5 л/мин"));
        main->setStatusPanelText(1, QStringLiteral("Давление: 147,3 бар"));
        for (int panel = 0; panel < 2; ++panel) {
            auto *label = main->findChild<QLabel *>(QStringLiteral("StatusBar1Panel%1").arg(panel));
            QVERIFY(label);
            QTRY_VERIFY2(label->contentsRect().width() - 2 * label->margin()
                             >= label->fontMetrics().horizontalAdvance(label->text()),
                         qPrintable(label->text()));
            QVERIFY(label->width() >= (panel == 0 ? 150 : 100));
        }
    }

    // On a 1366 x 768 laptop the window is 700 high: the page scrolls, the
    // menu and the status bar stay in view.
    void menuAndStatusBarStayWhileThePageScrolls()
    {
        ProgramFixture fixture;
        MainWindow *main = fixture.main();
        main->resize(main->width(), 700);
        auto *scroll = main->findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
        auto *status = main->findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
        QVERIFY(scroll && status);
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QCOMPARE(scroll->verticalScrollBar()->singleStep(), 70);
        const QPoint before = status->mapTo(main, QPoint(0, 0));
        QVERIFY(before.y() + status->height() <= main->height());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCOMPARE(status->mapTo(main, QPoint(0, 0)), before);
        QVERIFY(!scroll->isAncestorOf(status));
        QVERIFY(!scroll->isAncestorOf(main->menuBar()));
    }

    void captionWithAndWithoutVersion()
    {
        QCOMPARE(MainWindow::captionFor(QStringLiteral("1.0.1.8")), QStringLiteral("Кварцон  1.0.1.8"));
        QCOMPARE(MainWindow::captionFor(QString()), QStringLiteral("Кварцон  "));
    }

    // A user starts the program twice on the same working directory: the
    // second copy says why it cannot start and ends, the first works on.
    void secondStartOfTheProgramIsRefused()
    {
        WorkingDirectory dir;
        StartedCopy first(dir.path());
        QVERIFY2(first.waitFor(QStringLiteral("window")), qPrintable(first.said().join(QLatin1Char('\n'))));
        QCOMPARE(first.said(), QStringList{MainWindowShown});
        const QString lockPath = dir.cataloguePath() + QStringLiteral(".lock");
        QCOMPARE(lockHolder(lockPath), first.processId());
        const QByteArray catalogue = bytesOf(dir.cataloguePath());

        StartedCopy second(dir.path());
        QCOMPARE(second.waitForEnd(), 1);
        QCOMPARE(second.said(),
                 QStringList{QStringLiteral("box\tКварцон\tКаталог уже открыт другой копией программы Кварцон на "
                                            "компьютере %1. Закройте ее и запустите программу снова.")
                                 .arg(QSysInfo::machineHostName())});
        QVERIFY(first.running());
        QCOMPARE(lockHolder(lockPath), first.processId());
        // Its scratch tables were not emptied under the first copy.
        QCOMPARE(bytesOf(dir.cataloguePath()), catalogue);
    }

    // The first copy crashed and left its lock: the next start on this
    // computer takes the catalogue without asking.
    void startAfterACrashTakesTheLeftLock()
    {
        WorkingDirectory dir;
        const QString lockPath = dir.cataloguePath() + QStringLiteral(".lock");
        qint64 crashed = 0;
        {
            StartedCopy first(dir.path());
            QVERIFY(first.waitFor(QStringLiteral("window")));
            crashed = first.processId();
            first.crash();
        }
        QCOMPARE(lockHolder(lockPath), crashed);

        StartedCopy next(dir.path());
        QVERIFY2(next.waitFor(QStringLiteral("window")), qPrintable(next.said().join(QLatin1Char('\n'))));
        QCOMPARE(next.said(), QStringList{MainWindowShown});
        QCOMPARE(lockHolder(lockPath), next.processId());
    }

    // A lock left on another computer five minutes silent: the start asks,
    // and takes the catalogue only when the user says yes.
    void startAsksToTakeALockLeftOnAnotherComputer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("started");
        QTest::newRow("yes") << "Yes" << true;
        QTest::newRow("no") << "No" << false;
    }

    void startAsksToTakeALockLeftOnAnotherComputer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, started);
        WorkingDirectory dir;
        const QString lockPath = dir.cataloguePath() + QStringLiteral(".lock");
        const QByteArray left = "4242\nkvartson\nwerkstatt-pc\n";
        {
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(left);
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * 10), QFileDevice::FileModificationTime));
        }
        const QString question = QStringLiteral("box\tКварцон\tКаталог занят копией программы Кварцон на компьютере "
                                                "werkstatt-pc, которая не отмечалась больше 5 минут; вероятно, она "
                                                "завершилась сбоем. Занять каталог?");
        StartedCopy copy(dir.path(), answer);
        if (started) {
            QVERIFY2(copy.waitFor(QStringLiteral("window")), qPrintable(copy.said().join(QLatin1Char('\n'))));
            QCOMPARE(copy.said(), (QStringList{question, MainWindowShown}));
            QCOMPARE(lockHolder(lockPath), copy.processId());
        } else {
            QCOMPARE(copy.waitForEnd(), 1);
            QCOMPARE(copy.said(), QStringList{question});
            QCOMPARE(bytesOf(lockPath), left);
        }
    }

    // A single user's start on a catalogue file, read from the started
    // process's own memory map: the database and window libraries are there,
    // the server's (libpq with its TLS and Kerberos kin) and the spreadsheet
    // writer's are not, until a server catalogue or a workbook asks for them,
    // nor Qt's SVG icon engine for the page's few small icons, nor the image
    // format plugins that Qt loads to ask each whether it reads a picture.
    void startOnACatalogueFileLoadsNoServerOrSpreadsheetLibrary()
    {
        WorkingDirectory dir;
        StartedCopy started(dir.path());
        QVERIFY2(started.waitFor(QStringLiteral("window")), qPrintable(started.said().join(QLatin1Char('\n'))));
        QFile maps(QStringLiteral("/proc/%1/maps").arg(started.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QSet<QString> libraries;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            const QString file = QString::fromLocal8Bit(line).section(QLatin1Char(' '), -1);
            if (file.contains(QLatin1String(".so")))
                libraries.insert(QFileInfo(file).fileName().section(QLatin1String(".so"), 0, 0));
        }
        for (const char *loaded : {"libQt6Widgets", "libQt6Sql", "libqsqlite", "libsqlite3"})
            QVERIFY2(libraries.contains(QLatin1String(loaded)), loaded);
        for (const char *absent : {"libpq", "libxlsxwriter", "libkvartson_workbook", "libssl", "libgssapi_krb5", "libldap-2.5",
                                    "libqsvgicon", "libqgif", "libqico", "libqjpeg", "libqsvg", "libjpeg"})
            QVERIFY2(!libraries.contains(QLatin1String(absent)), absent);
    }

    void secondCopyOnTheSameCatalogueIsRefused()
    {
        WorkingDirectory dir;
        CatalogueLock first(dir.cataloguePath());
        QVERIFY(first.acquire());
        CatalogueLock second(dir.cataloguePath());
        QVERIFY(!second.acquire());
        QVERIFY(second.refusal().contains(QStringLiteral("другой копией")));
        WorkingDirectory other;
        CatalogueLock elsewhere(other.cataloguePath());
        QVERIFY(elsewhere.acquire());
    }
};

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
