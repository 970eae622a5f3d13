#include "measures.h"

#include "table.h"

#include "app/mainwindow.h"
#include "app/program.h"
#include "catalogue/dataset.h"
#include "catalogue/lookuplist.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using kvartson::LookupList;
using kvartson::MainWindow;
using kvartson::Program;

namespace {

QString g_self;

// The program the in-process measures drive: one at a time, started in the
// catalogue's folder as a user starts it, and kept while the measures on that
// catalogue run.
struct Running
{
    QString folder;
    QString catalogueOption;
    std::unique_ptr<Program> program;
};

Running &running()
{
    static Running instance;
    return instance;
}

} // namespace

MainWindow *programIn(const QString &folder, const QString &catalogueOption)
{
    Running &current = running();
    if (current.folder != folder || current.catalogueOption != catalogueOption || !current.program) {
        current.program.reset();
        QDir::setCurrent(folder);
        current.program = std::make_unique<Program>(catalogueOption);
        current.program->start();
        MainWindow *main = current.program->mainWindow();
        if (!QTest::qWaitForWindowExposed(main))
            qWarning("main window not exposed");
        QApplication::setActiveWindow(main);
        if (!QTest::qWaitForWindowActive(main))
            qWarning("main window not active");
        current.folder = folder;
        current.catalogueOption = catalogueOption;
    }
    return current.program->mainWindow();
}

Program *runningProgram()
{
    return running().program.get();
}

namespace {

LookupList *list(MainWindow *main, const char *name)
{
    auto *found = main->findChild<LookupList *>(QLatin1String(name));
    if (!found)
        qFatal("no list %s", name);
    return found;
}

// Lets the window draw what the last step changed, outside the timing.
void settle()
{
    QCoreApplication::processEvents();
}

} // namespace

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e9;
}

namespace {

// One key at the widget that has the keyboard focus, as a user's key arrives.
void key(Qt::Key key, const QString &text = {})
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (text.isEmpty())
        QTest::keyClick(target, key);
    else
        QTest::sendKeyEvent(QTest::Click, target, key, text, Qt::NoModifier);
}

bool present(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo::exists(folder + QStringLiteral("/Data/data.sqlite"));
}

void closeDropDown(LookupList *list)
{
    if (list->isDropDownVisible())
        list->hidePopup();
}

// Steps a list down and up by one row, every step timed: each step is one
// choice by the user, with every rule it runs.
void stepDownAndUp(benchmark::State &state, LookupList *list)
{
    list->setFocus();
    closeDropDown(list);
    bool down = true;
    for (auto _ : state) {
        state.SetIterationTime(timed([&] { key(down ? Qt::Key_Down : Qt::Key_Up); }));
        down = !down;
        settle();
    }
}

void motorTypeCascade(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    stepDownAndUp(state, list(main, "DBLookupComboboxEh1"));
}

void motorPick(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    // A pump is chosen, so that a motor choice writes flow and pressure.
    LookupList *pumps = list(main, "DBLookupComboboxEh5");
    pumps->setFocus();
    if (!pumps->isChosen())
        key(Qt::Key_Down);
    closeDropDown(pumps);
    LookupList *motors = list(main, "DBLookupComboboxEh2");
    motors->setFocus();
    if (!motors->isChosen())
        key(Qt::Key_Down);
    stepDownAndUp(state, motors);
    if (main->statusPanelText(0).isEmpty())
        state.SkipWithError("the flow was not written");
}

void pumpGroupChange(benchmark::State &state, const QString &folder)
{
    stepDownAndUp(state, list(programIn(folder), "DBLookupComboboxEh4"));
}

void tankTypeChange(benchmark::State &state, const QString &folder)
{
    stepDownAndUp(state, list(programIn(folder), "DBLookupComboboxEh7"));
}

// Chooses the motor list's row as a program step would, so that the measure
// starts from there.
void chooseMotorRow(LookupList *motors, int row)
{
    kvartson::Dataset *dataset = motors->dataset();
    motors->setKey(dataset->valueAt(row, motors->keyColumn()));
}

void typedKey(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    LookupList *motors = list(main, "DBLookupComboboxEh2");
    const int count = motors->dataset()->count();
    if (count < 2) {
        state.SkipWithError("the motor list is empty");
        return;
    }
    // The user types the description of a motor near the end of the list; the
    // measure is its last character and the Backspace that takes it back.
    const int row = count - count / 10;
    chooseMotorRow(motors, row);
    const QString text = motors->text();
    motors->setFocus();
    motors->lineEdit()->end(false);
    key(Qt::Key_Backspace);
    const QString last = text.right(1);
    bool typing = true;
    for (auto _ : state) {
        state.SetIterationTime(
            timed([&] { typing ? key(Qt::Key_unknown, last) : key(Qt::Key_Backspace); }));
        typing = !typing;
        settle();
    }
    closeDropDown(motors);
    state.counters["rows"] = count;
}

// The first key typed into the motor list of a program just started, whose
// list has not read its texts for the search yet: taking the focus begins
// that, and the key arrives behind whatever the reading queued. The figure is
// the key's wait, from its arrival to the field showing it; the counter
// settled_ms is the time until the search it starts has its answer.
void firstTypedKey(benchmark::State &state, const QString &folder)
{
    int count = 0;
    double settledMs = 0;
    for (auto _ : state) {
        running().program.reset();
        MainWindow *main = programIn(folder);
        LookupList *motors = list(main, "DBLookupComboboxEh2");
        count = motors->dataset()->count();
        if (count < 2) {
            state.SkipWithError("the motor list is empty");
            return;
        }
        // A motor near the end is chosen; the user takes back its last
        // character, so the search is for a row beyond those read first.
        chooseMotorRow(motors, count - count / 10);
        const QString prefix = motors->text().chopped(1);
        motors->setFocus();
        motors->lineEdit()->end(false);
        QWidget *field = QApplication::focusWidget();
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
        QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier));
        while (motors->lineEdit()->text() != prefix && timer.elapsed() < 10000)
            QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        bool pending = true;
        while (pending && timer.elapsed() < 10000) {
            motors->dataset()->findRowStartingWith(motors->listColumn(), prefix, &pending);
            if (pending)
                QCoreApplication::processEvents();
        }
        settledMs = double(timer.nsecsElapsed()) / 1e6;
        if (motors->lineEdit()->text() != prefix || pending) {
            state.SkipWithError("the typed key was not handled");
            return;
        }
        closeDropDown(motors);
    }
    // The next measure on this catalogue starts a program of its own.
    running().program.reset();
    state.counters["rows"] = count;
    state.counters["settled_ms"] = settledMs;
}

void dropDownNearEnd(benchmark::State &state, const QString &folder)
{
    MainWindow *main = programIn(folder);
    LookupList *motors = list(main, "DBLookupComboboxEh2");
    const int count = motors->dataset()->count();
    closeDropDown(motors);
    chooseMotorRow(motors, qMax(0, count - 50));
    motors->setFocus();
    for (auto _ : state) {
        // A click into the list opens its drop-down; the measure ends when
        // the drop-down has been drawn.
        state.SetIterationTime(timed([&] {
            QTest::mouseClick(motors->lineEdit(), Qt::LeftButton);
            settle();
        }));
        closeDropDown(motors);
        settle();
    }
    state.counters["rows"] = count;
}

void upDownAt(benchmark::State &state, const QString &folder, int wantedRow)
{
    MainWindow *main = programIn(folder);
    LookupList *motors = list(main, "DBLookupComboboxEh2");
    const int count = motors->dataset()->count();
    closeDropDown(motors);
    chooseMotorRow(motors, qMin(wantedRow, count - 2));
    stepDownAndUp(state, motors);
    state.counters["rows"] = count;
}

struct ChildRun
{
    double seconds = 0;
    double peakMiB = 0;
    int libraries = 0;
    bool ok = false;
};

// Starts the child named (kvartson_startup or kvartson_bare, beside this
// program) on the folder and waits for its end at the first paint; its
// output says how many libraries it had mapped then.
ChildRun runChild(const QString &child, const QString &folder)
{
    const QByteArray program = QFileInfo(g_self).dir().filePath(child).toLocal8Bit();
    const QByteArray folderBytes = folder.toLocal8Bit();
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(folderBytes.constData()), nullptr};
    ChildRun result;
    int output[2];
    if (pipe(output) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        return result;
    }
    int status = 0;
    rusage usage{};
    const pid_t ended = wait4(pid, &status, 0, &usage);
    result.seconds = double(timer.nsecsElapsed()) / 1e9;
    QByteArray said;
    char buffer[256];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    close(output[0]);
    if (ended != pid)
        return result;
    result.peakMiB = double(usage.ru_maxrss) / 1024.0;
    const QList<QByteArray> words = said.simplified().split(' ');
    result.libraries = words.size() == 2 && words.at(0) == "libraries" ? words.at(1).toInt() : 0;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.libraries > 0;
    return result;
}

// One start-up to sample: the child and the folder it starts in.
struct StartUp
{
    QString child;
    QString folder;
};

// The start-ups are sampled in rounds, each of them once a round, in an order
// that turns from round to round: a machine whose speed drifts during the run
// (a shared one swings by a third within minutes) then slows the floor and the
// program alike and leaves their ratio, where blocks of nine runs each, one
// block after the other, met the drift in one block and not in the other. The
// first start-up benchmark to run takes every round; each reports its own.
class StartUpRounds
{
public:
    void add(const std::string &name, const StartUp &startUp) { m_startUps.emplace_back(name, startUp); }

    const ChildRun &next(const std::string &name, int rounds)
    {
        if (m_samples.empty())
            sample(rounds);
        std::vector<ChildRun> &samples = m_samples[name];
        int &taken = m_taken[name];
        return samples.at(std::size_t(taken++) % samples.size());
    }

private:
    void sample(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t i = 0; i < m_startUps.size(); ++i) {
                const auto &[name, startUp] = m_startUps.at((i + std::size_t(round)) % m_startUps.size());
                m_samples[name].push_back(present(startUp.folder) ? runChild(startUp.child, startUp.folder)
                                                                  : ChildRun());
            }
        }
    }

    std::vector<std::pair<std::string, StartUp>> m_startUps;
    std::map<std::string, std::vector<ChildRun>> m_samples;
    std::map<std::string, int> m_taken;
};

StartUpRounds &startUpRounds()
{
    static StartUpRounds rounds;
    return rounds;
}

void startUp(benchmark::State &state, const std::string &name, int rounds)
{
    ChildRun run;
    for (auto _ : state) {
        run = startUpRounds().next(name, rounds);
        if (!run.ok) {
            state.SkipWithError("the start-up did not reach its first paint");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_MiB"] = run.peakMiB;
    state.counters["libraries"] = run.libraries;
}

} // namespace

benchmark::internal::Benchmark *add(const std::string &name, const QString &folder, const Measure &measure,
                                     int repetitions)
{
    auto *benchmark = benchmark::RegisterBenchmark(name.c_str(), [folder, measure](benchmark::State &state) {
        if (!present(folder)) {
            state.SkipWithError("catalogue not generated");
            for (auto _ : state) {
            }
            return;
        }
        measure(state);
    });
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(repetitions)->ReportAggregatesOnly(true);
    return benchmark;
}

void registerMeasures(const BenchFolders &folders, const QString &self)
{
    g_self = self;
    using std::placeholders::_1;

    // 1. Start-up, each in a process of its own, to the first paint, the
    // three sampled in turn (StartUpRounds).
    const int rounds = 9;
    for (const auto &[name, what, folder] :
         {std::tuple{"startup/bare", "kvartson_bare", folders.demo},
          std::tuple{"startup/demo", "kvartson_startup", folders.demo},
          std::tuple{"startup/large100k", "kvartson_startup", folders.large100k}}) {
        startUpRounds().add(name, {QString::fromLatin1(what), folder});
        add(name, folder, [name = std::string(name), rounds](benchmark::State &state) {
            startUp(state, name, rounds);
        }, rounds)->Iterations(1);
    }

    // 2. Cascades, on the demo and on the large catalogue.
    for (const auto &[suffix, folder] : {std::pair{"demo", folders.demo}, std::pair{"large100k", folders.large100k}}) {
        const std::string tail = std::string("/") + suffix;
        add("cascade/motortype" + tail, folder, [folder = folder](auto &state) { motorTypeCascade(state, folder); });
        add("cascade/motor" + tail, folder, [folder = folder](auto &state) { motorPick(state, folder); });
        add("cascade/pumpgroup" + tail, folder, [folder = folder](auto &state) { pumpGroupChange(state, folder); });
        add("cascade/tanktype" + tail, folder, [folder = folder](auto &state) { tankTypeChange(state, folder); });
    }

    // 3. The motor list on 20 000 and 100 000 motors.
    for (const auto &[suffix, folder, row] :
         {std::tuple{"20k", folders.large20k, 18000}, std::tuple{"100k", folders.large100k, 90000}}) {
        const std::string tail = std::string("/") + suffix;
        add("list/typedkey" + tail, folder, [folder = folder](auto &state) { typedKey(state, folder); });
        add("list/firstkey" + tail, folder, [folder = folder](auto &state) { firstTypedKey(state, folder); })
            ->Iterations(1);
        add("list/dropdown" + tail, folder, [folder = folder](auto &state) { dropDownNearEnd(state, folder); });
        add("list/updown" + tail, folder, [folder = folder, row = row](auto &state) { upDownAt(state, folder, row); });
    }

    // 4.-7. The specification, the configuration files and the exports.
    registerWorkMeasures(folders);

    // 9. Round trips to a catalogue server.
    registerRoundTripMeasures(folders);
}

void shutDownMeasures()
{
    running().program.reset();
}

std::vector<TableReporter::Row> tableRows()
{
    std::vector<TableReporter::Row> rows = {
        {"1. start-up to first paint, demo", "startup/demo", "", "startup/bare", "<= 2 x", 2, 0},
        {"1. peak memory, demo", "startup/demo", "peak_MiB", "startup/bare", "<= 1.4 x", 1.4, 0},
        {"1. libraries mapped at first paint, demo", "startup/demo", "libraries", "startup/bare", "", 0, 0},
        {"1. start-up, 100 000 motors and pumps", "startup/large100k", "", "startup/demo", "<= 2 x the demo", 2, 0},
        {"1. peak memory, 100 000 motors and pumps", "startup/large100k", "peak_MiB", "startup/demo",
         "<= 1.5 x the demo", 1.5, 0},
        {"2. motor-type change, demo", "cascade/motortype/demo", "", "", "<= 2 ms", 0, 2},
        {"2. motor pick (flow, pressure, dimensions), demo", "cascade/motor/demo", "", "", "<= 1 ms", 0, 1},
        {"2. pump-group change, demo", "cascade/pumpgroup/demo", "", "", "<= 2 ms", 0, 2},
        {"2. tank-type change, demo", "cascade/tanktype/demo", "", "", "<= 2 ms", 0, 2},
        {"2. motor-type change, 100 000", "cascade/motortype/large100k", "", "", "<= 10 ms", 0, 10},
        {"2. motor pick (flow, pressure, dimensions), 100 000", "cascade/motor/large100k", "", "", "<= 1 ms", 0, 1},
        {"2. pump-group change, 100 000", "cascade/pumpgroup/large100k", "", "", "<= 10 ms", 0, 10},
        {"2. tank-type change, 100 000", "cascade/tanktype/large100k", "", "", "<= 10 ms", 0, 10},
        {"3. typed key in the motor list, 20 000", "list/typedkey/20k", "", "", "<= 2 ms", 0, 2},
        {"3. typed key in the motor list, 100 000", "list/typedkey/100k", "", "", "<= 2 ms", 0, 2},
        {"3. first typed key in the motor list, 20 000", "list/firstkey/20k", "", "", "<= 20 ms", 0, 20},
        {"3. first typed key in the motor list, 100 000", "list/firstkey/100k", "", "", "<= 20 ms", 0, 20},
        {"3. first typed key's search answered, 100 000", "list/firstkey/100k", "settled_ms", "", "", 0, 0},
        {"3. drop-down open near the end, 20 000", "list/dropdown/20k", "", "", "<= 5 ms", 0, 5},
        {"3. drop-down open near the end, 100 000", "list/dropdown/100k", "", "", "<= 5 ms", 0, 5},
        {"3. Up/Down in the motor list at row 18 000 of 20 000", "list/updown/20k", "", "", "<= 1 ms", 0, 1},
        {"3. Up/Down in the motor list at row 90 000 of 100 000", "list/updown/100k", "", "", "<= 1 ms", 0, 1},
    };
    for (TableReporter::Row &row : workTableRows())
        rows.push_back(std::move(row));
    return rows;
}
