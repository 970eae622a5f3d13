/*
 * Collects benchmark results as Google Benchmark reports them and prints one table at the end.
 * ReportRuns keeps one Figure per function name: either the median aggregate or a run of a single
 * repetition, or a skipped marker carrying the error. Finalize then walks the rows in their given
 * order, finds each measure and its floor in m_figures, and prints the figure, floor, ratio and
 * target. Progress goes to stderr and the table to stdout.
 */
#include "table.h"

#include <cstdio>

namespace {

std::string format(double value, const char *unit)
{
    char text[64];
    if (value >= 100)
        std::snprintf(text, sizeof text, "%.0f %s", value, unit);
    else if (value >= 10)
        std::snprintf(text, sizeof text, "%.1f %s", value, unit);
    else
        std::snprintf(text, sizeof text, "%.3f %s", value, unit);
    return text;
}

} // namespace

bool TableReporter::ReportContext(const Context &)
{
    std::fprintf(stderr, "Measuring; every figure is the median of its repetitions.\n");
    return true;
}

void TableReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // Repeated measures report their median as an aggregate; a measure run
        // once reports itself.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        // Tested before the median and single filters, so any failed run marks its measure
        // skipped. A later successful run of the same name replaces that mark.
        if (run.error_occurred) {
            Figure &figure = m_figures[run.run_name.function_name];
            figure.skipped = true;
            figure.message = run.error_message;
            std::fprintf(stderr, "  %-40s skipped: %s\n", run.run_name.function_name.c_str(), run.error_message.c_str());
            continue;
        }
        if (!median && !single)
            continue;
        Figure figure;
        // Guards against zero iterations. Real accumulated time is in seconds, so 0.5 s over 100
        // iterations gives 5 ms.
        const double iterations = run.iterations > 0 ? double(run.iterations) : 1.0;
        figure.milliseconds = run.real_accumulated_time / iterations * 1e3;
        for (const auto &[name, counter] : run.counters)
            figure.counters[name] = counter.value;
        std::fprintf(stderr, "  %-40s %s\n", run.run_name.function_name.c_str(), format(figure.milliseconds, "ms").c_str());
        m_figures[run.run_name.function_name] = figure;
    }
}

void TableReporter::Finalize()
{
    std::printf("\n%-62s %12s %12s %8s  %s\n", "measure", "figure", "floor", "ratio", "target");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const Row &row : m_rows) {
        const auto found = m_figures.find(row.measure);
        // A measure that never ran shows "(not measured)"; a skipped one shows its error message.
        if (found == m_figures.end() || found->second.skipped) {
            std::printf("%-62s %12s %12s %8s  %s%s\n", row.label.c_str(), "-", "-", "-", row.target.c_str(),
                        found == m_figures.end() ? "  (not measured)" : ("  (" + found->second.message + ")").c_str());
            continue;
        }
        const bool memory = !row.counter.empty();
        const auto value = [&](const Figure &figure) {
            // A counter the run lacks reads as 0.
            return memory ? figure.counters.count(row.counter) ? figure.counters.at(row.counter) : 0.0
                          : figure.milliseconds;
        };
        // A counter's name ends with its unit; a count of things has none.
        const char *unit = !memory || row.counter.ends_with("_ms") ? "ms" : row.counter.ends_with("_MiB") ? "MiB" : "";
        const double figure = value(found->second);
        std::string floorText = "-", ratioText = "-";
        bool met = true;
        if (!row.floor.empty()) {
            const auto floor = m_figures.find(row.floor);
            // The floor is used only when it was measured, not skipped, and positive, which avoids
            // division by zero. Otherwise both columns show "-" and the ratio target is not
            // checked.
            if (floor != m_figures.end() && !floor->second.skipped && value(floor->second) > 0) {
                // For example, 30 ms against a floor of 12 ms gives "2.50 x", which meets a target
                // of 3.
                const double ratio = figure / value(floor->second);
                floorText = format(value(floor->second), unit);
                char text[32];
                std::snprintf(text, sizeof text, "%.2f x", ratio);
                ratioText = text;
                if (row.ratioTarget > 0)
                    met = ratio <= row.ratioTarget;
            }
        }
        // Checked on the figure itself: 25 ms against a target of 20 prints MISSED, even when the
        // ratio was met.
        if (row.absoluteTarget > 0)
            met = met && figure <= row.absoluteTarget;
        std::printf("%-62s %12s %12s %8s  %s%s\n", row.label.c_str(), format(figure, unit).c_str(), floorText.c_str(),
                    ratioText.c_str(), row.target.c_str(), met ? "" : "  MISSED");
    }
    std::fflush(stdout);
}
