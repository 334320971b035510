// CL_IntPtrMap against std::map and a sorted std::vector of pairs (binary search and insertion
// by shifting, the map's former design): inserts in random order, then lookups of every key, at
// 10k, 100k and 1M pairs to show how the cost grows. The vector's inserts stop at 100k: at 1M
// its quadratic shifting takes minutes per run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "base/map.h"
#include "bench/ratio.h"

namespace {

// Times building and probing an integer-to-pointer table three ways over the same keys. Keys
// supplies one shuffled key order that every benchmark at a given size shares, and Value derives
// each stored pointer from its key, so all three containers hold identical pairs. Insert
// benchmarks build a fresh container inside each timed iteration. Lookup benchmarks build once
// outside the loop and time only the probes.
std::vector<long> Keys(long n) {
    std::vector<long> keys(static_cast<size_t>(n));
    // Keys are the even numbers 0, 2, ..., 2(n-1), all distinct; n = 3 gives 0, 2, 4 before
    // shuffling.
    for (long i = 0; i < n; i++)
        keys[static_cast<size_t>(i)] = i * 2;
    // The fixed seed gives the same order on every run and for every benchmark, so the containers
    // are compared on identical insert sequences.
    std::mt19937 random(42);
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

CL_Object* Value(long k) {
    // A made-up pointer derived from the key: k = 0 gives 16, so no value is null for the
    // nonnegative keys used here, and every hit counts as found.
    return reinterpret_cast<CL_Object*>(k * 16 + 16);
}

void BM_Kova_MapInsert(benchmark::State& state) {
    std::vector<long> keys = Keys(state.range(0));
    for (auto _ : state) {
        // Declared inside the loop so each iteration times a build from empty, including the
        // container's own allocations.
        CL_IntPtrMap m;
        for (long k : keys)
            m.Add(k, Value(k));
        benchmark::DoNotOptimize(m.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Vector_MapInsert(benchmark::State& state) {
    std::vector<long> keys = Keys(state.range(0));
    for (auto _ : state) {
        std::vector<std::pair<long, CL_Object*>> v;
        for (long k : keys) {
            auto at = std::lower_bound(v.begin(), v.end(), k,
                                       [](const auto& p, long key) { return p.first < key; });
            // Keys are distinct, so this check never skips an insert here; each insert shifts
            // every later pair up one place, about n/2 moves per key on average.
            if (at == v.end() || at->first != k)
                v.insert(at, {k, Value(k)});
        }
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Std_MapInsert(benchmark::State& state) {
    std::vector<long> keys = Keys(state.range(0));
    for (auto _ : state) {
        std::map<long, CL_Object*> m;
        for (long k : keys)
            m.emplace(k, Value(k));
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Kova_MapLookup(benchmark::State& state) {
    std::vector<long> keys = Keys(state.range(0));
    CL_IntPtrMap m;
    for (long k : keys)
        m.Add(k, Value(k));
    for (auto _ : state) {
        long found = 0;
        // k + (k & 2) probes k when k is a multiple of 4 and k + 2 otherwise; k + 2 is stored
        // unless it passes the largest key, so at n = 10000 the key 19998 probes 20000 and found
        // ends at 9999.
        for (long k : keys)
            found += m[k + (k & 2)] != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Vector_MapLookup(benchmark::State& state) {
    std::vector<long> keys = Keys(state.range(0));
    std::vector<std::pair<long, CL_Object*>> v;
    // Filled by appending and one sort, not by the quadratic insert path; the sort orders pairs by
    // key as lower_bound needs.
    for (long k : keys)
        v.emplace_back(k, Value(k));
    std::sort(v.begin(), v.end());
    for (auto _ : state) {
        long found = 0;
        for (long k : keys) {
            long key = k + (k & 2);
            auto at = std::lower_bound(v.begin(), v.end(), key,
                                       [](const auto& p, long x) { return p.first < x; });
            // The same hit test as the other two lookups, so all three found counts agree.
            found += at != v.end() && at->first == key && at->second != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Std_MapLookup(benchmark::State& state) {
    std::vector<long> keys = Keys(state.range(0));
    std::map<long, CL_Object*> m;
    for (long k : keys)
        m.emplace(k, Value(k));
    for (auto _ : state) {
        long found = 0;
        for (long k : keys) {
            auto at = m.find(k + (k & 2));
            found += at != m.end() && at->second != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_Kova_MapInsert)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vector_MapInsert)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_MapInsert)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_MapLookup)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vector_MapLookup)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_MapLookup)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Each pair names a KOVA benchmark and the reference it is set against.
int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"BM_Kova_MapInsert", "BM_Std_MapInsert"},
                          {"BM_Kova_MapInsert", "BM_Vector_MapInsert"},
                          {"BM_Kova_MapLookup", "BM_Std_MapLookup"},
                          {"BM_Kova_MapLookup", "BM_Vector_MapLookup"}});
}
