// CL_Sequence<long> against std::vector<long>: appending, sorting five input shapes, and
// binary search. Each KOVA figure has its standard-library reference next to it.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/sequence.h"
#include "bench/ratio.h"

namespace {

// Input orders for the sort figures. The value is passed as range(0), so it appears in each
// benchmark's name.
enum Shape { Random, Sorted, Reverse, OrganPipe, FewDistinct };

std::vector<long> Input(Shape shape, long n) {
    std::vector<long> v(n);
    // The seed is fixed, so the KOVA and standard sort figures get identical input for the same
    // arguments.
    std::mt19937_64 random(12345);
    for (long i = 0; i < n; i++) {
        switch (shape) {
        case Random:
            // Keeps the top 31 bits of the 64-bit draw, so every value is a non-negative long.
            v[i] = static_cast<long>(random() >> 33);
            break;
        case Sorted:
            v[i] = i;
            break;
        case Reverse:
            // Values run from n down to 1.
            v[i] = n - i;
            break;
        case OrganPipe:
            // Values rise, then fall: n = 4 gives 0, 1, 2, 1.
            v[i] = i < n / 2 ? i : n - i;
            break;
        case FewDistinct:
            // Only 16 distinct values, so almost every key repeats.
            v[i] = static_cast<long>(random() % 16);
            break;
        }
    }
    return v;
}

// The sequence is built from empty in each iteration, so growth and reallocation are timed along
// with the adds.
void BM_Kova_Add(benchmark::State& state) {
    const long n = state.range(0);
    for (auto _ : state) {
        CL_Sequence<long> s;
        for (long i = 0; i < n; i++)
            s.Add(i);
        benchmark::DoNotOptimize(s.Length());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Std_PushBack(benchmark::State& state) {
    const long n = state.range(0);
    for (auto _ : state) {
        std::vector<long> v;
        for (long i = 0; i < n; i++)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// range(0) is the shape and range(1) the length, as SortArgs registers them.
void BM_Kova_Sort(benchmark::State& state) {
    const long n = state.range(1);
    std::vector<long> input = Input(static_cast<Shape>(state.range(0)), n);
    CL_Sequence<long> source(input.data(), n);
    CL_Sequence<long> s;
    for (auto _ : state) {
        // Copying the unsorted source is kept out of the timing. s lives outside the loop, so the
        // copy can reuse its storage.
        state.PauseTiming();
        s = source;
        state.ResumeTiming();
        s.Sort(0, n);
        benchmark::DoNotOptimize(s.Length());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Std_Sort(benchmark::State& state) {
    const long n = state.range(1);
    std::vector<long> input = Input(static_cast<Shape>(state.range(0)), n);
    std::vector<long> v;
    for (auto _ : state) {
        state.PauseTiming();
        v = input;
        state.ResumeTiming();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Keys looked up in a sorted sequence of the even numbers 0, 2, ..., 2n - 2: half hit, half
// miss.
std::vector<long> Probes(long n) {
    // There are 4096 probes per iteration whatever n is, so items processed counts probes, not
    // members.
    std::vector<long> probes(4096);
    std::mt19937_64 random(777);
    for (long& p : probes)
        p = static_cast<long>(random() % static_cast<unsigned long>(2 * n));
    return probes;
}

void BM_Kova_Locate(benchmark::State& state) {
    const long n = state.range(0);
    CL_Sequence<long> s;
    for (long i = 0; i < n; i++)
        s.Add(2 * i);
    std::vector<long> probes = Probes(n);
    for (auto _ : state) {
        long found = 0;
        for (long p : probes) {
            // The position is kept alive through DoNotOptimize, so a lookup whose result is only
            // the position cannot be dropped.
            long position = 0;
            found += s.Locate(p, position) ? 1 : 0;
            benchmark::DoNotOptimize(position);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(probes.size()));
}

void BM_Std_LowerBound(benchmark::State& state) {
    const long n = state.range(0);
    std::vector<long> v;
    for (long i = 0; i < n; i++)
        v.push_back(2 * i);
    std::vector<long> probes = Probes(n);
    for (auto _ : state) {
        long found = 0;
        for (long p : probes) {
            auto it = std::lower_bound(v.begin(), v.end(), p);
            long position = it - v.begin();
            // lower_bound gives only a position, so a hit needs this extra comparison to match
            // Locate's boolean result.
            found += it != v.end() && *it == p ? 1 : 0;
            benchmark::DoNotOptimize(position);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(probes.size()));
}

// Registers the five shapes at one million, plus Random at 100000. The names carry "shape" and
// "n", so the ratio report pairs each KOVA run with the reference of the same shape and length.
void SortArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shape", "n"});
    for (int shape : {Random, Sorted, Reverse, OrganPipe, FewDistinct})
        b->Args({shape, 1000000});
    b->Args({Random, 100000});
}

} // namespace

BENCHMARK(BM_Kova_Add)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_PushBack)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_Sort)->Apply(SortArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_Sort)->Apply(SortArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_Locate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Std_LowerBound)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The heap is kept warm for both sides: without this the C library hands the containers'
// memory back to the system after each run and the figures measure page faults, to the
// advantage of whichever container happens to make one large block.
int main(int argc, char** argv) {
    // Both thresholds are 32 MiB (32 << 20 bytes). Freed memory below that size stays in the
    // process, and blocks below it come from the heap rather than from separate mappings.
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Each pair is compared once for every argument set the two functions share.
    return RunWithRatios(argc, argv,
                         {{"BM_Kova_Add", "BM_Std_PushBack"},
                          {"BM_Kova_Sort", "BM_Std_Sort"},
                          {"BM_Kova_Locate", "BM_Std_LowerBound"}});
}
