#ifndef KOVA_BASE_MAP_H
#define KOVA_BASE_MAP_H

// The ordered dictionary: key/value pairs (CL_MapAssoc) kept sorted by key in an object
// sequence, found by binary search, keys unique. Seven named instances exist; a map iterator
// walks the pairs in key order. Keys and values are longs, strings held by value, or object
// pointers that the map does not own (unless DestroyContents is called).
//
// Stored form: the pair count, then each key and value in their own stored forms (long: four
// little-endian bytes; string: its own stored form; pointer: an object-layer pointer record).
// Unlike the other classes a map does not begin its stored form with its class identifier.

#include <cstdint>
#include <ostream>

#include "base/object.h"
#include "base/sequence.h"
#include "base/stream.h"
#include "base/string.h"

// The per-type rules of keys and values.
namespace CL_MapElement {

inline short Compare(long a, long b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
short Compare(const CL_String& a, const CL_String& b);
// Both non-null and of the same class: the objects' Compare; otherwise the addresses.
short Compare(const CL_Object* a, const CL_Object* b);

CL_String Text(long v);
CL_String Text(const CL_String& v);
// "0x0" for null, else the address in hexadecimal in 8 columns, " -> " and the object's text.
CL_String Text(const CL_Object* v);

bool Write(CL_Stream& s, long v);
bool Write(CL_Stream& s, const CL_String& v);
bool Write(CL_Stream& s, const CL_Object* v);
bool Read(CL_Stream& s, long& v);
bool Read(CL_Stream& s, CL_String& v);
bool Read(CL_Stream& s, CL_Object*& v);

// The fewest bytes one stored element can take: a stored count that the remaining input
// cannot hold is refused before anything is allocated.
inline long MinStoredSize(long) {
    return 4;
}
inline long MinStoredSize(const CL_String&) {
    return 9;
}
inline long MinStoredSize(const CL_Object*) {
    return 2;
}

inline void Destroy(long&) {}
inline void Destroy(CL_String&) {}
inline void Destroy(CL_Object*& p) {
    delete p;
    p = nullptr;
}

} // namespace CL_MapElement

template <class K, class V> class CL_MapAssoc : public CL_Object {
public:
    CL_MapAssoc() : key(), value() {}
    CL_MapAssoc(const K& k, const V& v) : key(k), value(v) {}
    CL_MapAssoc(const CL_MapAssoc& a) : CL_Object(a), key(a.key), value(a.value) {}
    ~CL_MapAssoc() override {}

    const char* ClassName() const override { return "CL_MapAssoc"; }
    CL_Object* Clone() const override { return new (std::nothrow) CL_MapAssoc(*this); }
    // By key; a pair of another kind is ordered by address.
    short Compare(const CL_Object& o) const override {
        const CL_MapAssoc* a = dynamic_cast<const CL_MapAssoc*>(&o);
        if (a == nullptr)
            return CL_Object::Compare(o);
        return CL_MapElement::Compare(key, a->key);
    }
    CL_MapAssoc& operator=(const CL_Object& o) override {
        if (!CheckClass(o, "CL_MapAssoc::op="))
            return *this;
        const CL_MapAssoc* a = dynamic_cast<const CL_MapAssoc*>(&o);
        if (a == nullptr) {
            ReportWarning("%s: Invalid class '%s'", "CL_MapAssoc::op=", o.ClassName());
            return *this;
        }
        return *this = *a;
    }
    CL_MapAssoc& operator=(const CL_MapAssoc& a) {
        if (&a == this || !ApproveChange())
            return *this;
        key = a.key;
        value = a.value;
        NotifyClients();
        return *this;
    }
    CL_String AsString() const override {
        CL_String s = CL_MapElement::Text(key);
        s += " --> ";
        s += CL_MapElement::Text(value);
        return s;
    }

    K key;
    V value;
};

template <class K, class V> class CL_MapIterator;

template <class K, class V> class CL_Map : public CL_Object {
public:
    typedef CL_MapAssoc<K, V> Assoc;

    CL_Map() {}
    CL_Map(const CL_Map& m) : CL_Object(m) { CopyPairs(m); }
    ~CL_Map() override { DeletePairs(); }

    const char* ClassName() const override { return "CL_Map"; }
    long ClassId() const override { return 11; }
    CL_Object* Clone() const override { return new (std::nothrow) CL_Map(*this); }
    CL_Map& operator=(const CL_Object& o) override {
        if (!CheckClass(o, "CL_Map::op="))
            return *this;
        const CL_Map* m = dynamic_cast<const CL_Map*>(&o);
        if (m == nullptr) {
            // Unnamed instances share one identifier; the kinds must match too.
            ReportWarning("%s: Invalid class '%s'", "CL_Map::op=", o.ClassName());
            return *this;
        }
        return *this = *m;
    }
    void PrintOn(std::ostream& s) const override {
        for (long i = 0; i < Size(); i++)
            s << *At(i) << std::endl;
    }
    long StorableSize() const override { return 12; }
    bool ReadFrom(CL_Stream& s) override;
    bool WriteTo(CL_Stream& s) const override;

    // The pair at i clamped to 0..Size()-1; a static default pair for an empty map.
    virtual Assoc& ElementAtRank(long i) {
        if (Size() == 0)
            return DefaultPair();
        if (i < 0)
            i = 0;
        if (i >= Size())
            i = Size() - 1;
        return *At(i);
    }
    // The number of pairs with a smaller key.
    virtual long RankOf(const K& key) const {
        long p;
        return Find(key, p) ? p : p + 1;
    }
    // Inserts a new pair unless the key is present (a present key keeps its value).
    virtual bool Add(const K& key, const V& value);
    // Takes the pair out and returns a copy; a default pair when the key is absent.
    virtual Assoc Remove(const K& key);
    virtual void Clear();
    // Deletes the objects that pointer keys and values point to, then every pair.
    virtual void DestroyContents();
    virtual bool ReadKey(CL_Stream& s, K& key) { return CL_MapElement::Read(s, key); }
    virtual bool ReadValue(CL_Stream& s, V& value) { return CL_MapElement::Read(s, value); }
    virtual bool WriteKey(CL_Stream& s, const K& key) const { return CL_MapElement::Write(s, key); }
    virtual bool WriteValue(CL_Stream& s, const V& value) const {
        return CL_MapElement::Write(s, value);
    }

    long Size() const { return pairs.Length(); }
    bool IncludesKey(const K& key) const {
        long p;
        return Find(key, p);
    }
    // The stored value (changing it runs no change protocol), or a static value reset to
    // the default when the key is absent.
    V& operator[](const K& key) {
        long p;
        if (Find(key, p))
            return At(p)->value;
        static V dummy;
        dummy = V();
        return dummy;
    }
    CL_Map& operator=(const CL_Map& m) {
        if (&m == this || !ApproveChange())
            return *this;
        DeletePairs();
        CopyPairs(m);
        NotifyClients();
        return *this;
    }

private:
    friend class CL_MapIterator<K, V>;

    // Only for 0 <= i < Size(), which implies the storage exists; read straight from the
    // slots, as the search runs this in its inner loop.
    Assoc* At(long i) const {
        return static_cast<Assoc*>(pairs.Storage()->template At<CL_Object*>(i));
    }
    static Assoc& DefaultPair() {
        static Assoc dummy;
        dummy.key = K();
        dummy.value = V();
        return dummy;
    }
    // Binary search: true and the pair's position, or false and the position of the last
    // pair with a smaller key (-1 if none), after which the key belongs.
    bool Find(const K& key, long& position) const {
        long low = 0, high = Size();
        while (low < high) {
            long mid = low + (high - low) / 2;
            if (CL_MapElement::Compare(At(mid)->key, key) < 0)
                low = mid + 1;
            else
                high = mid;
        }
        if (low < Size() && CL_MapElement::Compare(At(low)->key, key) == 0) {
            position = low;
            return true;
        }
        position = low - 1;
        return false;
    }
    void DeletePairs() {
        for (long i = 0; i < Size(); i++)
            delete At(i);
        pairs.SetSize(0);
    }
    void CopyPairs(const CL_Map& m) {
        for (long i = 0; i < m.Size(); i++) {
            Assoc* a = new (std::nothrow) Assoc(m.At(i)->key, m.At(i)->value);
            if (a == nullptr || pairs.Add(a) < 0) {
                delete a;
                return;
            }
        }
    }
    // After reading: stored pairs out of key order (pointer keys get new addresses) are put
    // back in order so that the binary search keeps working.
    void RestoreOrder();

    CL_ObjectSequence pairs;
};

template <class K, class V> bool CL_Map<K, V>::Add(const K& key, const V& value) {
    if (!ApproveChange())
        return false;
    long p;
    if (Find(key, p))
        return false;
    Assoc* a = new (std::nothrow) Assoc(key, value);
    if (a == nullptr)
        return false;
    if (!pairs.Insert(a, p)) {
        delete a;
        return false;
    }
    NotifyClients();
    return true;
}

template <class K, class V> CL_MapAssoc<K, V> CL_Map<K, V>::Remove(const K& key) {
    long p;
    if (!ApproveChange() || !Find(key, p))
        return Assoc();
    Assoc* a = At(p);
    pairs.Remove(p);
    Assoc copy(a->key, a->value);
    delete a;
    NotifyClients();
    return copy;
}

template <class K, class V> void CL_Map<K, V>::Clear() {
    if (!ApproveChange())
        return;
    DeletePairs();
    NotifyClients();
}

template <class K, class V> void CL_Map<K, V>::DestroyContents() {
    if (!ApproveChange())
        return;
    for (long i = 0; i < Size(); i++) {
        CL_MapElement::Destroy(At(i)->key);
        CL_MapElement::Destroy(At(i)->value);
    }
    DeletePairs();
    NotifyClients();
}

template <class K, class V> bool CL_Map<K, V>::WriteTo(CL_Stream& s) const {
    if (!s.WriteInt32(static_cast<int32_t>(Size())))
        return false;
    for (long i = 0; i < Size(); i++) {
        Assoc* a = At(i);
        if (a == nullptr || !WriteKey(s, a->key) || !WriteValue(s, a->value))
            return false;
    }
    return true;
}

template <class K, class V> bool CL_Map<K, V>::ReadFrom(CL_Stream& s) {
    if (!ApproveChange())
        return false;
    DeletePairs();
    int32_t m;
    if (!s.ReadInt32(m) || m < 0)
        return false;
    const long least = CL_MapElement::MinStoredSize(K()) + CL_MapElement::MinStoredSize(V());
    if (m > s.Remaining() / least)
        return false;
    for (long i = 0; i < m; i++) {
        Assoc* a = new (std::nothrow) Assoc;
        if (a == nullptr)
            return false;
        // A pair that cannot be read completely is dropped, so the map keeps only whole pairs.
        if (!ReadKey(s, a->key) || !ReadValue(s, a->value) || pairs.Add(a) < 0) {
            delete a;
            return false;
        }
    }
    RestoreOrder();
    NotifyClients();
    return true;
}

template <class K, class V> void CL_Map<K, V>::RestoreOrder() {
    long n = Size();
    for (long i = 1; i < n; i++) {
        if (CL_MapElement::Compare(At(i - 1)->key, At(i)->key) <= 0)
            continue;
        // Insertion sort from here on: stored maps are sorted apart from pointer keys.
        for (long j = i; j < n; j++) {
            Assoc* a = At(j);
            long k = j;
            while (k > 0 && CL_MapElement::Compare(At(k - 1)->key, a->key) > 0) {
                pairs.UncheckedItem(k) = At(k - 1);
                k--;
            }
            pairs.UncheckedItem(k) = a;
        }
        return;
    }
}

template <class K, class V> class CL_MapIterator : public CL_Object {
public:
    CL_MapIterator(const CL_Map<K, V>& m) : map(&m) {}
    CL_MapIterator(const CL_MapIterator& i) : CL_Object(i), map(i.map), index(i.index) {}
    CL_MapIterator& operator=(const CL_MapIterator& i) {
        map = i.map;
        index = i.index;
        return *this;
    }
    ~CL_MapIterator() override {}

    virtual void Reset() { index = 0; }
    virtual bool More() const { return index < map->Size(); }
    // The next pair in key order; a static default pair past the end.
    virtual const CL_MapAssoc<K, V>& Next() {
        if (index < 0 || index >= map->Size())
            return CL_Map<K, V>::DefaultPair();
        return *map->At(index++);
    }
    virtual void StartAt(long rank) { index = rank < 0 ? 0 : rank; }

private:
    const CL_Map<K, V>* map;
    long index = 0;
};

// The named instances.
#define KOVA_NAMED_MAP(Name, K, V)                                                                 \
    class Name : public CL_Map<K, V> {                                                             \
    public:                                                                                        \
        Name() {}                                                                                  \
        Name(const Name& m) : CL_Map<K, V>(m) {}                                                   \
        using CL_Map<K, V>::operator=;                                                             \
        Name& operator=(const Name& m) {                                                           \
            CL_Map<K, V>::operator=(m);                                                            \
            return *this;                                                                          \
        }                                                                                          \
        ~Name() override;                                                                          \
        const char* ClassName() const override;                                                    \
        long ClassId() const override;                                                             \
        CL_Object* Clone() const override;                                                         \
    }

KOVA_NAMED_MAP(CL_IntPtrMap, long, CL_Object*);
KOVA_NAMED_MAP(CL_IntIntMap, long, long);
KOVA_NAMED_MAP(CL_IntStringMap, long, CL_String);
KOVA_NAMED_MAP(CL_StringStringMap, CL_String, CL_String);
KOVA_NAMED_MAP(CL_StringIntMap, CL_String, long);
KOVA_NAMED_MAP(CL_StringPtrMap, CL_String, CL_Object*);
KOVA_NAMED_MAP(CL_PtrIntMap, CL_Object*, long);

#undef KOVA_NAMED_MAP

typedef CL_MapAssoc<long, CL_Object*> CL_IntPtrAssoc;
typedef CL_MapAssoc<long, long> CL_IntIntAssoc;
typedef CL_MapAssoc<long, CL_String> CL_IntStringAssoc;
typedef CL_MapAssoc<CL_String, CL_String> CL_StringStringAssoc;
typedef CL_MapAssoc<CL_String, long> CL_StringIntAssoc;
typedef CL_MapAssoc<CL_String, CL_Object*> CL_StringPtrAssoc;
typedef CL_MapAssoc<CL_Object*, long> CL_PtrIntAssoc;

typedef CL_MapIterator<long, CL_Object*> CL_IntPtrMapIterator;
typedef CL_MapIterator<long, long> CL_IntIntMapIterator;
typedef CL_MapIterator<long, CL_String> CL_IntStringMapIterator;
typedef CL_MapIterator<CL_String, CL_String> CL_StringStringMapIterator;
typedef CL_MapIterator<CL_String, long> CL_StringIntMapIterator;
typedef CL_MapIterator<CL_String, CL_Object*> CL_StringPtrMapIterator;
typedef CL_MapIterator<CL_Object*, long> CL_PtrIntMapIterator;

#endif
