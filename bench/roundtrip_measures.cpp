// Measure 9: the round trips each action of the user makes to a catalogue
// server. A user on a VPN waits for every one of them, so the figure is the
// number of statements sent, beside the fewest the action needs; on server
// copies of the demo catalogue and of 20 000- and 100 000-row ones, so that a
// count growing with the catalogue shows, and for specifications of 5 and of 20
// plates and valves, so that one growing with the lines shows. The server is
// KVARTSON_BENCH_PG_URL (scripts/bench.sh starts one of its own otherwise).
#include "measures.h"
#include "roundtrips.h"

#include "app/configurationcommands.h"
#include "app/mainwindow.h"
#include "app/program.h"
#include "catalogue/catalogue.h"
#include "catalogue/cataloguecopy.h"
#include "catalogue/dataset.h"
#include "catalogue/lookuplist.h"
#include "common/configuration.h"
#include "common/usererror.h"
#include "config_files/configurationfile.h"
#include "specification/specificationcommand.h"
#include "specification/specificationwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using kvartson::CatalogueLocation;
using kvartson::LookupList;
using kvartson::MainWindow;

namespace {

struct Action
{
    std::string name;
    std::string floor; // the fewest statements the action needs, and why
    std::map<std::string, long> counts; // by catalogue
};

std::vector<Action> g_actions;
std::string g_skipped;
const char *const Catalogues[] = {"demo", "20 000 rows", "100 000 rows"};

void record(const std::string &name, const std::string &floor, const std::string &catalogue, long count)
{
    auto found = std::find_if(g_actions.begin(), g_actions.end(), [&](const Action &a) { return a.name == name; });
    if (found == g_actions.end()) {
        g_actions.push_back({name, floor, {}});
        found = g_actions.end() - 1;
    }
    found->counts[catalogue] = count;
    roundtrips::note((name + " on " + catalogue + ": " + std::to_string(count) + " (statements above)").c_str());
}

long counted(const std::function<void()> &action)
{
    const roundtrips::Count start = roundtrips::now();
    action();
    QCoreApplication::processEvents();
    return roundtrips::since(start).statements;
}

// The boxes the actions open (what a build left out, a question) are
// answered at once: the count is of the action, not of the user's reading.
struct ModalCloser
{
    QTimer timer;
    ModalCloser()
    {
        QObject::connect(&timer, &QTimer::timeout, [] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                modal->reject();
        });
        timer.start(20);
    }
};

// A database of the server's holding a copy of the catalogue file, made anew
// in each run.
QString serverCopy(const QString &adminUrl, const QString &file, const QString &name)
{
    const CatalogueLocation admin = CatalogueLocation::fromUrl(adminUrl);
    {
        QSqlDatabase db = kvartson::Catalogue::openConnection(admin, QStringLiteral("bench-admin"));
        QSqlQuery query(db);
        for (const QString &statement : {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name),
                                         QStringLiteral("CREATE DATABASE %1").arg(name)}) {
            if (!query.exec(statement))
                throw kvartson::UserError(statement + QStringLiteral(": ") + query.lastError().text());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    CatalogueLocation target = admin;
    target.database = name;
    kvartson::CatalogueCopy::copy(CatalogueLocation::file(file), target);
    return target.shown();
}

LookupList *listNamed(MainWindow *main, const char *name)
{
    auto *found = main->findChild<LookupList *>(QLatin1String(name));
    if (!found)
        qFatal("no list %s", name);
    return found;
}

QList<LookupList *> shownLists(MainWindow *main)
{
    QList<LookupList *> lists;
    for (LookupList *list : main->findChildren<LookupList *>()) {
        if (list->window() == main && list->isVisible() && list->isEnabled())
            lists << list;
    }
    std::sort(lists.begin(), lists.end(),
              [](LookupList *a, LookupList *b) { return a->objectName() < b->objectName(); });
    return lists;
}

void keyAtFocus(Qt::Key key, const QString &text = {})
{
    QWidget *target = QApplication::focusWidget();
    if (text.isEmpty())
        QTest::keyClick(target, key);
    else
        QTest::sendKeyEvent(QTest::Click, target, key, text, Qt::NoModifier);
}

// One row's choice by the keyboard: the next row, or the one before on the
// last.
long pickIn(LookupList *list)
{
    list->setFocus();
    if (list->isDropDownVisible())
        list->hidePopup();
    const QString before = list->text();
    long count = counted([] { keyAtFocus(Qt::Key_Down); });
    if (list->text() == before)
        count = counted([] { keyAtFocus(Qt::Key_Up); });
    if (list->isDropDownVisible())
        list->hidePopup();
    return count;
}

QString scratchFile(const QString &name)
{
    static QTemporaryDir folder;
    return folder.filePath(name);
}

void measureOn(const QString &folder, const QString &url, const std::string &catalogue)
{
    ModalCloser closer;
    shutDownMeasures();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
    MainWindow *main = nullptr;
    roundtrips::note(("start-up on " + catalogue + " (statements below)").c_str());
    const roundtrips::Count start = roundtrips::now();
    main = programIn(folder, url);
    QCoreApplication::processEvents();
    const roundtrips::Count startUp = roundtrips::since(start);
    const int listsShown = int(shownLists(main).size());
    record("start-up to the first page (" + std::to_string(startUp.connections) + " connection(s) apart)",
           std::to_string(listsShown) + ": one per list the page fills", catalogue, startUp.statements);

    // A typed key in the motor list at a row near its end, on the page as it
    // starts, as the list measures type.
    LookupList *motors = listNamed(main, "DBLookupComboboxEh2");
    const int rows = motors->dataset()->count();
    motors->setKey(motors->dataset()->valueAt(rows - rows / 10, motors->keyColumn()));
    QCoreApplication::processEvents();
    const QString text = motors->text();
    motors->setFocus();
    motors->lineEdit()->end(false);
    keyAtFocus(Qt::Key_Backspace);
    QCoreApplication::processEvents();
    record("a typed key near the end of the motor list", "1: one indexed look-up", catalogue,
           counted([&] { keyAtFocus(Qt::Key_unknown, text.right(1)); }));
    record("  (rows in the motor list then)", "-", catalogue, rows);
    if (motors->isDropDownVisible())
        motors->hidePopup();

    chooseEverything(main);
    for (LookupList *list : shownLists(main))
        record("a pick in " + list->objectName().toStdString(), "1: the rows that depend on it", catalogue,
               pickIn(list));

    auto *command = main->findChild<kvartson::SpecificationCommand *>(QStringLiteral("specificationCommand"));
    auto *window = qobject_cast<kvartson::SpecificationWindow *>(runningProgram()->window("f_report"));
    if (!command || !window)
        qFatal("no specificationCommand or f_report");
    // One configuration for both sizes, the shorter its first rows: a build
    // changes the page's gauge list, so a configuration taken from the page
    // again would differ in more than its rows.
    const kvartson::Configuration longest = fullConfiguration(main, 20, 20);
    for (const int lines : {5, 20}) {
        const std::string rowsText = std::to_string(lines) + " plates and " + std::to_string(lines) + " valves";
        kvartson::Configuration configuration = longest;
        configuration.plates = configuration.plates.first(lines);
        configuration.valves = configuration.valves.first(lines);
        const QString path = scratchFile(QStringLiteral("rows%1.hpk").arg(lines));
        kvartson::ConfigurationFile::write(path, configuration);
        record("opening a configuration of " + rowsText, "4: its plates and valves read and listed, one statement each",
               catalogue, counted([&] { main->configurationCommands()->openFile(path); }));
        bool opened = false;
        record("a specification of " + rowsText, "5: begin, rows read, lines written, commit, lines shown", catalogue,
               counted([&] { opened = command->run(main->configurationCommands()->produce()); }));
        if (!opened)
            std::fprintf(stderr, "  roundtrips: the specification of %d rows did not open on %s\n", lines,
                         catalogue.c_str());
        if (lines == 20 && opened) {
            QLineEdit *discount = window->discountField();
            discount->setFocus();
            discount->clear();
            record("a discount keystroke and Enter, on that specification",
                   "1: the lines' prices written in one statement", catalogue, counted([&] {
                       QTest::keyClick(discount, Qt::Key_5);
                       QTest::keyClick(discount, Qt::Key_Return);
                   }));
            discount->clear();
            QTest::keyClick(discount, Qt::Key_Return);
        }
        window->reject();
        QCoreApplication::processEvents();
    }
    shutDownMeasures();
}

void roundTrips(benchmark::State &state, const BenchFolders &folders)
{
    const QString url = qEnvironmentVariable("KVARTSON_BENCH_PG_URL");
    const QString large = folders.large20k;
    const auto skip = [&](const std::string &why) {
        g_skipped = why;
        state.SkipWithError(why.c_str());
        for (auto _ : state) {
        }
    };
    if (url.isEmpty())
        return skip("no server: set KVARTSON_BENCH_PG_URL");
    if (!QFileInfo::exists(large + QStringLiteral("/Data/data.sqlite")))
        return skip("catalogue not generated");
    for (auto _ : state) {
        try {
            measureOn(folders.demo,
                      serverCopy(url, folders.demo + QStringLiteral("/Data/data.sqlite"),
                                 QStringLiteral("kvartson_bench_demo")),
                      Catalogues[0]);
            measureOn(large,
                      serverCopy(url, large + QStringLiteral("/Data/data.sqlite"),
                                 QStringLiteral("kvartson_bench_large")),
                      Catalogues[1]);
            // The largest shows that what does not grow from the demo to
            // 20 000 rows stays so.
            const QString largest = folders.large100k;
            if (QFileInfo::exists(largest + QStringLiteral("/Data/data.sqlite")))
                measureOn(largest,
                          serverCopy(url, largest + QStringLiteral("/Data/data.sqlite"),
                                     QStringLiteral("kvartson_bench_largest")),
                          Catalogues[2]);
        } catch (const kvartson::UserError &error) {
            g_skipped = error.message().toStdString();
            state.SkipWithError(g_skipped.c_str());
        }
        state.SetIterationTime(1);
    }
}

} // namespace

void registerRoundTripMeasures(const BenchFolders &folders)
{
    benchmark::RegisterBenchmark("roundtrips", [folders](benchmark::State &state) { roundTrips(state, folders); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1);
}

void printRoundTrips()
{
    std::printf("\n9. Round trips to a catalogue server: statements each action sends\n");
    if (g_actions.empty()) {
        std::printf("   not measured%s\n", g_skipped.empty() ? "" : (" (" + g_skipped + ")").c_str());
        return;
    }
    std::printf("%-62s %-8s %-12s %-13s  %s\n", "action", Catalogues[0], Catalogues[1], Catalogues[2], "floor");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const Action &action : g_actions) {
        const auto figure = [&](const char *catalogue) {
            const auto found = action.counts.find(catalogue);
            return found == action.counts.end() ? std::string("-") : std::to_string(found->second);
        };
        std::printf("%-62s %-8s %-12s %-13s  %s\n", action.name.c_str(), figure(Catalogues[0]).c_str(),
                    figure(Catalogues[1]).c_str(), figure(Catalogues[2]).c_str(), action.floor.c_str());
    }
}
