/*
 * Wraps a signed 32-bit value in an object that takes part in the change protocol. Every change to
 * an existing integer, whether by assignment, stepping or reading from a stream, asks the clients
 * for approval before it writes and notifies them afterwards. Comparisons with an object of
 * another class never find a match. The stored record is eight bytes: the class identifier
 * followed by the value, each written through CL_Stream::PutInt32.
 */
#include "base/integer.h"

#include <cstdint>
#include <istream>
#include <new>

#include "base/stream.h"
#include "base/string.h"

namespace {

// This gives Compare an order for unrelated objects that depends only on their addresses.
bool LowerAddress(const CL_Object* a, const CL_Object* b) {
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

} // namespace

CL_Integer::CL_Integer(long v) : value(static_cast<int32_t>(v)) {}

CL_Integer::CL_Integer(const CL_Integer& i) : CL_Object(i), value(i.value) {}

CL_Integer::~CL_Integer() = default;

const char* CL_Integer::ClassName() const {
    return "CL_Integer";
}

long CL_Integer::ClassId() const {
    return 5;
}

CL_Object* CL_Integer::Clone() const {
    return new (std::nothrow) CL_Integer(*this);
}

// Objects of the same class identifier are integers; anything else compares unequal.
#define KOVA_INTEGER_RELATION(op)                                                                  \
    bool CL_Integer::operator op(const CL_Object& o) const {                                       \
        const auto* i = dynamic_cast<const CL_Integer*>(&o);                                       \
        if (i == nullptr || o.ClassId() != ClassId())                                              \
            return false;                                                                          \
        return value op i->value;                                                                  \
    }
// When the other object is not an integer, every relation here is false, so a < b and a >= b can
// both be false.
KOVA_INTEGER_RELATION(<)
KOVA_INTEGER_RELATION(==)
KOVA_INTEGER_RELATION(<=)
KOVA_INTEGER_RELATION(>)
KOVA_INTEGER_RELATION(>=)
#undef KOVA_INTEGER_RELATION

bool CL_Integer::operator!=(const CL_Object& o) const {
    const auto* i = dynamic_cast<const CL_Integer*>(&o);
    if (i == nullptr || o.ClassId() != ClassId())
        return true;
    return value != i->value;
}

short CL_Integer::Compare(const CL_Object& o) const {
    const auto* i = dynamic_cast<const CL_Integer*>(&o);
    if (i == nullptr || o.ClassId() != ClassId())
        return LowerAddress(this, &o) ? -1 : 1;
    return value < i->value ? -1 : (value > i->value ? 1 : 0);
}

CL_Integer& CL_Integer::operator=(const CL_Object& o) {
    if (!CheckClass(o, "CL_Integer::operator="))
        return *this;
    const auto* i = dynamic_cast<const CL_Integer*>(&o);
    if (i != nullptr)
        *this = static_cast<long>(i->value);
    return *this;
}

CL_Integer& CL_Integer::operator=(const CL_Integer& i) {
    return *this = static_cast<long>(i.value);
}

CL_String CL_Integer::AsString() const {
    return CL_String(static_cast<long>(value), 1, ' ');
}

void CL_Integer::FromStream(std::istream& s) {
    long v;
    // A failed extraction leaves the value as it was; a value that succeeds is cut to 32 bits
    // without asking or notifying the clients.
    if (s >> v)
        value = static_cast<int32_t>(v);
}

long CL_Integer::StorableSize() const {
    return 8;
}

bool CL_Integer::ReadFrom(CL_Stream& s) {
    if (!ApproveChange())
        return false;
    int32_t v;
    if (!ReadClassIdAndInt32(s, v))
        return false;
    value = v;
    NotifyClients();
    return true;
}

bool CL_Integer::WriteTo(CL_Stream& s) const {
    unsigned char b[8];
    // Both four-byte fields are built in one buffer and sent in one Write call.
    CL_Stream::PutInt32(b, static_cast<int32_t>(ClassId()));
    CL_Stream::PutInt32(b + 4, value);
    return s.Write(b, 8);
}

CL_Integer& CL_Integer::operator=(long v) {
    if (!ApproveChange())
        return *this;
    value = static_cast<int32_t>(v);
    NotifyClients();
    return *this;
}

void CL_Integer::Step(int32_t d) {
    if (!ApproveChange())
        return;
    // Adding in uint32_t wraps without undefined behaviour, so 2147483647 stepped by 1 becomes
    // -2147483648.
    value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(d));
    NotifyClients();
}

CL_Integer CL_Integer::operator++() {
    Step(1);
    // The result is a new copy with no clients, not this object.
    return CL_Integer(value);
}

CL_Integer CL_Integer::operator++(int) {
    CL_Integer before(value);
    Step(1);
    return before;
}

CL_Integer CL_Integer::operator--() {
    Step(-1);
    return CL_Integer(value);
}

CL_Integer CL_Integer::operator--(int) {
    CL_Integer before(value);
    Step(-1);
    return before;
}

CL_String CL_Integer::InRadix(short radix) const {
    // Zero is handled here because the digit loop below would produce no digits for it.
    if (radix == 10 || value == 0)
        return AsString();
    if (radix < 2 || radix > 16)
        return CL_String();
    static const char digits[] = "0123456789ABCDEF";
    char scratch[50];
    int at = sizeof scratch - 1;
    scratch[at] = '\0';
    // The digits are taken from the unsigned bit pattern, so -1 in radix 16 is FFFFFFFF. The
    // 50-character buffer holds the 32 binary digits of the longest case.
    auto u = static_cast<uint32_t>(value);
    auto r = static_cast<uint32_t>(radix);
    while (u != 0) {
        scratch[--at] = digits[u % r];
        u /= r;
    }
    return CL_String(scratch + at);
}
