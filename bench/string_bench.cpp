// CL_String against the standard library: Find against std::string::find, ReplaceAll against
// a hand-written replacement loop over std::string, AssignWithFormat against snprintf. Each
// KOVA figure runs next to its reference at the same sizes; the ratio is the result.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "base/string.h"

namespace {

// Random lower-case text of n characters with the needle only at the very end, so a search
// walks the whole text past many partial matches of the needle's first character.
std::string Haystack(long n, const std::string& needle) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> letter('a', 'h');
    std::string s;
    s.reserve(static_cast<size_t>(n));
    while (static_cast<long>(s.size() + needle.size()) < n)
        s.push_back(static_cast<char>(letter(rng)));
    s += needle;
    return s;
}

const std::string needle = "abcdefgz";

void BM_Kova_Find(benchmark::State& state) {
    const std::string text = Haystack(state.range(0), needle);
    CL_String s(text.c_str());
    for (auto _ : state) {
        long pos = s.Find(needle.c_str());
        benchmark::DoNotOptimize(pos);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Std_Find(benchmark::State& state) {
    const std::string text = Haystack(state.range(0), needle);
    for (auto _ : state) {
        size_t pos = text.find(needle.c_str());
        benchmark::DoNotOptimize(pos);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Text in which about one word in four is the search text.
std::string WordText(long n) {
    std::mt19937 rng(777);
    const char* words[] = {"alpha ", "beta ", "gamma ", "&File "};
    std::string s;
    while (static_cast<long>(s.size()) < n)
        s += words[rng() % 4];
    s.resize(static_cast<size_t>(n));
    return s;
}

void BM_Kova_ReplaceAll(benchmark::State& state) {
    const std::string text = WordText(state.range(0));
    CL_String source(text.c_str());
    for (auto _ : state) {
        // A fresh copy each time: the replacement sizes its block from the capacity it finds.
        CL_String s(source);
        long n = s.ReplaceAll("&File", "~Open file");
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(s.Text());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The loop a caller writes by hand with std::string: find, append the gap and the
// replacement, resume after the occurrence.
long ReplaceAllStd(std::string& s, const std::string& from, const std::string& to) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    long count = 0;
    for (;;) {
        size_t hit = s.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
        ++count;
    }
    out.append(s, pos, std::string::npos);
    s.swap(out);
    return count;
}

void BM_Std_ReplaceAll(benchmark::State& state) {
    const std::string source = WordText(state.range(0));
    const std::string from = "&File";
    const std::string to = "~Open file";
    for (auto _ : state) {
        std::string s(source);
        long n = ReplaceAllStd(s, from, to);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Kova_AssignWithFormat(benchmark::State& state) {
    CL_String s;
    long i = 0;
    for (auto _ : state) {
        bool ok = s.AssignWithFormat("%s #%ld: %08x at %.3f", "item", i, 0xbeefu + unsigned(i),
                                     1.5 * double(i));
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(s.Text());
        ++i;
    }
}

void BM_Std_Snprintf(benchmark::State& state) {
    char buffer[1024];
    long i = 0;
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, "%s #%ld: %08x at %.3f", "item", i,
                              0xbeefu + unsigned(i), 1.5 * double(i));
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
        ++i;
    }
}

} // namespace

BENCHMARK(BM_Kova_Find)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Std_Find)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Kova_ReplaceAll)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Std_ReplaceAll)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Kova_AssignWithFormat);
BENCHMARK(BM_Std_Snprintf);

BENCHMARK_MAIN();
