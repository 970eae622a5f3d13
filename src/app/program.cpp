#include "app/program.h"

#include "app/cataloguelock.h"
#include "app/commandline.h"
#include "app/configurationcommands.h"
#include "app/desktopstart.h"
#include "app/firststartdialog.h"
#include "app/mainwindow.h"
#include "app/windows.h"
#include "common/applicationstyle.h"
#include "common/errorguard.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTextStream>
#include <QTranslator>

#include <clocale>

namespace kvartson {

Program::Program() = default;

Program::Program(const QString &catalogueOption)
    : m_catalogueOption(catalogueOption)
{
}

Program::~Program() = default;

void Program::start()
{
    m_main = std::make_unique<MainWindow>(Catalogue::Scratch::InFile, m_catalogueOption);
    joinDialogs(m_main.get());
    // 1191 x 842 is the size of the whole window, frame included. Where that
    // does not fit the screen (a laptop's 768 pixels), the window takes the
    // screen's available size, maximised, and the page scrolls between the
    // menu and the status bar; it is given that size before it is shown, so
    // that the page is laid out at the size it shows and not at each on the
    // way there.
    const QSize given(1191, 842);
    const QScreen *screen = m_main->screen() ? m_main->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), given);
    if (given.width() > available.width() || given.height() > available.height()) {
        m_main->setGeometry(available);
        m_main->setWindowState(m_main->windowState() | Qt::WindowMaximized);
        m_main->show();
        return;
    }
    // The frame is known once the window is shown.
    m_main->show();
    const QSize frame = m_main->frameGeometry().size() - m_main->geometry().size();
    m_main->resize(given - frame);
    QRect whole = m_main->frameGeometry();
    whole.moveCenter(available.center());
    m_main->move(whole.topLeft());
}

QDialog *Program::window(const char *objectName) const
{
    return m_main ? dialog(m_main.get(), QLatin1String(objectName)) : nullptr;
}

void setUpApplication()
{
    // The application object has just set the C library's locale from the
    // environment; under a Russian one, printf and strtod (ours and those of
    // libraries such as the XLSX writer) would write and read "4,5". Numbers
    // the user sees follow QLocale instead.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Кварцон"));
    QApplication::setApplicationDisplayName(QString());
    // The menu entry's name: its icon and name go with the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.kvartson.Kvartson"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("kvartson")));
    // The platform's interface font at the program's 8 points.
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);

    static bool setUp = false;
    if (!setUp) {
        setUp = true;
        // Before any widget asks for the style, so that Qt never makes the
        // one this replaces.
        QApplication::setStyle(new ApplicationStyle);
        auto *translator = new QTranslator(qApp);
        if (translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(translator);
    }
}

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// What Qt itself says on the way (font and platform notes) is not for the
// command's reader, who gets one line per fault; real failures still show.
void keepOnlyFailures(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        QTextStream(stderr) << message << Qt::endl;
}

int runCommand(int argc, char *argv[], const CommandLine &command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (command.action) {
    case CommandLine::Action::Help:
        out << CommandLine::helpText();
        return 0;
    case CommandLine::Action::Version:
        out << CommandLine::versionText() << Qt::endl;
        return 0;
    case CommandLine::Action::Refused:
        err << QStringLiteral("kvartson: ") << command.fault << QStringLiteral(" (kvartson --help)") << Qt::endl;
        return 2;
    case CommandLine::Action::Specification:
        break;
    case CommandLine::Action::Window:
        return 0;
    }
    // No window is shown and no screen is needed: the page runs offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(keepOnlyFailures);
    QApplication app(argc, argv);
    setUpApplication();
    return runSpecification(command, out, err);
}

} // namespace

bool enterDesktopWorkingDirectory()
{
    const QString folder = desktopstart::workingDirectory();
    if (!desktopstart::isSetUp(folder)) {
        FirstStartDialog dialog(folder, desktopstart::demoDirectory(QCoreApplication::applicationDirPath()));
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    if (!QDir::setCurrent(folder)) {
        showError(nullptr, QStringLiteral("Не удалось открыть рабочую папку «%1»").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    return true;
}

int runProgram(int argc, char *argv[])
{
    const CommandLine command = CommandLine::parse(argumentsOf(argc, argv));
    if (command.action != CommandLine::Action::Window)
        return runCommand(argc, argv, command);

    QApplication app(argc, argv);
    setUpApplication();

    // A file to open is named from where the program was started.
    const QString openedFile =
        command.openedFile.isEmpty() ? QString() : QFileInfo(command.openedFile).absoluteFilePath();
    if (command.desktop && !enterDesktopWorkingDirectory())
        return 0;

    // A server keeps each user's lists apart: no lock there.
    const CatalogueChoice choice = CatalogueChoice::of(QDir::currentPath(), command.catalogue);
    CatalogueLock lock(choice.location.isServer() ? QString() : choice.location.filePath);
    if (!choice.location.isServer() && !lock.acquire()) {
        if (lock.abandonedBy().isEmpty()) {
            showError(nullptr, lock.refusal());
            return 1;
        }
        if (QMessageBox::question(nullptr, QStringLiteral("Кварцон"), lock.takeOverQuestion(),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return 1;
        if (!lock.takeOver()) {
            showError(nullptr, lock.refusal());
            return 1;
        }
    }

    Program program(command.catalogue);
    program.start();
    if (!openedFile.isEmpty()) {
        MainWindow *main = program.mainWindow();
        guarded(main, [&] { main->configurationCommands()->openFile(openedFile); });
    }
    return app.exec();
}

} // namespace kvartson
