// CL_Set<long> and CL_StringSet against the same design in the standard library: a sorted
// std::vector with std::lower_bound insertion, binary search, and std::set_union /
// std::set_intersection into a pre-sized vector. Each KOVA figure has its reference next to it.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/set.h"
#include "base/strgset.h"
#include "base/string.h"

namespace {

// n distinct values in random order.
std::vector<long> Shuffled(long n, unsigned seed) {
    // Multiples of 3 (0, 3, ..., 3(n - 1)), distinct by construction, then shuffled with the given
    // seed.
    std::vector<long> v(n);
    for (long i = 0; i < n; i++)
        v[i] = 3 * i;
    std::mt19937_64 random(seed);
    std::shuffle(v.begin(), v.end(), random);
    return v;
}

// One text per value from Shuffled, in the same shuffled order, padded to at least eight digits.
std::vector<std::string> Words(long n, unsigned seed) {
    std::vector<std::string> words;
    for (long v : Shuffled(n, seed)) {
        char text[32];
        // v stays below 3n, so for the registered sizes the product stays far inside a 64-bit long
        // before the remainder is taken.
        std::snprintf(text, sizeof text, "word-%08ld", v * 2654435761L % 1000000007L);
        words.push_back(text);
    }
    return words;
}

// Members are added in shuffled order, and the set is rebuilt in each iteration.
void BM_Kova_SetAdd(benchmark::State& state) {
    std::vector<long> values = Shuffled(state.range(0), 1);
    for (auto _ : state) {
        CL_Set<long> s;
        for (long v : values)
            s.Add(v);
        benchmark::DoNotOptimize(s.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Std_SetAdd(benchmark::State& state) {
    std::vector<long> values = Shuffled(state.range(0), 1);
    for (auto _ : state) {
        std::vector<long> s;
        for (long v : values) {
            // The reference design: binary search for the place, then insert only when the value
            // is absent. The vector stays sorted and duplicates are skipped, but each insert
            // shifts the tail.
            auto it = std::lower_bound(s.begin(), s.end(), v);
            if (it == s.end() || *it != v)
                s.insert(it, v);
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Kova_SetIncludes(benchmark::State& state) {
    std::vector<long> values = Shuffled(state.range(0), 1);
    CL_Set<long> s;
    for (long v : values)
        s.Add(v);
    // A different seed gives the same multiples of 3 in another order.
    std::vector<long> probes = Shuffled(state.range(0), 2);
    for (auto _ : state) {
        long found = 0;
        for (long p : probes)
            found += s.Includes(p + p % 2) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Std_SetIncludes(benchmark::State& state) {
    std::vector<long> s = Shuffled(state.range(0), 1);
    std::sort(s.begin(), s.end());
    std::vector<long> probes = Shuffled(state.range(0), 2);
    for (auto _ : state) {
        long found = 0;
        for (long p : probes)
            found += std::binary_search(s.begin(), s.end(), p + p % 2) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Kova_StringSetAdd(benchmark::State& state) {
    std::vector<std::string> words = Words(state.range(0), 1);
    // The conversion to CL_String happens before timing, so only Add is measured.
    std::vector<CL_String> texts;
    for (const std::string& w : words)
        texts.push_back(w.c_str());
    for (auto _ : state) {
        CL_StringSet s;
        for (const CL_String& w : texts)
            s.Add(w);
        benchmark::DoNotOptimize(s.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Std_StringSetAdd(benchmark::State& state) {
    std::vector<std::string> words = Words(state.range(0), 1);
    for (auto _ : state) {
        std::vector<std::string> s;
        for (const std::string& w : words) {
            auto it = std::lower_bound(s.begin(), s.end(), w);
            if (it == s.end() || *it != w)
                s.insert(it, w);
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Kova_StringSetIncludes(benchmark::State& state) {
    std::vector<std::string> words = Words(state.range(0), 1);
    CL_StringSet s;
    for (const std::string& w : words)
        s.Add(w.c_str());
    std::vector<CL_String> probes;
    // Takes every other word, plus that word with "x" appended. Words end in a digit, so each "x"
    // probe misses: half hits, half misses, and n probes for even n.
    for (long i = 0; i < state.range(0); i += 2) {
        probes.push_back(words[i].c_str());
        probes.push_back((words[i] + "x").c_str());
    }
    for (auto _ : state) {
        long found = 0;
        for (const CL_String& p : probes)
            found += s.Includes(p) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(probes.size()));
}

void BM_Std_StringSetIncludes(benchmark::State& state) {
    std::vector<std::string> words = Words(state.range(0), 1);
    // The reference holds the same words, sorted once before timing.
    std::vector<std::string> s = words;
    std::sort(s.begin(), s.end());
    std::vector<std::string> probes;
    for (long i = 0; i < state.range(0); i += 2) {
        probes.push_back(words[i]);
        probes.push_back(words[i] + "x");
    }
    for (auto _ : state) {
        long found = 0;
        for (const std::string& p : probes)
            found += std::binary_search(s.begin(), s.end(), p) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(probes.size()));
}

// Two sets of n members each that share about half of their members.
void MakePair(long n, std::vector<long>& x, std::vector<long>& y) {
    // Values are produced in ascending order, so both vectors come out sorted, as std::set_union
    // and std::set_intersection require.
    x.clear();
    y.clear();
    std::mt19937_64 random(3);
    // The loop runs until both sets have n members. Once one is full, later values go only to the
    // other.
    for (long v = 0; static_cast<long>(x.size()) < n || static_cast<long>(y.size()) < n; v++) {
        // r = 0 puts v only in x, r = 1 only in y, and r = 2 in both. Each set takes two of every
        // three values, and half of those are shared.
        unsigned r = static_cast<unsigned>(random() % 3);
        if (r != 1 && static_cast<long>(x.size()) < n)
            x.push_back(v);
        if (r != 0 && static_cast<long>(y.size()) < n)
            y.push_back(v);
    }
}

// One template serves both figures. Union picks x + y, otherwise x * y, matching the
// std::set_union or std::set_intersection reference.
template <bool Union> void KovaMerge(benchmark::State& state) {
    std::vector<long> a, b;
    MakePair(state.range(0), a, b);
    CL_Set<long> x, y;
    for (long v : a)
        x.Add(v);
    for (long v : b)
        y.Add(v);
    for (auto _ : state) {
        // The result is built and destroyed in every iteration, so its allocation is timed.
        CL_Set<long> r = Union ? x + y : x * y;
        benchmark::DoNotOptimize(r.Size());
    }
    // Items are the 2n input members, not the size of the result, on both sides.
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

template <bool Union> void StdMerge(benchmark::State& state) {
    std::vector<long> x, y;
    MakePair(state.range(0), x, y);
    for (auto _ : state) {
        std::vector<long> r;
        // Reserved for the largest possible result, a union with no overlap, so back_inserter
        // never reallocates. shrink_to_fit then trims to the actual size inside the timing.
        r.reserve(x.size() + y.size());
        if (Union)
            std::set_union(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(r));
        else
            std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::back_inserter(r));
        r.shrink_to_fit();
        benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

void BM_Kova_SetUnion(benchmark::State& state) {
    KovaMerge<true>(state);
}
void BM_Std_SetUnion(benchmark::State& state) {
    StdMerge<true>(state);
}
void BM_Kova_SetIntersection(benchmark::State& state) {
    KovaMerge<false>(state);
}
void BM_Std_SetIntersection(benchmark::State& state) {
    StdMerge<false>(state);
}

} // namespace

BENCHMARK(BM_Kova_SetAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_SetAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_SetIncludes)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_SetIncludes)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_StringSetAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_StringSetAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_StringSetIncludes)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_StringSetIncludes)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_SetUnion)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_SetUnion)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_SetIntersection)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_SetIntersection)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The heap is kept warm for both sides: without this the C library hands the containers'
// memory back to the system after each run and the figures measure page faults, to the
// advantage of whichever container happens to make one large block.
int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // No ratio reporter here: only the library's console report is printed.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
