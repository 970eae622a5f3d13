#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Collects the median of every measure while Google Benchmark runs them, and
// prints one table at the end: each measure, its floor measured in the same
// run, the ratio between them, and the target.
class TableReporter : public benchmark::BenchmarkReporter
{
public:
    struct Row
    {
        std::string label;
        std::string measure;   // benchmark name
        std::string counter;   // empty: the time; else a counter of the run
        std::string floor;     // benchmark name of the floor, or empty
        std::string target;    // as printed
        double ratioTarget = 0; // > 0: the ratio must stay at or below this
        double absoluteTarget = 0; // > 0: the figure must stay at or below this (ms or MiB)
    };

    explicit TableReporter(std::vector<Row> rows) : m_rows(std::move(rows)) {}

    bool ReportContext(const Context &context) override;
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    struct Figure
    {
        double milliseconds = 0;
        std::map<std::string, double> counters;
        bool skipped = false;
        std::string message;
    };

    std::vector<Row> m_rows;
    std::map<std::string, Figure> m_figures;
};
