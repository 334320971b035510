/*
 * Implements CL_ByteArray, a window over bytes it does not own, and CL_ByteString, which owns a
 * growable buffer and sets itself as its own owner. Most window mutators follow one order:
 * ApproveWithOwner first and a silent return on refusal, then CopyIn or a memset, which never
 * changes the size, then NotifyWithOwner. Byte strings resize through ChangeSize, which reuses the
 * buffer while the new size stays between a quarter of the capacity and the capacity, and
 * otherwise replaces it, keeping doubled spare room on growth. Integers are written and read as
 * little-endian bytes.
 */
#include "base/bytarray.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "base/memory.h"
#include "base/stream.h"
#include "base/string.h"

namespace {

// Unsigned three-way comparison of n bytes.
int CompareBytes(const unsigned char* a, const unsigned char* b, long n) {
    if (n <= 0)
        return 0;
    // memcmp only promises a sign, so the result is folded to exactly -1, 0 or 1.
    int r = std::memcmp(a, b, static_cast<size_t>(n));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Address order between objects of different classes.
int AddressOrder(const CL_Object* a, const CL_Object* b) {
    // Used as a fallback order when the other object is not a byte array of the same class, so
    // mixed comparisons still give a consistent answer.
    auto x = reinterpret_cast<uintptr_t>(a);
    auto y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CL_ByteArray

CL_ByteArray::CL_ByteArray() = default;

// The bytes are only referenced, so data must outlive the window; owner is only stored and later
// asked to approve and told of changes.
CL_ByteArray::CL_ByteArray(unsigned char* d, long n, CL_Object* o)
    : size(n < 0 ? 0 : n), data(d), owner(o) {}

CL_ByteArray::CL_ByteArray(const CL_ByteArray& b)
    : CL_Object(b), size(b.size), data(b.data), owner(b.owner) {}

CL_ByteArray::~CL_ByteArray() = default;

const char* CL_ByteArray::ClassName() const {
    return "CL_ByteArray";
}

long CL_ByteArray::ClassId() const {
    return 7;
}

int CL_ByteArray::PrefixCompare(const unsigned char* p, long n) const {
    // With common = min(n, size), "ab" against "abc" compares 2 bytes and gives 0, so a prefix
    // compares equal here.
    long common = n < size ? n : size;
    // Any null side compares as equal.
    if (data == nullptr || p == nullptr)
        return 0;
    return CompareBytes(data, p, common);
}

bool CL_ByteArray::operator<(const CL_Object& o) const {
    const auto* b = dynamic_cast<const CL_ByteArray*>(&o);
    if (b == nullptr || o.ClassId() != ClassId())
        return AddressOrder(this, &o) < 0;
    int r = PrefixCompare(b->data, b->size);
    // Breaks the prefix tie by length, so "ab" sorts before "abc" through this overload.
    return r < 0 || (r == 0 && size < b->size);
}

bool CL_ByteArray::operator==(const CL_Object& o) const {
    const auto* b = dynamic_cast<const CL_ByteArray*>(&o);
    if (b == nullptr || o.ClassId() != ClassId())
        return false;
    // Both the dynamic type and the class identifier must match before the byte-array equality
    // runs.
    return *this == *b;
}

bool CL_ByteArray::operator<=(const CL_Object& o) const {
    const auto* b = dynamic_cast<const CL_ByteArray*>(&o);
    if (b == nullptr || o.ClassId() != ClassId())
        return AddressOrder(this, &o) < 0;
    return PrefixCompare(b->data, b->size) <= 0;
}

bool CL_ByteArray::operator>(const CL_Object& o) const {
    const auto* b = dynamic_cast<const CL_ByteArray*>(&o);
    if (b == nullptr || o.ClassId() != ClassId())
        return AddressOrder(this, &o) > 0;
    int r = PrefixCompare(b->data, b->size);
    return r > 0 || (r == 0 && size > b->size);
}

bool CL_ByteArray::operator>=(const CL_Object& o) const {
    const auto* b = dynamic_cast<const CL_ByteArray*>(&o);
    if (b == nullptr || o.ClassId() != ClassId())
        return AddressOrder(this, &o) > 0;
    return PrefixCompare(b->data, b->size) >= 0;
}

bool CL_ByteArray::operator!=(const CL_Object& o) const {
    return !(*this == o);
}

short CL_ByteArray::Compare(const CL_Object& o) const {
    const auto* b = dynamic_cast<const CL_ByteArray*>(&o);
    if (b == nullptr || o.ClassId() != ClassId())
        return AddressOrder(this, &o) < 0 ? -1 : 1;
    // The value is already -1, 0 or 1 from CompareBytes, so the narrowing keeps it exactly.
    return static_cast<short>(PrefixCompare(b->data, b->size));
}

CL_ByteArray& CL_ByteArray::operator=(const CL_Object& o) {
    if (!CheckClass(o, "CL_ByteArray::operator= (CL_Object&)"))
        return *this;
    const auto* b = dynamic_cast<const CL_ByteArray*>(&o);
    if (b != nullptr)
        *this = *b;
    return *this;
}

CL_String CL_ByteArray::AsString() const {
    if (size <= 0 || data == nullptr)
        return CL_String();
    // The text stops at the first NUL byte: the bytes 'h','i',0,'x' give "hi" of length 2.
    const void* zero = std::memchr(data, 0, static_cast<size_t>(size));
    long n = zero != nullptr ? static_cast<const unsigned char*>(zero) - data : size;
    return CL_String(reinterpret_cast<const char*>(data), n);
}

long CL_ByteArray::StorableSize() const {
    // Four bytes for the class identifier that WriteTo puts first, then the raw bytes with no
    // length.
    return size + 4;
}

bool CL_ByteArray::ReadFrom(CL_Stream& s) {
    if (!ApproveWithOwner())
        return false;
    if (!ReadAndCheckClassId(s))
        return false;
    // WriteTo stores no length, so the window's own size says how many bytes to read; a null
    // buffer reads none.
    long n = data != nullptr ? size : 0;
    // A window never changes size: it takes exactly its own size in bytes, and a stream that
    // cannot supply them all leaves the window as it was.
    if (s.Remaining() < n)
        return false;
    if (n > 0 && s.Read(data, n) != n)
        return false;
    // Clients are told only after every byte has arrived.
    NotifyWithOwner();
    return true;
}

bool CL_ByteArray::WriteTo(CL_Stream& s) const {
    // Only the identifier and the bytes are written, so a reader must already know the size.
    if (!s.WriteInt32(static_cast<int32_t>(ClassId())))
        return false;
    if (size <= 0 || data == nullptr)
        return true;
    return s.Write(data, size);
}

long CL_ByteArray::Size() const {
    return size;
}

bool CL_ByteArray::operator==(const CL_ByteArray& b) const {
    if (size != b.size)
        return false;
    // Same-address buffers of equal size are equal without comparing.
    if (size == 0 || data == b.data)
        return true;
    if (data == nullptr || b.data == nullptr)
        return false;
    return CompareBytes(data, b.data, size) == 0;
}

bool CL_ByteArray::operator==(const unsigned char* p) const {
    // p must hold at least Size() bytes; only that many are compared.
    return PrefixCompare(p, size) == 0;
}
bool CL_ByteArray::operator!=(const CL_ByteArray& b) const {
    return !(*this == b);
}
bool CL_ByteArray::operator!=(const unsigned char* p) const {
    return !(*this == p);
}
bool CL_ByteArray::operator>=(const CL_ByteArray& b) const {
    return PrefixCompare(b.data, b.size) >= 0;
}
bool CL_ByteArray::operator>=(const unsigned char* p) const {
    return PrefixCompare(p, size) >= 0;
}
bool CL_ByteArray::operator<=(const CL_ByteArray& b) const {
    return PrefixCompare(b.data, b.size) <= 0;
}
bool CL_ByteArray::operator<=(const unsigned char* p) const {
    return PrefixCompare(p, size) <= 0;
}
bool CL_ByteArray::operator>(const CL_ByteArray& b) const {
    return PrefixCompare(b.data, b.size) > 0;
}
bool CL_ByteArray::operator>(const unsigned char* p) const {
    return PrefixCompare(p, size) > 0;
}
bool CL_ByteArray::operator<(const CL_ByteArray& b) const {
    return PrefixCompare(b.data, b.size) < 0;
}
bool CL_ByteArray::operator<(const unsigned char* p) const {
    return PrefixCompare(p, size) < 0;
}

short CL_ByteArray::Compare(const CL_ByteArray& b) const {
    return static_cast<short>(PrefixCompare(b.data, b.size));
}

// The window's own clients are asked first; the owner is asked only if they agree.
bool CL_ByteArray::ApproveWithOwner() {
    if (!ApproveChange())
        return false;
    return owner == nullptr || owner->ApproveChange();
}

void CL_ByteArray::NotifyWithOwner() {
    NotifyClients();
    if (owner != nullptr)
        owner->NotifyClients();
}

void CL_ByteArray::CopyIn(const unsigned char* src, long n) {
    // Copies min(n, size) bytes: a 10-byte source into a 4-byte window copies 4; memmove allows
    // src to overlap the window.
    long k = n < size ? n : size;
    if (k > 0 && data != nullptr && src != nullptr && src != data)
        std::memmove(data, src, static_cast<size_t>(k));
}

CL_ByteArray& CL_ByteArray::operator=(const CL_ByteArray& b) {
    // Self-assignment returns before the protocol runs, so no clients are asked or told.
    if (&b == this || !ApproveWithOwner())
        return *this;
    CopyIn(b.data, b.size);
    NotifyWithOwner();
    return *this;
}

CL_ByteArray& CL_ByteArray::operator=(const unsigned char* p) {
    if (!ApproveWithOwner())
        return *this;
    CopyIn(p, size);
    NotifyWithOwner();
    return *this;
}

CL_ByteArray& CL_ByteArray::operator=(long v) {
    if (!ApproveWithOwner())
        return *this;
    // The cast keeps the low 32 bits; 0x01020304 becomes 04 03 02 01, and -1 becomes FF FF FF FF.
    // A 2-byte window takes only 04 03.
    auto u = static_cast<uint32_t>(v);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    CopyIn(b, 4);
    NotifyWithOwner();
    return *this;
}

CL_ByteArray& CL_ByteArray::operator=(short v) {
    if (!ApproveWithOwner())
        return *this;
    auto u = static_cast<uint16_t>(v);
    unsigned char b[2] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)};
    CopyIn(b, 2);
    NotifyWithOwner();
    return *this;
}

CL_ByteArray& CL_ByteArray::operator=(const CL_String& s) {
    if (!ApproveWithOwner())
        return *this;
    // Length plus one so the terminating NUL is copied when room allows.
    CopyIn(reinterpret_cast<const unsigned char*>(s.Text()), s.Length() + 1);
    NotifyWithOwner();
    return *this;
}

long CL_ByteArray::CopyFrom(const unsigned char* src, long n, long offset) {
    // No change protocol runs here; offset must lie inside the bytes, else nothing is copied.
    if (n <= 0 || src == nullptr || data == nullptr || offset < 0 || offset >= size)
        return 0;
    // With size 10, offset 8 and n 5, k is 2.
    long k = n < size - offset ? n : size - offset;
    std::memmove(data + offset, src, static_cast<size_t>(k));
    return k;
}

bool CL_ByteArray::ChangeSize(long) {
    return false;
}

unsigned char CL_ByteArray::operator[](long i) const {
    if (i < 0 || i >= size) {
        // If ReportFatal returns, the caller still gets 0 and no memory outside the window is
        // read.
        ReportFatal("CL_ByteArray::operator[]: Bad index %ld size %ld\n", i, size);
        return 0;
    }
    return data != nullptr ? data[i] : 0;
}

void CL_ByteArray::Fill(unsigned char c) {
    if (!ApproveWithOwner())
        return;
    if (data != nullptr && size > 0)
        std::memset(data, c, static_cast<size_t>(size));
    NotifyWithOwner();
}

// Clamps rather than fails: size 10 with offset 12 gives an empty window at the end; offset 3 with
// n 20 gives 7 bytes.
CL_ByteArray CL_ByteArray::SubArray(long offset, long n) const {
    if (offset < 0)
        offset = 0;
    if (offset > size)
        offset = size;
    if (n < 0)
        n = 0;
    if (n > size - offset)
        n = size - offset;
    // The sub-window keeps this window's owner, so changes through it reach the same owner's
    // clients.
    return CL_ByteArray(data != nullptr ? data + offset : nullptr, n, owner);
}

CL_ByteArray CL_ByteArray::Suffix(long offset) const {
    if (offset < 0)
        offset = 0;
    // A negative offset means the whole window.
    return SubArray(offset, size - offset);
}

long CL_ByteArray::LongAt(long offset) const {
    uint32_t v = 0;
    // Walks from the highest byte down, shifting each in below, so bytes 04 03 02 01 give
    // 0x01020304; with only 04 03 present the result is 0x0304.
    for (int k = 3; k >= 0; k--) {
        long i = offset + k;
        unsigned char b = (data != nullptr && i >= 0 && i < size) ? data[i] : 0;
        v = (v << 8) | b;
    }
    // The cast to int32_t makes the high bit a sign, so FF FF FF FF reads as -1.
    return static_cast<int32_t>(v);
}

short CL_ByteArray::ShortAt(long offset) const {
    uint16_t v = 0;
    for (int k = 1; k >= 0; k--) {
        long i = offset + k;
        unsigned char b = (data != nullptr && i >= 0 && i < size) ? data[i] : 0;
        v = static_cast<uint16_t>((v << 8) | b);
    }
    // Two bytes FF 7F give 0x7FFF; FF FF gives -1.
    return static_cast<int16_t>(v);
}

long CL_ByteArray::CopyTo(unsigned char* dst, long n, long offset) const {
    if (n <= 0 || dst == nullptr || data == nullptr || offset < 0 || offset >= size)
        return 0;
    long k = n < size - offset ? n : size - offset;
    std::memmove(dst, data + offset, static_cast<size_t>(k));
    return k;
}

long CL_ByteArray::CommonPrefixLength(const unsigned char* p) const {
    if (data == nullptr || p == nullptr)
        return 0;
    long i = 0;
    // "abcd" against "abxy" stops at 2; p must be readable for as many bytes as match.
    while (i < size && data[i] == p[i])
        i++;
    return i;
}

CL_ByteString CL_ByteArray::operator+(const CL_ByteArray& b) const {
    CL_ByteString r(size + b.size);
    // A failed allocation leaves r empty, which is returned as is; CopyFrom on the fresh string
    // runs no protocol.
    if (r.Size() == size + b.size) {
        r.CopyFrom(data, size, 0);
        r.CopyFrom(b.data, b.size, size);
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// CL_ByteString

void CL_ByteString::Allocate(long n) {
    // Everything is reset first so a failed or empty allocation leaves a consistent empty string.
    size = 0;
    capacity = 0;
    data = nullptr;
    if (n <= 0)
        return;
    // The trailing () zero-fills the bytes.
    data = new (std::nothrow) unsigned char[static_cast<size_t>(n)]();
    if (data != nullptr)
        size = capacity = n;
}

bool CL_ByteString::Replace(long room, long keep, long visible) {
    // Only the bytes that come into view are cleared; the spare room is cleared when a later
    // size change exposes it.
    unsigned char* fresh = new (std::nothrow) unsigned char[static_cast<size_t>(room)];
    if (fresh == nullptr)
        return false;
    // Only the first keep bytes are copied; the caller sets size afterwards.
    if (data != nullptr && keep > 0)
        std::memcpy(fresh, data, static_cast<size_t>(keep));
    if (visible > keep)
        std::memset(fresh + keep, 0, static_cast<size_t>(visible - keep));
    // The old buffer is freed only after the new one exists, so a failure leaves the string
    // unchanged.
    delete[] data;
    data = fresh;
    capacity = room;
    return true;
}

CL_ByteString::CL_ByteString() {
    // Being its own owner makes windows cut from this string notify its clients.
    owner = this;
}

CL_ByteString::CL_ByteString(long n) {
    owner = this;
    Allocate(n);
}

CL_ByteString::CL_ByteString(const unsigned char* d, long n) {
    owner = this;
    Allocate(n);
    // size is 0 after a failed allocation, so nothing is copied then.
    if (d != nullptr && data != nullptr)
        std::memcpy(data, d, static_cast<size_t>(size));
}

CL_ByteString::CL_ByteString(const CL_ByteArray& b) : CL_ByteString(b.Data(), b.Size()) {}

CL_ByteString::CL_ByteString(const CL_ByteString& b) : CL_ByteString(b.data, b.size) {}

CL_ByteString::CL_ByteString(const CL_String& s)
    : CL_ByteString(reinterpret_cast<const unsigned char*>(s.Text()), s.Length() + 1) {}

CL_ByteString::~CL_ByteString() {
    delete[] data;
}

const char* CL_ByteString::ClassName() const {
    return "CL_ByteString";
}

long CL_ByteString::ClassId() const {
    return 8;
}

CL_Object* CL_ByteString::Clone() const {
    // May return null when memory runs out.
    return new (std::nothrow) CL_ByteString(*this);
}

CL_ByteString& CL_ByteString::operator=(const CL_Object& o) {
    if (!CheckClass(o, "CL_ByteString::operator= (CL_Object&)"))
        return *this;
    // Any byte array is accepted, and the virtual assignment below picks this class's sized copy.
    const auto* b = dynamic_cast<const CL_ByteArray*>(&o);
    if (b != nullptr)
        *this = *b;
    return *this;
}

long CL_ByteString::StorableSize() const {
    // Class identifier and length, four bytes each, then the bytes.
    return size + 8;
}

bool CL_ByteString::ReadFrom(CL_Stream& s) {
    if (!ApproveChange())
        return false;
    if (!ReadAndCheckClassId(s))
        return false;
    int32_t m;
    // The length is checked against what the stream holds before anything is allocated, so a bad
    // length cannot force a large allocation.
    if (!s.ReadInt32(m) || m < 0 || m > s.Remaining())
        return false;
    unsigned char* fresh = nullptr;
    if (m > 0) {
        fresh = new (std::nothrow) unsigned char[static_cast<size_t>(m)];
        if (fresh == nullptr)
            return false;
        if (s.Read(fresh, m) != m) {
            delete[] fresh;
            return false;
        }
    }
    // The old bytes are replaced only once every new byte has been read; a length of 0 leaves null
    // data.
    delete[] data;
    data = fresh;
    size = capacity = m;
    NotifyClients();
    return true;
}

bool CL_ByteString::WriteTo(CL_Stream& s) const {
    // The literal matches ClassId, followed by the length that ReadFrom reads back.
    if (!s.WriteInt32(8) || !s.WriteInt32(static_cast<int32_t>(size)))
        return false;
    if (size <= 0 || data == nullptr)
        return true;
    return s.Write(data, size);
}

CL_ByteString& CL_ByteString::operator=(const CL_ByteArray& b) {
    if (&b == this)
        return *this;
    // Growth happens only when b is longer; otherwise the window copy keeps this size, so "hello"
    // assigned "hi" becomes "hillo".
    if (size < b.Size()) {
        if (!ApproveWithOwner())
            return *this;
        // The new buffer is filled before the old one goes: b may be a window into it.
        unsigned char* fresh = new (std::nothrow) unsigned char[static_cast<size_t>(b.Size())]();
        if (fresh == nullptr)
            return *this;
        if (b.Data() != nullptr)
            std::memcpy(fresh, b.Data(), static_cast<size_t>(b.Size()));
        delete[] data;
        data = fresh;
        // The fresh buffer is exactly b's size, with no spare room.
        size = capacity = b.Size();
        NotifyWithOwner();
        return *this;
    }
    CL_ByteArray::operator=(b);
    return *this;
}

CL_ByteString& CL_ByteString::operator=(const CL_ByteString& b) {
    return operator=(static_cast<const CL_ByteArray&>(b));
}

CL_ByteString& CL_ByteString::operator=(const unsigned char* p) {
    CL_ByteArray::operator=(p);
    return *this;
}

CL_ByteString& CL_ByteString::operator=(long v) {
    // A string shorter than four bytes grows by four, so size 1 becomes 5; a failed resize leaves
    // it unchanged.
    if (size < 4 && !ChangeSize(size + 4))
        return *this;
    CL_ByteArray::operator=(v);
    return *this;
}

CL_ByteString& CL_ByteString::operator=(short v) {
    if (size < 2 && !ChangeSize(size + 2))
        return *this;
    CL_ByteArray::operator=(v);
    return *this;
}

CL_ByteString& CL_ByteString::operator=(const CL_String& s) {
    // Grows to exactly the text length plus NUL when too short.
    if (size < s.Length() + 1 && !ChangeSize(s.Length() + 1))
        return *this;
    CL_ByteArray::operator=(s);
    return *this;
}

bool CL_ByteString::ChangeSize(long n) {
    if (n < 0)
        return false;
    // Size 0 frees the buffer instead of keeping it.
    if (n == 0) {
        delete[] data;
        data = nullptr;
        size = capacity = 0;
        return true;
    }
    // With capacity 100, a new size of 30 reuses the buffer and 20 reallocates to exactly 20.
    if (n <= capacity && n >= capacity / 4) {
        // Within the buffer: bytes that come back into view read as zero.
        if (n > size)
            std::memset(data + size, 0, static_cast<size_t>(n - size));
        size = n;
        return true;
    }
    long room = n;
    // With size 60, capacity 100 and n 120, room is 200; an empty string gets exactly n.
    if (n > size && size > 0) {
        long grown = 2 * capacity;
        if (grown > room)
            room = grown > 0x7FFFFFFF ? 0x7FFFFFFF : grown;
    }
    long keep = n < size ? n : size;
    // If the roomy buffer cannot be had, one exact-size try follows; on a second failure nothing
    // has changed.
    if (!Replace(room, keep, n) && (room == n || !Replace(n, keep, n)))
        return false;
    size = n;
    return true;
}

bool CL_ByteString::PutAt(long offset, const unsigned char* src, long n) {
    // Keeps offset + n within the 32-bit range used for sizes.
    if (offset < 0 || n < 0 || n > 0x7FFFFFFF - offset || (n > 0 && src == nullptr))
        return false;
    const long end = offset + n;
    if (end > size) {
        // Within the buffer (ChangeSize's own test) only the gap before offset is cleared: the
        // rest is about to be written.
        if (end <= capacity && end >= capacity / 4) {
            // With size 4, capacity 16, offset 6 and n 3, bytes 4 and 5 are cleared and size
            // becomes 9.
            if (offset > size)
                std::memset(data + size, 0, static_cast<size_t>(offset - size));
            size = end;
        } else if (!ChangeSize(end)) {
            return false;
        }
    }
    if (n > 0)
        std::memmove(data + offset, src, static_cast<size_t>(n));
    return true;
}

CL_ByteString& CL_ByteString::operator+=(const CL_ByteArray& b) {
    // Only this string's clients are asked here; the tail window's assignment below asks again,
    // through this string as owner.
    if (!ApproveChange())
        return *this;
    long n = b.Size();
    if (n <= 0 || b.Data() == nullptr) {
        NotifyClients();
        return *this;
    }
    // b may be a window into this string (or the string itself), which the resize frees.
    CL_ByteString saved(b.Data(), n);
    // A short copy means the allocation failed; the string is left unchanged.
    if (saved.Size() != n)
        return *this;
    long old = size;
    if (ChangeSize(old + n)) {
        // A window over the new tail, owned by this string, so the copy runs the change protocol
        // through it.
        CL_ByteArray tail(data + old, n, this);
        tail = static_cast<const CL_ByteArray&>(saved);
        NotifyClients();
    }
    return *this;
}
