/*
 * Defines the concrete sets built on the CL_Set template (integers, object pointers and strings)
 * and instantiates the template for those three element types. The integer set adds range
 * construction, a text form and a gap search, all relying on the base keeping its members in
 * ascending order. The object set holds unowned pointers in a CL_ObjectSequence and searches them
 * linearly. When it has a builder, it streams the objects themselves.
 */
#include "base/set.h"

#include "base/strgset.h"
#include "base/string.h"

// Explicit instantiation emits every member definition of the template for these element types
// here, so other files link against them.
template class CL_Set<CL_String>;
template class CL_Set<long>;
template class CL_Set<CL_Object*>;

// ---------------------------------------------------------------------------------------------
// Integer set

CL_IntegerSet::CL_IntegerSet() = default;

CL_IntegerSet::CL_IntegerSet(const CL_IntegerSet& s) : CL_Set<long>(s) {}

CL_IntegerSet::CL_IntegerSet(const CL_Set<long>& s) : CL_Set<long>(s) {}

CL_IntegerSet::CL_IntegerSet(long low, long high) {
    if (members == nullptr || high < low)
        return;
    // A range too large for the storage gives an empty set rather than a partial one.
    if (high - low >= CL_SegmentedArray::MaxSlots || !ReserveMembers(high - low + 1))
        return;
    // For low 3 and high 5, three slots are reserved and 3, 4, 5 are appended in turn, which is
    // already ascending, so no search or change notice is needed.
    for (long v = low; v <= high; v++)
        AppendMember(v);
}

CL_IntegerSet::~CL_IntegerSet() = default;

CL_IntegerSet& CL_IntegerSet::operator=(const CL_IntegerSet& s) {
    CL_Set<long>::operator=(s);
    return *this;
}

const char* CL_IntegerSet::ClassName() const {
    return "CL_IntegerSet";
}

CL_Object* CL_IntegerSet::Clone() const {
    return new (std::nothrow) CL_IntegerSet(*this);
}

CL_String CL_IntegerSet::AsString() const {
    CL_String text("{");
    for (long i = 0; i < Size(); i++) {
        if (i > 0)
            text += ", ";
        text += CL_String(Member(i));
    }
    text += "}";
    return text;
}

long CL_IntegerSet::SmallestNonMember() const {
    long n = Size();
    if (n == 0)
        return -1;
    // Negative members do not count: the run is followed from 0.
    long p;
    // Because the members ascend, p is the position of 0 and the run after it can only rise. For
    // {-2, 0, 1, 3}, p is 1, the run 0, 1 breaks at 3, and 2 is returned.
    if (!members->Locate(0L, p))
        return 0;
    long value = 0;
    for (long i = p; i < n && Member(i) == value; i++)
        value++;
    return value;
}

// ---------------------------------------------------------------------------------------------
// Object set

CL_ObjectSet::CL_ObjectSet(CL_ObjectBuilder* b)
    : CL_Set<CL_Object*>(new (std::nothrow) CL_ObjectSequence(0, nullptr)), builder(b) {
    // A sequence whose storage could not be allocated is discarded, so every method then sees a
    // null member pointer and returns early.
    if (members != nullptr && members->Storage() == nullptr) {
        delete members;
        members = nullptr;
    }
}

// Delegating first gives the copy its own CL_ObjectSequence and the same builder; the base
// assignment then copies the pointers, not the objects.
CL_ObjectSet::CL_ObjectSet(const CL_ObjectSet& s) : CL_ObjectSet(s.builder) {
    CL_Set<CL_Object*>::operator=(s);
}

CL_ObjectSet::~CL_ObjectSet() = default;

CL_ObjectSet& CL_ObjectSet::operator=(const CL_ObjectSet& s) {
    CL_Set<CL_Object*>::operator=(s);
    return *this;
}

const char* CL_ObjectSet::ClassName() const {
    return "CL_ObjectSet";
}

// WriteTo writes this first, ReadFrom requires it, and operator== compares it.
long CL_ObjectSet::ClassId() const {
    return 24;
}

CL_Object* CL_ObjectSet::Clone() const {
    // The members stand newest first; a plain set searches them by binary search, so they are
    // put in its order first.
    auto* ordered = new (std::nothrow) CL_Sequence<CL_Object*>;
    if (ordered == nullptr)
        return nullptr;
    if (members != nullptr)
        *ordered = *members;
    ordered->Sort();
    auto* copy = new (std::nothrow) CL_Set<CL_Object*>(ordered);
    // The new set adopts ordered only if it was allocated, so ordered is deleted here when it was
    // not.
    if (copy == nullptr)
        delete ordered;
    return copy;
}

bool CL_ObjectSet::ReadFrom(CL_Stream& s) {
    if (members == nullptr)
        return false;
    int32_t id;
    if (!s.ReadInt32(id) || id != ClassId())
        return false;
    // Without a builder the member sequence reads its own stored form, in insertion order.
    if (builder == nullptr)
        return members->ReadFrom(s);
    int32_t m;
    // A builder may take any number of bytes, but at least one each.
    if (!s.ReadInt32(m) || m < 0 || m > CL_SegmentedArray::MaxSlots || m > s.Remaining())
        return false;
    members->Clear();
    if (!members->SetSize(m))
        return false;
    bool ok = true;
    for (long i = 0; ok && i < m; i++) {
        // A null from the builder ends the loop, leaving the later slots at their default value
        // and returning false.
        members->UncheckedItem(i) = builder->BuildFrom(s);
        ok = members->UncheckedItem(i) != nullptr;
    }
    members->Sort(0, m);
    return ok;
}

bool CL_ObjectSet::WriteTo(CL_Stream& s) const {
    if (members == nullptr || !s.WriteInt32(static_cast<int32_t>(ClassId())))
        return false;
    if (builder == nullptr)
        return members->WriteTo(s);
    // With a builder, the stored form is identifier, count, then each object as the stream writes
    // it, the order ReadFrom reads back.
    if (!s.WriteInt32(static_cast<int32_t>(Size())))
        return false;
    for (long i = 0; i < Size(); i++) {
        if (!s.Write(static_cast<const CL_Object*>(Member(i))))
            return false;
    }
    return true;
}

bool CL_ObjectSet::Locate(CL_Object* const& v, long& position) const {
    position = -1;
    if (members == nullptr)
        return false;
    // Matching uses the element rule, so an equal object at another address is found. On a miss,
    // position stays -1 rather than the last smaller position the base reports.
    for (long i = 0; i < members->Length(); i++) {
        if (Rules::Compare(Member(i), v) == 0) {
            position = i;
            return true;
        }
    }
    return false;
}

CL_Object* CL_ObjectSet::Lookup(CL_Object* probe) const {
    long p;
    // The stored pointer is returned, which can differ from the probe when the rule treats the two
    // as equal.
    return Locate(probe, p) ? Member(p) : nullptr;
}

void CL_ObjectSet::DestroyContents() {
    // The cast holds because both constructors install a CL_ObjectSequence and assignment only
    // copies into it.
    if (members != nullptr)
        static_cast<CL_ObjectSequence*>(members)->DestroyContents();
}

// ---------------------------------------------------------------------------------------------
// String set

CL_StringSet::CL_StringSet() = default;

CL_StringSet::CL_StringSet(const CL_StringSet& s) : CL_Set<CL_String>(s) {}

CL_StringSet::CL_StringSet(const CL_Set<CL_String>& s) : CL_Set<CL_String>(s) {}

CL_StringSet::~CL_StringSet() = default;

CL_StringSet& CL_StringSet::operator=(const CL_StringSet& s) {
    CL_Set<CL_String>::operator=(s);
    return *this;
}

const char* CL_StringSet::ClassName() const {
    return "CL_StringSet";
}

long CL_StringSet::ClassId() const {
    return 29;
}
