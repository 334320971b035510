// The slotted file against raw positioned I/O on the same file system: AddRecord, RetrieveRecord
// and ModifyRecord of 64-byte records against pwrite/pread of 64 bytes at the same offsets, for
// the 4096 direct records and for 96k block records; walking every record with
// FirstRecord/NextRecord and with the iterator against one sequential read of the file. Each
// figure reports records per second; the ratio to its BM_Raw_* twin, printed at the end, is the
// result.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/slotfile.h"
#include "ratio.h"

namespace {

// Record size in bytes, on both sides.
constexpr long kLength = 64;
// Total records in the shared file. The first kDirect are direct records; the remaining 95904 go
// into blocks.
constexpr long kRecords = 100000;
constexpr long kDirect = 4096;

// Names carry the process id, under TMPDIR or else /tmp. The same name always yields the same path
// within a run, and FullFile's exit handler relies on that.
std::string ScratchPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kova_bench_" + name + "_" +
           std::to_string(getpid());
}

// Offsets of the records the slotted file places, in handle order (no user header).
long OffsetOf(long n) {
    // Traces: n = 10 gives 4130 + 640 = 4770. n = 4096 is block 0, slot 0, giving 4130 + 262144 +
    // 8204 = 274478. Each block spans 65536 records plus 8204 bytes.
    const long base = 4130;
    if (n < kDirect)
        return base + n * kLength;
    const long block = (n - kDirect) / 65536, slot = (n - kDirect) % 65536;
    return base + kDirect * kLength + block * (65536 * kLength + 8204) + 8204 + slot * kLength;
}

long HandleOf(long n) {
    // n = 5 gives 0x40050005; n = 4100 gives 0x50000004. The retrieve and modify figures pass
    // these values as handles without asking the file, so they depend on this numbering.
    if (n < kDirect)
        return 0x40000000L | (n << 16) | n;
    return 0x50000000L | (n - kDirect);
}

// range(0): 0 the direct records, 1 the block records.
long First(const benchmark::State& state) {
    // range 0 covers [0, 4096) and range 1 covers [4096, 100000): 4096 or 95904 records per
    // iteration.
    return state.range(0) == 0 ? 0 : kDirect;
}
long Last(const benchmark::State& state) {
    return state.range(0) == 0 ? kDirect : kRecords;
}

// One file with every record, shared by the read and modify figures.
const std::string& FullFile() {
    // Built once, on the first call from any figure, as a function-local static. Later calls
    // return the same path.
    static const std::string path = [] {
        std::string p = ScratchPath("full");
        CL_PrivateSlottedFile f(p.c_str(), kLength, 0, true);
        std::vector<unsigned char> record(kLength, 7);
        for (long n = 0; n < kRecords; ++n)
            f.AddRecord(record.data());
        // The exit handler recomputes the path. The process id is unchanged, so it names the same
        // file.
        std::atexit([] { unlink(ScratchPath("full").c_str()); });
        return p;
    }();
    return path;
}

void BM_Kova_AddRecord(benchmark::State& state) {
    const std::string path = ScratchPath("add");
    std::vector<unsigned char> record(kLength, 1);
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh file is made in each iteration. For range 1 it is also prefilled with the direct
        // records outside the timing, so every timed add lands in a block.
        auto* f = new CL_PrivateSlottedFile(path.c_str(), kLength, 0, true);
        for (long n = 0; n < First(state); ++n)
            f->AddRecord(record.data());
        state.ResumeTiming();
        for (long n = First(state); n < Last(state); ++n)
            benchmark::DoNotOptimize(f->AddRecord(record.data()));
        state.PauseTiming();
        // Deleting the file is untimed, like close on the raw side.
        delete f;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (Last(state) - First(state)));
    unlink(path.c_str());
}

void BM_Raw_AddRecord(benchmark::State& state) {
    const std::string path = ScratchPath("rawadd");
    std::vector<unsigned char> record(kLength, 1);
    for (auto _ : state) {
        state.PauseTiming();
        // O_TRUNC empties the file in each iteration, so every write extends it. For range 1 only
        // the block offsets are written.
        const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
        state.ResumeTiming();
        for (long n = First(state); n < Last(state); ++n)
            benchmark::DoNotOptimize(pwrite(fd, record.data(), kLength, OffsetOf(n)));
        state.PauseTiming();
        close(fd);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (Last(state) - First(state)));
    unlink(path.c_str());
}

void BM_Kova_RetrieveRecord(benchmark::State& state) {
    CL_PrivateSlottedFile f(FullFile().c_str(), true);
    std::vector<unsigned char> record(kLength);
    for (auto _ : state)
        for (long n = First(state); n < Last(state); ++n)
            benchmark::DoNotOptimize(f.RetrieveRecord(HandleOf(n), record.data()));
    state.SetItemsProcessed(state.iterations() * (Last(state) - First(state)));
}

void BM_Raw_RetrieveRecord(benchmark::State& state) {
    // Opens the same file the KOVA side reads, so both sides read identical bytes.
    const int fd = open(FullFile().c_str(), O_RDONLY);
    std::vector<unsigned char> record(kLength);
    for (auto _ : state)
        for (long n = First(state); n < Last(state); ++n)
            benchmark::DoNotOptimize(pread(fd, record.data(), kLength, OffsetOf(n)));
    close(fd);
    state.SetItemsProcessed(state.iterations() * (Last(state) - First(state)));
}

// Writes byte 9 over records of the shared file, so figures run later read 9 instead of 7. The
// walks only count records.
void BM_Kova_ModifyRecord(benchmark::State& state) {
    CL_PrivateSlottedFile f(FullFile().c_str(), true);
    std::vector<unsigned char> record(kLength, 9);
    for (auto _ : state)
        for (long n = First(state); n < Last(state); ++n)
            benchmark::DoNotOptimize(f.ModifyRecord(HandleOf(n), record.data()));
    state.SetItemsProcessed(state.iterations() * (Last(state) - First(state)));
}

void BM_Raw_ModifyRecord(benchmark::State& state) {
    const int fd = open(FullFile().c_str(), O_RDWR);
    std::vector<unsigned char> record(kLength, 9);
    for (auto _ : state)
        for (long n = First(state); n < Last(state); ++n)
            benchmark::DoNotOptimize(pwrite(fd, record.data(), kLength, OffsetOf(n)));
    close(fd);
    state.SetItemsProcessed(state.iterations() * (Last(state) - First(state)));
}

void BM_Kova_WalkNextRecord(benchmark::State& state) {
    CL_PrivateSlottedFile f(FullFile().c_str(), true);
    std::vector<unsigned char> record(kLength);
    for (auto _ : state) {
        long count = 0;
        // A zero handle ends the walk.
        for (long h = f.FirstRecord(record.data()); h != 0; h = f.NextRecord(h, record.data()))
            ++count;
        // A walk whose count differs from kRecords marks the figure as failed, and ratio.h skips
        // failed runs.
        if (count != kRecords)
            state.SkipWithError("the walk missed records");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Kova_WalkIterator(benchmark::State& state) {
    CL_PrivateSlottedFile f(FullFile().c_str(), true);
    std::vector<unsigned char> record(kLength);
    for (auto _ : state) {
        CL_SlottedFileIterator it(f);
        it.Reset();
        long count = 0;
        while (it.Next(record.data()) != 0)
            ++count;
        if (count != kRecords)
            state.SkipWithError("the walk missed records");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Raw_WalkSequentialRead(benchmark::State& state) {
    const int fd = open(FullFile().c_str(), O_RDONLY);
    std::vector<unsigned char> chunk(1 << 20);
    for (auto _ : state) {
        // Rewinds, then reads the whole file in 1 MiB chunks until read returns 0 or less, with no
        // per-record work.
        lseek(fd, 0, SEEK_SET);
        while (read(fd, chunk.data(), chunk.size()) > 0) {
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    close(fd);
    // Counted as kRecords items, so its rate per record is comparable with the two walks.
    state.SetItemsProcessed(state.iterations() * kRecords);
}

} // namespace

BENCHMARK(BM_Kova_AddRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_AddRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_RetrieveRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_RetrieveRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_ModifyRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_ModifyRecord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The walk figures take no argument, so ratio.h pairs them with the raw walk through their empty
// argument text.
BENCHMARK(BM_Kova_WalkNextRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kova_WalkIterator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw_WalkSequentialRead)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Both walks are divided by the same sequential read.
    return RunWithRatios(argc, argv,
                         {{"BM_Kova_AddRecord", "BM_Raw_AddRecord"},
                          {"BM_Kova_RetrieveRecord", "BM_Raw_RetrieveRecord"},
                          {"BM_Kova_ModifyRecord", "BM_Raw_ModifyRecord"},
                          {"BM_Kova_WalkNextRecord", "BM_Raw_WalkSequentialRead"},
                          {"BM_Kova_WalkIterator", "BM_Raw_WalkSequentialRead"}});
}
