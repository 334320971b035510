/*
 * Holds a date as one 32-bit Julian day number and turns it to and from year, month and day with a
 * March-based calendar: DayNumberOf goes from parts to number, Components goes back, and both use
 * floor division so the sums stay right below zero. Text comes in through ParseDayNumber, which
 * every text constructor, the string assignment and FromStream share. Text goes out through
 * PrintString and three replaceable name tables. Changes to an existing date go through
 * SetDayNumber or ReadFrom, which ask the clients for approval first and notify them afterwards.
 * Constructors and the date-returning arithmetic build new objects instead.
 */
#include "base/date.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <istream>
#include <new>
#include <string>

#include "base/memory.h"
#include "base/stream.h"
#include "base/textscan.h"

namespace {

// The names are pointers, so SetMonthNames and its two companions can swap them for caller-owned
// texts; lookups and printing read whatever is current.
const char* monthNames[12] = {"January",   "February", "March",    "April",
                              "May",       "June",     "July",     "August",
                              "September", "October",  "November", "December"};
const char* shortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* dayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                           "Thursday", "Friday", "Saturday"};

// Day numbers are 32 bits; arithmetic on them is done in 64 and wraps back, so no sum of a
// stored number and an offset is undefined.
int32_t Wrap(int64_t v) {
    // Cutting through uint64_t and uint32_t keeps the low 32 bits without a signed overflow, so
    // any 64-bit sum wraps into range.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// C++ division truncates toward zero; this rounds toward minus infinity instead. For example,
// FloorDiv(-7, 2) gives q = -3 with a remainder of -1 and operands of opposite signs, so it
// returns -4.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The result has the sign of b, so FloorMod(-1, 7) is 6 rather than -1.
int64_t FloorMod(int64_t a, int64_t b) {
    return a - b * FloorDiv(a, b);
}

// The entries are replaced one by one, so a null at position k leaves entries 0 to k-1 already
// replaced when it returns false.
bool Replace(const char** table, long n, const char* const names[]) {
    if (names == nullptr)
        return false;
    for (long i = 0; i < n; ++i) {
        if (names[i] == nullptr)
            return false;
        table[i] = names[i];
    }
    return true;
}

// An empty string passes, but the six-character check in ParseDayNumber runs first.
bool IsAllDigits(const CL_String& s) {
    const char* p = s.Text();
    for (long i = 0; i < s.Length(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(p[i])))
            return false;
    return true;
}

// The caller must already have checked that both characters are digits.
long TwoDigits(const char* p) {
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// Two-digit years mean 19xx; longer ones are taken as written.
long CenturyOf(long year) {
    return (year >= 0 && year <= 99) ? year + 1900 : year;
}

} // namespace

CL_Date::CL_Date() = default;

CL_Date::CL_Date(short year, short month, short day) {
    // The date stays 0 when the year is before 1753, the month is out of range, or the day does
    // not exist in that month.
    if (year >= 1753 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year))
        dayNumber = Wrap(DayNumberOf(year, month, day));
}

CL_Date::CL_Date(short year, const char* monthName, short day) {
    // An unknown name gives month 0, so DayNumberOf returns -1 and the date becomes 0.
    const long n = DayNumberOf(year, MonthIndex(monthName), day);
    dayNumber = n < 0 ? 0 : Wrap(n);
}

CL_Date::CL_Date(const char* text) : CL_Date(CL_String(text)) {}

CL_Date::CL_Date(const CL_String& text) {
    const long n = ParseDayNumber(text);
    // ParseDayNumber returns 0 for empty text and -1 for text it cannot read; either one leaves
    // the invalid date.
    dayNumber = n > 0 ? Wrap(n) : 0;
}

CL_Date::CL_Date(const CL_Date& d) : CL_Object(d), dayNumber(d.dayNumber) {}

// The bool only sets this constructor apart from the public ones; the arithmetic uses it to build
// a date from a raw day number without any checks.
CL_Date::CL_Date(int64_t number, bool) : dayNumber(Wrap(number)) {}

CL_Date::~CL_Date() = default;

CL_Date CL_Date::Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // When localtime_r fails, the result is the invalid date; otherwise tm_year counts from 1900
    // and tm_mon from 0.
    if (localtime_r(&now, &local) == nullptr)
        return CL_Date();
    return CL_Date(static_cast<short>(local.tm_year + 1900), static_cast<short>(local.tm_mon + 1),
                   static_cast<short>(local.tm_mday));
}

const char* CL_Date::ClassName() const {
    return "CL_Date";
}

long CL_Date::ClassId() const {
    return 9;
}

CL_Object* CL_Date::Clone() const {
    return new (std::nothrow) CL_Date(*this);
}

// Two dates compare by day number; anything else by the root class's rule.
#define KOVA_DATE_RELATION(op)                                                                     \
    bool CL_Date::operator op(const CL_Object& o) const {                                          \
        const auto* d = dynamic_cast<const CL_Date*>(&o);                                          \
        if (d == nullptr || o.ClassId() != ClassId())                                              \
            return CL_Object::operator op(o);                                                      \
        return dayNumber op d->dayNumber;                                                          \
    }
// When the other object is not a date, the result comes from the CL_Object operator, not from the
// day numbers.
KOVA_DATE_RELATION(<)
KOVA_DATE_RELATION(==)
KOVA_DATE_RELATION(<=)
KOVA_DATE_RELATION(>)
KOVA_DATE_RELATION(>=)
KOVA_DATE_RELATION(!=)
#undef KOVA_DATE_RELATION

short CL_Date::Compare(const CL_Object& o) const {
    const auto* d = dynamic_cast<const CL_Date*>(&o);
    if (d == nullptr || o.ClassId() != ClassId())
        return CL_Object::Compare(o);
    return dayNumber < d->dayNumber ? -1 : (dayNumber > d->dayNumber ? 1 : 0);
}

CL_Date& CL_Date::operator=(const CL_Object& o) {
    // When the check fails, the date is left as it was.
    if (!CheckClass(o, "CL_Date::op= (CL_Object&)"))
        return *this;
    const auto* d = dynamic_cast<const CL_Date*>(&o);
    if (d != nullptr)
        *this = *d;
    return *this;
}

CL_Date& CL_Date::operator=(const CL_Date& d) {
    // Self-assignment skips SetDayNumber, so it neither asks the clients nor notifies them.
    if (this != &d)
        SetDayNumber(d.dayNumber);
    return *this;
}

CL_Date& CL_Date::operator=(const CL_String& text) {
    const long n = ParseDayNumber(text);
    SetDayNumber(n > 0 ? Wrap(n) : 0);
    return *this;
}

CL_Date& CL_Date::operator+=(short days) {
    SetDayNumber(Wrap(static_cast<int64_t>(dayNumber) + days));
    return *this;
}

CL_Date& CL_Date::operator-=(short days) {
    SetDayNumber(Wrap(static_cast<int64_t>(dayNumber) - days));
    return *this;
}

void CL_Date::SetDayNumber(int32_t number) {
    // A refusal leaves the day number unchanged and sends no notification; otherwise the clients
    // learn of the change only after it is stored.
    if (!ApproveChange())
        return;
    dayNumber = number;
    NotifyClients();
}

CL_String CL_Date::AsString() const {
    return PrintString(2);
}

// Letters, digits, '/' and '-' after any leading fill characters; a text that names no date is
// given back to the stream.
void CL_Date::FromStream(std::istream& s) {
    // When the text is not a date, giving it back leaves the stream where it was, so the caller
    // can try another reading.
    const std::string text = kova_text::TakeWord(s, "/-");
    const long n = ParseDayNumber(CL_String(text.c_str()));
    if (n <= 0) {
        kova_text::GiveBack(s, text);
        dayNumber = 0;
        return;
    }
    dayNumber = Wrap(n);
}

long CL_Date::StorableSize() const {
    return 8;
}

bool CL_Date::ReadFrom(CL_Stream& s) {
    // Approval comes first. A later read failure returns false without notifying the clients, but
    // the class identifier may already have been taken from the stream.
    if (!ApproveChange())
        return false;
    if (!ReadAndCheckClassId(s))
        return false;
    int32_t v;
    if (!s.ReadInt32(v))
        return false;
    dayNumber = v;
    NotifyClients();
    return true;
}

bool CL_Date::WriteTo(CL_Stream& s) const {
    return s.WriteInt32(static_cast<int32_t>(ClassId())) && s.WriteInt32(dayNumber);
}

void CL_Date::Components(long& year, long& month, long& day) const {
    // This inverts DayNumberOf. For 2451545: b = 2921703, c = 19, r = 145860, e = 145863, y = 99,
    // d = 307, t = 1532 and m = 10. That gives day 1, and because m is 10 or more, month 1 and
    // year 1900 + 99 + 1 = 2000.
    const int64_t b = 4 * (static_cast<int64_t>(dayNumber) - 1721119) - 1;
    const int64_t c = FloorDiv(b, 146097);
    const int64_t r = b - 146097 * c;
    const int64_t e = 4 * FloorDiv(r, 4) + 3;
    const int64_t y = FloorDiv(e, 1461);
    const int64_t d = FloorDiv((e - 1461 * y) + 4, 4);
    const int64_t t = 5 * d - 3;
    const int64_t m = FloorDiv(t, 153);
    day = static_cast<long>(FloorDiv(t - 153 * m + 5, 5));
    int64_t yr = 100 * c + y;
    // m counts months from March. Values 10 and 11 are January and February, which belong to the
    // next calendar year.
    if (m < 10) {
        month = static_cast<long>(m + 3);
    } else {
        month = static_cast<long>(m - 9);
        yr += 1;
    }
    year = static_cast<long>(yr);
}

short CL_Date::Year() const {
    long y, m, d;
    Components(y, m, d);
    return static_cast<short>(y);
}

short CL_Date::Month() const {
    long y, m, d;
    Components(y, m, d);
    return static_cast<short>(m);
}

short CL_Date::Day() const {
    long y, m, d;
    Components(y, m, d);
    return static_cast<short>(d);
}

short CL_Date::DayOfWeek() const {
    // For 2451545 (1 January 2000): (2451546 mod 7) + 1 = 7, which is Saturday.
    return static_cast<short>(FloorMod(static_cast<int64_t>(dayNumber) + 1, 7) + 1);
}

short CL_Date::DaysInMonth() const {
    return DaysInMonth(Month(), Year());
}

bool CL_Date::IsLeapYear() const {
    return IsLeapYear(Year());
}

CL_String CL_Date::PrintString(short form) const {
    // Day number 0 prints empty for every form, even though Components could turn it into a
    // far-past date.
    if (dayNumber == 0 || form < 0 || form > 4)
        return CL_String();
    long y, m, d;
    Components(y, m, d);
    const char* name = (m >= 1 && m <= 12) ? monthNames[m - 1] : "";
    const char* shortName = (m >= 1 && m <= 12) ? shortMonthNames[m - 1] : "";
    CL_String out;
    switch (form) {
    case 0:
        out.AssignWithFormat("%s %d, %d", name, static_cast<int>(d), static_cast<int>(y));
        break;
    case 1:
        out.AssignWithFormat("%02d-%s-%02d", static_cast<int>(d), shortName, static_cast<int>(y));
        break;
    case 2:
        out.AssignWithFormat("%02d/%02d/%02d", static_cast<int>(m), static_cast<int>(d),
                             static_cast<int>(y - 1900));
        break;
    case 3:
        out.AssignWithFormat("%d %s %d", static_cast<int>(d), name, static_cast<int>(y));
        break;
    default:
        out.AssignWithFormat("%02d/%02d/%02d", static_cast<int>(d), static_cast<int>(m),
                             static_cast<int>(y - 1900));
        break;
    }
    return out;
}

CL_Date CL_Date::operator+(short days) const {
    // The result is a new object, so no client of this date is asked or told.
    return CL_Date(static_cast<int64_t>(dayNumber) + days, true);
}

CL_Date CL_Date::operator-(short days) const {
    return CL_Date(static_cast<int64_t>(dayNumber) - days, true);
}

long CL_Date::operator-(const CL_Date& d) const {
    // The difference wraps to 32 bits, so it is positive when this date is later than d.
    return Wrap(static_cast<int64_t>(dayNumber) - d.dayNumber);
}

CL_Date CL_Date::AddMonths(short n) const {
    long y, m, d;
    Components(y, m, d);
    // The month count from year 0 is kept 0-based, so the division and remainder split it back.
    // For 31 January 1995 + 1: a = 23941, giving year 1995, month 2, and the day cut to 28.
    const int64_t a = 12 * static_cast<int64_t>(y) + m + n - 1;
    const int64_t newYear = a / 12;
    const long newMonth = static_cast<long>(a % 12 + 1);
    if (newYear > 1900 && newYear <= 32767 && newMonth >= 1) {
        const short limit = DaysInMonth(static_cast<short>(newMonth), static_cast<short>(newYear));
        return CL_Date(static_cast<short>(newYear), static_cast<short>(newMonth),
                       static_cast<short>(d < limit ? d : limit));
    }
    // On failure the warning is reported and the unchanged date is returned.
    ReportWarning("CL_Date::AddMonths: parameter %d too large", static_cast<int>(n));
    return *this;
}

CL_Date CL_Date::AddYears(short n) const {
    long y, m, d;
    Components(y, m, d);
    const long year = y + n;
    if (year < -32768 || year > 32767)
        return CL_Date();
    // A 29 February moved to a year that is not a leap year, or a year before 1753, gives the
    // invalid date through the checking constructor.
    return CL_Date(static_cast<short>(year), static_cast<short>(m), static_cast<short>(d));
}

CL_Date CL_Date::NextWeekday(short weekday) const {
    const short t = DayOfWeek();
    // weekday - t is the offset to that weekday within the same week. For a Saturday (7) and
    // Monday (2) it is -5, and adding 7 makes it +2.
    int64_t n = static_cast<int64_t>(dayNumber) + weekday - t;
    if (weekday < t)
        n += 7;
    return CL_Date(n, true);
}

CL_Date CL_Date::NextWeekday(const char* dayName) const {
    // An unknown name gives weekday 0, which is never below t, so the result is the Saturday of
    // the same week.
    return NextWeekday(DayIndex(dayName));
}

CL_Date CL_Date::PreviousWeekday(short weekday) const {
    const short t = DayOfWeek();
    int64_t n = static_cast<int64_t>(dayNumber) + weekday - t;
    // When weekday equals t, no week is subtracted, so the date itself is returned.
    if (t < weekday)
        n -= 7;
    return CL_Date(n, true);
}

CL_Date CL_Date::PreviousWeekday(const char* dayName) const {
    return PreviousWeekday(DayIndex(dayName));
}

bool CL_Date::IsBetween(const CL_Date& d1, const CL_Date& d2) const {
    const int32_t low = d1.dayNumber < d2.dayNumber ? d1.dayNumber : d2.dayNumber;
    const int32_t high = d1.dayNumber < d2.dayNumber ? d2.dayNumber : d1.dayNumber;
    return dayNumber >= low && dayNumber <= high;
}

short CL_Date::DaysInMonth(short month, short year) {
    static const short lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return -1;
    // The static IsLeapYear applies the Gregorian rule: 1900 is not a leap year, 2000 is.
    if (month == 2 && IsLeapYear(year))
        return 29;
    return lengths[month - 1];
}

bool CL_Date::IsLeapYear(short year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

CL_String CL_Date::MonthName(short month) {
    return (month >= 1 && month <= 12) ? CL_String(monthNames[month - 1]) : CL_String();
}

CL_String CL_Date::ShortMonthName(short month) {
    return (month >= 1 && month <= 12) ? CL_String(shortMonthNames[month - 1]) : CL_String();
}

CL_String CL_Date::DayName(short weekday) {
    return (weekday >= 1 && weekday <= 7) ? CL_String(dayNames[weekday - 1]) : CL_String();
}

short CL_Date::MonthIndex(const char* name) {
    if (name == nullptr)
        return 0;
    // Full names are tried before short ones, and the match is exact, so case and spacing must
    // agree.
    for (short i = 0; i < 12; ++i)
        if (std::strcmp(monthNames[i], name) == 0)
            return static_cast<short>(i + 1);
    for (short i = 0; i < 12; ++i)
        if (std::strcmp(shortMonthNames[i], name) == 0)
            return static_cast<short>(i + 1);
    return 0;
}

short CL_Date::DayIndex(const char* name) {
    if (name == nullptr)
        return 0;
    for (short i = 0; i < 7; ++i)
        if (std::strcmp(dayNames[i], name) == 0)
            return static_cast<short>(i + 1);
    return 0;
}

bool CL_Date::SetMonthNames(const char* const names[12]) {
    return Replace(monthNames, 12, names);
}

bool CL_Date::SetShortMonthNames(const char* const names[12]) {
    return Replace(shortMonthNames, 12, names);
}

bool CL_Date::SetDayNames(const char* const names[7]) {
    return Replace(dayNames, 7, names);
}

long CL_Date::DayNumberOf(long year, long month, long day) {
    // The days-in-month check uses the year before the 19xx shift, so a two-digit year such as 0
    // counts as a leap year there.
    if (month < 1 || month > 12 || year < -32768 || year > 32767)
        return -1;
    if (day <= 0 || day > DaysInMonth(static_cast<short>(month), static_cast<short>(year)))
        return -1;
    if (year < 100)
        year += 1900;
    long m;
    // The year is counted from March, so January and February join the previous year. For 1
    // January 2000: m = 10, year 1999, c = 19 and y = 99, which gives 693960 + 36159 + 306 + 1 +
    // 1721119 = 2451545.
    if (month > 2) {
        m = month - 3;
    } else {
        m = month + 9;
        year -= 1;
    }
    const long c = year / 100;
    const long y = year - 100 * c;
    return static_cast<long>(FloorDiv(146097 * static_cast<int64_t>(c), 4) +
                             FloorDiv(1461 * static_cast<int64_t>(y), 4) + (153 * m + 2) / 5 + day +
                             1721119);
}

long CL_Date::ParseDayNumber(const CL_String& text) {
    if (text.Length() == 0)
        return 0;
    long year = 0, month = 0, day = 0;
    CL_String f[4];
    // Forms are tried in order: three fields split on spaces or commas (month name, day, year),
    // then on '-' (day, month name, year), then on '/' (month, day, year). Month names pass
    // through Capitalize before the exact-match lookup.
    if (text.Split(f, 4, " ,") == 3) {
        f[0].Capitalize();
        month = MonthIndex(f[0].Text());
        day = f[1].AsLong();
        year = CenturyOf(f[2].AsLong());
    } else if (text.Split(f, 4, "-") == 3) {
        day = f[0].AsLong();
        f[1].Capitalize();
        month = MonthIndex(f[1].Text());
        year = CenturyOf(f[2].AsLong());
    } else if (text.Split(f, 4, "/") == 3) {
        month = f[0].AsLong();
        day = f[1].AsLong();
        year = CenturyOf(f[2].AsLong());
    } else {
        // Six digits with no separators are read as MMDDYY when the first pair is 12 or less, and
        // as YYMMDD otherwise. So 010595 and 950105 both give 5 January 1995.
        if (text.Length() != 6 || !IsAllDigits(text))
            return -1;
        const char* p = text.Text();
        const long a = TwoDigits(p), b = TwoDigits(p + 2), c = TwoDigits(p + 4);
        if (a <= 12) {
            month = a;
            day = b;
            year = 1900 + c;
        } else {
            year = 1900 + a;
            month = b;
            day = c;
        }
    }
    // Here day 31 is allowed in any month; DayNumberOf then rejects days beyond the month's real
    // length.
    if (month < 1 || month > 12 || year < 1900 || day < 1 || day > 31)
        return -1;
    return DayNumberOf(year, month, day);
}
