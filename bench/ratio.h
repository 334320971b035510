#ifndef KOVA_BENCH_RATIO_H
#define KOVA_BENCH_RATIO_H

// The console output of a benchmark program, followed by each KOVA figure divided by its
// reference with the same arguments from the same run (CPU time per iteration, or the manual
// time of benchmarks that time themselves; the median when the run has repetitions). A pair names
// two benchmark functions; each of the KOVA function's arguments is compared with the reference run
// with the same arguments, so a pair's two functions must do the same work per iteration. Usage:
// return RunWithRatios(argc, argv,
// {{"BM_Kova_X", "BM_Std_X"}});

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of benchmark function names: {KOVA figure, its reference}. Colours only on a
    // terminal, as the library's own console output does.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular), pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string key = r.run_name.function_name + "|" + r.run_name.args;
            // A benchmark that times itself (a child process, a wall-clock span) has no
            // meaningful CPU time of its own.
            const double t =
                r.run_name.time_type.empty() ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median")
                    medians[key] = t;
            } else {
                singles[key].push_back(t);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        out << "\nratio = KOVA / reference (CPU or manual time";
        out << (medians.empty() ? ")\n" : ", medians)\n");
        for (const auto& [kova, reference] : pairs) {
            for (const auto& [key, times] : Times()) {
                if (key.compare(0, kova.size() + 1, kova + "|") != 0)
                    continue;
                std::string args = key.substr(kova.size() + 1);
                auto ref = Times().find(reference + "|" + args);
                if (ref == Times().end() || ref->second <= 0)
                    continue;
                char line[200];
                std::snprintf(line, sizeof line, "%-24s vs %-24s %-20s %6.2fx\n", kova.c_str(),
                              reference.c_str(), args.c_str(), times / ref->second);
                out << line;
            }
        }
    }

private:
    // One time per benchmark instance: its median aggregate, else the median of its runs.
    const std::map<std::string, double>& Times() {
        if (!merged.empty())
            return merged;
        for (auto& [key, v] : singles) {
            std::sort(v.begin(), v.end());
            merged[key] = v[v.size() / 2];
        }
        for (const auto& [key, t] : medians)
            merged[key] = t;
        return merged;
    }

    std::vector<std::pair<std::string, std::string>> pairs;
    std::map<std::string, std::vector<double>> singles;
    std::map<std::string, double> medians;
    std::map<std::string, double> merged;
};

// Runs the benchmarks named on the command line and prints the ratios of the pairs.
inline int RunWithRatios(int argc, char** argv,
                         std::vector<std::pair<std::string, std::string>> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

#endif
