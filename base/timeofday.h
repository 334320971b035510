#ifndef KOVA_BASE_TIMEOFDAY_H
#define KOVA_BASE_TIMEOFDAY_H

// A clock time without a date: seconds since midnight, normally 0 to 86399. 0 is midnight and
// also what every failed construction or parse leaves. The stored form is the class identifier
// and the seconds, four little-endian bytes each.

#include <cstdint>

#include "base/object.h"
#include "base/string.h"

/// A clock time without a date, in seconds since midnight.
class CL_TimeOfDay : public CL_Object {
public:
    /// Midnight.
    CL_TimeOfDay();
    /// The remainder of `seconds` by 86400, keeping its sign.
    CL_TimeOfDay(long seconds);
    /// As the constructor from long.
    CL_TimeOfDay(int seconds) : CL_TimeOfDay(static_cast<long>(seconds)) {}
    /// The given time; an out-of-range component is warned about and gives midnight.
    CL_TimeOfDay(short hour, short minute, short second);
    /// The time the text names, or midnight.
    CL_TimeOfDay(const char* text);
    /// The time the text names, or midnight.
    CL_TimeOfDay(const CL_String& text);
    /// The same time as t.
    CL_TimeOfDay(const CL_TimeOfDay& t);

    /// The current local time (a leap second reads as :59).
    static CL_TimeOfDay Now();

    ~CL_TimeOfDay() override;                             // 0
    const char* ClassName() const override;               // 1
    long ClassId() const override;                        // 2
    CL_Object* Clone() const override;                    // 3
    bool operator<(const CL_Object& o) const override;    // 4
    bool operator==(const CL_Object& o) const override;   // 5
    bool operator<=(const CL_Object& o) const override;   // 6
    bool operator>(const CL_Object& o) const override;    // 7
    bool operator>=(const CL_Object& o) const override;   // 8
    bool operator!=(const CL_Object& o) const override;   // 9
    short Compare(const CL_Object& o) const override;     // 10
    CL_TimeOfDay& operator=(const CL_Object& o) override; // 13
    CL_String AsString() const override;                  // 14
    void FromStream(std::istream& s) override;            // 16
    long StorableSize() const override;                   // 17
    bool ReadFrom(CL_Stream& s) override;                 // 18
    bool WriteTo(CL_Stream& s) const override;            // 19
    /// Takes the time the text names, or midnight.
    virtual CL_TimeOfDay& operator=(const CL_String& text); // 20

    /// Takes t's seconds.
    CL_TimeOfDay& operator=(const CL_TimeOfDay& t);
    /// Sets the time the text names, as the assignment from a string does.
    CL_TimeOfDay& operator=(const char* text) { return *this = CL_String(text); }
    /// Same seconds.
    bool operator==(const CL_TimeOfDay& t) const { return seconds == t.seconds; }
    /// Different seconds.
    bool operator!=(const CL_TimeOfDay& t) const { return seconds != t.seconds; }

    /// Seconds since midnight.
    long Seconds() const { return seconds; }
    /// The hour, 0 to 23.
    short Hour() const { return static_cast<short>(seconds / 3600); }
    /// The minute, 0 to 59.
    short Minute() const { return static_cast<short>((seconds % 3600) / 60); }
    /// The second, 0 to 59.
    short Second() const { return static_cast<short>(seconds % 60); }
    /// Form 1: "09:05:03"; any other form: "9:05 am", "12:00 pm", "1:30 pm".
    CL_String PrintString(short form) const;
    /// Whether the time lies between t1 and t2, both included, in either order.
    bool IsBetween(const CL_TimeOfDay& t1, const CL_TimeOfDay& t2) const;

    /// Wraps once at midnight going up (+, +=) resp. down (-=).
    CL_TimeOfDay operator+(long n) const;
    /// Adds n seconds, wrapping once past midnight.
    CL_TimeOfDay& operator+=(long n);
    /// Subtracts n seconds, wrapping once below midnight.
    CL_TimeOfDay& operator-=(long n);

    /// The seconds a text names, -1 when it names no time.
    static long ParseSeconds(const CL_String& text);

private:
    void Set(int32_t value);

    int32_t seconds = 0;
};

#endif
