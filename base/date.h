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
    CL_Date();
    CL_Date(short year, short month, short day);
    CL_Date(short year, const char* monthName, short day);
    CL_Date(const char* text);
    CL_Date(const CL_String& text);
    CL_Date(const CL_Date& d);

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
    virtual CL_Date& operator=(const CL_Date& d);       // 20
    virtual CL_Date& operator=(const CL_String& text);  // 21
    virtual CL_Date& operator+=(short days);            // 22
    virtual CL_Date& operator-=(short days);            // 23

    CL_Date& operator=(const char* text) { return *this = CL_String(text); }
    bool operator==(const CL_Date& d) const { return dayNumber == d.dayNumber; }
    bool operator!=(const CL_Date& d) const { return dayNumber != d.dayNumber; }

    long DayNumber() const { return dayNumber; }
    short Year() const;
    short Month() const;
    short Day() const;
    /// 1 (Sunday) to 7 (Saturday).
    short DayOfWeek() const;
    short DaysInMonth() const;
    bool IsLeapYear() const;
    /// Forms 0 to 4 ("January 5, 1995", "05-Jan-1995", "01/05/95", "5 January 1995", "05/01/95");
    /// any other form, and the invalid date, print as the empty string.
    CL_String PrintString(short form) const;

    CL_Date operator+(short days) const;
    CL_Date operator-(short days) const;
    long operator-(const CL_Date& d) const;
    CL_Date AddMonths(short n) const;
    CL_Date AddYears(short n) const;
    /// The first such weekday on or after (resp. on or before) this date.
    CL_Date NextWeekday(short weekday) const;
    CL_Date NextWeekday(const char* dayName) const;
    CL_Date PreviousWeekday(short weekday) const;
    CL_Date PreviousWeekday(const char* dayName) const;
    bool IsBetween(const CL_Date& d1, const CL_Date& d2) const;

    static short DaysInMonth(short month, short year);
    static bool IsLeapYear(short year);
    static CL_String MonthName(short month);
    static CL_String ShortMonthName(short month);
    static CL_String DayName(short weekday);
    static short MonthIndex(const char* name);
    static short DayIndex(const char* name);
    /// The tables keep the pointers; the caller keeps the texts alive. Entries are replaced in
    /// order up to the first null pointer (false then).
    static bool SetMonthNames(const char* const names[12]);
    static bool SetShortMonthNames(const char* const names[12]);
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
