/*
 * Implements CL_String, a counted byte string that always keeps a NUL after its text and holds it
 * either in the inline room (local) or in a heap block (heap), chosen by whether capacity exceeds
 * InlineCapacity. It also implements CL_StringSlice, a string that copies its edits back into a
 * span of a parent string. Mutators follow one protocol: ApproveChange first, then the edit, then
 * NotifyClients. An edit that needs a new block gets it from Block, fills it from the old text and
 * hands it to Adopt, which frees the old block last. A failed approval, range check or allocation
 * returns early without notifying. A slice registers WriteBack as its own client, so each change
 * that notifies the slice's clients is copied into the parent, which then approves and notifies in
 * turn.
 */
#include "base/string.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <new>
#include <string>

#include "base/binding.h"
#include "base/bytarray.h"
#include "base/memory.h"
#include "base/sequence.h"
#include "base/stream.h"
#include "base/strsplit.h"

namespace {

// The identifier stored in the stream form and checked by StringOf before any cast.
constexpr long StringClassId = 6;
// Sizes, positions and counts are signed 32-bit numbers.
constexpr long MaxCapacity = INT32_MAX;

// These letter tests and case maps cover ASCII letters only and consult no locale; every other
// byte is left as it is.
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsLetter(char c) {
    return IsUpper(c) || IsLower(c);
}
char UpperOf(char c) {
    return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}
char LowerOf(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// A null text counts as empty, so callers can pass null where an empty text is meant.
long TextLength(const char* s) {
    return s == nullptr ? 0 : static_cast<long>(std::strlen(s));
}

// Bytewise on unsigned characters; a proper prefix orders first.
short CompareBytes(const char* a, long na, const char* b, long nb) {
    long n = na < nb ? na : nb;
    int r = n > 0 ? std::memcmp(a, b, static_cast<size_t>(n)) : 0;
    if (r == 0)
        return na < nb ? -1 : (na > nb ? 1 : 0);
    return r < 0 ? -1 : 1;
}

// First position >= from at which the m bytes of pattern occur in the n bytes of text.
long FindBytes(const char* chars, long n, const char* pattern, long m, long from) {
    if (from < 0)
        from = 0;
    if (m == 0)
        return from <= n ? from : -1;
    const char first = pattern[0];
    long last = n - m; // last position where a match fits
    long i = from;
    while (i <= last) {
        const void* hit = std::memchr(chars + i, first, static_cast<size_t>(last - i + 1));
        if (hit == nullptr)
            return -1;
        i = static_cast<const char*>(hit) - chars;
        if (std::memcmp(chars + i + 1, pattern + 1, static_cast<size_t>(m - 1)) == 0)
            return i;
        ++i;
    }
    return -1;
}

// Without the NUL test, strchr would find the set's own terminator and report '\0' as a member.
bool InSet(const char* set, char c) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

// Whether p points into the block [block, block + size).
bool PointsInto(const char* p, const char* block, long size) {
    std::less_equal<const char*> le;
    std::less<const char*> lt;
    return p != nullptr && le(block, p) && lt(p, block + size);
}

const CL_String* StringOf(const CL_Object& o) {
    if (o.ClassId() != StringClassId)
        return nullptr;
    return dynamic_cast<const CL_String*>(&o);
}

// Decimal text of value right-justified in width characters: its length, and the characters
// written to out when out is not null (out must hold that many).
long FormatInteger(char* out, long value, long width, char pad) {
    // 24 places hold the 20 decimal digits of the largest 64-bit magnitude.
    char digits[24];
    int nd = 0;
    unsigned long m =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[nd++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    const bool negative = value < 0;
    const long body = nd + (negative ? 1 : 0);
    const long pads = width > body ? width - body : 0;
    if (out == nullptr)
        return body + pads;
    char* p = out;
    if (pad == ' ') {
        std::memset(p, pad, static_cast<size_t>(pads));
        p += pads;
        if (negative)
            *p++ = '-';
    } else {
        if (negative)
            *p++ = '-';
        std::memset(p, pad, static_cast<size_t>(pads));
        p += pads;
    }
    while (nd > 0)
        *p++ = digits[--nd];
    return p - out;
}

// General notation with p significant digits: fixed for decimal exponents -4 <= x < p,
// otherwise d.ddd followed by E, the sign and at least three exponent digits; trailing zeros
// of the fraction and a point left last are removed.
std::string FormatDouble(double v, long p) {
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    if (p < 1)
        p = 1;
    // Capped so the buffer stays bounded. The 400 spare bytes hold the sign, point, exponent and
    // the leading zeros of a fixed value as small as 1e-4.
    const int precision = static_cast<int>(p > 4000 ? 4000 : p);
    // The character conversions consult no locale, so the point is always a point.
    std::string buf(static_cast<size_t>(precision) + 400, '\0');
    char* const first = buf.data();
    char* const last = first + buf.size();
    std::to_chars_result r =
        std::to_chars(first, last, v, std::chars_format::scientific, precision - 1);
    std::string e(first, r.ptr);
    size_t epos = e.find('e');
    int x = 0;
    if (epos != std::string::npos) {
        const char* q = e.c_str() + epos + 1;
        bool negative = *q == '-';
        if (*q == '+' || *q == '-')
            ++q;
        std::from_chars(q, e.c_str() + e.size(), x);
        if (negative)
            x = -x;
    }
    // Zeros are stripped only when a point is present, so integer digits such as the zeros in
    // "100" are kept.
    auto strip = [](std::string& s) {
        if (s.find('.') == std::string::npos)
            return;
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    };
    if (x >= -4 && x < precision) {
        r = std::to_chars(first, last, v, std::chars_format::fixed, precision - 1 - x);
        std::string f(first, r.ptr);
        strip(f);
        return f;
    }
    std::string mantissa = e.substr(0, epos);
    strip(mantissa);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%03d", x < 0 ? '-' : '+', x < 0 ? -x : x);
    return mantissa + exponent;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Blocks

char* CL_String::NewBlock(long cap) {
    // Anything outside 1..MaxCapacity answers null, as does a failed nothrow allocation; every
    // caller treats null as failure and leaves its text alone.
    if (cap <= 0 || cap > MaxCapacity)
        return nullptr;
    return new (std::nothrow) char[static_cast<size_t>(cap)];
}

char* CL_String::Block(long cap) {
    // The room may be written at once only while it holds no text to read: an empty one.
    if (cap > 0 && cap <= InlineCapacity && capacity <= InlineCapacity && length == 0)
        return local;
    return NewBlock(cap);
}

void CL_String::FreeBlock(char* block) {
    delete[] block;
}

// Installs block as the text's storage, with n characters in a block of cap bytes. The old heap
// block is freed only after the caller has finished reading from it, so sources inside the old
// text stay valid while the new text is built. A result that fits the room is moved into local and
// its block freed.
void CL_String::Adopt(char* block, long cap, long n) {
    char* const old = capacity > InlineCapacity ? heap : nullptr;
    if (cap > InlineCapacity) {
        heap = block;
    } else if (block != local) {
        // Made in a block while the room still held the old text, which is no longer read.
        std::memcpy(local, block, static_cast<size_t>(n));
        FreeBlock(block);
    }
    // FreeBlock(nullptr) is a no-op delete[], so an old inline text needs no separate case.
    FreeBlock(old);
    capacity = static_cast<int32_t>(cap);
    length = static_cast<int32_t>(n);
    // Written after capacity is updated, so the terminator lands in the storage just chosen.
    Chars()[n] = '\0';
}

bool CL_String::SetText(const char* s, long n) {
    // Fits in place with its terminator. memmove is used because s may be a part of this very
    // text.
    if (n + 1 <= capacity) {
        if (n > 0)
            std::memmove(Chars(), s, static_cast<size_t>(n));
        Chars()[n] = '\0';
        length = n;
        return true;
    }
    // A growing text gets 13 bytes of slack: the terminator plus 12 bytes of room for later
    // appends.
    if (n > MaxCapacity - 13)
        return false;
    // Longer than the text's block, s cannot lie inside it, and a text that fits the room
    // after the growth was in the room: the room may take it at once.
    char* block = n + 13 <= InlineCapacity ? local : NewBlock(n + 13);
    if (block == nullptr)
        return false;
    std::memmove(block, s, static_cast<size_t>(n));
    Adopt(block, n + 13, n);
    return true;
}

// The '\0' is answered only if ReportFatal returns to its caller.
char CL_String::BadIndex(long i) const {
    ReportFatal("CL_String::operator[]: invalid index %ld string size %ld", i,
                static_cast<long>(length));
    return '\0';
}

// ---------------------------------------------------------------------------------------------
// Construction

CL_String::CL_String() : capacity(12) {}

// A null s gives the empty text. Too long a text or a failed allocation returns without adopting
// anything.
CL_String::CL_String(const char* s) {
    long n = TextLength(s);
    if (n > MaxCapacity - 13)
        return;
    char* block = Block(n + 13);
    if (block == nullptr)
        return;
    if (n > 0)
        std::memcpy(block, s, static_cast<size_t>(n));
    Adopt(block, n + 13, n);
}

CL_String::CL_String(const CL_String& s) : CL_Object() {
    char* block = Block(s.length + 13);
    if (block == nullptr)
        return;
    if (s.length > 0)
        std::memcpy(block, s.Chars(), static_cast<size_t>(s.length));
    Adopt(block, s.length + 13, s.length);
}

// The capacity is the field width plus the terminator, but at least 13; a value wider than the
// field widens the block instead of being cut.
CL_String::CL_String(long value, short width, char pad) {
    const long n = FormatInteger(nullptr, value, width, pad);
    long cap = width > 12 ? width + 1 : 13;
    if (cap < n + 1)
        cap = n + 1; // a 64-bit value can be longer than the field
    char* block = Block(cap);
    if (block == nullptr)
        return;
    FormatInteger(block, value, width, pad);
    Adopt(block, cap, n);
}

// A count of n <= 0 gives the empty text. A NUL fill character also gives the empty text, yet
// still takes n + 1 bytes of capacity. Example: ('x', 3) gives "xxx" with capacity 4.
CL_String::CL_String(char c, short n) {
    long count = n > 0 ? n : 0;
    char* block = Block(count + 1);
    if (block == nullptr)
        return;
    if (c == '\0')
        count = 0;
    std::memset(block, c, static_cast<size_t>(count));
    Adopt(block, n > 0 ? n + 1 : 1, count);
}

// Takes at most n bytes and stops early at an embedded NUL. Example: ("ab\0cd", 5) gives "ab".
CL_String::CL_String(const char* s, long n) {
    long m = 0;
    if (s != nullptr && n > 0) {
        if (n > MaxCapacity - 12)
            n = MaxCapacity - 12;
        const void* nul = std::memchr(s, '\0', static_cast<size_t>(n));
        m = nul == nullptr ? n : static_cast<const char*>(nul) - s;
    }
    char* block = Block(m + 12);
    if (block == nullptr)
        return;
    if (m > 0)
        std::memcpy(block, s, static_cast<size_t>(m));
    Adopt(block, m + 12, m);
}

// Same rule as the pointer-and-count constructor: the bytes up to the first zero byte, or all of
// them.
CL_String::CL_String(const CL_ByteArray& b) {
    const unsigned char* data = b.Data();
    long size = b.Size();
    long m = 0;
    if (data != nullptr && size > 0) {
        if (size > MaxCapacity - 12)
            size = MaxCapacity - 12;
        const void* nul = std::memchr(data, 0, static_cast<size_t>(size));
        m = nul == nullptr ? size : static_cast<const unsigned char*>(nul) - data;
    }
    char* block = Block(m + 12);
    if (block == nullptr)
        return;
    if (m > 0)
        std::memcpy(block, data, static_cast<size_t>(m));
    Adopt(block, m + 12, m);
}

// An inline text owns no block.
CL_String::~CL_String() {
    if (capacity > InlineCapacity)
        FreeBlock(heap);
}

// ---------------------------------------------------------------------------------------------
// Identity and comparison

const char* CL_String::ClassName() const {
    return "CL_String";
}

long CL_String::ClassId() const {
    return StringClassId;
}

// Answers null when the allocation fails.
CL_Object* CL_String::Clone() const {
    return new (std::nothrow) CL_String(*this);
}

short CL_String::CompareText(const CL_String& s) const {
    return CompareBytes(Chars(), length, s.Chars(), s.length);
}

// Each comparison answers false when o is not a string, != included; only Compare gives such an
// object an order.
bool CL_String::operator<(const CL_Object& o) const {
    const CL_String* s = StringOf(o);
    return s != nullptr && CompareText(*s) < 0;
}

bool CL_String::operator==(const CL_Object& o) const {
    const CL_String* s = StringOf(o);
    return s != nullptr && CompareText(*s) == 0;
}

bool CL_String::operator<=(const CL_Object& o) const {
    const CL_String* s = StringOf(o);
    return s != nullptr && CompareText(*s) <= 0;
}

bool CL_String::operator>(const CL_Object& o) const {
    const CL_String* s = StringOf(o);
    return s != nullptr && CompareText(*s) > 0;
}

bool CL_String::operator>=(const CL_Object& o) const {
    const CL_String* s = StringOf(o);
    return s != nullptr && CompareText(*s) >= 0;
}

bool CL_String::operator!=(const CL_Object& o) const {
    const CL_String* s = StringOf(o);
    return s != nullptr && CompareText(*s) != 0;
}

// A non-string is ordered by address, so a mixed collection still gets a consistent order within
// one run.
short CL_String::Compare(const CL_Object& o) const {
    const CL_String* s = StringOf(o);
    if (s == nullptr)
        return std::less<const void*>()(this, &o) ? -1 : 1;
    return CompareText(*s);
}

bool CL_String::CompareWith(const CL_Object& o, CL_CompareOp op) const {
    const CL_String* s = StringOf(o);
    return s != nullptr && CompareWith(*s, op);
}

bool CL_String::CompareWith(const CL_String& s, CL_CompareOp op) const {
    switch (op) {
    case CmpEqual:
        return CompareText(s) == 0;
    case CmpLess:
        return CompareText(s) < 0;
    case CmpGreater:
        return CompareText(s) > 0;
    case CmpLessOrEqual:
        return CompareText(s) <= 0;
    case CmpGreaterOrEqual:
        return CompareText(s) >= 0;
    case CmpNotEqual:
        return CompareText(s) != 0;
    // Answers whether s is a prefix of this text; the empty s is a prefix of every text.
    case CmpPrefix:
        return s.length <= length &&
               (s.length == 0 ||
                std::memcmp(Chars(), s.Chars(), static_cast<size_t>(s.length)) == 0);
    case CmpContains:
        return s.length <= length && FindBytes(Chars(), length, s.Chars(), s.length, 0) >= 0;
    }
    ReportWarning("CL_String::CompareWith: bad operator %d", static_cast<int>(op));
    return false;
}

// A null s compares as the empty text.
bool CL_String::operator>=(const char* s) const {
    return CompareBytes(Chars(), length, s == nullptr ? "" : s, TextLength(s)) >= 0;
}

bool CL_String::operator==(const char* s) const {
    return CompareBytes(Chars(), length, s == nullptr ? "" : s, TextLength(s)) == 0;
}

bool CL_String::operator!=(const char* s) const {
    return CompareBytes(Chars(), length, s == nullptr ? "" : s, TextLength(s)) != 0;
}

bool CL_String::operator<(const char* s) const {
    return CompareBytes(Chars(), length, s == nullptr ? "" : s, TextLength(s)) < 0;
}

bool CL_String::operator<=(const char* s) const {
    return CompareBytes(Chars(), length, s == nullptr ? "" : s, TextLength(s)) <= 0;
}

bool CL_String::operator>(const char* s) const {
    return CompareBytes(Chars(), length, s == nullptr ? "" : s, TextLength(s)) > 0;
}

// ---------------------------------------------------------------------------------------------
// Assignment

CL_String& CL_String::operator=(const CL_Object& o) {
    if (!CheckClass(o, "CL_String::op="))
        return *this;
    if (const CL_String* s = dynamic_cast<const CL_String*>(&o))
        *this = *s;
    return *this;
}

CL_String& CL_String::operator=(const char* s) {
    // Assigning a string its own text changes nothing and skips approval and notification.
    if (s != nullptr && s == Chars())
        return *this;
    if (!ApproveChange())
        return *this;
    if (!SetText(s == nullptr ? "" : s, TextLength(s)))
        return *this;
    NotifyClients();
    return *this;
}

CL_String& CL_String::operator=(const CL_String& s) {
    if (&s == this)
        return *this;
    if (!ApproveChange())
        return *this;
    if (!SetText(s.Chars(), s.length))
        return *this;
    NotifyClients();
    return *this;
}

// Example: 12345 is formatted with width 1 into "12345" and stored in place through SetText.
CL_String& CL_String::operator=(long value) {
    if (!ApproveChange())
        return *this;
    // A block smaller than 12 bytes is reset to an empty room of 12 before the digits go in, so an
    // 11-digit text still fits in place.
    if (capacity < 12) {
        capacity = 12; // a short text is always in the room
        length = 0;
        local[0] = '\0';
    }
    char digits[24];
    const long n = FormatInteger(digits, value, 1, ' ');
    if (!SetText(digits, n))
        return *this;
    NotifyClients();
    return *this;
}

CL_String& CL_String::operator=(double value) {
    if (!ApproveChange())
        return *this;
    if (capacity < 12) {
        capacity = 12; // a short text is always in the room
        length = 0;
        local[0] = '\0';
    }
    // The precision follows the capacity. Example: capacity 12 gives 11 significant digits. 0.1 is
    // then formatted as "1.0000000000e-01", so x is -1; the fixed form with 11 decimals,
    // "0.10000000000", is stripped to "0.1".
    std::string t = FormatDouble(value, capacity - 1);
    const long n = static_cast<long>(t.size());
    if (n + 1 > capacity) {
        // Grown to fit exactly, so that the next assignment keeps the same precision.
        char* block = Block(n + 1);
        if (block == nullptr)
            return *this;
        std::memcpy(block, t.data(), static_cast<size_t>(n));
        Adopt(block, n + 1, n);
    } else {
        SetText(t.data(), n);
    }
    NotifyClients();
    return *this;
}

// Formats into a 1024-byte buffer. vsnprintf answers the full length it wanted, so a result of
// 1024 characters or more is refused and the text left unchanged.
bool CL_String::AssignWithFormat(const char* format, ...) {
    char work[1024];
    work[0] = '\0';
    int n = 0;
    if (format != nullptr) {
        va_list args;
        va_start(args, format);
        n = std::vsnprintf(work, sizeof work, format, args);
        va_end(args);
    }
    if (n < 0)
        return false;
    if (n >= static_cast<int>(sizeof work)) {
        ReportWarning("CL_String::AssignWithFormat: arg too large, possible memory corruption");
        return false;
    }
    *this = static_cast<const char*>(work);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Appending and inserting

CL_String CL_String::operator+(const char* s) const {
    long k = TextLength(s);
    CL_String r;
    if (k > MaxCapacity - 13 - length)
        return r;
    long n = length + k;
    char* block = r.Block(n + 13);
    if (block == nullptr)
        return r;
    std::memcpy(block, Chars(), static_cast<size_t>(length));
    if (k > 0)
        std::memcpy(block + length, s, static_cast<size_t>(k));
    r.Adopt(block, n + 13, n);
    return r;
}

CL_String CL_String::operator+(const CL_String& s) const {
    CL_String r;
    if (s.length > MaxCapacity - 13 - length)
        return r;
    long n = length + s.length;
    char* block = r.Block(n + 13);
    if (block == nullptr)
        return r;
    std::memcpy(block, Chars(), static_cast<size_t>(length));
    std::memcpy(block + length, s.Chars(), static_cast<size_t>(s.length));
    r.Adopt(block, n + 13, n);
    return r;
}

// Appends the plain decimal text of value, with no padding.
CL_String CL_String::operator+(long value) const {
    return *this + CL_String(value);
}

CL_String& CL_String::operator+=(const char* s) {
    // A null or empty s returns before approval, so nobody is notified of a no-op.
    if (s == nullptr || *s == '\0')
        return *this;
    if (!ApproveChange())
        return *this;
    long k = TextLength(s);
    // A growing append reserves 14 bytes of slack, one more than the other paths.
    if (k > MaxCapacity - 14 - length)
        return *this;
    long n = length + k;
    if (n + 1 <= capacity) {
        // s may lie inside this text, but never in the part being written.
        std::memmove(Chars() + length, s, static_cast<size_t>(k));
        Chars()[n] = '\0';
        length = n;
    } else {
        // s may point into the old text; the old block is freed by Adopt only after both copies.
        char* block = Block(n + 14);
        if (block == nullptr)
            return *this;
        std::memcpy(block, Chars(), static_cast<size_t>(length));
        std::memcpy(block + length, s, static_cast<size_t>(k));
        Adopt(block, n + 14, n);
    }
    NotifyClients();
    return *this;
}

// s may be this very string: k is read before anything changes, and a self-append copies the old
// text's bytes to just past them without overlap.
CL_String& CL_String::operator+=(const CL_String& s) {
    if (!ApproveChange())
        return *this;
    long k = s.length;
    if (k > MaxCapacity - 14 - length)
        return *this;
    long n = length + k;
    if (n + 1 <= capacity) {
        if (k > 0)
            std::memmove(Chars() + length, s.Chars(), static_cast<size_t>(k));
        Chars()[n] = '\0';
        length = n;
    } else {
        char* block = Block(n + 14);
        if (block == nullptr)
            return *this;
        std::memcpy(block, Chars(), static_cast<size_t>(length));
        std::memcpy(block + length, s.Chars(), static_cast<size_t>(k));
        Adopt(block, n + 14, n);
    }
    NotifyClients();
    return *this;
}

bool CL_String::Insert(char c, long pos) {
    const char s[2] = {c, '\0'};
    return Insert(s, pos);
}

// The text goes after position pos; -1 puts it at the front. Example: "abc" with "XY" at 0 gives
// "aXYbc". pos must be below length, so the empty string accepts only -1. An empty s changes
// nothing but still notifies and answers true.
bool CL_String::Insert(const char* s, long pos) {
    if (!ApproveChange())
        return false;
    if (pos < -1 || pos >= length)
        return false;
    long k = TextLength(s);
    if (k > 0) {
        if (k > MaxCapacity - 12 - capacity)
            return false;
        const long at = pos + 1;
        // In-place insertion moves the tail together with its NUL, which is why length - at + 1
        // bytes move. It is taken only when s does not lie in this string's block, since the move
        // would shift the bytes being read.
        if (length + k < capacity && !PointsInto(s, Chars(), capacity)) {
            std::memmove(Chars() + at + k, Chars() + at, static_cast<size_t>(length - at + 1));
            std::memcpy(Chars() + at, s, static_cast<size_t>(k));
            length += k;
        } else {
            // A text taken from this string itself is read from the old block.
            const long cap = length + k < capacity ? capacity : capacity + k + 12;
            char* block = Block(cap);
            if (block == nullptr)
                return false;
            std::memcpy(block, Chars(), static_cast<size_t>(at));
            std::memcpy(block + at, s, static_cast<size_t>(k));
            std::memcpy(block + at + k, Chars() + at, static_cast<size_t>(length - at));
            Adopt(block, cap, length + k);
        }
    }
    NotifyClients();
    return true;
}

// Example: "42" padded to 5 with '0' gives "00042"; with atEnd the pad follows the text and it
// gives "42000". A width not beyond the length is refused.
bool CL_String::PadTo(long width, char pad, bool atEnd) {
    if (!ApproveChange())
        return false;
    if (width <= length || width > MaxCapacity - 13)
        return false;
    char* block = Block(width + 13);
    if (block == nullptr)
        return false;
    std::memset(block, pad, static_cast<size_t>(width));
    std::memcpy(atEnd ? block : block + (width - length), Chars(), static_cast<size_t>(length));
    Adopt(block, width + 13, width);
    NotifyClients();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Case

namespace {

// Maps every character in place; the number of characters that changed.
long MapCharacters(char* chars, long length, char (*map)(char)) {
    long changed = 0;
    for (long i = 0; i < length; ++i) {
        char c = map(chars[i]);
        changed += c != chars[i];
        chars[i] = c;
    }
    return changed;
}

} // namespace

// Answers how many characters changed, and notifies even when none did.
long CL_String::ToUpper() {
    if (!ApproveChange())
        return 0;
    long changed = MapCharacters(Chars(), length, UpperOf);
    NotifyClients();
    return changed;
}

long CL_String::ToLower() {
    if (!ApproveChange())
        return 0;
    long changed = MapCharacters(Chars(), length, LowerOf);
    NotifyClients();
    return changed;
}

// The first character must be a letter. It is raised to upper case, and the run of letters after
// it is lowered, stopping at the first non-letter. Example: "hELLO wORLD" becomes "Hello wORLD".
bool CL_String::Capitalize() {
    if (!ApproveChange())
        return false;
    if (length == 0 || !IsLetter(Chars()[0]))
        return false;
    Chars()[0] = UpperOf(Chars()[0]);
    for (long i = 1; i < length && IsLetter(Chars()[i]); ++i)
        Chars()[i] = LowerOf(Chars()[i]);
    NotifyClients();
    return true;
}

CL_String CL_String::InUpperCase() const {
    CL_String r(*this);
    r.ToUpper();
    return r;
}

CL_String CL_String::InLowerCase() const {
    CL_String r(*this);
    r.ToLower();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Replacement

long CL_String::Replace(const char* s1, const char* s2, long start, long n) {
    if (s1 == nullptr || *s1 == '\0')
        return 0;
    if (!ApproveChange())
        return 0;
    const long a = TextLength(s1);
    const long b = TextLength(s2);
    if (start < 0)
        start = 0;
    if (start > length)
        start = length;
    if (n < 0)
        n = 0;
    // Room for every replacement that can happen; a count beyond the occurrences that fit in
    // the text is cut to them, so no request can ask for more than 32 bits of text.
    long cap = capacity;
    // Example: replacing "a" with "bb" in "aaaa" from 0 with a huge n. The first product overflows
    // or passes the bound, so the count is cut to the 4 occurrences that fit. Then grow is 4 and
    // capacity 13 becomes 17, enough for the 8-character result.
    if (b > a) {
        long grow = 0;
        if (__builtin_mul_overflow(b - a, n, &grow) || grow > MaxCapacity - capacity) {
            long most = (length - start) / a;
            if (__builtin_mul_overflow(b - a, most, &grow) || grow > MaxCapacity - capacity)
                return 0;
        }
        cap = capacity + grow;
    }
    if (cap < 1)
        cap = 1;
    char* block = Block(cap);
    if (block == nullptr)
        return 0;
    std::memcpy(block, Chars(), static_cast<size_t>(start));
    long out = start;
    long pos = start;
    long count = 0;
    while (count < n && pos < length) {
        long f = FindBytes(Chars(), length, s1, a, pos);
        if (f < 0)
            break;
        std::memcpy(block + out, Chars() + pos, static_cast<size_t>(f - pos));
        out += f - pos;
        if (b > 0)
            std::memcpy(block + out, s2, static_cast<size_t>(b));
        out += b;
        pos = f + a;
        ++count;
    }
    std::memcpy(block + out, Chars() + pos, static_cast<size_t>(length - pos));
    out += length - pos;
    Adopt(block, cap, out);
    NotifyClients();
    return count;
}

// The length bounds the number of occurrences, since each one spans at least one byte.
long CL_String::ReplaceAll(const char* s1, const char* s2, long start) {
    return Replace(s1, s2, start, length);
}

// ---------------------------------------------------------------------------------------------
// Searches

long CL_String::FindChar(char c, long start) const {
    if (start < 0)
        start = 0;
    if (start >= length)
        return -1;
    const void* hit = std::memchr(Chars() + start, c, static_cast<size_t>(length - start));
    return hit == nullptr ? -1 : static_cast<const char*>(hit) - Chars();
}

long CL_String::FindOtherChar(char c, long start) const {
    for (long i = start < 0 ? 0 : start; i < length; ++i)
        if (Chars()[i] != c)
            return i;
    return -1;
}

// InSet never matches a NUL, so NUL bytes inside the text never count as members of the set.
long CL_String::FindAnyOf(const char* set, long start) const {
    if (set == nullptr)
        return 0;
    for (long i = start < 0 ? 0 : start; i < length; ++i)
        if (InSet(set, Chars()[i]))
            return i;
    return -1;
}

long CL_String::FindNoneOf(const char* set, long start) const {
    if (set == nullptr)
        return 0;
    for (long i = start < 0 ? 0 : start; i < length; ++i)
        if (!InSet(set, Chars()[i]))
            return i;
    return -1;
}

// Answers the position of the n-th occurrence at or after start; n <= 0 answers start itself. Each
// search resumes one byte past the last hit, so occurrences may overlap. Example: "aaaa" with "aa"
// and n 2 answers 1.
long CL_String::Find(const char* s, long start, long n) const {
    if (s == nullptr)
        return -1;
    if (start < 0)
        start = 0;
    const long m = TextLength(s);
    if (start > length - m)
        return -1;
    if (n <= 0)
        return start;
    long pos = start - 1;
    for (long k = 0; k < n; ++k) {
        pos = FindBytes(Chars(), length, s, m, pos + 1);
        if (pos < 0)
            return -1;
    }
    return pos;
}

// Answers whether this text is a prefix of s; the empty text is a prefix of every non-null s.
bool CL_String::IsPrefixOf(const char* s) const {
    if (s == nullptr)
        return false;
    for (long i = 0; i < length; ++i)
        if (s[i] == '\0' || s[i] != Chars()[i])
            return false;
    return true;
}

// The text before the first occurrence of s, or the whole text when s does not occur.
CL_String CL_String::Before(const char* s) const {
    long f = Find(s, 0, 1);
    if (f < 0)
        return *this;
    return CL_String(Chars(), f);
}

// ---------------------------------------------------------------------------------------------
// Conversions

long CL_String::AsLong() const {
    long i = 0;
    while (i < length && Chars()[i] == ' ')
        ++i;
    if (i >= length)
        return 0;
    bool negative = false;
    if (Chars()[i] == '-') {
        negative = true;
        ++i;
    }
    // 32-bit arithmetic that wraps on overflow.
    std::uint32_t v = 0;
    for (; i < length && Chars()[i] >= '0' && Chars()[i] <= '9'; ++i)
        v = v * 10u + static_cast<std::uint32_t>(Chars()[i] - '0');
    if (negative)
        v = 0u - v;
    return static_cast<std::int32_t>(v);
}

double CL_String::AsDouble() const {
    const char* p = Chars();
    const char* const end = Chars() + length;
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    // The sign is taken here because from_chars accepts no '+'. A second sign, as in "+-1", gives
    // 0.
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    if (p < end && (*p == '+' || *p == '-'))
        return 0;
    // The character conversion consults no locale, so the point is always a point.
    double value = 0;
    std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return 0;
    if (r.ec == std::errc::result_out_of_range)
        value = std::strtod(p, nullptr); // infinity or zero
    return negative ? -value : value;
}

CL_String CL_String::AsString() const {
    return CL_String(*this);
}

// ---------------------------------------------------------------------------------------------
// Fields

CL_String CL_String::Field(long n, const char* separators) const {
    if (length == 0 || n < 0)
        return CL_String();
    if (n == 0)
        return *this;
    CL_StringSplitter splitter(*this, separators);
    CL_String field;
    for (long k = 0; k < n; ++k) {
        field = splitter.Next();
        if (field.Length() == 0)
            break;
    }
    return field;
}

CL_StringSequence CL_String::Split(const char* separators) const {
    CL_StringSequence fields;
    CL_StringSplitter splitter(*this, separators);
    for (;;) {
        CL_String field = splitter.Next();
        if (field.Length() == 0)
            break;
        fields.Add(field);
    }
    return fields;
}

// Every separator ends a field, so empty fields are kept and at least one field is always
// answered. Example: "a,,b" gives "a", "" and "b", and the empty text gives one empty field.
CL_StringSequence CL_String::Split(char separator) const {
    CL_StringSequence fields;
    long pos = 0;
    for (;;) {
        long f = FindChar(separator, pos);
        if (f < 0) {
            fields.Add(CL_String(Chars() + pos, length - pos));
            break;
        }
        fields.Add(CL_String(Chars() + pos, f - pos));
        pos = f + 1;
    }
    return fields;
}

// Fills the first n - 1 fields one by one and gives the last slot whatever remains. Answers how
// many slots got a non-empty text.
long CL_String::Split(CL_String out[], long n, const char* separators) const {
    if (out == nullptr || n < 1)
        return 0;
    CL_StringSplitter splitter(*this, separators);
    for (long i = 0; i < n - 1; ++i) {
        out[i] = splitter.Next();
        if (out[i].Length() == 0)
            return i;
    }
    out[n - 1] = splitter.Remaining();
    return out[n - 1].Length() > 0 ? n : n - 1;
}

// ---------------------------------------------------------------------------------------------
// Character streams

void CL_String::FromStream(std::istream& in) {
    if (!ApproveChange())
        return;
    // The word delimiter is the stream's fill character. Leading delimiters are skipped, and the
    // delimiter that ends the word is put back for the next read.
    const int delimiter = static_cast<unsigned char>(in.fill());
    std::string word;
    int c = in.get();
    while (c != std::char_traits<char>::eof() && c == delimiter)
        c = in.get();
    while (c != std::char_traits<char>::eof() && c != delimiter) {
        word.push_back(static_cast<char>(c));
        c = in.get();
    }
    if (c != std::char_traits<char>::eof() && !in.bad())
        in.putback(static_cast<char>(c));
    if (static_cast<long>(word.size()) > MaxCapacity - 13 ||
        !SetText(word.data(), static_cast<long>(word.size())))
        return;
    NotifyClients();
}

std::istream& CL_String::ReadLine(std::istream& in) {
    if (!ApproveChange())
        return in;
    std::string line;
    int c;
    // The newline is consumed but not stored. A last line without one is still taken, and at end
    // of stream the text becomes empty.
    while ((c = in.get()) != std::char_traits<char>::eof() && c != '\n')
        line.push_back(static_cast<char>(c));
    if (static_cast<long>(line.size()) > MaxCapacity - 13 ||
        !SetText(line.data(), static_cast<long>(line.size())))
        return in;
    NotifyClients();
    return in;
}

// ---------------------------------------------------------------------------------------------
// Stored form: class identifier, byte count (length + 1) and the characters with their NUL,
// the numbers as 4-byte little-endian values.

long CL_String::StorableSize() const {
    // 4 bytes of identifier, 4 of count, then the characters and their NUL. Example: a
    // 10-character text stores 19 bytes.
    return length + 9;
}

bool CL_String::WriteTo(CL_Stream& s) const {
    // Identifier, length and text in one raw write while they fit a small buffer.
    unsigned char head[256];
    const long n = length + 1;
    CL_Stream::PutInt32(head, StringClassId);
    CL_Stream::PutInt32(head + 4, static_cast<std::int32_t>(n));
    // Texts up to 247 characters go out in one raw write: 8 header bytes plus the text and its NUL
    // fit the 256-byte buffer.
    if (n <= static_cast<long>(sizeof head) - 8) {
        std::memcpy(head + 8, Chars(), static_cast<size_t>(n));
        return s.Write(head, 8 + n);
    }
    return s.Write(head, 8) && s.Write(reinterpret_cast<const unsigned char*>(Chars()), n);
}

bool CL_String::ReadFrom(CL_Stream& s) {
    if (!ApproveChange())
        return false;
    std::int32_t m = 0;
    // m counts the stored NUL, so it must be at least 1. The bound leaves room for the 12 bytes of
    // slack added below.
    if (!ReadClassIdAndInt32(s, m) || m <= 0 || m > MaxCapacity - 12)
        return false;
    // A count beyond the bytes the stream holds is refused before anything is allocated.
    if (m > s.Size() - s.Offset())
        return false;
    char* block = Block(m + 12L);
    if (block == nullptr)
        return false;
    if (s.Read(reinterpret_cast<unsigned char*>(block), m) != m) {
        // Block hands out the room only while it held the empty text, so restoring its terminator
        // undoes the partial read.
        if (block == local)
            local[0] = '\0'; // the room held the empty text
        else
            FreeBlock(block);
        return false;
    }
    // The length leaves out the stored NUL, and Adopt writes the terminator itself.
    Adopt(block, m + 12L, m - 1L);
    NotifyClients();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Slices

CL_StringSlice CL_String::Slice(long start, long n) {
    if (start < 0)
        start = 0;
    if (n < 0)
        n = 0;
    if (start >= length) {
        start = length;
        n = 0;
    } else if (n > length - start) {
        n = length - start;
    }
    return CL_StringSlice(*this, start, n);
}

// The span is copied before Register, so this initial fill is not written back into the parent.
CL_StringSlice::CL_StringSlice(CL_String& p, long st, long n) : parent(&p), start(st), span(n) {
    SetText(p.Chars() + st, n);
    Register();
}

// The CL_String copy starts with a fresh CL_Object and no clients, so the copy registers its own
// WriteBack binding.
CL_StringSlice::CL_StringSlice(const CL_StringSlice& s)
    : CL_String(s), parent(s.parent), start(s.start), span(s.span) {
    Register();
}

CL_StringSlice::~CL_StringSlice() = default;

void CL_StringSlice::Register() {
    AddClient(CL_Binding0<CL_StringSlice>(this, &CL_StringSlice::WriteBack));
}

// These assignments run the CL_String change protocol, whose notification reaches WriteBack.
CL_StringSlice& CL_StringSlice::operator=(const CL_Object& o) {
    CL_String::operator=(o);
    return *this;
}

CL_StringSlice& CL_StringSlice::operator=(const char* s) {
    CL_String::operator=(s);
    return *this;
}

CL_StringSlice& CL_StringSlice::operator=(const CL_String& s) {
    CL_String::operator=(s);
    return *this;
}

CL_StringSlice& CL_StringSlice::operator=(long value) {
    CL_String::operator=(value);
    return *this;
}

CL_StringSlice& CL_StringSlice::operator=(double value) {
    CL_String::operator=(value);
    return *this;
}

CL_StringSlice& CL_StringSlice::operator=(const CL_StringSlice& s) {
    CL_String::operator=(static_cast<const CL_String&>(s));
    return *this;
}

// Replaces the parent's span with the slice's whole text. Example: in "hello world", the span (6,
// 5) set to "there!" gives t 6 and old 5. The tail (here empty) moves by one, "there!" is copied
// in, and span becomes 6, so the next write replaces those 6 characters.
bool CL_StringSlice::WriteBack() {
    CL_String& p = *parent;
    if (!p.ApproveChange())
        return false;
    // The parent may have changed since the slice was cut (its pre-change clients included):
    // the span is kept inside its present text.
    const long st = start < p.length ? start : p.length;
    const long old = span < p.length - st ? span : p.length - st;
    const long t = length;
    if (t - old > MaxCapacity - 13 - p.length)
        return false;
    const long n = p.length + t - old;
    // Needs room for the terminator, so n must be below capacity. The tail is moved before the
    // slice's text is copied, because a growing span would otherwise overwrite tail bytes not yet
    // moved.
    if (n < p.capacity) {
        std::memmove(p.Chars() + st + t, p.Chars() + st + old,
                     static_cast<size_t>(p.length - st - old));
        if (t > 0)
            std::memcpy(p.Chars() + st, Chars(), static_cast<size_t>(t));
        p.Chars()[n] = '\0';
        p.length = n;
    } else {
        // The parent is rebuilt in a new block; the old one is freed by Adopt after all three
        // copies.
        char* block = p.Block(n + 13);
        if (block == nullptr)
            return false;
        std::memcpy(block, p.Chars(), static_cast<size_t>(st));
        std::memcpy(block + st, Chars(), static_cast<size_t>(t));
        std::memcpy(block + st + t, p.Chars() + st + old, static_cast<size_t>(p.length - st - old));
        p.Adopt(block, n + 13, n);
    }
    start = st;
    span = t;
    // The parent's own clients, other slices included, learn of the change after the span is
    // updated.
    p.NotifyClients();
    return true;
}
