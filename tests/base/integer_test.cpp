/*
 * Exercises CL_Integer as a 32-bit value object. It covers comparison with its own and other
 * classes, wrapping steps, text in a radix, the stored byte form and assignment. Modifying
 * operations are checked against the change protocol through kova_test::Watcher, whose Watch
 * counts notifications and whose Guard with false refuses changes.
 */
#include "base/integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <sstream>
#include <vector>

#include "base/bytarray.h"
#include "base/stream.h"
#include "base/string.h"
#include "tests/base/watcher.h"

using kova_test::Reports;
using kova_test::Watcher;

TEST(Integer, ComparisonsWithinAndAcrossClasses) {
    CL_Integer a(-3), b(2), c(4), d(4);
    EXPECT_TRUE(a < b);
    EXPECT_EQ(a.Compare(b), -1);
    EXPECT_TRUE(c == d);
    EXPECT_TRUE(c <= d);
    EXPECT_EQ(c.Compare(d), 0);
    EXPECT_EQ(b.Compare(a), 1);

    // Against an object of another class, == and both < and >= answer false, while Compare still
    // gives an order: that of the two addresses.
    CL_Integer seven(7);
    CL_String text("7");
    const CL_Object& s = text;
    EXPECT_FALSE(seven == s);
    EXPECT_TRUE(seven != s);
    EXPECT_FALSE(seven < s);
    EXPECT_FALSE(seven >= s);
    EXPECT_EQ(seven.Compare(s), static_cast<const void*>(&seven) < &text ? -1 : 1);
}

TEST(Integer, StepsWrapAroundIn32Bits) {
    // 2147483647 is the largest 32-bit value, so one step up lands on -2147483648 and one step
    // down comes back.
    CL_Integer top(2147483647L);
    ++top;
    EXPECT_EQ(top.Value(), -2147483648L);
    --top;
    EXPECT_EQ(top.Value(), 2147483647L);

    // Values given as longs keep their low 32 bits.
    CL_Integer big(0x100000005L);
    // 0x100000005 has 5 in its low 32 bits, and the bit above them is dropped.
    EXPECT_EQ(big.Value(), 5);
}

TEST(Integer, StepOperatorsAndTheChangeProtocol) {
    CL_Integer i(9);
    Watcher w;
    w.Watch(i);
    // Post-increment hands back a copy holding the old value 9 and still makes exactly one
    // notification.
    CL_Integer post = i++;
    EXPECT_EQ(post.Value(), 9);
    EXPECT_EQ(i.Value(), 10);
    EXPECT_EQ(w.changes, 1);
    CL_Integer pre = ++i;
    EXPECT_EQ(pre.Value(), 11);
    EXPECT_EQ(w.changes, 2);

    CL_Integer j(9);
    Watcher guard, after;
    // The guard refuses every change, so both decrements and the assignment leave j at 9, and the
    // client added after it is never told. The post-decrement still returns a copy of the
    // unchanged 9.
    guard.Guard(j, false);
    after.Watch(j);
    CL_Integer r = j--;
    EXPECT_EQ(r.Value(), 9);
    EXPECT_EQ(j.Value(), 9);
    EXPECT_EQ((--j).Value(), 9);
    j = 3L;
    EXPECT_EQ(j.Value(), 9);
    EXPECT_EQ(after.changes, 0);
}

TEST(Integer, Radix) {
    struct Case {
        long value;
        short radix;
        const char* text;
    };
    // For 5, radix 1 and radix 17 give empty text, but zero gives "0" even in radix 17. Negative
    // values print as their unsigned 32-bit pattern except in radix 10, so -1 in radix 16 is
    // FFFFFFFF. With a 64-bit long, LONG_MIN keeps only its low 32 bits, all zero, and prints as
    // 0. 35 in radix 3 is 1*27 + 0*9 + 2*3 + 2, written 1022.
    const Case cases[] = {
        {255, 16, "FF"},    {-1, 16, "FFFFFFFF"},
        {5, 2, "101"},      {-42, 10, "-42"},
        {5, 1, ""},         {5, 17, ""},
        {0, 17, "0"},       {-1, 2, "11111111111111111111111111111111"},
        {LONG_MIN, 8, "0"}, {-2147483648L, 16, "80000000"},
        {35, 3, "1022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_STREQ(CL_Integer(c.value).InRadix(c.radix).Text(), c.text);
    }
    EXPECT_STREQ(CL_Integer(-42).AsString().Text(), "-42");
    EXPECT_STREQ(CL_Integer().AsString().Text(), "0");
}

TEST(Integer, StoredFormRoundTrip) {
    CL_Integer v(-2);
    // The stored form is a four-byte class identifier followed by the four-byte value, low byte
    // first, so -2 becomes FE FF FF FF after the identifier.
    EXPECT_EQ(v.StorableSize(), 8);
    CL_ByteString bytes;
    CL_ByteStream s(bytes);
    ASSERT_TRUE(v.WriteTo(s));
    ASSERT_EQ(bytes.Size(), 8);
    const unsigned char expected[] = {5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(bytes == expected);

    CL_Integer back;
    Watcher w;
    w.Watch(back);
    s.SeekTo(0);
    // Reading the bytes back is one change, so the watcher counts one notification.
    ASSERT_TRUE(back.ReadFrom(s));
    EXPECT_EQ(back.Value(), -2);
    EXPECT_EQ(w.changes, 1);

    // Another identifier: false, and the stream is where it was.
    const unsigned char other[] = {6, 0, 0, 0, 1, 0, 0, 0};
    CL_ByteString in(other, 8);
    CL_ByteStream t(in);
    EXPECT_FALSE(back.ReadFrom(t));
    EXPECT_EQ(t.Offset(), 0);
    // Ends inside the value: false, unchanged, no notification.
    const unsigned char cut[] = {5, 0, 0, 0, 1, 0};
    CL_ByteString in2(cut, 6);
    CL_ByteStream u(in2);
    EXPECT_FALSE(back.ReadFrom(u));
    EXPECT_EQ(back.Value(), -2);
    EXPECT_EQ(w.changes, 1);
}

TEST(Integer, FromCharacterStreamSkipsTheProtocol) {
    CL_Integer i;
    Watcher w;
    w.Watch(i);
    // Extraction skips leading blanks, stops at the first non-digit and sets the value without
    // asking or telling any client.
    std::istringstream in(" 123x");
    in >> i;
    EXPECT_EQ(i.Value(), 123);
    EXPECT_EQ(in.get(), 'x');
    EXPECT_EQ(w.changes, 0);
    // Input that starts with no digit sets the stream's fail bit and leaves the previous value
    // 123.
    std::istringstream bad("abc");
    bad >> i;
    EXPECT_TRUE(bad.fail());
    EXPECT_EQ(i.Value(), 123);
}

TEST(Integer, AssignmentAndCloning) {
    Reports reports;
    CL_Integer i(1);
    // Assigning through a CL_Object reference reaches CL_Integer's assignment. That assignment
    // copies only from another CL_Integer; otherwise it reports the class and keeps the value.
    static_cast<CL_Object&>(i) = CL_Integer(8);
    EXPECT_EQ(i.Value(), 8);
    static_cast<CL_Object&>(i) = CL_String("9");
    EXPECT_EQ(reports.Last(), "CL_Integer::operator=: Invalid class 'CL_String'");
    EXPECT_EQ(i.Value(), 8);

    Watcher w;
    w.Watch(i);
    std::unique_ptr<CL_Object> copy(i.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(*copy == i);
    ++*static_cast<CL_Integer*>(copy.get());
    EXPECT_EQ(w.changes, 0); // the copy has no clients
}
