/*
 * Implements slot storage that grows in segments of SegmentSlots slots, so no single block holds
 * the whole array, plus a string ordering rule and the concrete sequence classes. Resizing
 * allocates every new block before touching the table, clears the cached append run and rebuilds
 * capacity from the segment counts; RememberAppendRange later caches one segment again. MoveSlots
 * and ClearSlots split work at segment edges because neighbouring segments are separate blocks.
 * The named sequences add class names, identifiers and stored-form hooks, and CL_ObjectSequence
 * can build elements through a builder while reading.
 */
#include "base/sequence.h"

#include <cstdlib>
#include <typeinfo>

#include "base/string.h"

// ---------------------------------------------------------------------------------------------
// Segmented slot storage

namespace {

// Slots of the last segment for n slots in all: the smallest power of two not below n mod 8192
// (at least 8), or a full segment.
long LastSegmentSlots(long n) {
    // Example: n = 10000 leaves r = 1808, and doubling from 8 stops at 2048; n = 16384 leaves 0, a
    // full segment; n = 5 gives 8.
    long r = n & CL_SegmentedArray::SlotMask;
    if (r == 0)
        return CL_SegmentedArray::SegmentSlots;
    long d = 8;
    while (d < r)
        d <<= 1;
    return d;
}

void* NewBlock(long slots) {
    return ::operator new(static_cast<std::size_t>(slots) * CL_SegmentedArray::SlotSize,
                          std::nothrow);
}

void FreeBlock(void* block) {
    ::operator delete(block);
}

} // namespace

CL_SegmentedArray::~CL_SegmentedArray() {
    for (short k = 0; k < segments; k++)
        FreeBlock(table[k].slots);
    delete[] table;
}

bool CL_SegmentedArray::Create(long initial) {
    if (table != nullptr)
        return false;
    if (initial < 8)
        initial = 8;
    if (initial > MaxSlots)
        return false;
    return ResizeStorage(initial);
}

bool CL_SegmentedArray::ResizeStorage(long n) {
    if (n < 8)
        n = 8;
    if (n > MaxSlots)
        return false;
    if (Fits(n))
        return true;
    // Segments needed, rounded up: n = 10000 needs 2, the second sized 2048.
    long wanted = (n + SegmentSlots - 1) >> SegmentShift;
    long lastWanted = LastSegmentSlots(n);

    // Every block is allocated before anything changes, so a failure leaves the storage as it
    // was.
    Segment* newTable = table;
    if (wanted != segments) {
        newTable = new (std::nothrow) Segment[wanted];
        if (newTable == nullptr)
            return false;
    }
    // The first keep segments survive, the last of them possibly resized; segments past wanted are
    // released on commit, and those from keep to wanted are added.
    long keep = wanted < segments ? wanted : segments;
    // The segments that need a new block: the kept last one when its size must change, and
    // every added one.
    void* replacement = nullptr;
    long replaced = -1;
    if (keep > 0) {
        long k = keep - 1;
        long f = table[k].count;
        long d = k == wanted - 1 ? lastWanted : SegmentSlots;
        // A block keeps its size when it already matches or, while shrinking, when it is at most
        // twice the wanted size: f = 4096 for d = 2048 stays and still counts 4096 slots, while f
        // = 8192 gets a new 2048-slot block.
        bool keepBlock = f == d || (n < capacity && d < f && f <= 2 * d);
        if (!keepBlock) {
            replacement = NewBlock(d);
            if (replacement == nullptr) {
                if (newTable != table)
                    delete[] newTable;
                return false;
            }
            replaced = k;
        }
    }
    long added = wanted - keep;
    for (long k = 0; k < added; k++) {
        long slots = keep + k == wanted - 1 ? lastWanted : SegmentSlots;
        void* block = NewBlock(slots);
        if (block == nullptr) {
            for (long m = 0; m < k; m++)
                FreeBlock(newTable[keep + m].slots);
            // replacement is null when no kept segment needed one; operator delete on null does
            // nothing.
            FreeBlock(replacement);
            if (newTable != table)
                delete[] newTable;
            return false;
        }
        newTable[keep + k].count = static_cast<short>(slots);
        newTable[keep + k].slots = block;
    }

    // Commit.
    runFirst = runLimit = 0;
    for (long k = 0; k < keep; k++)
        newTable[k] = table[k];
    for (long k = keep; k < segments; k++)
        FreeBlock(table[k].slots);
    if (replaced >= 0) {
        long d = replaced == wanted - 1 ? lastWanted : SegmentSlots;
        long f = newTable[replaced].count;
        // Copies the smaller of old and new sizes: a grown last segment keeps all its slots, a
        // shrunk one its first d.
        std::memcpy(replacement, newTable[replaced].slots,
                    static_cast<std::size_t>(f < d ? f : d) * SlotSize);
        FreeBlock(newTable[replaced].slots);
        newTable[replaced].count = static_cast<short>(d);
        newTable[replaced].slots = replacement;
    }
    if (newTable != table) {
        delete[] table;
        table = newTable;
    }
    segments = static_cast<short>(wanted);
    long total = 0;
    for (short k = 0; k < segments; k++)
        total += table[k].count;
    // The sum of actual block sizes, which exceeds n when a kept block stayed larger or a full
    // segment ends the table.
    capacity = static_cast<int32_t>(total);
    return true;
}

void CL_SegmentedArray::RememberAppendRange(long first) {
    if (!Fits(first + 1)) {
        runFirst = runLimit = 0;
        return;
    }
    // Example: first = 8200 lies in segment 1, starting at slot 8192; with 2048 slots there
    // runLimit is 10240, so slots 8200 to 10239 share the block at runStart.
    const Segment& s = table[first >> SegmentShift];
    runStart = s.slots;
    runFirst = static_cast<int32_t>(first);
    runLimit = static_cast<int32_t>((first & ~SlotMask) + s.count);
}

void CL_SegmentedArray::MoveSlots(long from, long to, long n) {
    if (n <= 0 || from == to)
        return;
    // Overlapping ranges are copied starting from the end that moves away, so no source slot is
    // overwritten before it is read.
    if (to > from) {
        // From the top down, in pieces that lie inside one segment at both ends.
        long remaining = n;
        while (remaining > 0) {
            long srcEnd = from + remaining, dstEnd = to + remaining;
            // k counts slots from the start of the source's segment up to srcEnd, dk the same for
            // the destination, and the smaller bounds the piece. Example: from 8190, to 8195, n 10
            // first moves 8192 to 8199 (k 8, dk 13), then 8190 to 8191 (dk 5, limited to the 2
            // left).
            long k = ((srcEnd - 1) & SlotMask) + 1;
            long dk = ((dstEnd - 1) & SlotMask) + 1;
            if (dk < k)
                k = dk;
            if (remaining < k)
                k = remaining;
            std::memmove(SlotAddress(dstEnd - k), SlotAddress(srcEnd - k),
                         static_cast<std::size_t>(k) * SlotSize);
            remaining -= k;
        }
    } else {
        long done = 0;
        while (done < n) {
            long s = from + done, d = to + done;
            // Slots left to the end of the current segment at source and at destination; the
            // smaller bounds the piece.
            long k = SegmentSlots - (s & SlotMask);
            long dk = SegmentSlots - (d & SlotMask);
            if (dk < k)
                k = dk;
            if (n - done < k)
                k = n - done;
            std::memmove(SlotAddress(d), SlotAddress(s), static_cast<std::size_t>(k) * SlotSize);
            done += k;
        }
    }
}

void CL_SegmentedArray::ClearSlots(long at, long n) {
    long done = 0;
    while (done < n) {
        long s = at + done;
        long k = SegmentSlots - (s & SlotMask);
        if (n - done < k)
            k = n - done;
        std::memset(SlotAddress(s), 0, static_cast<std::size_t>(k) * SlotSize);
        done += k;
    }
}

// ---------------------------------------------------------------------------------------------
// Element rules

short CL_CompareStringElements(const CL_String& a, const CL_String& b) {
    long la = a.Length(), lb = b.Length();
    // memcmp compares unsigned bytes over the common length; on a tie the shorter string is
    // smaller, so a 2-byte text precedes its 3-byte extension.
    int r = std::memcmp(a.Text(), b.Text(), static_cast<std::size_t>(la < lb ? la : lb));
    if (r != 0)
        return r < 0 ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

namespace {

// A string with the first 16 bytes of its text as two big-endian numbers, padded with zero
// bytes: where two keys differ, they order as the texts do (a text that ended is the shorter,
// hence the smaller); equal keys leave the order to the texts.
struct KeyedString {
    uint64_t high;
    uint64_t low;
    CL_String* string;
};

uint64_t BigEndianWord(const char* text, long length, long at) {
    unsigned char bytes[8] = {};
    // Offsets at or past the end give zeros; a 10-byte text fills all of high and the top two
    // bytes of low.
    if (length > at)
        std::memcpy(bytes, text + at, static_cast<std::size_t>(std::min(8L, length - at)));
    uint64_t word = 0;
    for (unsigned char b : bytes)
        word = word << 8 | b;
    return word;
}

} // namespace

bool CL_SortStringSlots(CL_SegmentedArray& slots, long low, long high) {
    const long n = high - low + 1;
    if (n <= 0)
        return true;
    // Out of memory returns false before any slot has changed.
    auto* table = new (std::nothrow) KeyedString[static_cast<std::size_t>(n)];
    if (table == nullptr)
        return false;
    // The strings lie anywhere: each is asked for a while ahead (its object, then its text),
    // so the reads overlap instead of waiting one by one.
    constexpr long Ahead = 8;
    for (long k = 0; k < n; k++) {
        // The object is fetched 16 slots ahead and its text 8 ahead, since reading the text
        // pointer needs the object.
        if (k + 2 * Ahead < n)
            __builtin_prefetch(slots.At<CL_String*>(low + k + 2 * Ahead));
        if (k + Ahead < n)
            __builtin_prefetch(slots.At<CL_String*>(low + k + Ahead)->Text());
        CL_String* s = slots.At<CL_String*>(low + k);
        table[k] = KeyedString{BigEndianWord(s->Text(), s->Length(), 0),
                               BigEndianWord(s->Text(), s->Length(), 8), s};
    }
    // An introspective sort: no input takes quadratic time.
    std::sort(table, table + n, [](const KeyedString& a, const KeyedString& b) {
        // Keys decide most pairs from the table alone; only strings sharing their first 16 bytes
        // are read, and the order equals CL_CompareStringElements.
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return CL_CompareStringElements(*a.string, *b.string) < 0;
    });
    for (long k = 0; k < n; k++)
        slots.At<CL_String*>(low + k) = table[k].string;
    delete[] table;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Named sequences

template class CL_Sequence<CL_String>;
// With the CL_String line above, explicit instantiations compile every member of these sequence
// types here.
template class CL_Sequence<long>;
template class CL_Sequence<CL_Object*>;

CL_StringSequence::CL_StringSequence(long n) : CL_Sequence<CL_String>(n) {}

CL_StringSequence::CL_StringSequence(const CL_String* data, long n)
    : CL_Sequence<CL_String>(data, n) {}

CL_StringSequence::CL_StringSequence(const char* const* data, long n) {
    if (data == nullptr)
        return;
    if (n < 0) {
        // A negative n means data ends at a null entry, which is counted but not copied.
        n = 0;
        while (data[n] != nullptr)
            n++;
    }
    if (!Reserve(n))
        return;
    for (long i = 0; i < n; i++) {
        // Each string is built in place before count grows, so count covers only constructed
        // strings; the first failure stops the copy and keeps those made so far.
        if (!Rules::MakeDefault(SlotAt(count)))
            break;
        count++;
        Item(i) = data[i];
    }
}

CL_StringSequence::CL_StringSequence(const CL_StringSequence& s) : CL_Sequence<CL_String>(s) {}

CL_StringSequence::~CL_StringSequence() = default;

CL_StringSequence& CL_StringSequence::operator=(const CL_StringSequence& s) {
    CL_Sequence<CL_String>::operator=(s);
    return *this;
}

const char* CL_StringSequence::ClassName() const {
    return "CL_StringSequence";
}

long CL_StringSequence::ClassId() const {
    return 25;
}

bool CL_StringSequence::ReadFrom(CL_Stream& s) {
    // The flag is true only when the dynamic type is exactly CL_StringSequence, not a derived
    // class.
    return ReadStoredForm(s, typeid(*this) == typeid(CL_StringSequence));
}

bool CL_StringSequence::WriteTo(CL_Stream& s) const {
    return WriteStoredForm(s, typeid(*this) == typeid(CL_StringSequence));
}

CL_IntegerSequence::CL_IntegerSequence(long n) : CL_Sequence<long>(n) {}

CL_IntegerSequence::CL_IntegerSequence(const long* data, short n) {
    if (data == nullptr)
        return;
    // Null data or n <= 0 leaves the sequence empty.
    for (short i = 0; i < n; i++)
        Add(data[i]);
}

CL_IntegerSequence::CL_IntegerSequence(const CL_IntegerSequence& s) : CL_Sequence<long>(s) {}

CL_IntegerSequence::~CL_IntegerSequence() = default;

CL_IntegerSequence& CL_IntegerSequence::operator=(const CL_IntegerSequence& s) {
    CL_Sequence<long>::operator=(s);
    return *this;
}

const char* CL_IntegerSequence::ClassName() const {
    return "CL_IntegerSequence";
}

long CL_IntegerSequence::ClassId() const {
    return 23;
}

CL_Object* CL_IntegerSequence::Clone() const {
    return new (std::nothrow) CL_IntegerSequence(*this);
}

bool CL_IntegerSequence::ReadFrom(CL_Stream& s) {
    return ReadStoredForm(s, typeid(*this) == typeid(CL_IntegerSequence));
}

bool CL_IntegerSequence::WriteTo(CL_Stream& s) const {
    return WriteStoredForm(s, typeid(*this) == typeid(CL_IntegerSequence));
}

CL_ObjectSequence::CL_ObjectSequence(long n, CL_ObjectBuilder* b)
    : CL_Sequence<CL_Object*>(n), builder(b) {}

CL_ObjectSequence::CL_ObjectSequence(const CL_ObjectSequence& s)
    : CL_Sequence<CL_Object*>(s), builder(s.builder) {}

CL_ObjectSequence::~CL_ObjectSequence() = default;

CL_ObjectSequence& CL_ObjectSequence::operator=(const CL_ObjectSequence& s) {
    CL_Sequence<CL_Object*>::operator=(s);
    return *this;
}

const char* CL_ObjectSequence::ClassName() const {
    return "CL_ObjectSequence";
}

long CL_ObjectSequence::ClassId() const {
    return 24;
}

bool CL_ObjectSequence::ReadElement(CL_Stream& s, long i) {
    if (storage == nullptr || i < 0 || i >= count)
        return false;
    if (builder == nullptr)
        return CL_Sequence<CL_Object*>::ReadElement(s, i);
    // The builder reads and allocates the element; a null result makes the read fail.
    Item(i) = builder->BuildFrom(s);
    return Item(i) != nullptr;
}

void CL_ObjectSequence::DestroyContents() {
    // A refusing pre-change client leaves every element in place.
    if (storage == nullptr || !ApproveChange())
        return;
    for (long i = 0; i < count; i++) {
        // Objects are deleted and slots nulled before count drops and clients run, so clients see
        // an empty sequence.
        delete Item(i);
        Item(i) = nullptr;
    }
    count = 0;
    NotifyClients();
}
