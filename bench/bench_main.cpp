// The benchmark suite of Кварцон: measures start-up, the configurator's
// cascades and the lookup lists on the demo catalogue and on large generated
// ones, each beside its floor, and prints one table. Run it through
// scripts/bench.sh, which builds it in Release and generates the catalogues.
#include "measures.h"
#include "table.h"

#include "app/program.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <cstdio>

// Qt's notes on what the headless platform does not support would bury the
// table; warnings and below are dropped, errors still show.
static void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    kvartson::setUpApplication();

    // KVARTSON_BENCH_DIR holds demo/ and the generated large-20000/ and
    // large-100000/ working directories.
    const QDir root(qEnvironmentVariable("KVARTSON_BENCH_DIR", QDir::currentPath()));
    BenchFolders folders{root.absoluteFilePath(QStringLiteral("demo")),
                         root.absoluteFilePath(QStringLiteral("large-20000")),
                         root.absoluteFilePath(QStringLiteral("large-100000"))};
    registerMeasures(folders, QCoreApplication::applicationFilePath());

    TableReporter table(tableRows());
    benchmark::RunSpecifiedBenchmarks(&table);
    printRoundTrips();
    shutDownMeasures();
    benchmark::Shutdown();
    return 0;
}
