// CL_BitSet on 65536 bits against std::bitset and std::vector<bool>: membership of every
// value, union of two sets, and rank queries (members below a value).

#include <benchmark/benchmark.h>

#include <bitset>
#include <random>
#include <vector>

#include "base/bitset.h"

namespace {

// A multiple of 8, so the byte figures below are exact: 65536 bits are 8192 bytes.
constexpr long Bits = 65536;

// A fixed seed gives the same members on every run; random() % 3 == 0 keeps about one value in
// three.
std::vector<long> Members(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<long> v;
    for (long i = 0; i < Bits; i++)
        if (random() % 3 == 0)
            v.push_back(i);
    return v;
}

// 4096 probes in 0 to 65535 from a fixed seed, so every rank benchmark asks the same questions.
std::vector<long> Probes() {
    std::mt19937 random(7);
    std::vector<long> v(4096);
    for (long& p : v)
        p = static_cast<long>(random() % Bits);
    return v;
}

// All three builders draw on Members, so for one seed every container holds the same set and the
// results can be compared.
CL_BitSet KovaSet(unsigned seed) {
    CL_BitSet s(Bits);
    for (long m : Members(seed))
        s.Add(m);
    return s;
}

std::bitset<Bits> StdSet(unsigned seed) {
    std::bitset<Bits> s;
    for (long m : Members(seed))
        s.set(static_cast<size_t>(m));
    return s;
}

std::vector<bool> VectorSet(unsigned seed) {
    std::vector<bool> s(Bits);
    for (long m : Members(seed))
        s[static_cast<size_t>(m)] = true;
    return s;
}

void BM_Kova_BitSetIncludes(benchmark::State& state) {
    CL_BitSet s = KovaSet(1);
    for (auto _ : state) {
        long n = 0;
        // The answers are summed and the sum goes to DoNotOptimize, which keeps the compiler from
        // dropping the lookups.
        for (long i = 0; i < Bits; i++)
            n += s.Includes(i);
        benchmark::DoNotOptimize(n);
    }
    // One item per queried value, so 65536 per iteration.
    state.SetItemsProcessed(state.iterations() * Bits);
}

void BM_Std_BitsetTest(benchmark::State& state) {
    std::bitset<Bits> s = StdSet(1);
    for (auto _ : state) {
        long n = 0;
        for (long i = 0; i < Bits; i++)
            n += s.test(static_cast<size_t>(i));
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * Bits);
}

void BM_Std_VectorBoolIndex(benchmark::State& state) {
    std::vector<bool> s = VectorSet(1);
    for (auto _ : state) {
        long n = 0;
        for (long i = 0; i < Bits; i++)
            n += s[static_cast<size_t>(i)];
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * Bits);
}

void BM_Kova_BitSetUnion(benchmark::State& state) {
    CL_BitSet a = KovaSet(1), b = KovaSet(2);
    for (auto _ : state) {
        // Each iteration builds a new set, so its construction is timed along with the union.
        CL_BitSet u = a + b;
        benchmark::DoNotOptimize(u.Size());
    }
    // Bytes count one operand's storage: 65536 / 8 = 8192 per iteration.
    state.SetBytesProcessed(state.iterations() * Bits / 8);
}

void BM_Std_BitsetUnion(benchmark::State& state) {
    std::bitset<Bits> a = StdSet(1), b = StdSet(2);
    for (auto _ : state) {
        std::bitset<Bits> u = a | b;
        benchmark::DoNotOptimize(u.count());
    }
    state.SetBytesProcessed(state.iterations() * Bits / 8);
}

void BM_Std_VectorBoolUnion(benchmark::State& state) {
    std::vector<bool> a = VectorSet(1), b = VectorSet(2);
    for (auto _ : state) {
        // The loop starts from a copy of a and ORs b in bit by bit, counting as it goes, so
        // counting is part of the time just as u.count() is for std::bitset.
        std::vector<bool> u(a);
        long n = 0;
        for (size_t i = 0; i < u.size(); i++) {
            u[i] = u[i] || b[i];
            n += u[i];
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * Bits / 8);
}

void BM_Kova_BitSetRank(benchmark::State& state) {
    CL_BitSet s = KovaSet(1);
    std::vector<long> probes = Probes();
    for (auto _ : state) {
        long n = 0;
        for (long p : probes)
            n += s.RankOf(p);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(probes.size()));
}

// The standard library has no rank query: the members below a value are counted by masking a
// copy and counting its bits.
void BM_Std_BitsetRank(benchmark::State& state) {
    std::bitset<Bits> s = StdSet(1);
    std::vector<long> probes = Probes();
    for (auto _ : state) {
        long n = 0;
        for (long p : probes) {
            // Shifting left by Bits - p pushes bits p and above out and keeps the p bits below p.
            // For p = 10 the shift is 65526, so bits 0 to 9 land at 65526 to 65535; for p = 0 the
            // shift equals the size and nothing is left.
            std::bitset<Bits> below = s << static_cast<size_t>(Bits - p);
            n += static_cast<long>(below.count());
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(probes.size()));
}

void BM_Std_VectorBoolRank(benchmark::State& state) {
    std::vector<bool> s = VectorSet(1);
    std::vector<long> probes = Probes();
    for (auto _ : state) {
        long n = 0;
        // A linear scan that reads p values per probe, about 32768 on average for uniform probes.
        for (long p : probes)
            for (long i = 0; i < p; i++)
                n += s[static_cast<size_t>(i)];
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(probes.size()));
}

} // namespace

// Grouped by task, each Kova benchmark ahead of its standard counterparts.
BENCHMARK(BM_Kova_BitSetIncludes);
BENCHMARK(BM_Std_BitsetTest);
BENCHMARK(BM_Std_VectorBoolIndex);
BENCHMARK(BM_Kova_BitSetUnion);
BENCHMARK(BM_Std_BitsetUnion);
BENCHMARK(BM_Std_VectorBoolUnion);
BENCHMARK(BM_Kova_BitSetRank);
BENCHMARK(BM_Std_BitsetRank);
BENCHMARK(BM_Std_VectorBoolRank);

// Supplies main, which reads the benchmark library's flags and runs every benchmark registered
// above.
BENCHMARK_MAIN();
