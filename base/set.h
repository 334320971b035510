#ifndef KOVA_BASE_SET_H
#define KOVA_BASE_SET_H

// CL_Set<T>: a collection of distinct elements kept in one CL_Sequence, ordered by the element
// comparison, so that membership is a binary search and the set algebra is a linear merge.
// CL_IntegerSet and CL_ObjectSet derive from two instances (the object set keeps its members
// newest first instead); the string set is in base/strgset.h. CL_SetIterator walks a set.
// Every modifying operation follows the change protocol with the set as the changed object.

#include "base/sequence.h"

/// A set of distinct members kept in a member sequence, with the set algebra.
template <class T> class CL_Set : public CL_Object {
public:
    using Rules = CL_ElementRules<T>;

    /// An empty set.
    CL_Set();
    /// The members of s.
    CL_Set(const CL_Set& s);
    /// Adopts the given member sequence (the set deletes it).
    explicit CL_Set(CL_Sequence<T>* members);
    ~CL_Set() override;

    const char* ClassName() const override { return "CL_Set"; } // 1
    long ClassId() const override { return 26; }                // 2
    CL_Object* Clone() const override;                          // 3
    bool operator==(const CL_Object& o) const override;         // 5
    CL_Set& operator=(const CL_Object& o) override;             // 13
    long StorableSize() const override;                         // 17
    bool ReadFrom(CL_Stream& s) override;                       // 18
    bool WriteTo(CL_Stream& s) const override;                  // 19

    /// Inserts v unless an equal member exists.
    virtual bool Add(const T& v); // 20
    /// Removes the member equal to v and returns it; the default element if there is none.
    virtual T Remove(const T& v); // 21
    /// A member equal to v exists.
    virtual bool Includes(const T& v) const; // 22
    /// Removes every member.
    virtual void Clear(); // 23
    /// Number of members less than v.
    virtual long RankOf(const T& v) const; // 24
    /// The member at position i, i clamped to the members.
    virtual const T& ElementAtRank(long i) const; // 25
    /// Same class and the same members.
    virtual bool operator==(const CL_Set& s) const; // 26
    /// Members := those of s.
    virtual CL_Set& operator=(const CL_Set& s); // 27
    /// Members := the distinct values of q.
    virtual CL_Set& operator=(const CL_Sequence<T>& q); // 28
    /// The union.
    virtual CL_Set operator+(const CL_Set& s) const; // 29 union
    /// Members := the union.
    virtual CL_Set& operator+=(const CL_Set& s); // 30
    /// The intersection.
    virtual CL_Set operator*(const CL_Set& s) const; // 31 intersection
    /// Members := the intersection.
    virtual CL_Set& operator*=(const CL_Set& s); // 32
    /// The members not in s.
    virtual CL_Set operator-(const CL_Set& s) const; // 33 difference
    /// Removes the members of s.
    virtual CL_Set& operator-=(const CL_Set& s); // 34
    /// The members of exactly one of the two sets.
    virtual CL_Set operator^(const CL_Set& s) const; // 35 symmetric difference
    /// Members := the symmetric difference.
    virtual CL_Set& operator^=(const CL_Set& s); // 36
    /// Every member of s is a member.
    virtual bool IncludesAll(const CL_Set& s) const; // 37
    /// Reads one member's stored form into v.
    virtual bool ReadElement(CL_Stream& s, T& v); // 38
    /// Writes v's stored form.
    virtual bool WriteElement(CL_Stream& s, const T& v) const; // 39
    /// True with v's position, or false with the position of the last member less than v.
    virtual bool Locate(const T& v, long& position) const; // 40

    /// Number of members.
    long Size() const { return members != nullptr ? members->Length() : 0; }
    /// The member sequence, for reading (null if it could not be allocated).
    const CL_Sequence<T>* Members() const { return members; }

protected:
    enum MergeKind { Union, Intersection, Difference, SymmetricDifference };
    CL_Set Merge(const CL_Set& s, MergeKind kind) const;
    /// Member access for the derived sets, without checks or change protocol.
    const T& Member(long i) const { return members->Item(i); }
    bool ReserveMembers(long n) { return members->Reserve(n); }
    bool AppendMember(const T& v) { return members->AppendRaw(v); }

    CL_Sequence<T>* members;
};

/// Sets of 32-bit integers; also names element positions of a sequence.
class CL_IntegerSet : public CL_Set<long> {
public:
    /// An empty set.
    CL_IntegerSet();
    /// The members of s.
    CL_IntegerSet(const CL_IntegerSet& s);
    /// The members of another integer set of the base instance (the result of the set algebra).
    CL_IntegerSet(const CL_Set<long>& s);
    /// The members low, low + 1, ..., high (none if high < low).
    CL_IntegerSet(long low, long high);
    ~CL_IntegerSet() override;

    using CL_Set<long>::operator=;
    /// Members := those of s.
    CL_IntegerSet& operator=(const CL_IntegerSet& s);

    const char* ClassName() const override;
    CL_Object* Clone() const override;
    /// "{1, 5, 12}"; "{}" for an empty set.
    CL_String AsString() const override;

    /// The smallest non-negative integer that is not a member; -1 for an empty set.
    virtual long SmallestNonMember() const; // 41
};

/// Pointers to objects, distinct by the pointer rule of the sequence, newest first. The objects
/// are not owned (DestroyContents deletes them on request).
class CL_ObjectSet : public CL_Set<CL_Object*> {
public:
    /// An empty set; builder (if any) makes the objects read from a stream.
    explicit CL_ObjectSet(CL_ObjectBuilder* builder = nullptr);
    /// The members of s; the copy shares the builder.
    CL_ObjectSet(const CL_ObjectSet& s);
    ~CL_ObjectSet() override;

    using CL_Set<CL_Object*>::operator=;
    /// Members := those of s.
    CL_ObjectSet& operator=(const CL_ObjectSet& s);

    const char* ClassName() const override;
    long ClassId() const override;
    /// A plain pointer set (without the builder), its members in a plain set's order.
    CL_Object* Clone() const override;
    bool ReadFrom(CL_Stream& s) override;
    bool WriteTo(CL_Stream& s) const override;
    /// Linear: the members stand in insertion order.
    bool Locate(CL_Object* const& v, long& position) const override;

    /// The stored member equal to the probe, or null.
    virtual CL_Object* Lookup(CL_Object* probe) const; // 41

    /// Deletes every object pointed to and empties the set (the member sequence notifies).
    void DestroyContents();
    /// The builder for reading; null for none.
    CL_ObjectBuilder* Builder() const { return builder; }

private:
    CL_ObjectBuilder* builder;
};

/// Walks the members of a set in the set's order. It neither registers with nor copies the set.
template <class T> class CL_SetIterator : public CL_Object {
public:
    /// Starts at the first member of s.
    explicit CL_SetIterator(const CL_Set<T>& s) : set(&s) {}
    /// Same set, same position.
    CL_SetIterator(const CL_SetIterator& it) : CL_Object(it), set(it.set), index(it.index) {}
    /// Same set, same position.
    CL_SetIterator& operator=(const CL_SetIterator& it) {
        set = it.set;
        index = it.index;
        return *this;
    }

    const char* ClassName() const override { return "CL_SetIterator"; }

    /// Back to the first member.
    virtual void Reset() { index = 0; } // 20
    /// Members remain.
    virtual bool More() const { return index < set->Size(); } // 21
    /// The next member; past the end a dummy set to the default element.
    virtual const T& Next() { // 22
        if (index < 0 || index >= set->Size())
            return CL_Sequence<T>::DummyElement();
        return set->ElementAtRank(index++);
    }
    /// Continues from the member of that rank (a negative rank gives the first).
    virtual void StartAt(long rank) { index = rank > 0 ? rank : 0; } // 23

private:
    const CL_Set<T>* set;
    long index = 0;
};

// ---------------------------------------------------------------------------------------------
// Template definitions of the set.

template <class T> CL_Set<T>::CL_Set() : members(new (std::nothrow) CL_Sequence<T>) {
    if (members != nullptr && members->Storage() == nullptr) {
        delete members;
        members = nullptr;
    }
}

template <class T> CL_Set<T>::CL_Set(const CL_Set& s) : CL_Set() {
    CL_Set::operator=(s);
}

template <class T> CL_Set<T>::CL_Set(CL_Sequence<T>* m) : members(m) {}

template <class T> CL_Set<T>::~CL_Set() {
    delete members;
}

template <class T> CL_Object* CL_Set<T>::Clone() const {
    return new (std::nothrow) CL_Set<T>(*this);
}

template <class T> bool CL_Set<T>::operator==(const CL_Object& o) const {
    if (o.ClassId() != ClassId())
        return false;
    // Every instance reports the same class identifier, so the element type is checked too.
    const auto* s = dynamic_cast<const CL_Set<T>*>(&o);
    return s != nullptr && operator==(*s);
}

template <class T> CL_Set<T>& CL_Set<T>::operator=(const CL_Object& o) {
    if (!CheckClass(o, "CL_Set::op="))
        return *this;
    const auto* s = dynamic_cast<const CL_Set<T>*>(&o);
    if (s == nullptr) {
        ReportWarning("%s: Invalid class '%s'", "CL_Set::op=", o.ClassName());
        return *this;
    }
    return operator=(*s);
}

template <class T> long CL_Set<T>::StorableSize() const {
    return (members != nullptr ? members->StorableSize() : 8) + 4;
}

template <class T> bool CL_Set<T>::ReadFrom(CL_Stream& s) {
    if (members == nullptr || !ApproveChange())
        return false;
    int32_t id, m;
    if (!s.ReadInt32(id) || id != ClassId())
        return false;
    if (!s.ReadInt32(m) || m < 0 || m > CL_SegmentedArray::MaxSlots ||
        m > s.Remaining() / Rules::MinStoredSize())
        return false;
    // Every position starts from the default element: a failed read leaves the members read so
    // far followed by default elements.
    members->Clear();
    if (!members->SetSize(m))
        return false;
    bool ok = true;
    for (long i = 0; ok && i < m; i++)
        ok = ReadElement(s, members->UncheckedItem(i));
    // Pointer members come back at new addresses, so the order is made again.
    members->Sort(0, m);
    NotifyClients();
    return ok;
}

template <class T> bool CL_Set<T>::WriteTo(CL_Stream& s) const {
    if (members == nullptr || !s.WriteInt32(static_cast<int32_t>(ClassId())) ||
        !s.WriteInt32(static_cast<int32_t>(Size())))
        return false;
    for (long i = 0; i < Size(); i++) {
        if (!WriteElement(s, Member(i)))
            return false;
    }
    return true;
}

template <class T> bool CL_Set<T>::Add(const T& v) {
    if (members == nullptr || !ApproveChange())
        return false;
    long p;
    if (Locate(v, p))
        return false;
    if (!members->Insert(v, p))
        return false;
    NotifyClients();
    return true;
}

template <class T> T CL_Set<T>::Remove(const T& v) {
    if (members == nullptr || !ApproveChange())
        return T();
    long p;
    if (!Locate(v, p))
        return T();
    T result = members->Remove(p);
    NotifyClients();
    return result;
}

template <class T> bool CL_Set<T>::Includes(const T& v) const {
    long p;
    return Locate(v, p);
}

template <class T> void CL_Set<T>::Clear() {
    if (members == nullptr || !ApproveChange())
        return;
    members->Clear();
    NotifyClients();
}

template <class T> long CL_Set<T>::RankOf(const T& v) const {
    if (members == nullptr)
        return 0;
    long p;
    return Locate(v, p) ? p : p + 1;
}

template <class T> const T& CL_Set<T>::ElementAtRank(long i) const {
    long n = Size();
    if (n == 0)
        return CL_Sequence<T>::DummyElement();
    if (i < 0)
        i = 0;
    if (i >= n)
        i = n - 1;
    return members->Item(i);
}

template <class T> bool CL_Set<T>::operator==(const CL_Set& s) const {
    if (ClassId() != s.ClassId() || members == nullptr || s.members == nullptr ||
        Size() != s.Size())
        return false;
    for (long i = 0; i < members->Length(); i++)
        if (!s.Includes(members->Item(i)))
            return false;
    return true;
}

template <class T> CL_Set<T>& CL_Set<T>::operator=(const CL_Set& s) {
    if (&s == this || members == nullptr || !ApproveChange())
        return *this;
    if (s.members != nullptr)
        *members = *s.members;
    else
        members->Clear();
    NotifyClients();
    return *this;
}

template <class T> CL_Set<T>& CL_Set<T>::operator=(const CL_Sequence<T>& q) {
    if (members == nullptr || !ApproveChange())
        return *this;
    if (&q == members) {
        CL_Sequence<T> copy(q);
        return operator=(copy);
    }
    members->Clear();
    for (long i = 0; i < q.Length(); i++)
        Add(q.Item(i));
    NotifyClients();
    return *this;
}

template <class T> CL_Set<T> CL_Set<T>::Merge(const CL_Set& s, MergeKind kind) const {
    CL_Set<T> result;
    CL_Sequence<T>* out = result.members;
    if (out == nullptr || members == nullptr || s.members == nullptr)
        return result;
    const CL_Sequence<T>& x = *members;
    const CL_Sequence<T>& y = *s.members;
    long nx = x.Length(), ny = y.Length();
    if (!out->Reserve(nx + ny))
        return result;
    long i = 0, j = 0;
    // The room for every taken element is reserved above.
    auto take = [out](const T& v) {
        if (!Rules::Make(out->SlotAt(out->count), v))
            return false;
        out->count++;
        return true;
    };
    bool ok = true;
    while (ok && (i < nx || j < ny)) {
        if (i >= nx || j >= ny) {
            if (kind == Intersection || (kind == Difference && i >= nx))
                break;
            if (i < nx)
                ok = take(x.Item(i++));
            else if (kind == Difference)
                break;
            else
                ok = take(y.Item(j++));
            continue;
        }
        short c = Rules::Compare(x.Item(i), y.Item(j));
        if (c < 0) {
            if (kind != Intersection)
                ok = take(x.Item(i));
            i++;
        } else if (c > 0) {
            if (kind == Union || kind == SymmetricDifference)
                ok = take(y.Item(j));
            j++;
        } else {
            if (kind == Union || kind == Intersection)
                ok = take(x.Item(i));
            i++;
            j++;
        }
    }
    out->storage->Resize(out->Length());
    return result;
}

template <class T> CL_Set<T> CL_Set<T>::operator+(const CL_Set& s) const {
    return Merge(s, Union);
}

template <class T> CL_Set<T>& CL_Set<T>::operator+=(const CL_Set& s) {
    return operator=(Merge(s, Union));
}

template <class T> CL_Set<T> CL_Set<T>::operator*(const CL_Set& s) const {
    return Merge(s, Intersection);
}

template <class T> CL_Set<T>& CL_Set<T>::operator*=(const CL_Set& s) {
    return operator=(Merge(s, Intersection));
}

template <class T> CL_Set<T> CL_Set<T>::operator-(const CL_Set& s) const {
    return Merge(s, Difference);
}

template <class T> CL_Set<T>& CL_Set<T>::operator-=(const CL_Set& s) {
    return operator=(Merge(s, Difference));
}

template <class T> CL_Set<T> CL_Set<T>::operator^(const CL_Set& s) const {
    return Merge(s, SymmetricDifference);
}

template <class T> CL_Set<T>& CL_Set<T>::operator^=(const CL_Set& s) {
    return operator=(Merge(s, SymmetricDifference));
}

template <class T> bool CL_Set<T>::IncludesAll(const CL_Set& s) const {
    long nx = Size(), ny = s.Size();
    if (ny > nx)
        return false;
    if (ny == 0)
        return true;
    long i = 0, j = 0, equal = 0;
    while (i < nx && j < ny) {
        short c = Rules::Compare(members->Item(i), s.members->Item(j));
        if (c < 0) {
            i++;
        } else if (c > 0) {
            j++;
        } else {
            equal++;
            i++;
            j++;
        }
    }
    return equal == ny;
}

template <class T> bool CL_Set<T>::ReadElement(CL_Stream& s, T& v) {
    return Rules::ReadStored(s, v);
}

template <class T> bool CL_Set<T>::WriteElement(CL_Stream& s, const T& v) const {
    return Rules::WriteStored(s, v);
}

template <class T> bool CL_Set<T>::Locate(const T& v, long& position) const {
    position = -1;
    if (members == nullptr)
        return false;
    return members->Locate(v, position);
}

// ---------------------------------------------------------------------------------------------
// The sequence operations that take element positions as an integer set.

template <class T>
long CL_Sequence<T>::MoveElements(const CL_IntegerSet& positions, CL_Sequence& target) {
    if (storage == nullptr || target.storage == nullptr)
        return 0;
    const CL_Sequence<long>* chosen = positions.Members();
    if (chosen == nullptr)
        return 0;
    // Positions outside the sequence are dropped; the members are in increasing order.
    long first = 0, last = chosen->Length();
    while (first < last && chosen->Item(first) < 0)
        first++;
    while (last > first && chosen->Item(last - 1) >= count)
        last--;
    long k = last - first;
    if (k == 0)
        return 0;
    if (!ApproveChange() || (&target != this && !target.ApproveChange()))
        return 0;
    Slot* moved = new (std::nothrow) Slot[k];
    if (moved == nullptr)
        return 0;
    if (&target != this &&
        (k > CL_SegmentedArray::MaxSlots - target.count || !target.Reserve(target.count + k))) {
        delete[] moved;
        return 0;
    }
    long write = 0, next = first;
    for (long read = 0; read < count; read++) {
        if (next < last && chosen->Item(next) == read) {
            moved[next - first] = SlotAt(read);
            next++;
        } else {
            SlotAt(write++) = SlotAt(read);
        }
    }
    storage->ClearSlots(write, count - write);
    count = write;
    for (long m = 0; m < k; m++)
        target.SlotAt(target.count + m) = moved[m];
    target.count += k;
    delete[] moved;
    if (&target != this)
        storage->Resize(count);
    NotifyClients();
    if (&target != this)
        target.NotifyClients();
    return k;
}

template <class T> void CL_Sequence<T>::Remove(const CL_IntegerSet& positions) {
    CL_Sequence<T> removed;
    MoveElements(positions, removed);
}

template <class T> CL_Sequence<T> CL_Sequence<T>::Extract(const CL_IntegerSet& positions) {
    CL_Sequence<T> removed;
    MoveElements(positions, removed);
    return removed;
}

#endif
