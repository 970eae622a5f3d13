#pragma once

#include "table.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace kvartson {
struct Configuration;
class MainWindow;
class Program;
}

// The working directories the measures run in: the demo's, and large
// catalogues grown by `make_catalogue --rows N` beside it.
struct BenchFolders
{
    QString demo;
    QString large20k;
    QString large100k;
};

// Registers every measure with Google Benchmark; those whose catalogue is
// missing are registered all the same and report why they were skipped.
void registerMeasures(const BenchFolders &folders, const QString &self);

// Ends the program the in-process measures drove, before the application goes.
void shutDownMeasures();

// The rows of the printed table: which measure, against which floor and target.
std::vector<TableReporter::Row> tableRows();

// What the measure files share: the program running in a folder (started
// there on first use and kept while measures on that folder run), a timed
// step, and registering one measure with its repetitions.
// catalogueOption is the command line's --catalogue (a server's URL), empty
// for the folder's own file.
kvartson::MainWindow *programIn(const QString &folder, const QString &catalogueOption = {});
kvartson::Program *runningProgram();
double timed(const std::function<void()> &step);
using Measure = std::function<void(benchmark::State &)>;
benchmark::internal::Benchmark *add(const std::string &name, const QString &folder, const Measure &measure,
                                     int repetitions = 5);

// Measures 4 to 7: building the specification, a discount keystroke, opening
// and saving configuration files, laying out and exporting; each beside its
// floor where it has one.
void registerWorkMeasures(const BenchFolders &folders);
std::vector<TableReporter::Row> workTableRows();

// What a unit's measures start from: every box of the first page ticked and
// every list set, then the page's configuration with the given number of
// plate and valve rows from the catalogue.
void chooseEverything(kvartson::MainWindow *main);
kvartson::Configuration fullConfiguration(kvartson::MainWindow *main, int plates, int valves);

// The round trips each action makes to a catalogue server, on server copies
// of the demo catalogue and of a large one; printed as a table of their own
// by printRoundTrips() once the measures have run.
void registerRoundTripMeasures(const BenchFolders &folders);
void printRoundTrips();
