/*
 * Turns object graphs into a byte stream and back, and gives an in-memory stream over a byte
 * string. Each object record is a 16-bit flag and then a 32-bit field: 'O' with the class
 * identifier followed by the object's own stored form, 'R' with the offset of an earlier record,
 * or 'N' alone for a null pointer. Write goes through WriteHead and the object's WriteTo; Read
 * builds objects through BuildObject and the class registry, then calls ReadFrom. RememberPointers
 * must come before writing for shared objects to be written once and then referred to, while the
 * read map is filled on every object read whenever the maps exist.
 */
#include "base/stream.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>

#include "base/bitset.h"
#include "base/bytarray.h"
#include "base/classid.h"
#include "base/date.h"
#include "base/integer.h"
#include "base/map.h"
#include "base/memory.h"
#include "base/sequence.h"
#include "base/set.h"
#include "base/string.h"
#include "base/timeofday.h"

namespace {

// Flags are stored as 16-bit values holding the character codes of these letters.
constexpr int16_t FlagNull = 'N';
constexpr int16_t FlagObject = 'O';
constexpr int16_t FlagReference = 'R';

// Builders for the registry. A failed nothrow allocation answers null, which BuildObject passes on
// and Read treats as a failure.
template <class T> CL_Object* Make() {
    return new (std::nothrow) T;
}
CL_Object* MakeBitSet() {
    return new (std::nothrow) CL_BitSet(128);
}

// The registry entries of the storable classes. They live here, next to BuildObject, so that
// every program that reads objects links them all.
const CL_ClassRegistrar registrars[] = {
    {5, Make<CL_Integer>},
    {6, Make<CL_String>},
    {7, Make<CL_ByteArray>},
    {8, Make<CL_ByteString>},
    {9, Make<CL_Date>},
    {10, Make<CL_TimeOfDay>},
    {12, Make<CL_IntStringMap>},
    {13, Make<CL_IntIntMap>},
    {14, Make<CL_IntPtrMap>},
    {15, Make<CL_StringStringMap>},
    {16, Make<CL_StringIntMap>},
    {17, Make<CL_StringPtrMap>},
    {19, Make<CL_PtrIntMap>},
    {21, MakeBitSet},
    {23, Make<CL_IntegerSequence>},
    {24, Make<CL_ObjectSequence>},
    {25, Make<CL_StringSequence>},
    {27, Make<CL_IntegerSet>},
    {28, Make<CL_ObjectSet>},
};

long AddressKey(const CL_Object* p) {
    return static_cast<long>(reinterpret_cast<intptr_t>(p));
}

} // namespace

// The read map: offset of a stored form -> address of the object built from it. The write
// map: object address -> offset + 1 (0 stands for a missing entry). Addresses are full width.
struct CL_Stream::Maps {
    CL_IntIntMap read;
    CL_IntIntMap write;
};

// Maps is allocated without throwing, and every use checks it for null. Without it, Write fails
// once remember is on, and read references resolve to nothing.
CL_Stream::CL_Stream() : maps(new (std::nothrow) Maps) {}

CL_Stream::~CL_Stream() {
    delete maps;
}

const char* CL_Stream::ClassName() const {
    return "CL_Stream";
}

long CL_Stream::ClassId() const {
    return 30;
}

long CL_Stream::Read(unsigned char*, long) {
    return 0;
}

bool CL_Stream::Write(const unsigned char*, long) {
    return false;
}

bool CL_Stream::SeekTo(long) {
    return false;
}

// A target before the start is clamped to 0, so a relative seek past the beginning lands at offset
// 0. It still fails whenever SeekTo does, as the base SeekTo always does.
bool CL_Stream::SeekRelative(long delta) {
    long target = Offset() + delta;
    return SeekTo(target < 0 ? 0 : target);
}

bool CL_Stream::SeekToEnd() {
    return SeekTo(Size());
}

bool CL_Stream::Eof() const {
    return Size() <= Offset();
}

CL_String CL_Stream::ErrorString() const {
    return CL_String();
}

// Only the write map is cleared, so references start afresh for each written graph; the read map
// is never cleared here.
void CL_Stream::RememberPointers() {
    if (maps != nullptr)
        maps->write.Clear();
    remember = true;
}

void CL_Stream::ForgetPointers() {
    if (maps != nullptr)
        maps->write.Clear();
    remember = false;
}

// Reads the 32-bit class identifier that follows an 'O' flag and makes a default object of that
// class. It answers null for a failed read, an unknown identifier or a failed allocation, and
// leaves the stream just after the identifier, where the object's stored form begins.
CL_Object* CL_Stream::BuildObject() {
    int32_t id;
    if (!ReadInt32(id))
        return nullptr;
    CL_Creator creator = CL_ClassRegistrar::Lookup(id);
    return creator != nullptr ? creator() : nullptr;
}

bool CL_Stream::Write(const CL_Object& o) {
    // A graph that holds itself without remembered pointers would recurse for ever.
    if (depth >= MaxNesting)
        return false;
    long key = AddressKey(&o);
    if (remember && maps != nullptr) {
        // A missing entry reads as 0, so k becomes -1. A found entry gives the offset just after
        // that object's first head, which is the key the reader stored it under.
        long k = maps->write[key] - 1;
        if (k >= 0)
            return WriteHead(FlagReference, static_cast<int32_t>(k));
    }
    // Without remembered pointers, an object whose dynamic type is exactly CL_Integer (typeid
    // excludes subclasses) goes out as one fixed record in a single Write call.
    if (!remember && typeid(o) == typeid(CL_Integer))
        return WriteIntegerRecord(static_cast<const CL_Integer&>(o));
    if (!WriteHead(FlagObject, static_cast<int32_t>(o.ClassId())))
        return false;
    // The stored key is the offset just after the 6-byte head, the same position Read uses once
    // BuildObject has read the identifier. For example, a head written at 100 stores 107, and
    // later references carry 106.
    if (remember) {
        if (maps == nullptr || !maps->write.Add(key, Offset() + 1))
            return false;
    }
    depth++;
    bool ok = o.WriteTo(*this);
    depth--;
    return ok;
}

bool CL_Stream::Write(const CL_Object* p) {
    if (p == nullptr)
        return WriteInt16(FlagNull);
    return Write(*p);
}

bool CL_Stream::Read(CL_Object*& p) {
    int16_t flag;
    if (!ReadInt16(flag))
        return false;
    switch (flag) {
    case FlagNull:
        p = nullptr;
        return true;
    case FlagObject: {
        // Hostile input may nest object records without end; refuse before building more.
        if (depth >= MaxNesting)
            return false;
        p = BuildObject();
        // This offset is taken before ReadFrom, so it is the position just after the head and
        // matches the key the writer used.
        long offset = Offset();
        if (p == nullptr)
            return false;
        depth++;
        bool ok = p->ReadFrom(*this);
        depth--;
        if (!ok)
            return false;
        if (maps != nullptr) {
            // Reading the same offset again (after a seek back) refers to the newest object.
            if (!maps->read.Add(offset, AddressKey(p)))
                maps->read[offset] = AddressKey(p);
        }
        return true;
    }
    case FlagReference: {
        int32_t k;
        if (!ReadInt32(k) || k < 0)
            return false;
        // A reference to an offset never read through this stream finds 0 in the map, giving a
        // null pointer and so a failure.
        p = maps != nullptr ? reinterpret_cast<CL_Object*>(
                                  static_cast<intptr_t>(maps->read[static_cast<long>(k)]))
                            : nullptr;
        return p != nullptr;
    }
    default:
        ReportWarning("CL_Stream::Read: invalid flag: %d", flag);
        return false;
    }
}

bool CL_Stream::Read(CL_Object& o) {
    // The flag and the class identifier in one read; a whole record when it is an integer's.
    unsigned char b[IntegerRecordSize];
    // Only an object whose dynamic type is exactly CL_Integer tries the single read of a whole
    // record; every other object reads just the 6-byte head.
    const bool integer = typeid(o) == typeid(CL_Integer);
    long got = Read(b, integer ? IntegerRecordSize : 6);
    if (integer && got > 6) {
        bool ok = false;
        if (TakeIntegerRecord(static_cast<CL_Integer&>(o), b, got, ok))
            return ok;
        // Anything else goes the general way, from just after the flag and identifier.
        SeekRelative(6 - got);
        // The seek above stepped back over the bytes read past the head (after 10 bytes, a step of
        // -4), so the stream and got now stand as after a 6-byte read.
        got = 6;
    }
    // A read of 0 or 1 byte, as at the end of the stream, holds no flag, and nothing is stepped
    // back.
    if (got < 2)
        return false;
    const int16_t flag = GetInt16(b);
    if (flag == FlagObject) {
        // An 'O' head needs all 6 bytes; the object then reads its own stored form from just after
        // it.
        if (got < 6 || depth >= MaxNesting)
            return false;
        depth++;
        bool ok = o.ReadFrom(*this);
        depth--;
        return ok;
    }
    // Any other record is refused just after its flag.
    if (got > 2)
        SeekRelative(2 - got);
    if (flag == FlagReference) {
        ReportWarning("CL_Stream::Read: reading object, found pointer");
        return false;
    }
    ReportWarning("CL_Stream::Read: invalid flag: %d", flag);
    return false;
}

// The record holds the flag at byte 0, the class identifier at 2 and again at 6, and the value at
// 10. The qualified call takes CL_Integer's own ClassId, bypassing any override.
bool CL_Stream::WriteIntegerRecord(const CL_Integer& i) {
    unsigned char b[IntegerRecordSize];
    const auto id = static_cast<int32_t>(i.CL_Integer::ClassId());
    PutInt16(b, FlagObject);
    PutInt32(b + 2, id);
    PutInt32(b + 6, id);
    PutInt32(b + 10, i.value);
    return Write(b, IntegerRecordSize);
}

// Answers false to send the caller down the general path: a record of the wrong length, flag or
// second identifier, or nesting that is too deep. True means the record was handled and ok carries
// the result.
bool CL_Stream::TakeIntegerRecord(CL_Integer& i, const unsigned char* b, long got, bool& ok) {
    if (got != IntegerRecordSize || GetInt16(b) != FlagObject || depth >= MaxNesting ||
        GetInt32(b + 6) != static_cast<int32_t>(i.CL_Integer::ClassId()))
        return false;
    // The change protocol as in CL_Integer::ReadFrom, whose refusal leaves the stream after the
    // record's flag and identifier.
    ok = i.ApproveChange();
    if (!ok) {
        // A refused change steps back over the rest of the record, leaving the stream just after
        // the head, as the general path would.
        SeekRelative(6 - got);
        return true;
    }
    i.value = GetInt32(b + 10);
    i.NotifyClients();
    return true;
}

// The 6-byte record head is a 16-bit flag and then a 32-bit value, either a class identifier or a
// reference offset.
bool CL_Stream::WriteHead(int16_t flag, int32_t v) {
    unsigned char b[6];
    PutInt16(b, flag);
    PutInt32(b + 2, v);
    return Write(b, 6);
}

bool CL_Stream::WriteInt16(int16_t v) {
    unsigned char b[2];
    PutInt16(b, v);
    return Write(b, 2);
}

bool CL_Stream::WriteInt32(int32_t v) {
    unsigned char b[4];
    PutInt32(b, v);
    return Write(b, 4);
}

// On a short read it answers false and leaves v unchanged; the bytes already consumed are not
// given back.
bool CL_Stream::ReadInt16(int16_t& v) {
    unsigned char b[2];
    if (Read(b, 2) != 2)
        return false;
    v = GetInt16(b);
    return true;
}

bool CL_Stream::ReadInt32(int32_t& v) {
    unsigned char b[4];
    if (Read(b, 4) != 4)
        return false;
    v = GetInt32(b);
    return true;
}

// Never negative: a position past the end, possible after seeking beyond the size, counts as
// nothing left.
long CL_Stream::Remaining() const {
    long r = Size() - Offset();
    return r > 0 ? r : 0;
}

// ---------------------------------------------------------------------------------------------
// CL_ByteStream

CL_ByteStream::CL_ByteStream(CL_ByteString& b) : bytes(&b), writable(true) {}

// The read-only form. With writable false, Write, ChangeSize and a growing SeekTo all refuse, so
// the bytes are only ever read through this pointer.
CL_ByteStream::CL_ByteStream(const CL_ByteString& b)
    : bytes(const_cast<CL_ByteString*>(&b)), writable(false) {}

CL_ByteStream::~CL_ByteStream() = default;

const char* CL_ByteStream::ClassName() const {
    return "CL_ByteStream";
}

long CL_ByteStream::ClassId() const {
    return 31;
}

// Copies at most the bytes between position and the end. At or past the end, or with a null buffer
// or a non-positive count, it answers 0 and does not move.
long CL_ByteStream::Read(unsigned char* buf, long n) {
    if (buf == nullptr || n <= 0)
        return 0;
    long k = bytes->Size() - position;
    if (k > n)
        k = n;
    if (k <= 0)
        return 0;
    std::memmove(buf, bytes->Data() + position, static_cast<size_t>(k));
    position += k;
    return k;
}

bool CL_ByteStream::Write(const unsigned char* buf, long n) {
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    // The bound keeps position + n within 32 bits; for example, at position INT32_MAX - 10 a write
    // of 11 bytes is refused.
    if (!writable || buf == nullptr || n > INT32_MAX - position || !bytes->PutAt(position, buf, n))
        return false;
    position += n;
    return true;
}

// Seeking past the end grows the bytes by only 64, so a farther target leaves position beyond
// Size(). For example, with size 100, SeekTo(300) grows the bytes to 164, and reads at 300 answer
// 0 until a write fills the gap.
bool CL_ByteStream::SeekTo(long p) {
    if (p < 0 || p > INT32_MAX)
        return false;
    if (p > bytes->Size()) {
        // Grows by a fixed step, not to p: a later write grows the rest.
        if (!writable || bytes->Size() > INT32_MAX - 64 || !bytes->ChangeSize(bytes->Size() + 64))
            return false;
    }
    position = p;
    return true;
}

// Unlike SeekTo, this never grows the bytes and always succeeds. The target is clamped to
// 0..INT32_MAX, so position may end up past the end.
bool CL_ByteStream::SeekRelative(long d) {
    long p = position + d;
    position = p < 0 ? 0 : (p > INT32_MAX ? INT32_MAX : p);
    return true;
}

bool CL_ByteStream::SeekToEnd() {
    position = bytes->Size();
    return true;
}

bool CL_ByteStream::ChangeSize(long n) {
    return writable && bytes->ChangeSize(n);
}

long CL_ByteStream::Size() const {
    return bytes->Size();
}

bool CL_ByteStream::Eof() const {
    return bytes->Size() <= position;
}

long CL_ByteStream::Offset() const {
    return position;
}
