/*
 * Holds a time of day as a count of seconds since midnight in one 32-bit field. ParseSeconds turns
 * text into that count, PrintString renders it in 24-hour or am/pm form, and WriteTo and ReadFrom
 * store it as the class id followed by the seconds. Assignment, ReadFrom, += and -= pass through
 * the change protocol. Constructors, FromStream and operator+ write the field directly and notify
 * no client.
 */
#include "base/timeofday.h"

#include <cctype>
#include <ctime>
#include <istream>
#include <new>
#include <string>

#include "base/memory.h"
#include "base/stream.h"
#include "base/textscan.h"

namespace {

// Seconds in a day, 24 * 3600.
constexpr int64_t kDay = 86400;

// Sums of a stored value and an offset are done in 64 bits and wrapped back to 32, so no
// input can make them undefined.
int32_t Wrap(int64_t v) {
    // Keeps the low 32 bits of v.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Reads n decimal digits at p; callers check first that they are digits, so "0930" with n = 2
// gives 9.
long Digits(const char* p, int n) {
    long v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

} // namespace

CL_TimeOfDay::CL_TimeOfDay() = default;

// The count is taken modulo one day: 90000 gives 3600, which is 01:00:00.
CL_TimeOfDay::CL_TimeOfDay(long s) : seconds(static_cast<int32_t>(s % kDay)) {}

// The sum is computed first, and any field out of range resets it to midnight with a warning of
// its own.
CL_TimeOfDay::CL_TimeOfDay(short hour, short minute, short second)
    : seconds(hour * 3600 + minute * 60 + second) {
    if (hour < 0 || hour > 23) {
        ReportWarning("CL_TimeOfDay constructor: invalid hour %d", hour);
        seconds = 0;
    }
    if (minute < 0 || minute > 59) {
        ReportWarning("CL_TimeOfDay constructor: invalid minutes %d", minute);
        seconds = 0;
    }
    if (second < 0 || second > 59) {
        ReportWarning("CL_TimeOfDay constructor: invalid seconds %d", second);
        seconds = 0;
    }
}

CL_TimeOfDay::CL_TimeOfDay(const char* text) : CL_TimeOfDay(CL_String(text)) {}

// A text that is not a time (result -1) gives midnight.
CL_TimeOfDay::CL_TimeOfDay(const CL_String& text) {
    const long v = ParseSeconds(text);
    seconds = v < 0 ? 0 : static_cast<int32_t>(v);
}

CL_TimeOfDay::CL_TimeOfDay(const CL_TimeOfDay& t) : CL_Object(t), seconds(t.seconds) {}

CL_TimeOfDay::~CL_TimeOfDay() = default;

CL_TimeOfDay CL_TimeOfDay::Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the local time cannot be obtained, the result is midnight.
    if (localtime_r(&now, &local) == nullptr)
        return CL_TimeOfDay();
    // A leap second reads as the last second of its minute.
    const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
    return CL_TimeOfDay(static_cast<long>(local.tm_hour * 3600 + local.tm_min * 60 + sec));
}

const char* CL_TimeOfDay::ClassName() const {
    return "CL_TimeOfDay";
}

long CL_TimeOfDay::ClassId() const {
    return 10;
}

CL_Object* CL_TimeOfDay::Clone() const {
    return new (std::nothrow) CL_TimeOfDay(*this);
}

// The comparison is by seconds only when o is a CL_TimeOfDay with the same ClassId; otherwise
// CL_Object's relation decides.
#define KOVA_TIME_RELATION(op)                                                                     \
    bool CL_TimeOfDay::operator op(const CL_Object& o) const {                                     \
        const auto* t = dynamic_cast<const CL_TimeOfDay*>(&o);                                     \
        if (t == nullptr || o.ClassId() != ClassId())                                              \
            return CL_Object::operator op(o);                                                      \
        return seconds op t->seconds;                                                              \
    }
KOVA_TIME_RELATION(<)
KOVA_TIME_RELATION(==)
KOVA_TIME_RELATION(<=)
KOVA_TIME_RELATION(>)
KOVA_TIME_RELATION(>=)
KOVA_TIME_RELATION(!=)
#undef KOVA_TIME_RELATION

short CL_TimeOfDay::Compare(const CL_Object& o) const {
    const auto* t = dynamic_cast<const CL_TimeOfDay*>(&o);
    if (t == nullptr || o.ClassId() != ClassId())
        return CL_Object::Compare(o);
    return seconds < t->seconds ? -1 : (seconds > t->seconds ? 1 : 0);
}

CL_TimeOfDay& CL_TimeOfDay::operator=(const CL_Object& o) {
    if (!CheckClass(o, "CL_TimeOfDay::op= (CL_Object&)"))
        return *this;
    const auto* t = dynamic_cast<const CL_TimeOfDay*>(&o);
    // Goes through the typed assignment so that the change protocol runs.
    if (t != nullptr)
        *this = *t;
    return *this;
}

CL_TimeOfDay& CL_TimeOfDay::operator=(const CL_TimeOfDay& t) {
    // Self-assignment is skipped, so it notifies no client.
    if (this != &t)
        Set(t.seconds);
    return *this;
}

CL_TimeOfDay& CL_TimeOfDay::operator=(const CL_String& text) {
    const long v = ParseSeconds(text);
    Set(v < 0 ? 0 : static_cast<int32_t>(v));
    return *this;
}

void CL_TimeOfDay::Set(int32_t value) {
    // When the change is refused, the value stays and no client is notified.
    if (!ApproveChange())
        return;
    seconds = value;
    NotifyClients();
}

CL_String CL_TimeOfDay::AsString() const {
    return PrintString(1);
}

// Letters, digits and colons after any leading fill characters; a text that names no time is
// given back to the stream.
void CL_TimeOfDay::FromStream(std::istream& s) {
    const std::string text = kova_text::TakeWord(s, ":");
    const long v = ParseSeconds(CL_String(text.c_str()));
    // A word such as "noon" yields -1 from ParseSeconds, so it is given back to the stream.
    if (v < 0) {
        kova_text::GiveBack(s, text);
        seconds = 0;
        return;
    }
    seconds = static_cast<int32_t>(v);
}

long CL_TimeOfDay::StorableSize() const {
    // Two 32-bit numbers: the class id and the seconds, as WriteTo writes them.
    return 8;
}

bool CL_TimeOfDay::ReadFrom(CL_Stream& s) {
    // Approval comes before the read; when the id check or the read fails, seconds stay unchanged
    // and no client is notified.
    if (!ApproveChange())
        return false;
    if (!ReadAndCheckClassId(s))
        return false;
    int32_t v;
    if (!s.ReadInt32(v))
        return false;
    seconds = v;
    NotifyClients();
    return true;
}

bool CL_TimeOfDay::WriteTo(CL_Stream& s) const {
    return s.WriteInt32(static_cast<int32_t>(ClassId())) && s.WriteInt32(seconds);
}

CL_String CL_TimeOfDay::PrintString(short form) const {
    const int h = Hour(), m = Minute(), s = Second();
    CL_String out;
    // Form 1 gives "09:05:07". The others give hours and minutes only: 13:05 prints "1:05 pm" and
    // 00:05 prints "0:05 am".
    if (form == 1)
        out.AssignWithFormat("%02d:%02d:%02d", h, m, s);
    else if (h >= 13)
        out.AssignWithFormat("%d:%02d pm", h - 12, m);
    else if (h == 12)
        out.AssignWithFormat("12:%02d pm", m);
    else
        out.AssignWithFormat("%d:%02d am", h, m);
    return out;
}

bool CL_TimeOfDay::IsBetween(const CL_TimeOfDay& t1, const CL_TimeOfDay& t2) const {
    // The bounds may come in either order and are inclusive, and the range never passes midnight:
    // with 23:00 and 01:00 it covers 01:00 to 23:00.
    const int32_t low = t1.seconds < t2.seconds ? t1.seconds : t2.seconds;
    const int32_t high = t1.seconds < t2.seconds ? t2.seconds : t1.seconds;
    return seconds >= low && seconds <= high;
}

CL_TimeOfDay CL_TimeOfDay::operator+(long n) const {
    int64_t v = static_cast<int64_t>(seconds) + n;
    // One day is taken off when the sum passes 86399: 23:00:00 (82800) + 7200 = 90000 becomes
    // 3600.
    if (v > kDay - 1)
        v -= kDay;
    CL_TimeOfDay t;
    t.seconds = Wrap(v);
    return t;
}

CL_TimeOfDay& CL_TimeOfDay::operator+=(long n) {
    int64_t v = static_cast<int64_t>(seconds) + n;
    if (v > kDay - 1)
        v -= kDay;
    Set(Wrap(v));
    return *this;
}

CL_TimeOfDay& CL_TimeOfDay::operator-=(long n) {
    int64_t v = static_cast<int64_t>(seconds) - n;
    // One day is added when the result falls below zero: 00:30:00 (1800) - 3600 = -1800 becomes
    // 84600, which is 23:30:00.
    if (v < 0)
        v += kDay;
    Set(Wrap(v));
    return *this;
}

// Returns -1 when the text is not a time; an empty text gives 0.
long CL_TimeOfDay::ParseSeconds(const CL_String& text) {
    if (text.Length() == 0)
        return 0;
    long hour = 0, minute = 0, second = 0;
    CL_String f[4];
    const long colonFields = text.Split(f, 4, ":");
    // A text with one or two colons reads as h:m or h:m:s, so "9:30" gives 9 * 3600 + 30 * 60 =
    // 34200.
    if (colonFields == 2 || colonFields == 3) {
        hour = f[0].AsLong();
        minute = f[1].AsLong();
        second = colonFields == 3 ? f[2].AsLong() : 0;
    } else if (text.Split(f, 4, ": ") == 3) {
        hour = f[0].AsLong();
        minute = f[1].AsLong();
        if (f[2] == CL_String("pm"))
            hour += 12;
    } else {
        const char* p = text.Text();
        for (long i = 0; i < text.Length(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(p[i])))
                return -1;
        // A text of digits only reads as hhmm or hhmmss: "0930" gives 34200 and "093015" gives
        // 34215.
        if (text.Length() < 4)
            return -1;
        hour = Digits(p, 2);
        minute = Digits(p + 2, 2);
        second = text.Length() == 6 ? Digits(p + 4, 2) : 0;
    }
    // Every form passes this range check, so "25:00" returns -1.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    return hour * 3600 + minute * 60 + second;
}
