/*
 * Checks CL_Date: conversion between year, month and day and a single day number, where 0 means no
 * date. It also covers weekday and month names with the replaceable day-name table, printing in
 * five forms, parsing from text, and arithmetic in days, months and years. The rest covers the
 * object protocol: change notification with veto, class-checked assignment, comparison, and the
 * stored form. The day-name table is shared by all dates, so the test that replaces it puts the
 * English names back before it ends.
 */
#include "base/date.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/bytarray.h"
#include "base/stream.h"
#include "watcher.h"

namespace {

using kova_test::Reports;
using kova_test::Watcher;

TEST(DateTest, ComponentsGiveKnownDayNumbersAndBack) {
    struct Case {
        short y, m, d;
        long number;
    } cases[] = {
        {2000, 1, 1, 2451545}, {1753, 1, 1, 2361331},   {2000, 2, 29, 2451604},
        {1995, 1, 5, 2449723}, {2400, 12, 31, 2598007}, {9999, 12, 31, 5373484},
    };
    // The expected numbers are Julian day numbers, for example 2451545 for 1 January 2000.
    // 1753-01-01 is accepted, while 1752-12-31 in the next test is not.
    for (const Case& c : cases) {
        CL_Date date(c.y, c.m, c.d);
        EXPECT_EQ(date.DayNumber(), c.number) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(date.Year(), c.y);
        EXPECT_EQ(date.Month(), c.m);
        EXPECT_EQ(date.Day(), c.d);
    }
}

TEST(DateTest, InvalidComponentsGiveNoDate) {
    struct Case {
        short y, m, d;
    } cases[] = {{1900, 2, 29}, {1999, 2, 29}, {1752, 12, 31}, {2000, 13, 1},
                 {2000, 0, 1},  {2000, 4, 31}, {2000, 1, 0}};
    // Each case gives day number 0. 1900 and 1999 are not leap years, and 1752 is before the
    // accepted range. Months 0 and 13, April 31 and day 0 do not exist.
    for (const Case& c : cases)
        EXPECT_EQ(CL_Date(c.y, c.m, c.d).DayNumber(), 0) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DateTest, EveryDayOfFourCenturiesRoundTrips) {
    // Walks all 146097 days from 1800 through 2199. It checks that the number rises by one per day
    // and that every date converts back to its components, stopping at the first failure.
    long expected = CL_Date(1800, 1, 1).DayNumber();
    for (short y = 1800; y < 2200; ++y)
        for (short m = 1; m <= 12; ++m)
            for (short d = 1; d <= CL_Date::DaysInMonth(m, y); ++d) {
                CL_Date date(y, m, d);
                ASSERT_EQ(date.DayNumber(), expected) << y << "-" << m << "-" << d;
                ASSERT_EQ(date.Year(), y);
                ASSERT_EQ(date.Month(), m);
                ASSERT_EQ(date.Day(), d);
                ++expected;
            }
}

TEST(DateTest, WeekdaysAndNames) {
    // Weekdays count from Sunday as 1. 1 January 2000 was a Saturday, 7, and 1 January 1753 a
    // Monday, 2. Out-of-range indices give empty names, and MonthIndex accepts Sep but not
    // september.
    EXPECT_EQ(CL_Date(2000, 1, 1).DayOfWeek(), 7);
    EXPECT_EQ(CL_Date(1753, 1, 1).DayOfWeek(), 2);
    EXPECT_EQ(CL_Date::MonthName(13), CL_String());
    EXPECT_EQ(CL_Date::DayName(0), CL_String());
    EXPECT_EQ(CL_Date::MonthIndex("Sep"), 9);
    EXPECT_EQ(CL_Date::MonthIndex("september"), 0);
    EXPECT_EQ(CL_Date::DayIndex("Thursday"), 5);
    const CL_Date thursday(1995, 1, 5);
    // The searches include the start day, so Thursday from Thursday 5 January 1995 is the same
    // date. Friday (6) before it is 30 December 1994, and Sunday (1) after it is 8 January.
    EXPECT_EQ(thursday.NextWeekday("Thursday"), thursday);
    EXPECT_EQ(thursday.PreviousWeekday(6), CL_Date(1994, 12, 30));
    EXPECT_EQ(thursday.NextWeekday(1), CL_Date(1995, 1, 8));
    EXPECT_EQ(thursday.PreviousWeekday(5), thursday);
}

TEST(DateTest, ReplacedNameTablesStopAtTheFirstNull) {
    const char* french[7] = {"Dimanche", "Lundi", nullptr, "x", "x", "x", "x"};
    // SetDayNames stops at the null entry and answers false, but the names before it are already
    // in place: day 2 reads Lundi while day 3 keeps Tuesday.
    EXPECT_FALSE(CL_Date::SetDayNames(french));
    EXPECT_EQ(CL_Date::DayName(2), CL_String("Lundi"));
    EXPECT_EQ(CL_Date::DayName(3), CL_String("Tuesday"));
    const char* english[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
    // Restoring the shared table lets later tests see the English names.
    EXPECT_TRUE(CL_Date::SetDayNames(english));
    EXPECT_EQ(CL_Date::DayIndex("Monday"), 2);
}

TEST(DateTest, PrintForms) {
    const CL_Date d(1995, 1, 5);
    const char* expected[] = {"January 5, 1995", "05-Jan-1995", "01/05/95", "5 January 1995",
                              "05/01/95"};
    for (short form = 0; form < 5; ++form)
        EXPECT_EQ(d.PrintString(form), CL_String(expected[form])) << form;
    // Form 5 does not exist and gives an empty string. AsString uses form 2.
    EXPECT_EQ(d.PrintString(5), CL_String());
    EXPECT_EQ(d.AsString(), CL_String("01/05/95"));
    // The short year in form 2 is the year minus 1900, so 2005 prints as 105.
    EXPECT_EQ(CL_Date(2005, 1, 5).PrintString(2), CL_String("01/05/105"));
    // A date without a day number prints as empty.
    EXPECT_EQ(CL_Date().PrintString(0), CL_String());
}

TEST(DateTest, ParsesEveryTextForm) {
    struct Case {
        const char* text;
        long number;
    } cases[] = {
        {"January 5, 1995", 2449723},
        {"jan 5 95", 2449723},
        {"5-jan-1995", 2449723},
        {"05-Jan-95", 2449723},
        {"01/05/95", 2449723},
        {"010595", 2449723},
        {"950105", 2449723},
        {"13/05/95", 0},
        {"Janvier 5, 1995", 0},
        {"01059", 0},
        {"", 0},
        {"February 30, 1995", 0},
        {"January 5, 1899", 0},
        {"January 5, 3799", 3108621},
        {"5-Jan-1850", 0},
        {"1/5/1995", 2449723},
        {"junk", 0},
        {"99/99/99", 0},
        {"January 5, 2099999999", 0},
        {"--", 0},
        {"a b c d e", 0},
    };
    // An expected 0 means no date. Two-digit years read as 19xx, so both six-digit orders,
    // month-day-year and year-month-day, give 5 January 1995. Five digits, an unknown month name,
    // an impossible day and the years 1850, 1899 and 2099999999 give nothing, while 3799 is
    // accepted.
    for (const Case& c : cases)
        EXPECT_EQ(CL_Date(c.text).DayNumber(), c.number) << c.text;
}

TEST(DateTest, ArithmeticInDaysMonthsAndYears) {
    const CL_Date d(1995, 1, 31);
    // AddMonths takes the month's last day when the day does not exist, so 31 January plus one
    // month is 28 February 1995. AddYears from 29 February 1996 to 1997 gives no date instead.
    EXPECT_EQ(d.AddMonths(1), CL_Date(1995, 2, 28));
    EXPECT_EQ(CL_Date(1995, 3, 15).AddMonths(-12), CL_Date(1994, 3, 15));
    EXPECT_EQ(CL_Date(1996, 2, 29).AddYears(1).DayNumber(), 0);
    EXPECT_EQ(CL_Date(1996, 2, 29).AddYears(4), CL_Date(2000, 2, 29));
    EXPECT_EQ((d + 1), CL_Date(1995, 2, 1));
    EXPECT_EQ((d - 31), CL_Date(1994, 12, 31));
    // Subtracting dates gives days, and February 1995 has 28.
    EXPECT_EQ(CL_Date(1995, 3, 1) - CL_Date(1995, 2, 1), 28);
    // IsBetween takes its bounds in either order and includes them. 31 January 1995 is a bound of
    // the first pair and falls outside the second.
    EXPECT_TRUE(d.IsBetween(CL_Date(1996, 1, 1), CL_Date(1995, 1, 31)));
    EXPECT_FALSE(d.IsBetween(CL_Date(1996, 1, 1), CL_Date(1995, 2, 1)));
}

TEST(DateTest, AddMonthsBeyondTheRangeWarnsAndKeepsTheDate) {
    Reports reports;
    const CL_Date d(1995, 6, 1);
    // Going 23000 months back would leave the range, so the date comes back unchanged with exactly
    // one report.
    EXPECT_EQ(d.AddMonths(-23000), d);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last(), "CL_Date::AddMonths: parameter -23000 too large");
}

TEST(DateTest, ChangesRunTheProtocolAndAVetoKeepsTheValue) {
    CL_Date d(1995, 1, 5);
    Watcher w;
    w.Watch(d);
    d += 1;
    d -= 2;
    d = "January 1, 2000";
    d = CL_Date(2001, 1, 1);
    // Each of the four changes (by days, by text, by date) notifies once.
    EXPECT_EQ(w.changes, 4);
    EXPECT_EQ(d, CL_Date(2001, 1, 1));
    Watcher veto;
    veto.Guard(d, false);
    // A refusing guard keeps the date from moving 10 days.
    d += 10;
    EXPECT_EQ(d, CL_Date(2001, 1, 1));
}

TEST(DateTest, AssignmentFromAnotherClassWarnsAndChangesNothing) {
    Reports reports;
    CL_Date d(1995, 1, 5);
    CL_String s("x");
    // A string given through the CL_Object interface is refused with one report. A date given the
    // same way is copied.
    d = static_cast<const CL_Object&>(s);
    EXPECT_EQ(d, CL_Date(1995, 1, 5));
    EXPECT_EQ(reports.Count(), 1u);
    CL_Date other(2000, 1, 1);
    d = static_cast<const CL_Object&>(other);
    EXPECT_EQ(d, other);
}

TEST(DateTest, ComparesByDayNumber) {
    const CL_Date a(1995, 1, 5), b(1995, 1, 6);
    const CL_Object& oa = a;
    const CL_Object& ob = b;
    EXPECT_TRUE(oa < ob);
    EXPECT_TRUE(ob >= oa);
    // Dates order by day number through the CL_Object operators, and Compare answers -1, 1 or 0.
    EXPECT_EQ(oa.Compare(ob), -1);
    EXPECT_EQ(ob.Compare(oa), 1);
    EXPECT_EQ(oa.Compare(CL_Date(a)), 0);
}

TEST(DateTest, StoredFormRoundTripsAndRefusesAnotherClass) {
    CL_ByteString bytes;
    CL_ByteStream out(bytes);
    ASSERT_TRUE(CL_Date(1995, 1, 5).WriteTo(out));
    // The stored form is 8 bytes for any date, and StorableSize gives the same size even for an
    // empty date.
    EXPECT_EQ(bytes.Size(), 8);
    EXPECT_EQ(CL_Date().StorableSize(), 8);
    CL_ByteStream in(bytes);
    CL_Date d;
    ASSERT_TRUE(d.ReadFrom(in));
    EXPECT_EQ(d, CL_Date(1995, 1, 5));

    const unsigned char wrongClass[8] = {10, 0, 0, 0, 1, 2, 3, 4};
    CL_ByteString other(wrongClass, 8);
    CL_ByteStream in2(other);
    // A leading tag of 10 names another class, so ReadFrom fails and d keeps its value.
    EXPECT_FALSE(d.ReadFrom(in2));
    EXPECT_EQ(d, CL_Date(1995, 1, 5));
}

TEST(DateTest, ReadsFromACharacterStream) {
    std::istringstream in("  01/05/95;rest");
    CL_Date d;
    d.FromStream(in);
    // The leading spaces are skipped and the date text is read, leaving ';' as the next character.
    EXPECT_EQ(d.DayNumber(), 2449723);
    EXPECT_EQ(in.get(), ';');

    std::istringstream bad(" 13/05/95 x");
    d.FromStream(bad);
    // When the word is no date, d becomes empty and the stream is put back to the start of the
    // word, after the skipped space.
    EXPECT_EQ(d.DayNumber(), 0);
    std::string rest;
    std::getline(bad, rest);
    EXPECT_EQ(rest, "13/05/95 x");
}

TEST(DateTest, ArithmeticOnExtremeStoredNumbersIsDefined) {
    const unsigned char extreme[8] = {9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    CL_ByteString bytes(extreme, 8);
    CL_ByteStream in(bytes);
    CL_Date d;
    // A stored day number of 0x7FFFFFFF after the date tag 9 is accepted. The calls that follow
    // only have to run with defined behaviour and their results are not checked, except that the
    // weekday must stay within 1 to 7.
    ASSERT_TRUE(d.ReadFrom(in));
    (void)(d + 32767).Year();
    (void)d.AddMonths(1);
    (void)d.NextWeekday(3);
    (void)d.PrintString(0);
    EXPECT_GE(d.DayOfWeek(), 1);
    EXPECT_LE(d.DayOfWeek(), 7);
}

} // namespace
