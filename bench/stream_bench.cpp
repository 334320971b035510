// The object stream against memcpy of the same number of bytes: 1M CL_Integer object records,
// a CL_IntegerSequence of 1M integers and a CL_StringSequence of 100k strings, written to and read
// back from a CL_ByteStream. Each figure reports bytes per second; the ratio to BM_Std_Memcpy_*,
// printed at the end, is the result.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytarray.h"
#include "base/integer.h"
#include "base/sequence.h"
#include "base/stream.h"
#include "base/string.h"
#include "ratio.h"

namespace {

// Record count for the integer-record benchmarks, and also the length of the sequence MakeIntegers
// builds.
constexpr long IntegerRecords = 1000000;
// Bytes credited per CL_Integer record in the byte figures, and the size used to presize the
// target and the memcpy buffers: 1M records give 14,000,000 bytes per pass.
constexpr long IntegerRecordSize = 14;
constexpr long Strings = 100000;

// 100k strings "string number N" in scrambled order: 7919 shares no factor with 100000, so i *
// 7919 % Strings visits every value from 0 to 99999 exactly once. For example, i = 1 gives 7919
// and i = 13 gives 2947. The longest text has five digits and is 19 characters, well inside the
// 32-byte buffer.
CL_StringSequence MakeStrings() {
    CL_StringSequence q;
    char text[32];
    for (long i = 0; i < Strings; i++) {
        std::snprintf(text, sizeof text, "string number %ld", i * 7919 % Strings);
        q.Add(CL_String(text));
    }
    return q;
}

void BM_Kova_WriteIntegerRecords(benchmark::State& state) {
    CL_Integer v(12345);
    for (auto _ : state) {
        // A fresh byte string and stream each pass, so every pass grows its buffer from empty.
        CL_ByteString bytes;
        CL_ByteStream s(bytes);
        for (long i = 0; i < IntegerRecords; i++)
            s.Write(v);
        // Keeps the written bytes observable, so the writes are not dropped as dead stores.
        benchmark::DoNotOptimize(bytes.Data());
    }
    state.SetBytesProcessed(state.iterations() * IntegerRecords * IntegerRecordSize);
}

// The same records into a byte string that already has the room: the stream's own cost,
// without the allocator's fills and first-touch page faults of a growing buffer.
void BM_Kova_WriteIntegerRecordsPresized(benchmark::State& state) {
    CL_Integer v(12345);
    // Built once, outside the loop, with room for all 14,000,000 bytes; each pass opens a new
    // stream over the same byte string.
    CL_ByteString bytes(IntegerRecords * IntegerRecordSize);
    for (auto _ : state) {
        CL_ByteStream s(bytes);
        for (long i = 0; i < IntegerRecords; i++)
            s.Write(v);
        benchmark::DoNotOptimize(bytes.Data());
    }
    state.SetBytesProcessed(state.iterations() * IntegerRecords * IntegerRecordSize);
}

void BM_Kova_ReadIntegerRecords(benchmark::State& state) {
    // The data to read is written once, untimed; the inner block ends the writing stream before
    // the reads start.
    CL_ByteString bytes;
    {
        CL_ByteStream s(bytes);
        CL_Integer v(12345);
        for (long i = 0; i < IntegerRecords; i++)
            s.Write(v);
    }
    CL_Integer target;
    for (auto _ : state) {
        // The cast picks the constructor overload for a const byte string, which the reads use,
        // instead of the one the writers use.
        CL_ByteStream s(static_cast<const CL_ByteString&>(bytes));
        for (long i = 0; i < IntegerRecords; i++)
            s.Read(static_cast<CL_Object&>(target));
        // Using the last value read keeps the reads from being optimised away.
        benchmark::DoNotOptimize(target.Value());
    }
    state.SetBytesProcessed(state.iterations() * IntegerRecords * IntegerRecordSize);
}

void BM_Std_Memcpy_IntegerRecords(benchmark::State& state) {
    // Both vectors are written at construction (ones and zeros), so their pages are already
    // faulted in before timing, unlike the growing buffers of the write benchmarks.
    std::vector<unsigned char> from(IntegerRecords * IntegerRecordSize, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // ClobberMemory makes the copy count as a visible write, so it cannot be hoisted out of
        // the loop or dropped.
        benchmark::ClobberMemory();
    }
    // from.size() is a size_t; the cast gives a signed product with the iteration count.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(from.size()));
}

// The reference for a growing target: the same 14-byte records appended to a std::string that
// starts empty. Both pay for fresh memory (the page faults of every larger buffer), which a
// memcpy into a buffer touched before does not.
void BM_Std_AppendIntegerRecords(benchmark::State& state) {
    unsigned char record[IntegerRecordSize];
    // The record's contents do not matter, only its 14 bytes.
    std::memset(record, 5, sizeof record);
    for (auto _ : state) {
        // Starts empty every pass, so the appends reallocate as the string grows, as the byte
        // string in BM_Kova_WriteIntegerRecords does.
        std::string bytes;
        for (long i = 0; i < IntegerRecords; i++)
            bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * IntegerRecords * IntegerRecordSize);
}

// Integers 0 to 999999, each once, in the order i * 7919 % 1000000 (7919 shares no factor with
// 1000000); for example, i = 2 gives 15838.
CL_IntegerSequence MakeIntegers() {
    CL_IntegerSequence q;
    for (long i = 0; i < IntegerRecords; i++)
        q.Add(i * 7919 % IntegerRecords);
    return q;
}

// A sequence of 1M integers (4 bytes each after its 8-byte head) into a presized byte string,
// and back.
void BM_Kova_WriteIntegerSequence(benchmark::State& state) {
    CL_IntegerSequence q = MakeIntegers();
    // 8 + 4 * 1000000 = 4,000,008 bytes, the written size the comment above gives.
    CL_ByteString bytes(8 + 4 * IntegerRecords);
    for (auto _ : state) {
        CL_ByteStream s(bytes);
        // A failed write skips the benchmark with an error; the loop must be left after
        // SkipWithError, hence the break.
        if (!q.WriteTo(s)) {
            state.SkipWithError("CL_IntegerSequence::WriteTo failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.Data());
    }
    // Credits each iteration with the byte string's size after the last pass.
    state.SetBytesProcessed(state.iterations() * bytes.Size());
}

void BM_Kova_ReadIntegerSequence(benchmark::State& state) {
    CL_IntegerSequence q = MakeIntegers();
    CL_ByteString bytes;
    {
        CL_ByteStream s(bytes);
        // The result is not checked here; a bad stream shows up in the loop below, where ReadFrom
        // or the length check fails.
        q.WriteTo(s);
    }
    // One target is reused by every pass; the length check requires it to hold exactly 1M integers
    // after each read.
    CL_IntegerSequence target;
    for (auto _ : state) {
        CL_ByteStream s(static_cast<const CL_ByteString&>(bytes));
        if (!target.ReadFrom(s) || target.Length() != IntegerRecords) {
            state.SkipWithError("CL_IntegerSequence::ReadFrom failed");
            break;
        }
        benchmark::DoNotOptimize(target.Length());
    }
    state.SetBytesProcessed(state.iterations() * bytes.Size());
}

void BM_Std_Memcpy_IntegerSequence(benchmark::State& state) {
    std::vector<unsigned char> from(8 + 4 * IntegerRecords, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(from.size()));
}

void BM_Kova_WriteStringSequence(benchmark::State& state) {
    CL_StringSequence q = MakeStrings();
    // Set from the last completed pass, since the byte string is local to the loop; it stays 0 if
    // the first write fails.
    long stored = 0;
    for (auto _ : state) {
        CL_ByteString bytes;
        CL_ByteStream s(bytes);
        if (!q.WriteTo(s)) {
            state.SkipWithError("CL_StringSequence::WriteTo failed");
            break;
        }
        stored = bytes.Size();
        benchmark::DoNotOptimize(bytes.Data());
    }
    state.SetBytesProcessed(state.iterations() * stored);
}

void BM_Kova_ReadStringSequence(benchmark::State& state) {
    CL_StringSequence q = MakeStrings();
    CL_ByteString bytes;
    {
        CL_ByteStream s(bytes);
        q.WriteTo(s);
    }
    CL_StringSequence target;
    for (auto _ : state) {
        CL_ByteStream s(static_cast<const CL_ByteString&>(bytes));
        if (!target.ReadFrom(s) || target.Length() != Strings) {
            state.SkipWithError("CL_StringSequence::ReadFrom failed");
            break;
        }
        benchmark::DoNotOptimize(target.Length());
    }
    state.SetBytesProcessed(state.iterations() * bytes.Size());
}

void BM_Std_Memcpy_StringSequence(benchmark::State& state) {
    CL_StringSequence q = MakeStrings();
    CL_ByteString bytes;
    {
        CL_ByteStream s(bytes);
        q.WriteTo(s);
    }
    // Copies exactly as many bytes as the serialized string sequence takes, and at least one byte,
    // so an empty result still leaves the copy a buffer.
    std::vector<unsigned char> from(static_cast<size_t>(bytes.Size() > 0 ? bytes.Size() : 1), 1);
    std::vector<unsigned char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(from.size()));
}

} // namespace

// Every figure is reported in milliseconds per iteration.
BENCHMARK(BM_Kova_WriteIntegerRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_WriteIntegerRecordsPresized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_ReadIntegerRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_Memcpy_IntegerRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_AppendIntegerRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_WriteIntegerSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_ReadIntegerSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_Memcpy_IntegerSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_WriteStringSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_ReadStringSequence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Std_Memcpy_StringSequence)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Each pair names a KOVA figure and the reference it is compared with;
    // BM_Kova_WriteIntegerRecords is set against both memcpy and a growing std::string.
    return RunWithRatios(argc, argv,
                         {{"BM_Kova_WriteIntegerRecords", "BM_Std_Memcpy_IntegerRecords"},
                          {"BM_Kova_WriteIntegerRecords", "BM_Std_AppendIntegerRecords"},
                          {"BM_Kova_WriteIntegerRecordsPresized", "BM_Std_Memcpy_IntegerRecords"},
                          {"BM_Kova_ReadIntegerRecords", "BM_Std_Memcpy_IntegerRecords"},
                          {"BM_Kova_WriteIntegerSequence", "BM_Std_Memcpy_IntegerSequence"},
                          {"BM_Kova_ReadIntegerSequence", "BM_Std_Memcpy_IntegerSequence"},
                          {"BM_Kova_WriteStringSequence", "BM_Std_Memcpy_StringSequence"},
                          {"BM_Kova_ReadStringSequence", "BM_Std_Memcpy_StringSequence"}});
}
