/*
 * Tests the slotted record file: fixed-length records reached by handles, the first 4096 stored
 * directly after a 4130-byte header and later ones in blocks, each starting with an 8204-byte map.
 * The fixture gives each test a private temporary directory and reads the raw file alongside the
 * library to check offsets and sizes, while Walk and Iterate gather every record through the two
 * walking interfaces so their results can be compared. Tests cover slot reuse, cutting the file
 * when trailing records go, handle checks, walks that must see changes made while they run,
 * damaged and foreign files, caller-owned streams, the two-gigabyte limit, failed writes, and a
 * child process killed at random points.
 */
#include "base/slotfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/binfile.h"
#include "base/bytarray.h"
#include "base/stream.h"
#include "watcher.h"

namespace {

using kova_test::Reports;
using kova_test::Watcher;

// Record length for most tests; 16 bytes hold "rec", up to twelve digits and the closing zero.
constexpr long kL = 16;

// A record whose bytes name a number, so every record of a test can be told apart.
std::vector<unsigned char> Record(long tag, long length = kL) {
    // Zero-filled record with "rec<tag>" at its start; the copy stops one byte short of the end,
    // so the text always ends in a zero and reads as a C string.
    std::vector<unsigned char> r(static_cast<size_t>(length), 0);
    const std::string text = "rec" + std::to_string(tag);
    std::memcpy(r.data(), text.data(), std::min(text.size(), r.size() - 1));
    return r;
}

class SlottedFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/kova_slotfile_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/records";
    }
    // Removes the directory and everything the test left in it.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Returns -1 when the file does not exist.
    long FileSize() const {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
    }
    // Reads n raw bytes at offset straight from disk, going around the library, and fails the test
    // on a short read.
    std::vector<unsigned char> BytesAt(long offset, long n) const {
        std::vector<unsigned char> b(static_cast<size_t>(n), 0);
        const int fd = open(path.c_str(), O_RDONLY);
        EXPECT_EQ(pread(fd, b.data(), b.size(), offset), n);
        close(fd);
        return b;
    }
    // Every record of a file: handle to its first bytes as text.
    static std::map<long, std::string> Walk(CL_SlottedFile& f) {
        std::map<long, std::string> all;
        // A handle of 0 ends the walk; the buffer holds one record, read as text up to its first
        // zero.
        std::vector<unsigned char> buf(static_cast<size_t>(f.RecordLength()));
        for (long h = f.FirstRecord(buf.data()); h != 0; h = f.NextRecord(h, buf.data()))
            all[h] = reinterpret_cast<char*>(buf.data());
        return all;
    }
    static std::map<long, std::string> Iterate(CL_SlottedFile& f) {
        std::map<long, std::string> all;
        std::vector<unsigned char> buf(static_cast<size_t>(f.RecordLength()));
        CL_SlottedFileIterator it(f);
        // Reset places the iterator before the first record.
        it.Reset();
        for (long h = it.Next(buf.data()); h != 0; h = it.Next(buf.data()))
            all[h] = reinterpret_cast<char*>(buf.data());
        return all;
    }

    std::string dir, path;
};

TEST_F(SlottedFileTest, StoredSizesOfTheLayout) {
    // Sizes fixed by the stored layout; the offsets below are built from them, with direct record
    // i starting at 4130 + i * 16.
    EXPECT_EQ(CL_SlottedFile::HeaderSize(), 4130);
    EXPECT_EQ(CL_SlottedFile::BlockMapSize(), 8204);
}

TEST_F(SlottedFileTest, DirectRecordsThenTheFirstBlockAtTheirDocumentedOffsets) {
    CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
    // The first handle is 0x40000000, and its data starts right after the 4130-byte header.
    EXPECT_EQ(f.AddRecord(Record(0).data()), 0x40000000);
    EXPECT_EQ(BytesAt(4130, 4)[0], 'r');
    long h = 0;
    for (long i = 1; i < 4096; ++i)
        h = f.AddRecord(Record(i).data());
    // Direct handles carry the slot number in both 16-bit halves: record 4095 gets 0x4FFF0FFF, and
    // its bytes sit at 4130 + 4095 * 16 = 69650.
    EXPECT_EQ(h, 0x4FFF0FFF);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(BytesAt(69650, kL).data())), "rec4095");
    EXPECT_EQ(f.AddRecord(Record(4096).data()), 0x50000000);
    // Record 4096 opens the first block: handle 0x50000000, its map at 69666 where the direct area
    // ends, and its data after the 8204-byte map at 69666 + 8204 = 77870.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(BytesAt(77870, kL).data())), "rec4096");
    // The block's map: the bare stored form of a 65536-bit set with member 0.
    const std::vector<unsigned char> map = BytesAt(69666, 16);
    const unsigned char expected[16] = {21, 0, 0, 0, 0, 8, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(std::memcmp(map.data(), expected, 16), 0);
    EXPECT_EQ(f.AddRecord(Record(4097).data()), 0x50000001);
    // Each record counts once: 4096 direct plus two in the block.
    EXPECT_EQ(f.SlotsAllocated(), 4098);
}

// Deleting a middle record leaves a hole, and the next add takes that hole instead of growing the
// file.
TEST_F(SlottedFileTest, ADeletedPlaceIsTheFirstReused) {
    CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
    for (long i = 0; i < 10; ++i)
        f.AddRecord(Record(i).data());
    const long size = FileSize();
    ASSERT_TRUE(f.DeleteRecord(0x40050005));
    EXPECT_EQ(FileSize(), size); // not the last record: the file keeps its size
    EXPECT_EQ(f.SlotsAllocated(), 9);
    EXPECT_EQ(f.AddRecord(Record(50).data()), 0x40050005);
    std::vector<unsigned char> buf(kL);
    ASSERT_TRUE(f.RetrieveRecord(0x40050005, buf.data()));
    EXPECT_STREQ(reinterpret_cast<char*>(buf.data()), "rec50");
}

TEST_F(SlottedFileTest, DeletingTheLastRecordsCutsTheFile) {
    {
        // The third argument is an 8-byte user header stored after the 4130-byte header, so record
        // data starts at 4138.
        CL_PrivateSlottedFile f(path.c_str(), kL, 8, true);
        const unsigned char user[8] = {'u', 's', 'e', 'r', 'h', 'e', 'a', 'd'};
        ASSERT_TRUE(f.WriteHeader(user));
        const long a = f.AddRecord(Record(0).data());
        f.AddRecord(Record(1).data());
        const long c = f.AddRecord(Record(2).data());
        ASSERT_TRUE(f.DeleteRecord(c));
        // Deleting the last record cuts one record's length off the file, and deleting the new
        // last record does it again.
        EXPECT_EQ(FileSize(), 4130 + 8 + 2 * kL);
        ASSERT_TRUE(f.DeleteRecord(0x40010001));
        EXPECT_EQ(FileSize(), 4130 + 8 + kL);
        ASSERT_TRUE(f.DeleteRecord(a));
        // With every record gone only the headers remain, and this size survives closing.
        EXPECT_EQ(FileSize(), 4130 + 8);
    }
    EXPECT_EQ(FileSize(), 4130 + 8);
    // Opening with only a path takes the record and header lengths from the file itself.
    CL_PrivateSlottedFile again(path.c_str(), true);
    unsigned char user[8] = {};
    EXPECT_EQ(again.ReadHeader(user), 8);
    EXPECT_EQ(std::memcmp(user, "userhead", 8), 0);
    EXPECT_EQ(again.SlotsAllocated(), 0);
    EXPECT_EQ(again.FirstRecord(user), 0);
}

TEST_F(SlottedFileTest, BlockRecordsDeleteAndTheEmptyBlockGoes) {
    CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
    for (long i = 0; i < 4099; ++i)
        f.AddRecord(Record(i).data());
    // The direct area ends at 4130 + 4096 * 16 = 69666; with 4099 records the block holds three,
    // after its 8204-byte map.
    const long blockStart = 4130 + 4096 * kL;
    EXPECT_EQ(FileSize(), blockStart + 8204 + 3 * kL);
    ASSERT_TRUE(f.DeleteRecord(0x50000002));
    EXPECT_EQ(FileSize(), blockStart + 8204 + 2 * kL);
    // Deleting the block's first record only frees the slot: its handle turns invalid while the
    // next one stays valid.
    ASSERT_TRUE(f.DeleteRecord(0x50000000));
    EXPECT_FALSE(f.IsValid(0x50000000));
    EXPECT_TRUE(f.IsValid(0x50000001));
    ASSERT_TRUE(f.DeleteRecord(0x50000001));
    // When the block's last record goes, its map goes too and the file ends where the direct area
    // does; the next add makes a new block at 0x50000000.
    EXPECT_EQ(FileSize(), blockStart);
    EXPECT_EQ(f.SlotsAllocated(), 4096);
    EXPECT_EQ(f.AddRecord(Record(9).data()), 0x50000000);
}

TEST_F(SlottedFileTest, HandleChecks) {
    CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
    for (long i = 0; i < 10; ++i)
        f.AddRecord(Record(i).data());
    // Here a handle is valid only when it is 0x40000000 | (i << 16) | i for an allocated i below
    // 10; mismatched halves, slot 10, a missing block, an extra high bit, -1 and a value above 32
    // bits are all refused.
    struct Case {
        long handle;
        bool valid;
    } cases[] = {{0, false},         {0x00050005, false},  {0x40050006, false}, {0x40050005, true},
                 {0x40000000, true}, {0x400A000A, false},  {0xC0050005, false}, {0x50000000, false},
                 {-1, false},        {0x140050005L, false}};
    for (const Case& c : cases)
        EXPECT_EQ(f.IsValid(c.handle), c.valid) << std::hex << c.handle;
    // Refused handles change nothing: the count stays 10, and retrieve and modify fail.
    EXPECT_FALSE(f.DeleteRecord(0x400A000A));
    EXPECT_FALSE(f.DeleteRecord(0x50000000));
    EXPECT_EQ(f.SlotsAllocated(), 10);
    std::vector<unsigned char> buf(kL);
    EXPECT_FALSE(f.RetrieveRecord(0x400A000A, buf.data()));
    EXPECT_FALSE(f.ModifyRecord(0x400A000A, buf.data()));
}

// With a user-header length of 0 there is nothing to read, and writing a header fails.
TEST_F(SlottedFileTest, UserHeaderOfLengthZero) {
    CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
    unsigned char buf[4] = {};
    EXPECT_EQ(f.ReadHeader(buf), 0);
    EXPECT_FALSE(f.WriteHeader(buf));
}

TEST_F(SlottedFileTest, WalksVisitEveryRecordInHandleOrder) {
    CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
    std::vector<unsigned char> buf(kL);
    // An empty file walks to handle 0 at once.
    EXPECT_EQ(f.FirstRecord(buf.data()), 0);
    EXPECT_TRUE(Iterate(f).empty());
    for (long i = 0; i < 8; ++i)
        f.AddRecord(Record(i).data());
    // Six deletions leave only slots 1 and 7, which both walks must report in handle order.
    for (long h : {0x40000000L, 0x40020002L, 0x40030003L, 0x40040004L, 0x40050005L, 0x40060006L})
        ASSERT_TRUE(f.DeleteRecord(h));
    const std::map<long, std::string> two = {{0x40010001, "rec1"}, {0x40070007, "rec7"}};
    EXPECT_EQ(Walk(f), two);
    EXPECT_EQ(Iterate(f), two);

    // The six holes fill first with tags 100..105, the 4088 direct slots left take 106..4193, and
    // the block gets 4194, 4195, 4196 and on, so 0x50000002 holds rec4196; after one deletion 2 +
    // 4100 - 1 = 4101 records remain.
    for (long i = 0; i < 4100; ++i)
        f.AddRecord(Record(100 + i).data());
    ASSERT_TRUE(f.DeleteRecord(0x50000001));
    const std::map<long, std::string> all = Walk(f);
    EXPECT_EQ(all.size(), 4101u);
    EXPECT_EQ(all.count(0x50000001), 0u);
    EXPECT_EQ(all.at(0x50000002), "rec4196");
    EXPECT_EQ(Iterate(f), all);
}

TEST_F(SlottedFileTest, AWalkSeesChangesMadeThroughTheFileWhileItRuns) {
    // Walks read runs of records ahead; a change made through the same object after the run was
    // read must show in the rest of the walk all the same.
    struct Case {
        const char* name;
        long pause; // the walk stops after this record
        // Applied to the file under walk at the pause; each case touches a record the walk has not
        // reached yet.
        std::function<void(CL_SlottedFile&)> change;
    } cases[] = {
        {"direct record modified", 0x40000000,
         [](CL_SlottedFile& f) { f.ModifyRecord(0x40050005, Record(7000).data()); }},
        {"block record modified", 0x50000000,
         [](CL_SlottedFile& f) { f.ModifyRecord(0x50000010, Record(7001).data()); }},
        {"place reused by an allocation", 0x40000000,
         [](CL_SlottedFile& f) {
             f.DeleteRecord(0x40070007);
             // The reused slot reads as zeros, so the walk must show empty text for 0x40070007,
             // not rec7.
             f.AllocateRecord();
         }},
        {"file cut, then the same places added again", 0x50000000,
         [](CL_SlottedFile& f) {
             // With 4200 records the block holds slots 0..103; deleting 103 down to 96 from the
             // end cuts the file by eight records, and eight adds then fill the same slots with
             // tags 8000..8007.
             for (long s = 103; s >= 96; --s)
                 f.DeleteRecord(0x50000000 | s);
             for (long tag = 8000; tag < 8008; ++tag)
                 f.AddRecord(Record(tag).data());
         }},
    };
    for (const Case& c : cases) {
        for (const bool iterator : {false, true}) {
            CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
            for (long i = 0; i < 4200; ++i)
                f.AddRecord(Record(i).data());
            std::map<long, std::string> seen;
            std::vector<unsigned char> buf(kL);
            CL_SlottedFileIterator it(f);
            it.Reset();
            long h = iterator ? it.Next(buf.data()) : f.FirstRecord(buf.data());
            for (; h != 0; h = iterator ? it.Next(buf.data()) : f.NextRecord(h, buf.data())) {
                seen[h] = reinterpret_cast<char*>(buf.data());
                // The change runs after the paused record was read, so the rest of the walk may
                // come from a run of records already read ahead.
                if (h == c.pause)
                    c.change(f);
            }
            // What the walk saw must match a walk made afterwards, with no stale text from before
            // the change.
            EXPECT_EQ(seen, Walk(f)) << c.name << (iterator ? ", iterator" : "");
        }
    }
}

TEST_F(SlottedFileTest, AllocatedRecordsReadAsZerosAndModifyWrites) {
    CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
    Watcher w;
    w.Watch(f);
    // A fresh allocation gets the first direct handle without the caller writing any data.
    const long h = f.AllocateRecord();
    ASSERT_EQ(h, 0x40000000);
    std::vector<unsigned char> buf(kL, 0xEE);
    ASSERT_TRUE(f.RetrieveRecord(h, buf.data()));
    EXPECT_EQ(buf, std::vector<unsigned char>(kL, 0));
    ASSERT_TRUE(f.ModifyRecord(h, Record(7).data()));
    ASSERT_TRUE(f.RetrieveRecord(h, buf.data()));
    EXPECT_STREQ(reinterpret_cast<char*>(buf.data()), "rec7");
    // The allocation and the modification each count as a change.
    EXPECT_EQ(w.changes, 2);
    Watcher veto;
    // A vetoing guard makes AddRecord return 0 and DeleteRecord fail, so the one record stays.
    veto.Guard(f, false);
    EXPECT_EQ(f.AddRecord(Record(8).data()), 0);
    EXPECT_FALSE(f.DeleteRecord(h));
    EXPECT_EQ(f.SlotsAllocated(), 1);
}

// Whatever the deleted record held, allocating its slot again must read back as zeros, for a
// direct slot and for a block slot.
TEST_F(SlottedFileTest, AReusedSlotReadsAsZerosWhenAllocated) {
    struct Case {
        const char* name;
        long added;
        long deleted;
    } cases[] = {{"direct", 10, 0x40050005}, {"block", 4100, 0x50000001}};
    for (const Case& c : cases) {
        CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
        for (long i = 0; i < c.added; ++i)
            f.AddRecord(Record(i).data());
        ASSERT_TRUE(f.DeleteRecord(c.deleted)) << c.name;
        ASSERT_EQ(f.AllocateRecord(), c.deleted) << c.name;
        std::vector<unsigned char> buf(kL, 0xEE);
        ASSERT_TRUE(f.RetrieveRecord(c.deleted, buf.data())) << c.name;
        EXPECT_EQ(buf, std::vector<unsigned char>(kL, 0)) << c.name;
    }
}

TEST_F(SlottedFileTest, AShortReadIsReportedOnlyWhenAsked) {
    // The file is cut short while open, so record 5 is still in the maps but reads short (a file
    // cut before the open does not hold it at all).
    for (const bool report : {true, false}) {
        {
            CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
            for (long i = 0; i < 6; ++i)
                f.AddRecord(Record(i).data());
        }
        std::vector<unsigned char> buf(kL);
        Reports reports;
        // The second argument turns error reports on or off.
        CL_PrivateSlottedFile f(path.c_str(), report);
        // Cutting to 4130 + 5 * 16 + 3 leaves only three bytes of record 5, which the open file
        // still counts as whole.
        ASSERT_EQ(truncate(path.c_str(), 4130 + 5 * kL + 3), 0);
        EXPECT_FALSE(f.RetrieveRecord(0x40050005, buf.data()));
        if (!report) {
            EXPECT_EQ(reports.Count(), 0u);
            continue;
        }
        ASSERT_EQ(reports.Count(), 1u);
        // The handle shows in decimal: 1074069509 is 0x40050005.
        EXPECT_EQ(reports.Last(),
                  "CL_SlottedFile::RetrieveRecord: record read failed: handle 1074069509:I/O "
                  "error ");
    }
}

// Each case writes records, damages the closed file, and reopens it expecting exactly the first
// held records, with no reports.
TEST_F(SlottedFileTest, ADamagedFileOpensWithTheRecordsItsLengthHolds) {
    const long blockStart = 4130 + 4096 * kL;
    const long blockRecords = blockStart + 8204;
    // Truncates the file at size bytes.
    auto cut = [](long size) {
        return [size](const std::string& p) { return truncate(p.c_str(), size); };
    };
    // Overwrites one 32-bit word of the stored header.
    auto word = [](long at, uint32_t v) {
        return [at, v](const std::string& p) {
            const int fd = open(p.c_str(), O_WRONLY);
            // Returns 0 on success like truncate, so both kinds of damage share one signature.
            const bool ok = pwrite(fd, &v, 4, at) == 4;
            close(fd);
            return ok ? 0 : -1;
        };
    };
    // Cut cases keep the records lying wholly before the cut: 100 when it falls inside record 100,
    // all 4096 direct ones when it falls in the first block's map, 4096 + 4 three bytes into block
    // record 4, and 4096 + 7 right after block record 6. The header-word cases lose no record.
    struct Case {
        const char* name;
        long added; // records 0, 1, ... in handle order
        std::function<int(const std::string&)> damage;
        long held; // the first `held` of them remain
    } cases[] = {
        {"cut in a direct record", 4106, cut(4130 + 100 * kL + 5), 100},
        {"cut after the direct records", 4106, cut(blockStart), 4096},
        {"cut in a block map", 4106, cut(blockStart + 100), 4096},
        {"cut in a block's records", 4106, cut(blockRecords + 4 * kL + 3), 4100},
        {"cut after a block's record", 4106, cut(blockRecords + 7 * kL), 4103},
        {"count word too large", 4106, word(2, 99999), 4106},
        {"used map names direct records past the end", 10, word(2082, 0x1FFFFF), 10},
        {"used map names a block past the end", 10, word(2082 + 4 * 128, 1), 10},
    };
    for (const Case& c : cases) {
        std::vector<long> handles;
        {
            CL_PrivateSlottedFile f(path.c_str(), kL, 0, true);
            for (long i = 0; i < c.added; ++i)
                handles.push_back(f.AddRecord(Record(i).data()));
        }
        ASSERT_EQ(c.damage(path), 0) << c.name;
        std::map<long, std::string> held;
        // The survivors are the first held records in handle order, with their original texts.
        for (long i = 0; i < c.held; ++i)
            held[handles[i]] = "rec" + std::to_string(i);
        // Twice: as opened, and reopened after two more records.
        for (int round = 0; round < 2; ++round) {
            Reports reports;
            // The second round reopens after adding two records, showing the file opened after
            // damage stays consistent once written to.
            CL_PrivateSlottedFile f(path.c_str(), true);
            EXPECT_EQ(f.SlotsAllocated(), static_cast<long>(held.size())) << c.name;
            EXPECT_EQ(Walk(f), held) << c.name;
            EXPECT_EQ(Iterate(f), held) << c.name;
            std::set<long> probes(handles.begin(), handles.end()), valid, heldHandles;
            std::map<long, std::string> retrieved;
            std::vector<unsigned char> buf(kL);
            // Probes cover every handle first added plus those just added, so handles lost to the
            // damage are checked too.
            for (const auto& [h, text] : held)
                probes.insert(h), heldHandles.insert(h);
            for (long h : probes) {
                if (f.IsValid(h))
                    valid.insert(h);
                if (f.RetrieveRecord(h, buf.data()))
                    retrieved[h] = reinterpret_cast<char*>(buf.data());
            }
            EXPECT_EQ(valid, heldHandles) << c.name;
            EXPECT_EQ(retrieved, held) << c.name;
            EXPECT_EQ(reports.Count(), 0u) << c.name << ": " << reports.Last();
            if (round == 0)
                for (long tag : {900, 901}) {
                    const long h = f.AddRecord(Record(tag).data());
                    ASSERT_NE(h, 0) << c.name;
                    held[h] = "rec" + std::to_string(tag);
                }
        }
    }
}

// Each file that is not a slotted file is reported on open, refuses every operation, and keeps its
// size.
TEST_F(SlottedFileTest, FilesThatAreNotSlottedFilesAreRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short", std::string(100, 'x')},
        {"text", std::string(5000, 'a')},
        {"zeros", std::string(4130, '\0')},
    };
    for (const Case& c : cases) {
        {
            // Writes the raw bytes with the plain binary file, not through the slotted file.
            CL_BinaryFile raw(path.c_str(), CL_FileCreate | CL_FileWrite);
            raw.Write(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                      static_cast<long>(c.bytes.size()));
        }
        {
            Reports reports;
            CL_PrivateSlottedFile f(path.c_str(), true);
            ASSERT_GE(reports.Count(), 1u) << c.name;
            EXPECT_EQ(reports.Messages()[0], "CL_PrivateSlottedFile constructor: file '" + path +
                                                 "' is not a slotted file")
                << c.name;
            std::vector<unsigned char> buf(64);
            EXPECT_EQ(f.AddRecord(buf.data()), 0) << c.name;
            EXPECT_EQ(f.FirstRecord(buf.data()), 0) << c.name;
            EXPECT_FALSE(f.IsValid(0x40000000)) << c.name;
        }
        // The refused open must neither grow nor cut the file.
        EXPECT_EQ(FileSize(), static_cast<long>(c.bytes.size())) << c.name;
    }
}

// The slotted file runs over a caller-owned stream; the bytes stay in bytes after f goes and are
// reopened through a second stream.
TEST_F(SlottedFileTest, WorksOnAStreamTheCallerOwns) {
    CL_ByteString bytes;
    CL_ByteStream stream(bytes);
    {
        // A four-byte user header this time.
        CL_PrivateSlottedFile f(stream, kL, 4, true);
        for (long i = 0; i < 4100; ++i)
            ASSERT_NE(f.AddRecord(Record(i).data()), 0);
        ASSERT_TRUE(f.DeleteRecord(0x40000000));
    }
    CL_ByteStream again(bytes);
    CL_PrivateSlottedFile f(again, true);
    EXPECT_EQ(f.SlotsAllocated(), 4099);
    const std::map<long, std::string> all = Walk(f);
    EXPECT_EQ(all.size(), 4099u);
    // The direct slots hold rec0..rec4095 and the block holds rec4096..rec4099, so block slot 3 is
    // rec4099; deleting the first record leaves 4099.
    EXPECT_EQ(all.at(0x50000003), "rec4099");
}

TEST_F(SlottedFileTest, AllocationStopsBelowTwoGigabytes) {
    // Records of 2^28 bytes: the header and seven records fit below 2^31. The stream only
    // keeps sizes, so the record buffer is never read.
    struct SizeOnly : CL_Stream {
        // Tracks the write position and the highest end reached, which is all this test checks.
        long size = 0, at = 0;
        long Read(unsigned char*, long) override { return 0; }
        bool Write(const unsigned char*, long n) override {
            at += n;
            size = at > size ? at : size;
            return true;
        }
        // Negative offsets and sizes fail.
        bool SeekTo(long o) override { return (at = o) >= 0; }
        bool ChangeSize(long s) override { return (size = s) >= 0; }
        long Size() const override { return size; }
        long Offset() const override { return at; }
    } stream;
    // 2^28 is 268435456 bytes: 4130 + 7 * 2^28 = 1879052322 stays below 2^31 = 2147483648, but an
    // eighth record would end at 2147487778.
    const long length = 1L << 28;
    const unsigned char record[1] = {1};
    CL_PrivateSlottedFile f(stream, length, 0, false);
    for (long i = 0; i < 7; ++i)
        EXPECT_EQ(f.AddRecord(record), 0x40000000L | (i << 16) | i);
    // The eighth add and a bare allocation are both refused with handle 0.
    EXPECT_EQ(f.AddRecord(record), 0);
    EXPECT_EQ(f.AllocateRecord(), 0);
    EXPECT_EQ(f.SlotsAllocated(), 7);
    EXPECT_LE(stream.size, 0x7FFFFFFFL);
}

TEST_F(SlottedFileTest, AFailedDataWriteReleasesTheSlot) {
    struct FailingWrites : CL_ByteStream {
        using CL_ByteStream::CL_ByteStream;
        bool failRecords = false;
        // Fails only writes of exactly one record length; writes of any other length pass through.
        bool Write(const unsigned char* b, long n) override {
            if (failRecords && n == kL)
                return false;
            return CL_ByteStream::Write(b, n);
        }
    };
    CL_ByteString bytes;
    FailingWrites stream(bytes);
    Reports reports;
    CL_PrivateSlottedFile f(stream, kL, 0, true);
    ASSERT_EQ(f.AddRecord(Record(0).data()), 0x40000000);
    stream.failRecords = true;
    // The data write fails after the slot was taken, so AddRecord returns 0 and reports it;
    // 1073807361 is 0x40010001.
    EXPECT_EQ(f.AddRecord(Record(1).data()), 0);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last(), "CL_SlottedFile::AddRecord: handle 1073807361:I/O error ");
    // The slot is given back: the count stays 1, the handle is invalid, and the next add gets
    // 0x40010001 again.
    EXPECT_EQ(f.SlotsAllocated(), 1);
    EXPECT_FALSE(f.IsValid(0x40010001));
    stream.failRecords = false;
    EXPECT_EQ(f.AddRecord(Record(2).data()), 0x40010001);
}

// A child process adds and deletes records and is killed at some point; the reopened file must
// hold exactly the records whose operations had returned (the operation under way when the
// process died may have happened or not).
TEST_F(SlottedFileTest, AProcessKilledAtAnyPointLeavesEveryReturnedRecord) {
    // Fixed-size log entries of three 32-bit fields sent through a pipe, so the parent always
    // reads whole entries.
    struct Entry {
        int32_t op;     // 1 add started, 2 add returned, 3 delete started, 4 delete returned,
                        // 5 the file exists
        int32_t handle; // the handle (added, or to delete)
        int32_t tag;    // the record's tag
    };
    // A fixed seed makes each run's kill point the same every time.
    std::mt19937 pick(12345);
    for (int run = 0; run < 24; ++run) {
        // Each run starts with no file, which the child then creates.
        unlink(path.c_str());
        // Runs 0..3 kill the child after only 0..3 entries, while or just after the file is made;
        // later runs pick a point up to 12000 entries in.
        const long target = run < 4 ? run : static_cast<long>(pick() % 12000);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never returns: it loops until killed, logging before and after each operation
        // so the parent knows which ones returned.
        if (child == 0) {
            close(fds[0]);
            // A failed log write ends the child at once through _exit, which skips destructors.
            auto log = [&](int32_t op, int32_t h, int32_t tag) {
                Entry e{op, h, tag};
                if (write(fds[1], &e, sizeof e) != sizeof e)
                    _exit(2);
            };
            // Reports are off in the child; only the parent checks them.
            CL_PrivateSlottedFile f(path.c_str(), kL, 0, false);
            log(5, 0, 0);
            std::mt19937 rng(static_cast<unsigned>(run));
            std::vector<long> live;
            for (int32_t tag = 0;; ++tag) {
                // Deletes begin only once more than 4200 records are live, so blocks exist; after
                // that about one step in three deletes a random live record.
                if (live.size() > 4200 && rng() % 3 == 0) {
                    const size_t k = rng() % live.size();
                    log(3, static_cast<int32_t>(live[k]), 0);
                    // The delete-returned entry is logged only when DeleteRecord succeeded.
                    if (f.DeleteRecord(live[k]))
                        log(4, static_cast<int32_t>(live[k]), 0);
                    // Moves the last handle into the gap; the order of live does not matter.
                    live[k] = live.back();
                    live.pop_back();
                } else {
                    log(1, 0, tag);
                    const long h = f.AddRecord(Record(tag).data());
                    log(2, static_cast<int32_t>(h), tag);
                    live.push_back(h);
                }
            }
        }
        // The parent closes its write end so the drain below stops once the child is dead.
        close(fds[1]);
        std::vector<Entry> entries;
        Entry e{};
        // Reads up to target + 1 entries; the child blocks when the pipe is full, so it cannot run
        // far ahead.
        while (static_cast<long>(entries.size()) <= target &&
               read(fds[0], &e, sizeof e) == sizeof e)
            entries.push_back(e);
        // Entries the child wrote before dying are still in the pipe and are read after the kill.
        kill(child, SIGKILL);
        while (read(fds[0], &e, sizeof e) == sizeof e)
            entries.push_back(e);
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // Entry 5 is logged only after the constructor returned.
        if (entries.empty() || entries[0].op != 5)
            continue; // killed while the file was being made: nothing had returned

        std::map<long, std::string> expected;
        long maybeHandle = 0; // a delete under way
        std::string maybeTag; // an add under way
        // Replays the log: a returned add puts its record in expected and a returned delete takes
        // it out, while a started operation matters only as the very last entry.
        for (size_t i = 1; i < entries.size(); ++i) {
            const Entry& x = entries[i];
            const bool last = i + 1 == entries.size();
            if (x.op == 2)
                expected[x.handle] = "rec" + std::to_string(x.tag);
            else if (x.op == 4)
                expected.erase(x.handle);
            else if (x.op == 1 && last)
                maybeTag = "rec" + std::to_string(x.tag);
            else if (x.op == 3 && last)
                maybeHandle = x.handle;
        }
        // The reopened file must open without any report.
        Reports reports;
        CL_PrivateSlottedFile f(path.c_str(), true);
        ASSERT_EQ(reports.Count(), 0u) << "run " << run << ": " << reports.Last();
        std::map<long, std::string> found = Walk(f);
        // A delete under way may have happened: if its handle is gone, drop it from expected.
        if (maybeHandle != 0 && found.count(maybeHandle) == 0)
            expected.erase(maybeHandle);
        // An add under way may have happened: accept the found record carrying its tag at a handle
        // not otherwise expected.
        if (!maybeTag.empty())
            for (const auto& [h, text] : found)
                if (text == maybeTag && expected.count(h) == 0)
                    expected[h] = text;
        // Both walks and the slot count must agree with the replayed log.
        EXPECT_EQ(found, expected) << "run " << run << " after " << entries.size() << " steps";
        EXPECT_EQ(f.SlotsAllocated(), static_cast<long>(expected.size())) << "run " << run;
        EXPECT_EQ(Iterate(f), found) << "run " << run;
    }
}

} // namespace
