/*
 * Checks the byte containers: CL_ByteArray as a fixed window over bytes it does not own, and
 * CL_ByteString as a resizable buffer that also owns the windows taken from it. Changes go through
 * the object change protocol. A Watcher counts the changes it is told of, or refuses them when set
 * as a guard. Reports captures warning text. Contents are mostly read back through Bytes, so an
 * expectation compares every visible byte, zero padding included.
 */
#include "base/bytarray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/stream.h"
#include "base/string.h"
#include "tests/base/watcher.h"

using kova_test::Reports;
using kova_test::Watcher;

namespace {

// Copies all visible bytes into a vector of exactly Size() entries. CopyTo is skipped for an empty
// array, so it is never handed the data pointer of an empty vector.
std::vector<unsigned char> Bytes(const CL_ByteArray& a) {
    std::vector<unsigned char> v(static_cast<size_t>(a.Size()));
    if (!v.empty())
        a.CopyTo(v.data(), a.Size(), 0);
    return v;
}

using B = std::vector<unsigned char>;

} // namespace

// Assignment copies the source from the first byte. A larger target keeps its size, and its bytes
// past the source keep the zeros it was made with. A smaller target grows to the source size.
TEST(ByteString, AssignmentGrowsButNeverShrinks) {
    unsigned char four[] = {9, 8, 7, 6};
    CL_ByteString big(10);
    big = CL_ByteArray(four, 4);
    EXPECT_EQ(big.Size(), 10);
    EXPECT_EQ(Bytes(big), (B{9, 8, 7, 6, 0, 0, 0, 0, 0, 0}));

    unsigned char ten[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    CL_ByteString small(4);
    small = CL_ByteArray(ten, 10);
    EXPECT_EQ(small.Size(), 10);
    EXPECT_EQ(Bytes(small), (B{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Integers are stored lowest byte first: 0x01020304 lands as 4,3,2,1. ShortAt(2) reads bytes 2 and
// 3 back as 0x0102.
TEST(ByteArray, IntegersAreLittleEndianAndCutToTheWindow) {
    CL_ByteString four(4);
    four = 0x01020304L;
    EXPECT_EQ(Bytes(four), (B{4, 3, 2, 1}));
    EXPECT_EQ(four.LongAt(0), 0x01020304L);
    EXPECT_EQ(four.ShortAt(2), 0x0102);

    CL_ByteString two(2);
    two = 0x01020304L;
    // A byte string too small for the value grows, and the test pins the new size at 6 with the
    // two extra bytes zero.
    EXPECT_EQ(two.Size(), 6);
    EXPECT_EQ(Bytes(two), (B{4, 3, 2, 1, 0, 0}));

    unsigned char raw[3] = {0, 0, 0};
    CL_ByteArray window(raw, 3);
    // A plain window cannot grow, so only the three low-order bytes are written.
    window = 0x01020304L;
    EXPECT_EQ(Bytes(window), (B{4, 3, 2}));
    // A short writes two bytes, 0xFE and 0xFF, and leaves the third byte, 2, as it was.
    window = static_cast<short>(-2);
    EXPECT_EQ(Bytes(window), (B{0xFE, 0xFF, 2}));

    // Reads near the end never leave the bytes: the missing ones count as zero.
    EXPECT_EQ(window.LongAt(1), 0x02FF);
    // At -2 the first two positions fall before the start and read as zero. Bytes 0xFE and 0xFF
    // become the high half, so the value is 0xFFFE0000 taken as a signed 32-bit number, -131072.
    EXPECT_EQ(window.LongAt(-2), static_cast<long>(0xFFFE0000u - 0x100000000L));
    EXPECT_EQ(window.ShortAt(5), 0);
}

// A change made through a window is announced on its owner. The watcher of s therefore sees the
// Fill done through the 3-byte window at offset 2.
TEST(ByteArray, WindowChangesReachTheOwnersClients) {
    CL_ByteString s(8);
    Watcher w;
    w.Watch(s);
    CL_ByteArray window = s.SubArray(2, 3);
    EXPECT_EQ(window.Owner(), &s);
    window.Fill(0xAA);
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(Bytes(s), (B{0, 0, 0xAA, 0xAA, 0xAA, 0, 0, 0}));
    // The direct Fill on s raises the count from 1 to 3.
    s.Fill(0);
    EXPECT_EQ(w.changes, 3); // a byte string is its own owner: both steps run on it
}

// A refusing guard on the owner blocks both a Fill through a window and a direct integer
// assignment, so the bytes stay zero.
TEST(ByteArray, RefusalOnTheOwnerStopsAWindowChange) {
    CL_ByteString s(4);
    Watcher guard;
    guard.Guard(s, false);
    CL_ByteArray window = s.SubArray(0, 4);
    window.Fill(7);
    EXPECT_EQ(Bytes(s), (B{0, 0, 0, 0}));
    s = 0x01010101L;
    EXPECT_EQ(Bytes(s), (B{0, 0, 0, 0}));
}

TEST(ByteArray, ComparisonsLookAtTheCommonPrefix) {
    unsigned char a[] = {1, 2}, b[] = {1, 2, 3};
    CL_ByteArray x(a, 2), y(b, 3);
    const CL_Object& ox = x;
    const CL_Object& oy = y;
    // Seen as CL_Object, the two arrays are unequal and the 2-byte one orders first. The array's
    // own operators and Compare look only at the common 2-byte prefix and find it equal, so x < y
    // is false while x <= y holds.
    EXPECT_FALSE(ox == oy);
    EXPECT_TRUE(ox < oy);
    EXPECT_FALSE(x < y);
    EXPECT_TRUE(x <= y);
    EXPECT_EQ(x.Compare(y), 0);
    EXPECT_TRUE(oy > ox);

    // The pair 1,0xFF sorts after 1,2 because 0xFF counts as 255.
    unsigned char c[] = {1, 0xFF};
    CL_ByteArray z(c, 2);
    EXPECT_TRUE(x < z); // unsigned bytes
    // x wraps the buffer a itself, so it equals a, while z differs from a in its second byte, 0xFF
    // against 2.
    EXPECT_TRUE(x == a);
    EXPECT_TRUE(z > a);

    CL_String text("x");
    const CL_Object& other = text;
    // A byte array and a string are not equal. Compare then orders them by address, and the
    // expectation recomputes that order from the two addresses.
    EXPECT_FALSE(ox == other);
    EXPECT_TRUE(ox != other);
    short r = ox.Compare(other);
    EXPECT_EQ(r, &x < static_cast<const void*>(&text) ? -1 : 1);
}

TEST(ByteArray, CopyingAndWindowsStayInsideTheBytes) {
    unsigned char raw[5] = {1, 2, 3, 4, 5};
    CL_ByteArray a(raw, 5);
    unsigned char dst[10] = {};
    // CopyTo copies from the start index to the end of the array, so starting at 3 of 5 bytes
    // copies only 4 and 5. A start at the end, or a negative start, copies nothing.
    EXPECT_EQ(a.CopyTo(dst, 10, 3), 2);
    EXPECT_EQ(dst[0], 4);
    EXPECT_EQ(dst[1], 5);
    EXPECT_EQ(a.CopyTo(dst, 10, 5), 0);
    EXPECT_EQ(a.CopyTo(dst, 10, -1), 0);
    // CopyFrom writes into the array from position 4, where only one byte fits, so raw[4] takes
    // dst[0], which is 4.
    EXPECT_EQ(a.CopyFrom(dst, 10, 4), 1);
    EXPECT_EQ(raw[4], 4);

    // Windows are clipped to the bytes. SubArray(3, 10) keeps the last 2, a negative start begins
    // at the first byte, and a start past the end gives an empty window. Suffix(2) covers bytes 2
    // to 4.
    EXPECT_EQ(a.SubArray(3, 10).Size(), 2);
    EXPECT_EQ(a.SubArray(-4, 2).Data(), raw);
    EXPECT_EQ(a.SubArray(9, 2).Size(), 0);
    EXPECT_EQ(a.Suffix(2).Size(), 3);
    EXPECT_EQ(a.Suffix(7).Size(), 0);

    unsigned char p[] = {1, 2, 9};
    // Both start with 1,2 and then differ, so the common prefix is 2.
    EXPECT_EQ(a.CommonPrefixLength(p), 2);
}

TEST(ByteArray, BadIndexIsReportedAndReadsNothing) {
    Reports reports;
    unsigned char raw[2] = {7, 8};
    CL_ByteArray a(raw, 2);
    EXPECT_EQ(a[1], 8);
    // An index outside 0..Size()-1 reads 0 and adds one report naming the index and the size.
    EXPECT_EQ(a[2], 0);
    EXPECT_EQ(reports.Last(), "CL_ByteArray::operator[]: Bad index 2 size 2\n");
    EXPECT_EQ(a[-1], 0);
    EXPECT_EQ(reports.Count(), 2u);
}

TEST(ByteString, SizeChangesAndAppending) {
    CL_ByteString s(reinterpret_cast<const unsigned char*>("abc"), 3);
    // A negative size is refused, and growth pads with zeros.
    EXPECT_FALSE(s.ChangeSize(-1));
    EXPECT_TRUE(s.ChangeSize(5));
    EXPECT_EQ(Bytes(s), (B{'a', 'b', 'c', 0, 0}));
    EXPECT_TRUE(s.ChangeSize(2));
    EXPECT_EQ(Bytes(s), (B{'a', 'b'}));
    // Bytes cut off and then brought back into view read as zero, never as the old ones.
    EXPECT_TRUE(s.ChangeSize(4));
    EXPECT_EQ(Bytes(s), (B{'a', 'b', 0, 0}));
    EXPECT_TRUE(s.ChangeSize(2));

    Watcher w;
    w.Watch(s);
    s += s; // the source is the string itself, whose buffer the growth replaces
    EXPECT_EQ(Bytes(s), (B{'a', 'b', 'a', 'b'}));
    EXPECT_GE(w.changes, 1);
    // SubArray(1, 2) of a,b,a,b is b,a, which is appended to make six bytes.
    s += s.SubArray(1, 2);
    EXPECT_EQ(Bytes(s), (B{'a', 'b', 'a', 'b', 'b', 'a'}));

    // Shrinking to zero releases the buffer, so Data() is null.
    EXPECT_TRUE(s.ChangeSize(0));
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Data(), nullptr);

    unsigned char window[3] = {};
    CL_ByteArray fixed(window, 3);
    // A window over outside bytes cannot change its size.
    EXPECT_FALSE(fixed.ChangeSize(10));
}

TEST(ByteString, TextAndConcatenation) {
    CL_ByteString s(CL_String("ab"));
    // A string converts with its terminating zero, so "ab" gives 3 bytes, and AsString reads the
    // text up to that zero.
    EXPECT_EQ(s.Size(), 3);
    EXPECT_STREQ(s.AsString().Text(), "ab");

    CL_ByteString t(2);
    t = CL_String("hello");
    // Assigning a longer string grows the target to the text plus its zero, which is 6 bytes for
    // hello.
    EXPECT_EQ(t.Size(), 6);
    EXPECT_STREQ(t.AsString().Text(), "hello");

    unsigned char a[] = {1, 2}, b[] = {3};
    CL_ByteString sum = CL_ByteArray(a, 2) + CL_ByteArray(b, 1);
    EXPECT_EQ(Bytes(sum), (B{1, 2, 3}));

    unsigned char noZero[] = {'x', 'y'};
    // AsString also handles bytes without a terminating zero by taking all of them, and it gives
    // an empty string for an empty array.
    EXPECT_STREQ(CL_ByteArray(noZero, 2).AsString().Text(), "xy");
    EXPECT_STREQ(CL_ByteArray().AsString().Text(), "");
}

TEST(ByteString, CloneAndClassChecks) {
    Reports reports;
    CL_ByteString s(CL_String("q"));
    // Clone makes a new CL_ByteString equal to s, which the caller then owns.
    std::unique_ptr<CL_Object> copy(s.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->ClassName(), "CL_ByteString");
    EXPECT_TRUE(*copy == s);

    unsigned char raw[2] = {};
    CL_ByteArray window(raw, 2);
    // A window over borrowed bytes has no Clone, so it answers null and reports.
    EXPECT_EQ(window.Clone(), nullptr);
    EXPECT_EQ(reports.Last(), "Class 'CL_ByteArray' does not implement method 'Clone'\n");

    // Assignment from an object of another class changes nothing.
    static_cast<CL_Object&>(s) = CL_String("zzzz");
    EXPECT_EQ(reports.Last(), "CL_ByteString::operator= (CL_Object&): Invalid class 'CL_String'");
    // The size stays 2: the byte of q and its zero.
    EXPECT_EQ(s.Size(), 2);
}

TEST(ByteString, StoredForms) {
    unsigned char two[] = {1, 2};
    CL_ByteString s(two, 2);
    CL_ByteString out;
    CL_ByteStream stream(out);
    ASSERT_TRUE(s.WriteTo(stream));
    // The stored form is a four-byte little-endian tag (8 here), a four-byte size (2), then the
    // bytes. StorableSize predicts those 10 bytes.
    EXPECT_EQ(Bytes(out), (B{8, 0, 0, 0, 2, 0, 0, 0, 1, 2}));
    EXPECT_EQ(s.StorableSize(), out.Size());

    CL_ByteString back(5);
    Watcher w;
    w.Watch(back);
    stream.SeekTo(0);
    // ReadFrom replaces the whole 5-byte content with the 2 stored bytes and notifies once.
    ASSERT_TRUE(back.ReadFrom(stream));
    EXPECT_EQ(Bytes(back), (B{1, 2}));
    EXPECT_EQ(w.changes, 1);

    // A window takes exactly its own size.
    CL_ByteString arrayForm;
    CL_ByteStream as(arrayForm);
    CL_ByteArray(two, 2).WriteTo(as);
    // Tag 7 and no size field, so the reader must already know the window's size.
    EXPECT_EQ(Bytes(arrayForm), (B{7, 0, 0, 0, 1, 2}));
    unsigned char target[2] = {};
    CL_ByteArray window(target, 2);
    as.SeekTo(0);
    EXPECT_TRUE(window.ReadFrom(as));
    EXPECT_EQ(target[1], 2);
}

TEST(ByteString, BadStoredFormsLeaveTheTargetAlone) {
    struct Case {
        const char* what;
        B bytes;
    };
    // Each malformed input must make ReadFrom fail before anything changes: the three target bytes
    // stay and the watcher sees no change. The cases are no input, tag 7 in place of 8, a size
    // field cut after one byte, a size of -1, a size of 0x7FFFFFFF with only two bytes behind it,
    // and a size of 3 with only two bytes.
    const Case cases[] = {
        {"empty", {}},
        {"another class", {7, 0, 0, 0, 1, 0, 0, 0, 9}},
        {"no size", {8, 0, 0, 0, 1}},
        {"negative size", {8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"size beyond the input", {8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},
        {"short bytes", {8, 0, 0, 0, 3, 0, 0, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CL_ByteString input(c.bytes.data(), static_cast<long>(c.bytes.size()));
        CL_ByteStream stream(static_cast<const CL_ByteString&>(input));
        unsigned char keep[] = {5, 6, 7};
        CL_ByteString target(keep, 3);
        Watcher w;
        w.Watch(target);
        EXPECT_FALSE(target.ReadFrom(stream));
        EXPECT_EQ(Bytes(target), (B{5, 6, 7}));
        EXPECT_EQ(w.changes, 0);
    }

    // A window whose stored bytes run short keeps its old contents.
    B shortForm{7, 0, 0, 0, 1};
    CL_ByteString input(shortForm.data(), 5);
    CL_ByteStream stream(static_cast<const CL_ByteString&>(input));
    unsigned char target[3] = {4, 4, 4};
    CL_ByteArray window(target, 3);
    // The tag fits, but only one of the three bytes follows, so the read fails and target keeps
    // 4,4,4.
    EXPECT_FALSE(window.ReadFrom(stream));
    EXPECT_EQ(target[0], 4);
}
