#ifndef KOVA_BASE_SEQUENCE_H
#define KOVA_BASE_SEQUENCE_H

// CL_Sequence<T>: the indexable dynamic array of the library. Elements live in pointer-sized
// slots of a segmented array; scalar elements (integers, pointers) sit in the slot itself,
// every other element type as a heap copy that the sequence owns. Every modifying operation
// follows the change protocol (ApproveChange before, NotifyClients after).
//
// The named classes CL_StringSequence, CL_IntegerSequence and CL_ObjectSequence derive from
// three instances. The operations that take element positions as a CL_IntegerSet are defined
// in base/set.h, which this header includes at its end.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "base/object.h"
#include "base/stream.h"

class CL_IntegerSet;
class CL_Stream;
class CL_String;

/// Slot storage of a sequence: a table of segments of up to 8192 pointer-sized slots. Every
/// segment but the last is full; the last holds a power of two between 8 and 8192 slots, so
/// appending never copies more than the last partial segment.
class CL_SegmentedArray {
public:
    /// Slots in a full segment.
    static constexpr long SegmentSlots = 8192;
    /// Slot index >> SegmentShift is the segment.
    static constexpr int SegmentShift = 13;
    /// Slot index & SlotMask is the slot within its segment.
    static constexpr long SlotMask = SegmentSlots - 1;
    /// Bytes in a slot.
    static constexpr long SlotSize = sizeof(void*);
    /// The segment count is a signed 16-bit number, which bounds the number of slots.
    static constexpr long MaxSlots = 32767L * SegmentSlots;

    /// An entry of the segment table.
    struct Segment {
        short count; // slots in this segment
        void* slots;
    };

    /// No storage until Create().
    CL_SegmentedArray() = default;
    ~CL_SegmentedArray();
    CL_SegmentedArray(const CL_SegmentedArray&) = delete;
    CL_SegmentedArray& operator=(const CL_SegmentedArray&) = delete;

    /// Makes the storage for an initial size (raised to at least 8); false when out of memory.
    bool Create(long initial);
    /// Makes room for n slots; small shrinks keep the storage as it is. On failure the storage
    /// keeps what it had.
    bool Resize(long n) {
        if (Fits(n))
            return true;
        return ResizeStorage(n);
    }
    /// True when the storage is right for n slots as it stands: room for them, and less than a
    /// segment to spare (more is given back by Resize).
    bool Fits(long n) const { return capacity >= n && capacity - n < SegmentSlots; }

    /// Number of slots the storage holds.
    long Capacity() const { return capacity; }
    /// Number of segments in the table.
    short SegmentCount() const { return segments; }
    /// Slots in segment k; 0 for a k outside the table.
    short SegmentSize(short k) const { return k >= 0 && k < segments ? table[k].count : 0; }

    /// Slot i, seen as an object of the slot type S (pointer-sized).
    template <class S> S& At(long i) {
        static_assert(sizeof(S) == SlotSize);
        return static_cast<S*>(table[i >> SegmentShift].slots)[i & SlotMask];
    }
    /// Slot i, read-only.
    template <class S> const S& At(long i) const {
        static_assert(sizeof(S) == SlotSize);
        return static_cast<const S*>(table[i >> SegmentShift].slots)[i & SlotMask];
    }
    /// The first slot of the segment holding slot i.
    template <class S> S* SegmentStart(long i) {
        static_assert(sizeof(S) == SlotSize);
        return static_cast<S*>(table[i >> SegmentShift].slots);
    }
    /// The address of slot i.
    void* SlotAddress(long i) {
        return static_cast<char*>(table[i >> SegmentShift].slots) + (i & SlotMask) * SlotSize;
    }

    /// The append range: a run of slots inside one segment, from a position where the storage
    /// fit one more slot as it stands (so it fits every count up to the run's end). Remembered
    /// by the sequence after an append that went the long way, forgotten by every change of the
    /// storage; appends in a row then need neither the segment table nor the size checks.
    void RememberAppendRange(long first);
    /// Slot i lies in the append range.
    bool InAppendRange(int32_t i) const {
        return static_cast<uint32_t>(i - runFirst) < static_cast<uint32_t>(runLimit - runFirst);
    }
    /// Slot i of the append range (only for InAppendRange(i)).
    template <class S> S& AppendSlot(long i) {
        static_assert(sizeof(S) == SlotSize);
        return static_cast<S*>(runStart)[i & SlotMask];
    }

    /// Moves n slots from position from to position to (the ranges may overlap); both ranges
    /// must lie inside the capacity.
    void MoveSlots(long from, long to, long n);
    /// Sets n slots from position at to all-zero bytes.
    void ClearSlots(long at, long n);

private:
    bool ResizeStorage(long n);

    Segment* table = nullptr;
    short segments = 0;
    int32_t capacity = 0;
    /// The append range: slots runFirst..runLimit-1, in the segment that starts at runStart.
    void* runStart = nullptr;
    int32_t runFirst = 0;
    int32_t runLimit = 0;
};

/// Built with a builder to read the members of an object sequence or object set from a stream.
class CL_ObjectBuilder {
public:
    /// Builders are deleted through this interface.
    virtual ~CL_ObjectBuilder() = default;
    /// A new object read from the stream, or null.
    virtual CL_Object* BuildFrom(CL_Stream& s) = 0;
};

/// The element comparison of strings: bytewise on unsigned characters.
short CL_CompareStringElements(const CL_String& a, const CL_String& b);
/// Sorts the string slots low..high by CL_CompareStringElements through a table of each
/// string's first bytes; false (nothing moved) when the table cannot be made.
bool CL_SortStringSlots(CL_SegmentedArray& slots, long low, long high);

/// The element rules of an instance: what a slot holds, the default element, release, the
/// element comparison (-1, 0 or 1) and the size of the element's stored form.
template <class T> struct CL_ElementRules {
    static constexpr bool InSlot = [] {
        if constexpr (std::is_scalar_v<T>)
            return sizeof(T) == sizeof(void*);
        else
            return false;
    }();
    using Slot = std::conditional_t<InSlot, T, T*>;

    static T& Ref(Slot& s) {
        if constexpr (InSlot)
            return s;
        else
            return *s;
    }
    static const T& Ref(const Slot& s) {
        if constexpr (InSlot)
            return s;
        else
            return *s;
    }
    /// Fills an unused slot with a copy of v; false when the copy cannot be made.
    static bool Make(Slot& s, const T& v) {
        if constexpr (InSlot) {
            s = v;
            return true;
        } else {
            s = new (std::nothrow) T(v);
            return s != nullptr;
        }
    }
    static bool MakeDefault(Slot& s) {
        if constexpr (InSlot) {
            s = T();
            return true;
        } else {
            s = new (std::nothrow) T();
            return s != nullptr;
        }
    }
    static void Release(Slot& s) {
        if constexpr (!InSlot) {
            delete s;
            s = nullptr;
        }
    }
    static short Compare(const T& a, const T& b) {
        if constexpr (std::is_pointer_v<T>) {
            using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
            if constexpr (std::is_base_of_v<CL_Object, Pointee>) {
                if (a != nullptr && b != nullptr && a->ClassId() == b->ClassId()) {
                    short r = a->Compare(*b);
                    return r < 0 ? -1 : (r > 0 ? 1 : 0);
                }
            }
            // Pointers of different classes are ordered by address.
            auto x = reinterpret_cast<intptr_t>(a);
            auto y = reinterpret_cast<intptr_t>(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        } else if constexpr (std::is_scalar_v<T>) {
            return a < b ? -1 : (b < a ? 1 : 0);
        } else if constexpr (std::is_same_v<T, CL_String>) {
            return CL_CompareStringElements(a, b);
        } else {
            short r = a.Compare(b);
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
    }
    static long StoredSize(const T& v) {
        if constexpr (std::is_pointer_v<T>) {
            return v != nullptr ? v->StorableSize() : 0;
        } else if constexpr (std::is_scalar_v<T>) {
            return 4;
        } else {
            return v.StorableSize();
        }
    }
    /// The fewest bytes one stored element can take: stored counts beyond the bytes left are
    /// refused before anything is allocated.
    static constexpr long MinStoredSize() {
        if constexpr (std::is_pointer_v<T>)
            return 2; // a null record is its flag alone
        else if constexpr (std::is_scalar_v<T>)
            return 4;
        else if constexpr (std::is_same_v<T, CL_String>)
            return 9; // class identifier, byte count and the terminating NUL
        else
            return 4; // at least the class identifier
    }
    /// Integers as 4 bytes, pointers as object records, objects in their own stored form.
    static bool WriteStored(CL_Stream& s, const T& v) {
        if constexpr (std::is_pointer_v<T>) {
            return s.Write(static_cast<const CL_Object*>(v));
        } else if constexpr (std::is_scalar_v<T>) {
            return s.WriteInt32(static_cast<int32_t>(v));
        } else if constexpr (requires { v.WriteTo(s); }) {
            return v.WriteTo(s);
        } else {
            return false; // an element type without a stored form
        }
    }
    static bool ReadStored(CL_Stream& s, T& v) {
        if constexpr (std::is_same_v<T, CL_Object*>) {
            return s.Read(v);
        } else if constexpr (std::is_pointer_v<T>) {
            CL_Object* p = nullptr;
            if (!s.Read(p))
                return false;
            v = dynamic_cast<T>(p);
            return p == nullptr || v != nullptr;
        } else if constexpr (std::is_scalar_v<T>) {
            int32_t x;
            if (!s.ReadInt32(x))
                return false;
            v = static_cast<T>(x);
            return true;
        } else if constexpr (requires { v.ReadFrom(s); }) {
            return v.ReadFrom(s);
        } else {
            return false;
        }
    }
};

template <class T> class CL_Sequence : public CL_Object {
public:
    using Rules = CL_ElementRules<T>;
    using Slot = typename Rules::Slot;

    /// n default elements (a negative n gives none), storage for at least 8.
    explicit CL_Sequence(long n = 0);
    /// Copies of the first count elements of data.
    CL_Sequence(const T* data, long count);
    /// Copies of the elements of s.
    CL_Sequence(const CL_Sequence& s);
    ~CL_Sequence() override;

    const char* ClassName() const override { return "CL_Sequence"; } // 1
    long ClassId() const override { return 22; }                     // 2
    CL_Object* Clone() const override;                               // 3
    CL_Sequence& operator=(const CL_Object& o) override;             // 13
    long StorableSize() const override;                              // 17
    bool ReadFrom(CL_Stream& s) override;                            // 18
    bool WriteTo(CL_Stream& s) const override;                       // 19

    /// Checked access: out of range gives a warning and a dummy element.
    virtual T& operator[](long i); // 20
    /// No check at all; only for positions 0..Length()-1.
    virtual T& UncheckedItem(long i); // 21
    /// Inserts v after position after (-1: at the front).
    virtual bool Insert(const T& v, long after); // 22
    /// Inserts v before the first element not less than v; its position, or -1.
    virtual long InsertInOrder(const T& v); // 23
    /// Appends v; its position, or -1.
    virtual long Add(const T& v); // 24
    /// Removes and returns the element at i; the default element when there is none.
    virtual T Remove(long i); // 25
    /// Removes and returns the first element; the default element when empty.
    virtual T RemoveFirst(); // 26
    /// Removes and returns the last element; the default element when empty.
    virtual T RemoveLast(); // 27
    /// Replaces the elements with copies of those of s.
    virtual CL_Sequence& operator=(const CL_Sequence& s); // 28
    /// Appends copies of the elements of s (s may be this sequence).
    virtual CL_Sequence& operator+=(const CL_Sequence& s); // 29
    /// Removes the elements at the given positions (positions outside the sequence are ignored).
    virtual void Remove(const CL_IntegerSet& positions); // 30
    /// Moves the elements at the given positions, in increasing order, to the end of target.
    virtual long MoveElements(const CL_IntegerSet& positions, CL_Sequence& target); // 31
    /// Cuts to n elements or extends with default elements.
    virtual bool SetSize(long n); // 32
    /// Removes every element.
    virtual void Clear(); // 33
    /// Inserts n default elements at position at (0 <= at <= Length(), n >= 0).
    virtual bool OpenGap(long at, long n); // 34
    /// Removes the n elements before position end (0 < end <= Length(), 0 <= n <= end).
    virtual bool RemoveBefore(long end, long n); // 35
    /// Sorts positions start..start+n-1 (cut at the last element); true if anything moved.
    virtual bool Sort(long start = 0, long n = LONG_MAX); // 36
    /// No element is greater than the one after it.
    virtual bool IsSorted() const; // 37
    /// Sorts positions low..high inclusive; true if anything moved.
    virtual bool SortRange(long low, long high); // 38
    /// Reads the stored form of element i (0 <= i < Length()) from s.
    virtual bool ReadElement(CL_Stream& s, long i); // 39
    /// Writes the stored form of element i (0 <= i < Length()) to s.
    virtual bool WriteElement(CL_Stream& s, long i) const; // 40
    /// The element comparison: -1, 0 or 1.
    virtual short CompareElements(const T& a, const T& b) const; // 41

    /// Binary search on a sorted sequence. True with the position of the first equal element;
    /// otherwise false with the position of the last element less than v (-1 if none).
    bool Locate(const T& v, long& position) const;
    /// Removes the elements at the given positions and returns them as a new sequence.
    CL_Sequence Extract(const CL_IntegerSet& positions);
    /// Number of elements.
    long Length() const { return count; }
    /// Number of slots the storage holds (0 without storage).
    long Capacity() const { return storage != nullptr ? storage->Capacity() : 0; }
    /// The slot storage; null when it could not be made.
    const CL_SegmentedArray* Storage() const { return storage; }

    /// The element that stands in for a missing one, reset to the default element.
    static T& DummyElement();

protected:
    // The stored form. With plain set, the class stores its elements by the element rules
    // (it overrides neither ReadElement nor WriteElement), so integers and strings move in
    // runs of many elements per raw transfer instead of one element call each.
    bool WriteStoredForm(CL_Stream& s, bool plain) const;
    bool ReadStoredForm(CL_Stream& s, bool plain);
    // The runs: the elements written, or the number of elements read.
    bool WriteElementRuns(CL_Stream& s) const;
    long ReadIntegerRuns(CL_Stream& s);

    Slot& SlotAt(long i) { return storage->template At<Slot>(i); }
    const Slot& SlotAt(long i) const { return storage->template At<Slot>(i); }
    T& Item(long i) { return Rules::Ref(SlotAt(i)); }
    const T& Item(long i) const { return Rules::Ref(SlotAt(i)); }
    /// The pieces of the modifying operations, without the change protocol.
    bool PlaceAt(long at, const T& v);
    bool OpenGapRaw(long at, long n);
    void RemoveRaw(long end, long n);
    void ReleaseFrom(long from);
    bool AppendRaw(const T& v);
    /// Add's way, after the approval, when the slot lies outside the append range. Out of line,
    /// so that the common case a caller's loop inlines is a few instructions; slot-sized
    /// elements come by value, so that the caller's variable can stay in a register.
    [[gnu::noinline]] long AddOutsideRange(std::conditional_t<Rules::InSlot, T, const T&> v);
    bool Reserve(long n) {
        return storage != nullptr && n <= CL_SegmentedArray::MaxSlots && storage->Resize(n);
    }

    CL_SegmentedArray* storage = nullptr;
    /// 32 bits, which also tells the compiler that storing a long element cannot change it.
    int32_t count = 0;

private:
    template <class> friend class CL_Set;
    template <class> friend class CL_Sequence;

    /// A slot position that steps one slot at a time, finding the next segment only when it
    /// crosses into it. Positions outside the storage are never dereferenced.
    struct SlotCursor {
        SlotCursor(CL_SegmentedArray* s, long k) : storage(s) { Seek(k); }
        void Seek(long k) {
            i = k;
            if (k < 0 || k >= storage->Capacity()) {
                p = first = last = nullptr;
                return;
            }
            first = storage->template SegmentStart<Slot>(k);
            last = first +
                   (storage->SegmentSize(static_cast<short>(k >> CL_SegmentedArray::SegmentShift)) -
                    1);
            p = first + (k & CL_SegmentedArray::SlotMask);
        }
        void Next() {
            if (p == last)
                Seek(i + 1);
            else {
                ++p;
                ++i;
            }
        }
        void Prev() {
            if (p == first)
                Seek(i - 1);
            else {
                --p;
                --i;
            }
        }
        CL_SegmentedArray* storage;
        long i;
        Slot* p;
        Slot* first;
        Slot* last;
    };

    /// The sorting algorithm without the already-sorted test.
    bool SortSlots(long low, long high);
    void SwapSlots(long i, long j) {
        Slot& a = SlotAt(i);
        Slot& b = SlotAt(j);
        Slot t = a;
        a = b;
        b = t;
    }
    short CompareAt(long i, long j) const { return Rules::Compare(Item(i), Item(j)); }
    void HeapSort(long low, long high);
    void SiftDown(long low, long root, long n);
};

/// Strings: the result of CL_String::Split.
class CL_StringSequence : public CL_Sequence<CL_String> {
public:
    /// n empty strings.
    explicit CL_StringSequence(long n = 0);
    /// Copies of the first count strings of data.
    CL_StringSequence(const CL_String* data, long count);
    /// Copies of C strings; a negative count takes the entries up to the first null one.
    CL_StringSequence(const char* const* data, long count);
    /// Copies of the strings of s.
    CL_StringSequence(const CL_StringSequence& s);
    ~CL_StringSequence() override;

    using CL_Sequence<CL_String>::operator=;
    /// Replaces the strings with copies of those of s.
    CL_StringSequence& operator=(const CL_StringSequence& s);

    const char* ClassName() const override;
    long ClassId() const override;
    bool ReadFrom(CL_Stream& s) override;
    bool WriteTo(CL_Stream& s) const override;
};

/// 32-bit integers.
class CL_IntegerSequence : public CL_Sequence<long> {
public:
    /// n zeros.
    explicit CL_IntegerSequence(long n = 0);
    /// Each of the first count values appended with Add.
    CL_IntegerSequence(const long* data, short count);
    /// The values of s.
    CL_IntegerSequence(const CL_IntegerSequence& s);
    ~CL_IntegerSequence() override;

    using CL_Sequence<long>::operator=;
    /// Replaces the values with those of s.
    CL_IntegerSequence& operator=(const CL_IntegerSequence& s);

    const char* ClassName() const override;
    long ClassId() const override;
    CL_Object* Clone() const override;
    bool ReadFrom(CL_Stream& s) override;
    bool WriteTo(CL_Stream& s) const override;
};

/// Pointers to objects, not owned (DestroyContents deletes them on request).
class CL_ObjectSequence : public CL_Sequence<CL_Object*> {
public:
    /// n null pointers; builder (if any) makes the objects read from a stream.
    explicit CL_ObjectSequence(long n = 0, CL_ObjectBuilder* builder = nullptr);
    /// The copy shares the builder.
    CL_ObjectSequence(const CL_ObjectSequence& s);
    ~CL_ObjectSequence() override;

    using CL_Sequence<CL_Object*>::operator=;
    /// Replaces the pointers with those of s.
    CL_ObjectSequence& operator=(const CL_ObjectSequence& s);

    const char* ClassName() const override;
    long ClassId() const override;
    bool ReadElement(CL_Stream& s, long i) override;

    /// Deletes every object pointed to and empties the sequence (the storage is kept).
    void DestroyContents();
    /// The builder for reading; null for none.
    CL_ObjectBuilder* Builder() const { return builder; }

private:
    CL_ObjectBuilder* builder;
};

// ---------------------------------------------------------------------------------------------
// Template definitions.

template <class T> T& CL_Sequence<T>::DummyElement() {
    static T dummy{};
    dummy = T();
    return dummy;
}

template <class T> CL_Sequence<T>::CL_Sequence(long n) {
    if (n < 0)
        n = 0;
    storage = new (std::nothrow) CL_SegmentedArray;
    if (storage == nullptr)
        return;
    if (n > CL_SegmentedArray::MaxSlots || !storage->Create(n)) {
        delete storage;
        storage = nullptr;
        return;
    }
    while (count < n && Rules::MakeDefault(SlotAt(count)))
        count++;
}

template <class T> CL_Sequence<T>::CL_Sequence(const T* data, long n) : CL_Sequence(0) {
    if (data == nullptr || n <= 0 || !Reserve(n))
        return;
    while (count < n && Rules::Make(SlotAt(count), data[count]))
        count++;
}

template <class T> CL_Sequence<T>::CL_Sequence(const CL_Sequence& s) : CL_Sequence(0) {
    CL_Sequence::operator=(s);
}

template <class T> CL_Sequence<T>::~CL_Sequence() {
    if (storage != nullptr) {
        ReleaseFrom(0);
        delete storage;
    }
}

template <class T> CL_Object* CL_Sequence<T>::Clone() const {
    return new (std::nothrow) CL_Sequence<T>(*this);
}

template <class T> CL_Sequence<T>& CL_Sequence<T>::operator=(const CL_Object& o) {
    if (!CheckClass(o, "CL_Sequence::op="))
        return *this;
    // Every instance reports the same class identifier, so the element type is checked too.
    const auto* s = dynamic_cast<const CL_Sequence<T>*>(&o);
    if (s == nullptr) {
        ReportWarning("%s: Invalid class '%s'", "CL_Sequence::op=", o.ClassName());
        return *this;
    }
    return operator=(*s);
}

template <class T> long CL_Sequence<T>::StorableSize() const {
    long size = 8;
    for (long i = 0; i < count; i++)
        size += Rules::StoredSize(Item(i));
    return size;
}

template <class T> bool CL_Sequence<T>::ReadFrom(CL_Stream& s) {
    return ReadStoredForm(s, typeid(*this) == typeid(CL_Sequence));
}

template <class T> bool CL_Sequence<T>::ReadStoredForm(CL_Stream& s, bool plain) {
    if (storage == nullptr || !ApproveChange() || !ReadAndCheckClassId(s))
        return false;
    int32_t m;
    if (!s.ReadInt32(m) || m < 0 || m > CL_SegmentedArray::MaxSlots ||
        m > s.Remaining() / Rules::MinStoredSize())
        return false;
    // Room first, so that a failed allocation leaves the elements as they were.
    if (m > count) {
        if (!Reserve(m))
            return false;
        long old = count;
        while (count < m && Rules::MakeDefault(SlotAt(count)))
            count++;
        if (count < m) {
            ReleaseFrom(old);
            count = old;
            storage->Resize(count);
            return false;
        }
    } else if (m < count) {
        ReleaseFrom(m);
        storage->ClearSlots(m, count - m);
        count = m;
        storage->Resize(m);
    }
    // The elements already there are read into in place, which spares an allocation each.
    bool runs = false;
    if constexpr (std::is_scalar_v<T> && !std::is_pointer_v<T>)
        runs = plain;
    long i = 0;
    if (runs) {
        i = ReadIntegerRuns(s);
    } else {
        while (i < count && ReadElement(s, i))
            i++;
    }
    bool ok = i == count;
    // A failed read leaves the elements read so far followed by default elements.
    for (; i < count; i++)
        Item(i) = T();
    NotifyClients();
    return ok;
}

template <class T> bool CL_Sequence<T>::WriteTo(CL_Stream& s) const {
    return WriteStoredForm(s, typeid(*this) == typeid(CL_Sequence));
}

template <class T> bool CL_Sequence<T>::WriteStoredForm(CL_Stream& s, bool plain) const {
    if (storage == nullptr)
        return false;
    if constexpr ((std::is_scalar_v<T> && !std::is_pointer_v<T>) || std::is_same_v<T, CL_String>) {
        if (plain)
            return WriteElementRuns(s);
    }
    if (!s.WriteInt32(static_cast<int32_t>(ClassId())) ||
        !s.WriteInt32(static_cast<int32_t>(count)))
        return false;
    for (long i = 0; i < count; i++) {
        if (!WriteElement(s, i))
            return false;
    }
    return true;
}

template <class T> bool CL_Sequence<T>::WriteElementRuns(CL_Stream& s) const {
    CL_StreamWriteRun run(s);
    unsigned char* head = run.Room(8);
    CL_Stream::PutInt32(head, static_cast<int32_t>(ClassId()));
    CL_Stream::PutInt32(head + 4, static_cast<int32_t>(count));
    for (long i = 0; i < count; i++) {
        const T& v = Item(i);
        if constexpr (std::is_same_v<T, CL_String>) {
            // A string's own stored form: identifier, byte count, the text and its NUL.
            const long n = v.Length() + 1;
            if (8 + n > CL_StreamWriteRun::Capacity) {
                if (!run.Flush() || !v.WriteTo(s))
                    return false;
                continue;
            }
            unsigned char* p = run.Room(8 + n);
            if (p == nullptr)
                return false;
            CL_Stream::PutInt32(p, static_cast<int32_t>(v.CL_String::ClassId()));
            CL_Stream::PutInt32(p + 4, static_cast<int32_t>(n));
            std::memcpy(p + 8, v.Text(), static_cast<size_t>(n));
        } else if constexpr (std::is_scalar_v<T> && !std::is_pointer_v<T>) {
            unsigned char* p = run.Room(4);
            if (p == nullptr)
                return false;
            CL_Stream::PutInt32(p, static_cast<int32_t>(v));
        } else {
            return false; // only integers and strings move in runs
        }
    }
    return run.Flush();
}

template <class T> long CL_Sequence<T>::ReadIntegerRuns(CL_Stream& s) {
    // A short read leaves the stream where reading number by number would have: after every
    // byte there was.
    long i = 0;
    if constexpr (std::is_scalar_v<T> && !std::is_pointer_v<T>) {
        unsigned char run[4096];
        while (i < count) {
            const long want = std::min(count - i, static_cast<long>(sizeof run / 4)) * 4;
            const long got = s.Read(run, want);
            for (long k = 0; k + 4 <= got; k += 4)
                Item(i++) = static_cast<T>(CL_Stream::GetInt32(run + k));
            if (got != want)
                break;
        }
    }
    return i;
}

template <class T> T& CL_Sequence<T>::operator[](long i) {
    if (storage == nullptr)
        return DummyElement();
    if (i < 0 || i >= count) {
        ReportWarning("CL_Sequence::op[]: index %ld out of range 0..%ld", i, Length() - 1);
        return DummyElement();
    }
    return Item(i);
}

template <class T> T& CL_Sequence<T>::UncheckedItem(long i) {
    return Item(i);
}

template <class T> bool CL_Sequence<T>::PlaceAt(long at, const T& v) {
    if (at == count)
        return AppendRaw(v);
    if (!OpenGapRaw(at, 1))
        return false;
    Item(at) = v;
    return true;
}

template <class T> bool CL_Sequence<T>::AppendRaw(const T& v) {
    if (!Reserve(count + 1) || !Rules::Make(SlotAt(count), v))
        return false;
    count++;
    return true;
}

template <class T> bool CL_Sequence<T>::OpenGapRaw(long at, long n) {
    if (n > CL_SegmentedArray::MaxSlots - count || !Reserve(count + n))
        return false;
    storage->MoveSlots(at, at + n, count - at);
    long made = 0;
    while (made < n && Rules::MakeDefault(SlotAt(at + made)))
        made++;
    if (made < n) {
        // Out of memory for the default elements: close the gap again.
        for (long k = 0; k < made; k++)
            Rules::Release(SlotAt(at + k));
        storage->MoveSlots(at + n, at, count - at);
        storage->Resize(count);
        return false;
    }
    count += n;
    return true;
}

template <class T> void CL_Sequence<T>::RemoveRaw(long end, long n) {
    for (long k = end - n; k < end; k++)
        Rules::Release(SlotAt(k));
    storage->MoveSlots(end, end - n, count - end);
    storage->ClearSlots(count - n, n);
    count -= n;
    storage->Resize(count);
}

template <class T> void CL_Sequence<T>::ReleaseFrom(long from) {
    for (long k = from; k < count; k++)
        Rules::Release(SlotAt(k));
}

template <class T> bool CL_Sequence<T>::Insert(const T& v, long after) {
    if (storage == nullptr || !ApproveChange())
        return false;
    if (after < -1 || after >= count)
        return false;
    // Appending is the common case and stays small enough to be inlined.
    if (after == count - 1 ? !AppendRaw(v) : !PlaceAt(after + 1, v))
        return false;
    NotifyClients();
    return true;
}

template <class T> long CL_Sequence<T>::InsertInOrder(const T& v) {
    if (storage == nullptr || !ApproveChange())
        return -1;
    // A scan, not a binary search, so that the place is also well defined when the sequence
    // is not sorted.
    long at = 0;
    while (at < count && Rules::Compare(Item(at), v) < 0)
        at++;
    if (!PlaceAt(at, v))
        return -1;
    NotifyClients();
    return at;
}

template <class T> long CL_Sequence<T>::Add(const T& v) {
    if (storage == nullptr || !ApproveChange()) [[unlikely]]
        return -1;
    const int32_t at = count;
    // The common case: the slot lies in the storage's append range, so neither the reserve
    // step nor the segment table is needed.
    if (!storage->InAppendRange(at)) [[unlikely]]
        return AddOutsideRange(v);
    if (!Rules::Make(storage->template AppendSlot<Slot>(at), v)) [[unlikely]]
        return -1;
    count = at + 1;
    NotifyClients();
    return at;
}

template <class T>
long CL_Sequence<T>::AddOutsideRange(std::conditional_t<Rules::InSlot, T, const T&> v) {
    const long at = count;
    if (!AppendRaw(v))
        return -1;
    storage->RememberAppendRange(count);
    NotifyClients();
    return at;
}

template <class T> T CL_Sequence<T>::Remove(long i) {
    if (storage == nullptr || i < 0 || i >= count || !ApproveChange())
        return T();
    T result(Item(i));
    RemoveRaw(i + 1, 1);
    NotifyClients();
    return result;
}

template <class T> T CL_Sequence<T>::RemoveFirst() {
    if (count == 0)
        return T();
    return Remove(0);
}

template <class T> T CL_Sequence<T>::RemoveLast() {
    if (count == 0)
        return T();
    return Remove(count - 1);
}

template <class T> CL_Sequence<T>& CL_Sequence<T>::operator=(const CL_Sequence& s) {
    if (&s == this || storage == nullptr || !ApproveChange())
        return *this;
    long n = s.count;
    if (n > count && !Reserve(n))
        return *this;
    ReleaseFrom(0);
    count = 0;
    while (count < n && Rules::Make(SlotAt(count), s.Item(count)))
        count++;
    storage->Resize(count);
    NotifyClients();
    return *this;
}

template <class T> CL_Sequence<T>& CL_Sequence<T>::operator+=(const CL_Sequence& s) {
    if (storage == nullptr || !ApproveChange())
        return *this;
    long n = s.count;
    if (n <= CL_SegmentedArray::MaxSlots - count && Reserve(count + n)) {
        // The other sequence may be this one: its first n elements are read by position.
        for (long k = 0; k < n; k++) {
            if (!Rules::Make(SlotAt(count), s.Item(k)))
                break;
            count++;
        }
    }
    NotifyClients();
    return *this;
}

template <class T> bool CL_Sequence<T>::SetSize(long n) {
    if (storage == nullptr || n < 0 || n > CL_SegmentedArray::MaxSlots || !ApproveChange())
        return false;
    if (n == count)
        return true;
    if (n > count) {
        if (!Reserve(n))
            return false;
        long old = count;
        while (count < n && Rules::MakeDefault(SlotAt(count)))
            count++;
        if (count < n) {
            ReleaseFrom(old);
            count = old;
            storage->Resize(count);
            return false;
        }
    } else {
        ReleaseFrom(n);
        storage->ClearSlots(n, count - n);
        count = n;
        storage->Resize(n);
    }
    NotifyClients();
    return true;
}

template <class T> void CL_Sequence<T>::Clear() {
    if (storage == nullptr || !ApproveChange())
        return;
    ReleaseFrom(0);
    storage->ClearSlots(0, count);
    count = 0;
    storage->Resize(0);
    NotifyClients();
}

template <class T> bool CL_Sequence<T>::OpenGap(long at, long n) {
    if (storage == nullptr || at < 0 || at > count || n < 0 || !ApproveChange())
        return false;
    if (!OpenGapRaw(at, n))
        return false;
    NotifyClients();
    return true;
}

template <class T> bool CL_Sequence<T>::RemoveBefore(long end, long n) {
    if (storage == nullptr || end <= 0 || end > count || n < 0 || n > end || !ApproveChange())
        return false;
    RemoveRaw(end, n);
    NotifyClients();
    return true;
}

template <class T> bool CL_Sequence<T>::Sort(long start, long n) {
    if (storage == nullptr || !ApproveChange())
        return false;
    if (start < 0 || start >= count)
        return false;
    long high = n > count - start ? count - 1 : start + n - 1;
    if (!SortRange(start, high))
        return false;
    NotifyClients();
    return true;
}

template <class T> bool CL_Sequence<T>::IsSorted() const {
    for (long i = 1; i < count; i++)
        if (CompareAt(i - 1, i) > 0)
            return false;
    return true;
}

template <class T> bool CL_Sequence<T>::SortRange(long low, long high) {
    if (storage == nullptr)
        return false;
    if (low < 0)
        low = 0;
    if (high >= count)
        high = count - 1;
    bool sorted = true;
    for (long i = low; i < high && sorted; i++)
        sorted = CompareAt(i, i + 1) <= 0;
    if (sorted)
        return false;
    // A strictly descending range is reversed in one pass; on other input this test stops at
    // the first pair in order.
    bool descending = true;
    for (long i = low; i < high && descending; i++)
        descending = CompareAt(i, i + 1) > 0;
    if (descending) {
        for (long i = low, j = high; i < j; i++, j--)
            SwapSlots(i, j);
        return true;
    }
    return SortSlots(low, high);
}

/// Quicksort on slot exchanges: median-of-three (ninther on large ranges) pivot, a three-way
/// partition so that runs of equal elements are settled in one pass, recursion into the smaller
/// side through SortRange, and heapsort once the partitions stop shrinking, so that no input
/// takes quadratic time.
template <class T> bool CL_Sequence<T>::SortSlots(long low, long high) {
    // A comparison of two strings reaches two blocks; a table of their first bytes, sorted in
    // one piece, reaches the strings only for ties. Without room for it, the slots are sorted.
    if constexpr (std::is_same_v<T, CL_String>) {
        if (high - low >= 16 && CL_SortStringSlots(*storage, low, high))
            return true;
    }
    int budget = 0;
    for (long n = high - low + 1; n > 1; n >>= 1)
        budget += 2;
    while (low < high) {
        long n = high - low + 1;
        if (n <= 16) {
            // Insertion sort by adjacent exchanges for short ranges, on the slots directly when
            // the range lies in one segment.
            if ((low >> CL_SegmentedArray::SegmentShift) ==
                (high >> CL_SegmentedArray::SegmentShift)) {
                Slot* v = &SlotAt(low);
                for (long i = 1; i < n; i++)
                    for (long j = i;
                         j > 0 && Rules::Compare(Rules::Ref(v[j - 1]), Rules::Ref(v[j])) > 0; j--)
                        std::swap(v[j - 1], v[j]);
                return true;
            }
            for (long i = low + 1; i <= high; i++)
                for (long j = i; j > low && CompareAt(j - 1, j) > 0; j--)
                    SwapSlots(j - 1, j);
            return true;
        }
        if (budget-- <= 0) {
            HeapSort(low, high);
            return true;
        }
        auto median = [this](long a, long b, long c) {
            if (CompareAt(a, b) < 0) {
                if (CompareAt(b, c) < 0)
                    return b;
                return CompareAt(a, c) < 0 ? c : a;
            }
            if (CompareAt(a, c) < 0)
                return a;
            return CompareAt(b, c) < 0 ? c : b;
        };
        long mid = low + n / 2;
        long pivot;
        if (n > 128) {
            long s = n / 8;
            pivot = median(median(low, low + s, low + 2 * s), median(mid - s, mid, mid + s),
                           median(high - 2 * s, high - s, high));
        } else {
            pivot = median(low, mid, high);
        }
        SwapSlots(low, pivot);
        // Bentley-McIlroy partition: equal elements gather at both ends and are then swapped
        // into the middle. The pivot stays at low until the end.
        std::conditional_t<Rules::InSlot, const T, const T&> p = Item(low);
        SlotCursor a(storage, low + 1), b(storage, low + 1), c(storage, high), d(storage, high);
        for (;;) {
            short r;
            while (b.i <= c.i && (r = Rules::Compare(Rules::Ref(*b.p), p)) <= 0) {
                if (r == 0) {
                    std::swap(*a.p, *b.p);
                    a.Next();
                }
                b.Next();
            }
            while (b.i <= c.i && (r = Rules::Compare(Rules::Ref(*c.p), p)) >= 0) {
                if (r == 0) {
                    std::swap(*c.p, *d.p);
                    d.Prev();
                }
                c.Prev();
            }
            if (b.i > c.i)
                break;
            std::swap(*b.p, *c.p);
            b.Next();
            c.Prev();
        }
        long s = std::min(a.i - low, b.i - a.i);
        for (long k = 0; k < s; k++)
            SwapSlots(low + k, b.i - s + k);
        s = std::min(d.i - c.i, high - d.i);
        for (long k = 0; k < s; k++)
            SwapSlots(b.i + k, high - s + 1 + k);
        long lessHigh = low + (b.i - a.i) - 1;    // last element less than the pivot
        long greaterLow = high - (d.i - c.i) + 1; // first element greater than the pivot
        if (lessHigh - low < high - greaterLow) {
            if (lessHigh > low)
                SortRange(low, lessHigh);
            low = greaterLow;
        } else {
            if (high > greaterLow)
                SortRange(greaterLow, high);
            high = lessHigh;
        }
    }
    return true;
}

template <class T> void CL_Sequence<T>::SiftDown(long low, long root, long n) {
    for (;;) {
        long child = 2 * root + 1;
        if (child >= n)
            return;
        if (child + 1 < n && CompareAt(low + child, low + child + 1) < 0)
            child++;
        if (CompareAt(low + root, low + child) >= 0)
            return;
        SwapSlots(low + root, low + child);
        root = child;
    }
}

template <class T> void CL_Sequence<T>::HeapSort(long low, long high) {
    long n = high - low + 1;
    for (long root = n / 2 - 1; root >= 0; root--)
        SiftDown(low, root, n);
    for (long end = n - 1; end > 0; end--) {
        SwapSlots(low, low + end);
        SiftDown(low, 0, end);
    }
}

template <class T> bool CL_Sequence<T>::ReadElement(CL_Stream& s, long i) {
    if (storage == nullptr || i < 0 || i >= count)
        return false;
    return Rules::ReadStored(s, Item(i));
}

template <class T> bool CL_Sequence<T>::WriteElement(CL_Stream& s, long i) const {
    if (storage == nullptr || i < 0 || i >= count)
        return false;
    return Rules::WriteStored(s, Item(i));
}

template <class T> short CL_Sequence<T>::CompareElements(const T& a, const T& b) const {
    return Rules::Compare(a, b);
}

template <class T> bool CL_Sequence<T>::Locate(const T& v, long& position) const {
    if (storage == nullptr)
        return false;
    long low = 0, n = count;
    if (n <= 7) {
        while (low < n && Rules::Compare(Item(low), v) < 0)
            low++;
    } else {
        while (n > 0) {
            long half = n / 2;
            if (Rules::Compare(Item(low + half), v) < 0) {
                low += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
    }
    if (low < count && Rules::Compare(Item(low), v) == 0) {
        position = low;
        return true;
    }
    position = low - 1;
    return false;
}

#include "base/set.h"

#endif
