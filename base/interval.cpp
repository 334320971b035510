/*
 * Holds an interval of two 32-bit ends and sends every change through the change protocol.
 * Assignment and the end setters first ask ApproveChange. When it refuses they leave the ends
 * untouched; otherwise they update the ends and call NotifyClients. Shifting with += or -= builds
 * a shifted copy and assigns it, so clients hear of a shift once.
 */
#include "base/interval.h"

#include <new>

#include "base/string.h"

CL_Interval::CL_Interval() = default;

// Both ends are narrowed to 32 bits as given, and nothing here puts low below high.
CL_Interval::CL_Interval(long l, long h)
    : low(static_cast<int32_t>(l)), high(static_cast<int32_t>(h)) {}

CL_Interval::CL_Interval(const CL_Interval& i) : CL_Object(i), low(i.low), high(i.high) {}

CL_Interval::~CL_Interval() = default;

const char* CL_Interval::ClassName() const {
    return "CL_Interval";
}

CL_Object* CL_Interval::Clone() const {
    return new (std::nothrow) CL_Interval(*this);
}

// The class has no identifier of its own, so the object's type is checked instead: an object
// that is not an interval is never read as one.
bool CL_Interval::operator==(const CL_Object& o) const {
    const auto* i = dynamic_cast<const CL_Interval*>(&o);
    return i != nullptr && i->low == low && i->high == high;
}

CL_Interval& CL_Interval::operator=(const CL_Object& o) {
    const auto* i = dynamic_cast<const CL_Interval*>(&o);
    if (i == nullptr) {
        ReportWarning("%s: Invalid class '%s'", "CL_Interval::operator=", o.ClassName());
        return *this;
    }
    return *this = *i;
}

CL_String CL_Interval::AsString() const {
    CL_String s;
    s.AssignWithFormat("(%ld, %ld)", static_cast<long>(low), static_cast<long>(high));
    return s;
}

CL_Interval& CL_Interval::operator=(const CL_Interval& o) {
    if (!ApproveChange())
        return *this;
    low = o.low;
    high = o.high;
    NotifyClients();
    return *this;
}

CL_Interval& CL_Interval::operator+=(long d) {
    // For example, (2, 5) += 3 builds (5, 8) and assigns it through the approving operator=.
    return *this = *this + d;
}

CL_Interval& CL_Interval::operator-=(long d) {
    return *this = *this - d;
}

CL_Interval CL_Interval::operator+(long d) const {
    return CL_Interval(low + d, high + d);
}

CL_Interval CL_Interval::operator-(long d) const {
    return CL_Interval(low - d, high - d);
}

void CL_Interval::SetLow(long v) {
    if (!ApproveChange())
        return;
    // The new low end is capped at high, so SetLow(9) on (2, 5) gives (5, 5).
    low = static_cast<int32_t>(v < high ? v : high);
    NotifyClients();
}

void CL_Interval::SetHigh(long v) {
    if (!ApproveChange())
        return;
    // The new high end is floored at low, so SetHigh(1) on (2, 5) gives (2, 2).
    high = static_cast<int32_t>(v > low ? v : low);
    NotifyClients();
}
