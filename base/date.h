#ifndef KOVA_BASE_DATE_H
#define KOVA_BASE_DATE_H

// A calendar date held as one Julian Day Number (1 January 2000 is 2451545), Gregorian for every
// year. Day number 0 is "no date": every failed construction or parse gives it. The stored form
// is the class identifier and the day number, four little-endian bytes each.

#include <cstdint>

#include "base/object.h"
#include "base/string.h"

/// A calendar date as a Julian day number (Gregorian for every year); 0 is "no date".
class CL_Date : public CL_Object {
public:
    /// The invalid date (day number 0).
    CL_Date();
    /// The given day; invalid before 1753 or when the day does not exist.
    CL_Date(short year, short month, short day);
    /// The given day, the month named in full or in short; invalid when it names none.
    CL_Date(short year, const char* monthName, short day);
    /// The date the text names, or the invalid date.
    CL_Date(const char* text);
    /// The date the text names, or the invalid date.
    CL_Date(const CL_String& text);
    /// The same day as d.
    CL_Date(const CL_Date& d);

    /// The current local date.
    static CL_Date Today();

    ~CL_Date() override;                                // 0
    const char* ClassName() const override;             // 1
    long ClassId() const override;                      // 2
    CL_Object* Clone() const override;                  // 3
    bool operator<(const CL_Object& o) const override;  // 4
    bool operator==(const CL_Object& o) const override; // 5
    bool operator<=(const CL_Object& o) const override; // 6
    bool operator>(const CL_Object& o) const override;  // 7
    bool operator>=(const CL_Object& o) const override; // 8
    bool operator!=(const CL_Object& o) const override; // 9
    short Compare(const CL_Object& o) const override;   // 10
    CL_Date& operator=(const CL_Object& o) override;    // 13
    CL_String AsString() const override;                // 14
    void FromStream(std::istream& s) override;          // 16
    long StorableSize() const override;                 // 17
    bool ReadFrom(CL_Stream& s) override;               // 18
    bool WriteTo(CL_Stream& s) const override;          // 19
    /// Takes d's day.
    virtual CL_Date& operator=(const CL_Date& d); // 20
    /// Takes the date the text names, or the invalid date.
    virtual CL_Date& operator=(const CL_String& text); // 21
    /// Moves days later.
    virtual CL_Date& operator+=(short days); // 22
    /// Moves days earlier.
    virtual CL_Date& operator-=(short days); // 23

    /// Sets the date the text names, as the assignment from a string does.
    CL_Date& operator=(const char* text) { return *this = CL_String(text); }
    /// Same day number.
    bool operator==(const CL_Date& d) const { return dayNumber == d.dayNumber; }
    /// Different day numbers.
    bool operator!=(const CL_Date& d) const { return dayNumber != d.dayNumber; }

    /// The Julian day number; 0 for the invalid date.
    long DayNumber() const { return dayNumber; }
    /// The year of the date.
    short Year() const;
    /// The month, 1 to 12.
    short Month() const;
    /// The day of the month, from 1.
    short Day() const;
    /// 1 (Sunday) to 7 (Saturday).
    short DayOfWeek() const;
    /// The number of days in the date's month.
    short DaysInMonth() const;
    /// Whether the date's year is a leap year.
    bool IsLeapYear() const;
    /// Forms 0 to 4 ("January 5, 1995", "05-Jan-1995", "01/05/95", "5 January 1995", "05/01/95");
    /// any other form, and the invalid date, print as the empty string.
    CL_String PrintString(short form) const;

    /// The date days later.
    CL_Date operator+(short days) const;
    /// The date days earlier.
    CL_Date operator-(short days) const;
    /// The number of days from d to this date.
    long operator-(const CL_Date& d) const;
    /// n months later, the day cut to the length of the new month.
    CL_Date AddMonths(short n) const;
    /// n years later, on the same month and day (invalid when that day does not exist).
    CL_Date AddYears(short n) const;
    /// The first such weekday on or after (resp. on or before) this date.
    CL_Date NextWeekday(short weekday) const;
    /// As NextWeekday(short) with the weekday named in full.
    CL_Date NextWeekday(const char* dayName) const;
    /// The first such weekday (1 is Sunday) on or before this date.
    CL_Date PreviousWeekday(short weekday) const;
    /// As PreviousWeekday(short) with the weekday named in full.
    CL_Date PreviousWeekday(const char* dayName) const;
    /// Whether the date lies between d1 and d2, both included, in either order.
    bool IsBetween(const CL_Date& d1, const CL_Date& d2) const;

    /// The number of days in that month of that year.
    static short DaysInMonth(short month, short year);
    /// Whether year is a Gregorian leap year.
    static bool IsLeapYear(short year);
    /// The full name of month 1 to 12, empty for any other.
    static CL_String MonthName(short month);
    /// The short name of month 1 to 12, empty for any other.
    static CL_String ShortMonthName(short month);
    /// The name of weekday 1 (Sunday) to 7, empty for any other.
    static CL_String DayName(short weekday);
    /// The month, 1 to 12, a full or short name names; 0 when none.
    static short MonthIndex(const char* name);
    /// The weekday, 1 (Sunday) to 7, a full name names; 0 when none.
    static short DayIndex(const char* name);
    /// The tables keep the pointers; the caller keeps the texts alive. Entries are replaced in
    /// order up to the first null pointer (false then).
    static bool SetMonthNames(const char* const names[12]);
    /// Replaces the short month names, as SetMonthNames does the full ones.
    static bool SetShortMonthNames(const char* const names[12]);
    /// Replaces the weekday names, Sunday first, as SetMonthNames does the month names.
    static bool SetDayNames(const char* const names[7]);

    /// The day number of a date, -1 when invalid; years below 100 are taken as 19xx.
    static long DayNumberOf(long year, long month, long day);
    /// The day number a text names, -1 when it names none.
    static long ParseDayNumber(const CL_String& text);

private:
    explicit CL_Date(int64_t number, bool);
    void Components(long& year, long& month, long& day) const;
    void SetDayNumber(int32_t number);

    int32_t dayNumber = 0;
};

#endif
