/*
 * Exercises CL_TimeOfDay, a count of seconds since midnight, through its constructors from
 * components, seconds and text, its two print forms, its wrapping arithmetic, its binary and
 * character stream forms and its comparison through CL_Object. Reports captures the warnings the
 * constructors raise, and Watcher counts change notifications and answers the approvals that
 * assignments go through.
 */
#include "base/timeofday.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/bytarray.h"
#include "base/stream.h"
#include "watcher.h"

namespace {

using kova_test::Reports;
using kova_test::Watcher;

TEST(TimeOfDayTest, ComponentsAndTheirWarnings) {
    Reports reports;
    // 23*3600 + 59*60 + 59 = 86399, the last valid second, and valid components raise no warning.
    EXPECT_EQ(CL_TimeOfDay(23, 59, 59).Seconds(), 86399);
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_EQ(CL_TimeOfDay(24, 0, 0).Seconds(), 0);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last(), "CL_TimeOfDay constructor: invalid hour 24");
    reports.Messages().clear();
    // Each bad component is reported on its own, hour before minutes, and the time falls back to
    // 0.
    EXPECT_EQ(CL_TimeOfDay(-1, 60, 0).Seconds(), 0);
    ASSERT_EQ(reports.Count(), 2u);
    EXPECT_EQ(reports.Messages()[0], "CL_TimeOfDay constructor: invalid hour -1");
    EXPECT_EQ(reports.Messages()[1], "CL_TimeOfDay constructor: invalid minutes 60");
    reports.Messages().clear();
    EXPECT_EQ(CL_TimeOfDay(1, 1, 60).Seconds(), 0);
    EXPECT_EQ(reports.Last(), "CL_TimeOfDay constructor: invalid seconds 60");
}

TEST(TimeOfDayTest, SecondsConstructorKeepsTheRemainderWithItsSign) {
    // 90000 is one day plus 3600, so only the remainder is kept; -5 keeps its sign instead of
    // becoming 86395.
    EXPECT_EQ(CL_TimeOfDay(90000L).Seconds(), 3600);
    EXPECT_EQ(CL_TimeOfDay(-5L).Seconds(), -5);
    EXPECT_EQ(CL_TimeOfDay(0).Seconds(), 0);
}

TEST(TimeOfDayTest, PrintForms) {
    EXPECT_EQ(CL_TimeOfDay(3723L).PrintString(1), CL_String("01:02:03"));
    EXPECT_EQ(CL_TimeOfDay(3723L).AsString(), CL_String("01:02:03"));
    struct Case {
        long seconds;
        const char* text;
    } cases[] = {{0, "0:00 am"},
                 {43200, "12:00 pm"},
                 {46800, "1:00 pm"},
                 {33900, "9:25 am"},
                 {86399, "11:59 pm"}};
    // Form 0 is a 12-hour clock without seconds: midnight prints as 0:00 am, noon as 12:00 pm and
    // 46800 (13 h) as 1:00 pm.
    for (const Case& c : cases)
        EXPECT_EQ(CL_TimeOfDay(c.seconds).PrintString(0), CL_String(c.text)) << c.seconds;
}

// Digits with or without colons are accepted ("1305" and "130500" both give 13*3600 + 5*60 =
// 47100); out-of-range fields, letters, too many digits, empty text or an extra field all give 0.
TEST(TimeOfDayTest, ParsesEveryTextForm) {
    struct Case {
        const char* text;
        long seconds;
    } cases[] = {
        {"13:05", 47100},      {"13:05:00", 47100},
        {"1305", 47100},       {"130500", 47100},
        {"10:30 pm", 37800},   {"10 30 pm", 81000},
        {"12 00 pm", 0},       {"123", 0},
        {"25:00", 0},          {"", 0},
        {"12:60", 0},          {"ab:cd", 0},
        {"99999999999999", 0}, {"1:2:3:4", 0},
        {"23:59:59", 86399},   {"12345", 45240},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CL_TimeOfDay(c.text).Seconds(), c.seconds) << c.text;
}

TEST(TimeOfDayTest, ArithmeticWrapsOnceAtMidnight) {
    EXPECT_EQ((CL_TimeOfDay(86395L) + 10).Seconds(), 5);
    EXPECT_EQ((CL_TimeOfDay(5L) + -10).Seconds(), -5);
    CL_TimeOfDay t(5L);
    // The compound -= wraps below zero, so 5 - 10 becomes 86395, and += brings it back to 5.
    t -= 10;
    EXPECT_EQ(t.Seconds(), 86395);
    t += 10;
    EXPECT_EQ(t.Seconds(), 5);
    const CL_TimeOfDay a(100L), b(200L);
    // IsBetween takes its bounds in either order and includes them, so 200 lies between 100 and
    // 200 but 201 does not.
    EXPECT_EQ(CL_TimeOfDay(150L).IsBetween(a, b), CL_TimeOfDay(150L).IsBetween(b, a));
    EXPECT_TRUE(CL_TimeOfDay(200L).IsBetween(b, a));
    EXPECT_FALSE(CL_TimeOfDay(201L).IsBetween(a, b));
}

TEST(TimeOfDayTest, ChangesRunTheProtocol) {
    CL_TimeOfDay t(10L);
    Watcher w;
    w.Watch(t);
    t += 1;
    t -= 1;
    t = "13:05";
    t = CL_TimeOfDay(5L);
    const CL_TimeOfDay& same = t;
    t = same; // the same object: nothing happens
    // +=, -=, the text assignment and the object assignment make 4 notifications; the
    // self-assignment adds none.
    EXPECT_EQ(w.changes, 4);
    Watcher veto;
    // The pre-change client answers false, so the assignment is vetoed and the time keeps its 5
    // seconds.
    veto.Guard(t, false);
    t = "14:00";
    EXPECT_EQ(t.Seconds(), 5);
}

TEST(TimeOfDayTest, StoredFormAndCharacterStream) {
    CL_ByteString bytes;
    CL_ByteStream out(bytes);
    ASSERT_TRUE(CL_TimeOfDay(47100L).WriteTo(out));
    EXPECT_EQ(bytes.Size(), 8);
    CL_ByteStream in(bytes);
    CL_TimeOfDay t;
    ASSERT_TRUE(t.ReadFrom(in));
    EXPECT_EQ(t.Seconds(), 47100);

    std::istringstream text(" 13:05:00,next");
    CL_TimeOfDay u;
    // FromStream skips the leading blank, reads 13:05:00 and stops at the comma, which stays in
    // the stream.
    u.FromStream(text);
    EXPECT_EQ(u.Seconds(), 47100);
    EXPECT_EQ(text.get(), ',');
}

TEST(TimeOfDayTest, ComparesBySecondsAndRefusesOtherClasses) {
    Reports reports;
    const CL_TimeOfDay a(1L), b(2L);
    const CL_Object& oa = a;
    EXPECT_TRUE(oa < b);
    EXPECT_EQ(oa.Compare(b), -1);
    CL_TimeOfDay t(7L);
    t = static_cast<const CL_Object&>(CL_String("x"));
    EXPECT_EQ(t.Seconds(), 7);
    EXPECT_EQ(reports.Count(), 1u);
}

} // namespace
