#ifndef KOVA_BENCH_RATIOS_H
#define KOVA_BENCH_RATIOS_H

// The console report, followed by the result of each named pair of figures: KOVA's time per
// item (or byte) over its reference's, from the medians when repetitions were asked for, else
// from the single run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kova_bench {

using Pairs = std::vector<std::pair<std::string, std::string>>; // KOVA figure, its reference

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(Pairs p) : pairs(std::move(p)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double rate = Rate(r);
            if (rate <= 0)
                continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.str()] = rate;
            else if (r.run_type == Run::RT_Iteration)
                singles[r.run_name.str()] = rate;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratio (time per item, KOVA / reference)\n");
        for (const auto& [kova, reference] : pairs) {
            const double k = Find(kova), ref = Find(reference);
            if (k > 0 && ref > 0)
                std::printf("%-40s %8.2f  (vs %s)\n", kova.c_str(), ref / k, reference.c_str());
        }
    }

private:
    static double Rate(const Run& r) {
        for (const char* name : {"items_per_second", "bytes_per_second"}) {
            const auto it = r.counters.find(name);
            if (it != r.counters.end())
                return it->second.value;
        }
        return 0;
    }
    double Find(const std::string& name) const {
        if (const auto it = medians.find(name); it != medians.end())
            return it->second;
        const auto it = singles.find(name);
        return it != singles.end() ? it->second : 0;
    }

    Pairs pairs;
    std::map<std::string, double> medians, singles;
};

// Runs the benchmarks named on the command line and prints the ratios of the pairs.
inline int RunWithRatios(int argc, char** argv, Pairs pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace kova_bench

#endif
