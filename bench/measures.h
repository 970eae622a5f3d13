#pragma once

#include "table.h"

#include <QString>

#include <vector>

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

// Runs as a child process: starts the program (or the bare floor window) in
// the given working directory and ends at its first paint. Returns the exit
// code.
int startUpChild(const QString &what, const QString &folder);

// Ends the program the in-process measures drove, before the application goes.
void shutDownMeasures();

// The rows of the printed table: which measure, against which floor and target.
std::vector<TableReporter::Row> tableRows();
