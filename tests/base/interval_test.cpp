/*
 * Exercises CL_Interval, a pair of long ends: its text form, one-end setters that keep the ends
 * ordered, shifting by an offset, equality by ends and the refusal of other classes. Each change
 * is checked against the change protocol, with kova_test::Watcher counting notifications or,
 * through Guard with false, refusing them.
 */
#include "base/interval.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/string.h"
#include "tests/base/watcher.h"

using kova_test::Reports;
using kova_test::Watcher;

TEST(Interval, TextAndConstruction) {
    EXPECT_STREQ(CL_Interval().AsString().Text(), "(-1, -1)");
    EXPECT_STREQ(CL_Interval(3, 7).AsString().Text(), "(3, 7)");
    // The constructor keeps the ends as given, even when the low end is the larger.
    CL_Interval reversed(5, 2);
    EXPECT_EQ(reversed.Low(), 5);
    EXPECT_EQ(reversed.High(), 2);
}

TEST(Interval, SettingOneEndKeepsTheOrder) {
    struct Case {
        bool low;
        long v;
        long expectLow, expectHigh;
    };
    // Starting from (3, 7), an end moved past the other is clamped to it: SetLow(10) gives (7, 7)
    // and SetHigh(1) gives (3, 3). Each setter makes one notification, clamped or not.
    const Case cases[] = {
        {true, 10, 7, 7},
        {false, 1, 3, 3},
        {true, 1, 1, 7},
        {false, 9, 3, 9},
    };
    for (const Case& c : cases) {
        CL_Interval i(3, 7);
        Watcher w;
        w.Watch(i);
        if (c.low)
            i.SetLow(c.v);
        else
            i.SetHigh(c.v);
        EXPECT_EQ(i.Low(), c.expectLow);
        EXPECT_EQ(i.High(), c.expectHigh);
        EXPECT_EQ(w.changes, 1);
    }
}

TEST(Interval, ShiftingAndTheChangeProtocol) {
    CL_Interval i(3, 7);
    Watcher w;
    w.Watch(i);
    i += 2;
    EXPECT_EQ(i.Low(), 5);
    EXPECT_EQ(i.High(), 9);
    EXPECT_EQ(w.changes, 1);
    i -= 2;
    // Subtracting an offset builds a new interval, (3, 7) - 4 = (-1, 3), and leaves i and its
    // clients untouched, so the count stays at the two from += and -=.
    CL_Interval moved = i - 4;
    EXPECT_EQ(moved.Low(), -1);
    EXPECT_EQ(moved.High(), 3);
    EXPECT_EQ(i.Low(), 3);
    EXPECT_EQ(w.changes, 2);

    Watcher guard;
    // With a refusing guard, both SetLow and += leave (3, 7) as it was and notify no one.
    guard.Guard(i, false);
    i.SetLow(0);
    i += 1;
    EXPECT_EQ(i.Low(), 3);
    EXPECT_EQ(i.High(), 7);
    EXPECT_EQ(w.changes, 2);
}

TEST(Interval, EqualityIsByEndsAndOrderByAddress) {
    CL_Interval a(3, 7), b(3, 7), c(3, 8);
    EXPECT_TRUE(a == static_cast<const CL_Object&>(b));
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_FALSE(a == static_cast<const CL_Object&>(c));
    // Equal ends make == and Compare agree, but < ignores the ends and follows the two addresses.
    EXPECT_EQ(a < c, static_cast<const void*>(&a) < &c);

    // Another class is never taken for an interval.
    Reports reports;
    CL_String s("(3, 7)");
    EXPECT_FALSE(a == static_cast<const CL_Object&>(s));
    static_cast<CL_Object&>(a) = s;
    EXPECT_EQ(a.Low(), 3);
    EXPECT_EQ(reports.Last(), "CL_Interval::operator=: Invalid class 'CL_String'");
    static_cast<CL_Object&>(a) = c;
    EXPECT_EQ(a.High(), 8);
}

TEST(Interval, NotStorable) {
    Reports reports;
    CL_Interval i(1, 2);
    // The class identifier is the same 1 that a plain CL_Object reports, and the storable size is
    // 0.
    EXPECT_EQ(i.ClassId(), 1);
    EXPECT_EQ(i.StorableSize(), 0);
    std::unique_ptr<CL_Object> copy(i.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(*copy == i);
}
