#ifndef KOVA_BASE_MAP_H
#define KOVA_BASE_MAP_H

// The ordered dictionary: key/value pairs (CL_MapAssoc) kept sorted by key in a balanced
// search tree that also answers ranks, keys unique. Seven named instances exist; a map iterator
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

/// The per-type rules of keys and values.
namespace CL_MapElement {

inline short Compare(long a, long b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
short Compare(const CL_String& a, const CL_String& b);
/// Both non-null and of the same class: the objects' Compare; otherwise the addresses.
short Compare(const CL_Object* a, const CL_Object* b);

CL_String Text(long v);
CL_String Text(const CL_String& v);
/// "0x0" for null, else the address in hexadecimal in 8 columns, " -> " and the object's text.
CL_String Text(const CL_Object* v);

bool Write(CL_Stream& s, long v);
bool Write(CL_Stream& s, const CL_String& v);
bool Write(CL_Stream& s, const CL_Object* v);
bool Read(CL_Stream& s, long& v);
bool Read(CL_Stream& s, CL_String& v);
bool Read(CL_Stream& s, CL_Object*& v);

/// The fewest bytes one stored element can take: a stored count that the remaining input
/// cannot hold is refused before anything is allocated.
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

/// A key and its value: the pairs a map holds.
template <class K, class V> class CL_MapAssoc : public CL_Object {
public:
    /// Default key and value.
    CL_MapAssoc() : key(), value() {}
    /// Key k with value v.
    CL_MapAssoc(const K& k, const V& v) : key(k), value(v) {}
    /// Copies key and value; the copy has no clients.
    CL_MapAssoc(const CL_MapAssoc& a) : CL_Object(a), key(a.key), value(a.value) {}
    ~CL_MapAssoc() override {}

    const char* ClassName() const override { return "CL_MapAssoc"; }
    CL_Object* Clone() const override { return new (std::nothrow) CL_MapAssoc(*this); }
    /// By key; a pair of another kind is ordered by address.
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
    /// Copies key and value through the change protocol.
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

    K key;   ///< The key.
    V value; ///< The value.
};

template <class K, class V> class CL_MapIterator;

/// The ordered dictionary: pairs kept sorted by key, with ranks.
template <class K, class V> class CL_Map : public CL_Object {
public:
    /// The pair type.
    typedef CL_MapAssoc<K, V> Assoc;

    /// An empty map.
    CL_Map() {}
    /// Copies of the pairs of m.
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
        InOrder(root, [&s](const Node* n) {
            s << static_cast<const Assoc&>(*n) << std::endl;
            return true;
        });
    }
    long StorableSize() const override { return 12; }
    bool ReadFrom(CL_Stream& s) override;
    bool WriteTo(CL_Stream& s) const override;

    /// The pair at i clamped to 0..Size()-1; a static default pair for an empty map.
    virtual Assoc& ElementAtRank(long i) {
        if (Size() == 0)
            return DefaultPair();
        if (i < 0)
            i = 0;
        if (i >= Size())
            i = Size() - 1;
        return *At(i);
    }
    /// The number of pairs with a smaller key.
    virtual long RankOf(const K& key) const {
        long p;
        return Find(key, p) ? p : p + 1;
    }
    /// Inserts a new pair unless the key is present (a present key keeps its value).
    virtual bool Add(const K& key, const V& value);
    /// Takes the pair out and returns a copy; a default pair when the key is absent.
    virtual Assoc Remove(const K& key);
    /// Removes every pair (the objects pointed to are not deleted).
    virtual void Clear();
    /// Deletes the objects that pointer keys and values point to, then every pair.
    virtual void DestroyContents();
    /// Reads a key's stored form.
    virtual bool ReadKey(CL_Stream& s, K& key) { return CL_MapElement::Read(s, key); }
    /// Reads a value's stored form.
    virtual bool ReadValue(CL_Stream& s, V& value) { return CL_MapElement::Read(s, value); }
    /// Writes a key's stored form.
    virtual bool WriteKey(CL_Stream& s, const K& key) const { return CL_MapElement::Write(s, key); }
    /// Writes a value's stored form.
    virtual bool WriteValue(CL_Stream& s, const V& value) const {
        return CL_MapElement::Write(s, value);
    }

    /// The number of pairs.
    long Size() const { return SizeOf(root); }
    /// A pair with this key is present.
    bool IncludesKey(const K& key) const {
        long p;
        return Find(key, p);
    }
    /// The stored value (changing it runs no change protocol), or a static value reset to
    /// the default when the key is absent.
    V& operator[](const K& key) {
        long p;
        if (Node* n = Find(key, p))
            return n->value;
        static V dummy;
        dummy = V();
        return dummy;
    }
    /// Replaces the pairs with copies of those of m.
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

    /// The pairs live in a weight-balanced binary search tree whose nodes are the pairs
    /// themselves: a pair keeps its address while it is in the map, and each node's subtree
    /// size gives ranks, so search, insertion, removal and access by rank all take O(log n).
    /// Pairs with equal keys (possible only after reading a stored form) keep their stored order.
    struct Node : Assoc {
        Node(const K& k, const V& v) : Assoc(k, v) {}
        Node* left = nullptr;
        Node* right = nullptr;
        long size = 1;
    };
    /// Balance parameters: no subtree weighs more than Delta times its sibling (weight: size + 1);
    /// a rotation is double when the inner grandchild weighs at least Ratio times the outer one.
    static constexpr long Delta = 3;
    static constexpr long Ratio = 2;

    static long SizeOf(const Node* t) { return t != nullptr ? t->size : 0; }
    static void Resize(Node* t) { t->size = SizeOf(t->left) + SizeOf(t->right) + 1; }
    static Node* RotateLeft(Node* t) {
        Node* r = t->right;
        t->right = r->left;
        r->left = t;
        Resize(t);
        Resize(r);
        return r;
    }
    static Node* RotateRight(Node* t) {
        Node* l = t->left;
        t->left = l->right;
        l->right = t;
        Resize(l->right);
        Resize(l);
        return l;
    }
    /// Restores the balance at t after one of its subtrees grew or shrank by one pair (one
    /// single or double rotation suffices), and t's size.
    static Node* Balance(Node* t) {
        long wl = SizeOf(t->left) + 1, wr = SizeOf(t->right) + 1;
        if (wr > Delta * wl) {
            Node* r = t->right;
            if (SizeOf(r->left) + 1 >= Ratio * (SizeOf(r->right) + 1))
                t->right = RotateRight(r);
            return RotateLeft(t);
        }
        if (wl > Delta * wr) {
            Node* l = t->left;
            if (SizeOf(l->right) + 1 >= Ratio * (SizeOf(l->left) + 1))
                t->left = RotateLeft(l);
            return RotateRight(t);
        }
        Resize(t);
        return t;
    }
    /// Puts a new pair with the key into t, made by make() once its place is known: after the
    /// pairs with an equal key, or, when unique, nowhere if there is one. stopped tells that
    /// nothing was put in (an equal key, or make() gave null); t is then as it was.
    template <class Make>
    static Node* Insert(Node* t, const K& key, bool unique, Make& make, bool& stopped) {
        if (t == nullptr) {
            Node* n = make();
            stopped = n == nullptr;
            return n;
        }
        short c = CL_MapElement::Compare(key, t->key);
        if (c == 0 && unique) {
            stopped = true;
            return t;
        }
        if (c < 0)
            t->left = Insert(t->left, key, unique, make, stopped);
        else
            t->right = Insert(t->right, key, unique, make, stopped);
        return stopped ? t : Balance(t);
    }
    /// Puts n into t after the pairs with an equal key.
    static Node* InsertAfterEqual(Node* t, Node* n) {
        auto make = [n] { return n; };
        bool stopped = false;
        return Insert(t, n->key, false, make, stopped);
    }
    /// Takes the first pair of t out into first.
    static Node* RemoveFirst(Node* t, Node*& first) {
        if (t->left == nullptr) {
            first = t;
            return t->right;
        }
        t->left = RemoveFirst(t->left, first);
        return Balance(t);
    }
    /// Takes the pair of rank i out of t into removed.
    static Node* RemoveAt(Node* t, long i, Node*& removed) {
        long l = SizeOf(t->left);
        if (i < l) {
            t->left = RemoveAt(t->left, i, removed);
        } else if (i > l) {
            t->right = RemoveAt(t->right, i - l - 1, removed);
        } else {
            removed = t;
            if (t->left == nullptr)
                return t->right;
            if (t->right == nullptr)
                return t->left;
            // The successor takes the removed node's place.
            Node* next = nullptr;
            Node* right = RemoveFirst(t->right, next);
            next->left = t->left;
            next->right = right;
            return Balance(next);
        }
        return Balance(t);
    }
    /// Calls f on every node in key order while it answers true; false if it stopped.
    template <class F> static bool InOrder(Node* t, F&& f) {
        for (; t != nullptr; t = t->right) {
            if (!InOrder(t->left, f) || !f(t))
                return false;
        }
        return true;
    }
    static void DeleteTree(Node* t) {
        while (t != nullptr) {
            DeleteTree(t->left);
            Node* right = t->right;
            delete t;
            t = right;
        }
    }

    /// Only for 0 <= i < Size().
    Node* At(long i) const {
        Node* t = root;
        for (;;) {
            long l = SizeOf(t->left);
            if (i == l)
                return t;
            if (i < l) {
                t = t->left;
            } else {
                i -= l + 1;
                t = t->right;
            }
        }
    }
    static Assoc& DefaultPair() {
        static Assoc dummy;
        dummy.key = K();
        dummy.value = V();
        return dummy;
    }
    /// The first pair with the key and its rank; or null and the rank of the last pair with a
    /// smaller key (-1 if none), after which the key belongs.
    Node* Find(const K& key, long& position) const {
        Node* t = root;
        Node* found = nullptr;
        long rank = 0; // pairs known to have a smaller key
        while (t != nullptr) {
            short c = CL_MapElement::Compare(t->key, key);
            if (c < 0) {
                rank += SizeOf(t->left) + 1;
                t = t->right;
            } else {
                if (c == 0)
                    found = t;
                t = t->left;
            }
        }
        position = found != nullptr ? rank : rank - 1;
        return found;
    }
    void DeletePairs() {
        DeleteTree(root);
        root = nullptr;
    }
    void CopyPairs(const CL_Map& m) {
        InOrder(m.root, [this](const Node* a) {
            Node* n = new (std::nothrow) Node(a->key, a->value);
            if (n == nullptr)
                return false;
            root = InsertAfterEqual(root, n);
            return true;
        });
    }

    Node* root = nullptr;
};

template <class K, class V> bool CL_Map<K, V>::Add(const K& key, const V& value) {
    if (!ApproveChange())
        return false;
    // The pair is made only once the key is known to be new.
    auto make = [&key, &value] { return new (std::nothrow) Node(key, value); };
    bool stopped = false;
    root = Insert(root, key, true, make, stopped);
    if (stopped)
        return false;
    NotifyClients();
    return true;
}

template <class K, class V> CL_MapAssoc<K, V> CL_Map<K, V>::Remove(const K& key) {
    long p;
    if (!ApproveChange() || Find(key, p) == nullptr)
        return Assoc();
    Node* a = nullptr;
    root = RemoveAt(root, p, a);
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
    InOrder(root, [](Node* a) {
        CL_MapElement::Destroy(a->key);
        CL_MapElement::Destroy(a->value);
        return true;
    });
    DeletePairs();
    NotifyClients();
}

template <class K, class V> bool CL_Map<K, V>::WriteTo(CL_Stream& s) const {
    if (!s.WriteInt32(static_cast<int32_t>(Size())))
        return false;
    return InOrder(
        root, [this, &s](const Node* a) { return WriteKey(s, a->key) && WriteValue(s, a->value); });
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
        Node* a = new (std::nothrow) Node(K(), V());
        if (a == nullptr)
            return false;
        // A pair that cannot be read completely is dropped, so the map keeps only whole pairs.
        if (!ReadKey(s, a->key) || !ReadValue(s, a->value)) {
            delete a;
            return false;
        }
        // Stored pairs may be out of key order (pointer keys get new addresses): each goes to
        // its place, after the pairs with an equal key, so that those keep their stored order.
        root = InsertAfterEqual(root, a);
    }
    NotifyClients();
    return true;
}

/// Walks the pairs of a map in key order.
template <class K, class V> class CL_MapIterator : public CL_Object {
public:
    /// Starts at the first pair of m.
    CL_MapIterator(const CL_Map<K, V>& m) : map(&m) {}
    /// Same map, same position.
    CL_MapIterator(const CL_MapIterator& i) : CL_Object(i), map(i.map), index(i.index) {}
    /// Same map, same position.
    CL_MapIterator& operator=(const CL_MapIterator& i) {
        map = i.map;
        index = i.index;
        return *this;
    }
    ~CL_MapIterator() override {}

    /// Back to the first pair.
    virtual void Reset() { index = 0; }
    /// Pairs remain.
    virtual bool More() const { return index < map->Size(); }
    /// The next pair in key order; a static default pair past the end.
    virtual const CL_MapAssoc<K, V>& Next() {
        if (index < 0 || index >= map->Size())
            return CL_Map<K, V>::DefaultPair();
        return *map->At(index++);
    }
    /// Continues from the pair of that rank (a negative rank gives the first).
    virtual void StartAt(long rank) { index = rank < 0 ? 0 : rank; }

private:
    const CL_Map<K, V>* map;
    long index = 0;
};

/// The named instances.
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
