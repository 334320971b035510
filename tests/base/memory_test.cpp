/*
 * Tests the counting allocator behind the global operator new and delete, the leak checker and the
 * warning and fatal report hooks. The allocator keeps a count of bytes in use and a peak, fills
 * fresh blocks and reports when memory runs out. CL_MemoryLeakChecker prints, on destruction, the
 * blocks allocated during its lifetime. Tests that touch the hooks go through the ReportHooks
 * fixture, so a recorded message can be checked and the previous hooks come back afterwards.
 */
#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Called through volatile pointers so that no compiler pairs up or elides the allocations.
void* (*volatile plainNew)(std::size_t) = &::operator new;
void* (*volatile nothrowNew)(std::size_t, const std::nothrow_t&) noexcept = &::operator new;
void (*volatile plainDelete)(void*) noexcept = &::operator delete;

// The hooks record without allocating, so that tests can watch the byte counts around them.
char lastMessage[256];
// The number of hook calls since SetUp, and the answer each call returns; a false answer lets a
// fatal report return instead of ending the program.
int reports = 0;
bool hookAnswer = true;

// Copies the message into the fixed buffer, cut to 255 characters, counts the call and answers as
// hookAnswer says.
bool RecordingHook(const char* message) {
    std::snprintf(lastMessage, sizeof lastMessage, "%s", message);
    ++reports;
    return hookAnswer;
}

// Installs recording hooks in both places and puts the previous ones back afterwards.
class ReportHooks : public ::testing::Test {
protected:
    // Both hooks record into the same buffer and counter, so the record is reset before each test.
    void SetUp() override {
        lastMessage[0] = '\0';
        reports = 0;
        hookAnswer = true;
        oldWarning = SetWarningHook(RecordingHook);
        oldFatal = SetFatalHook(RecordingHook);
    }
    void TearDown() override {
        SetWarningHook(oldWarning);
        SetFatalHook(oldFatal);
    }
    CL_ReportHook oldWarning = nullptr;
    CL_ReportHook oldFatal = nullptr;
};

TEST(Allocator, ZeroBytesGiveDistinctBlocksThatAddNoBytes) {
    const long used = CurrentMemoryUsage();
    const long peak = MaxMemoryUsed();
    // A zero-byte request from either form still returns a distinct non-null block, and neither
    // the usage nor the peak moves.
    void* a = plainNew(0);
    void* b = nothrowNew(0, std::nothrow);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(CurrentMemoryUsage(), used);
    EXPECT_EQ(MaxMemoryUsed(), peak);
    plainDelete(a);
    plainDelete(b);
    EXPECT_EQ(CurrentMemoryUsage(), used);
}

TEST(Allocator, CountsBytesInUseAndPeak) {
    const long used = CurrentMemoryUsage();
    const long peak = MaxMemoryUsed();
    void* a = plainNew(10);
    void* b = plainNew(20);
    EXPECT_EQ(CurrentMemoryUsage(), used + 30);
    // The peak rises only if used + 30 exceeds the earlier peak, and freeing a does not lower it.
    EXPECT_EQ(MaxMemoryUsed(), std::max(peak, used + 30));
    plainDelete(a);
    EXPECT_EQ(CurrentMemoryUsage(), used + 20);
    EXPECT_EQ(MaxMemoryUsed(), std::max(peak, used + 30));
    plainDelete(b);
    EXPECT_EQ(CurrentMemoryUsage(), used);
    // Deleting null changes nothing.
    plainDelete(nullptr);
    EXPECT_EQ(CurrentMemoryUsage(), used);
}

TEST(Allocator, FreshBlocksAreFilledAndAligned) {
    // Every fresh block comes back aligned for std::max_align_t, with every byte set to 0x02
    // rather than zero.
    for (std::size_t n : {1u, 7u, 16u, 100u, 4096u}) {
        auto* p = static_cast<unsigned char*>(plainNew(n));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << n;
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(p[i], 0x02) << "byte " << i << " of " << n;
        plainDelete(p);
    }
}

struct alignas(128) WideAligned {
    unsigned char bytes[200];
};

TEST(Allocator, OverAlignedObjectsKeepTheirAlignmentAndAreCounted) {
    const long used = CurrentMemoryUsage();
    // A 128-byte-aligned type goes through the aligned forms of new, which must keep the alignment
    // and count sizeof(WideAligned) bytes; the array form is checked for alignment and for giving
    // all bytes back.
    auto* w = new WideAligned;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w) % 128, 0u);
    EXPECT_EQ(CurrentMemoryUsage(), used + long(sizeof(WideAligned)));
    EXPECT_EQ(w->bytes[199], 0x02);
    delete w;
    auto* many = new WideAligned[3];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(many) % 128, 0u);
    delete[] many;
    EXPECT_EQ(CurrentMemoryUsage(), used);
}

TEST_F(ReportHooks, RunningOutOfMemoryIsAFatalReport) {
    const long used = CurrentMemoryUsage();
    // SIZE_MAX - 8 cannot be allocated. The failure goes to the fatal hook with the byte count in
    // the message, and the usage does not change.
    const std::size_t huge = SIZE_MAX - 8;
    hookAnswer = false;
    EXPECT_EQ(nothrowNew(huge, std::nothrow), nullptr);
    EXPECT_EQ(CurrentMemoryUsage(), used);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(std::string(lastMessage),
              "KOVA base: allocating " + std::to_string(huge) + " bytes: no memory!");
    // The plain form cannot hand back null to a new-expression, which would construct into it.
    EXPECT_THROW(plainNew(huge), std::bad_alloc);
}

TEST_F(ReportHooks, TracedFormReturnsNullWhenTheHookDeclines) {
    hookAnswer = false;
    // This overload takes a line number and a file name; when the fatal hook declines, it reports
    // once and returns null.
    void* p = operator new(SIZE_MAX - 8, short(12), "x.cpp");
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(reports, 1);
}

// Parses one line of the leak report.
struct LeakLine {
    unsigned long time = 0;
    std::string rest;
};

// Splits a leak report into the header, everything before the first "Time: ", and one LeakLine per
// following line. Each LeakLine has the time number parsed off and the rest of the line kept; a
// line without a leading time is kept whole and marked "unparsed: ".
std::vector<LeakLine> ParseReport(const std::string& text, std::string& header) {
    std::vector<LeakLine> lines;
    std::size_t first = text.find("Time: ");
    header = text.substr(0, first);
    std::istringstream in(first == std::string::npos ? "" : text.substr(first));
    std::string line;
    while (std::getline(in, line)) {
        LeakLine l;
        int used = 0;
        if (std::sscanf(line.c_str(), "Time: %lu%n", &l.time, &used) == 1)
            l.rest = line.substr(used);
        else
            l.rest = "unparsed: " + line;
        lines.push_back(l);
    }
    return lines;
}

// Formats a block's address as the report shows it: the report names the block record, which sits
// CL_BlockRecordSize bytes before the pointer that new returned.
std::string AddressOf(void* block) {
    char text[40];
    std::snprintf(
        text, sizeof text, "0x%lx",
        static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(block) - CL_BlockRecordSize));
    return text;
}

TEST(LeakChecker, ReportsOnlyBlocksAllocatedSinceItsConstructionOldestFirst) {
    std::ostringstream out;
    // These three blocks predate the checker, so its report must leave them out.
    void* before[3] = {plainNew(8), plainNew(8), plainNew(8)};
    void* plain = nullptr;
    char* traced = nullptr;
    int tracedLine = 0;
    {
        CL_MemoryLeakChecker checker(out);
        plain = plainNew(16);
        // The line after this one holds the traced new, whose line and file must appear in the
        // report.
        tracedLine = __LINE__ + 1;
        traced = CL_TRACED_NEW char[24];
    }
    std::string header;
    std::vector<LeakLine> lines = ParseReport(out.str(), header);
    EXPECT_EQ(header, "\n\n\nCL_MemoryLeakChecker: Memory leaks:\n"
                      "-----------------------------------\n");
    ASSERT_EQ(lines.size(), 2u) << out.str();
    EXPECT_LT(lines[0].time, lines[1].time);
    // Each report line gives the block address and its size and, for a traced block, its line and
    // file; the lower time belongs to the older block.
    EXPECT_EQ(lines[0].rest, " Address: " + AddressOf(plain) + " Size: 16 bytes");
    EXPECT_EQ(lines[1].rest, " Address: " + AddressOf(traced) + " Size: 24 bytes line " +
                                 std::to_string(tracedLine) + " File: " + __FILE__);

    // The report detached every live block; releasing them afterwards, in any order and mixed
    // with new blocks, must neither touch other blocks nor lose count.
    const long used = CurrentMemoryUsage();
    plainDelete(before[1]);
    void* after = plainNew(32);
    plainDelete(before[0]);
    plainDelete(plain);
    delete[] traced;
    plainDelete(after);
    plainDelete(before[2]);
    // The 32-byte block comes and goes, so usage falls by the three 8-byte blocks, the 16-byte one
    // and the 24-byte one, 64 bytes in all.
    EXPECT_EQ(CurrentMemoryUsage(), used - 8 - 8 - 16 - 24 - 8);

    // The live list starts afresh: a new checker sees only what came after it.
    std::ostringstream again;
    void* late = nullptr;
    {
        CL_MemoryLeakChecker checker(again);
        late = plainNew(40);
    }
    lines = ParseReport(again.str(), header);
    ASSERT_EQ(lines.size(), 1u) << again.str();
    EXPECT_EQ(lines[0].rest, " Address: " + AddressOf(late) + " Size: 40 bytes");
    plainDelete(late);
}

TEST(LeakChecker, PrintsNothingWithoutLeaksOrOnAFailedStream) {
    std::ostringstream clean;
    { CL_MemoryLeakChecker checker(clean); }
    EXPECT_EQ(clean.str(), "");

    std::ostringstream failed;
    // A stream in the fail state gets no report, even with a block still allocated.
    failed.setstate(std::ios::failbit);
    void* leak = nullptr;
    {
        CL_MemoryLeakChecker checker(failed);
        leak = plainNew(12);
    }
    EXPECT_EQ(failed.str(), "");
    plainDelete(leak);
}

TEST_F(ReportHooks, SettingANullHookOnlyAsksForTheCurrentOne) {
    // A null argument leaves the installed hook in place and just returns it, as the later warning
    // still reaching RecordingHook shows.
    EXPECT_EQ(SetWarningHook(nullptr), RecordingHook);
    EXPECT_EQ(SetFatalHook(nullptr), RecordingHook);
    ReportWarning("still %s", "here");
    EXPECT_STREQ(lastMessage, "still here");
}

TEST_F(ReportHooks, WarningsAreFormattedCutAndAnsweredByTheHook) {
    std::string longText(250, 'x');
    hookAnswer = true;
    // ReportWarning formats printf-style, cuts the text to 199 characters and returns whatever the
    // hook answers.
    EXPECT_TRUE(ReportWarning("%s", longText.c_str()));
    EXPECT_EQ(std::string(lastMessage), std::string(199, 'x'));
    hookAnswer = false;
    EXPECT_FALSE(ReportWarning("index %ld of %d", 12L, 3));
    EXPECT_STREQ(lastMessage, "index 12 of 3");
    EXPECT_EQ(reports, 2);
}

TEST_F(ReportHooks, FatalReportDeclinedByTheHookReturnsFalse) {
    hookAnswer = false;
    EXPECT_FALSE(ReportFatal("cannot %s", "go on"));
    EXPECT_STREQ(lastMessage, "cannot go on");
}

TEST(ReportHooksDeathTest, DefaultFatalReportEndsTheProgramWithExitCode1) {
    // With the default hooks, a fatal report writes "KOVA: " and the message to standard error and
    // exits with code 1.
    EXPECT_EXIT(ReportFatal("broken %d", 7), ::testing::ExitedWithCode(1), "KOVA: broken 7\n");
}

TEST(ReportHooksDefault, WritesPrefixedLineToStandardError) {
    ::testing::internal::CaptureStderr();
    // The default hook writes the message with a "KOVA: " prefix and a newline to standard error,
    // and answers true.
    EXPECT_TRUE(CL_DefaultReportHook("hello"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOVA: hello\n");
}

} // namespace
