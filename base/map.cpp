/*
 * Supplies the per-type element rules that the map templates call, and completes the named map
 * classes. Keys and values that are strings or object pointers are compared through
 * CL_ElementRules, turned into text for AsString, and stored through their own stored forms. A
 * long is stored as a 32-bit integer. A macro gives each named map its destructor, class name,
 * identifier and cloning, and explicit instantiations compile every CL_Map those classes derive
 * from.
 */
#include "base/map.h"

#include <cstdint>
#include <new>

namespace CL_MapElement {

short Compare(const CL_String& a, const CL_String& b) {
    return CL_ElementRules<CL_String>::Compare(a, b);
}

short Compare(const CL_Object* a, const CL_Object* b) {
    return CL_ElementRules<const CL_Object*>::Compare(a, b);
}

CL_String Text(long v) {
    return CL_String(v, 1, ' ');
}

CL_String Text(const CL_String& v) {
    return v;
}

CL_String Text(const CL_Object* v) {
    if (v == nullptr)
        return CL_String("0x0");
    CL_String s;
    // The address is printed in hexadecimal, padded to at least 8 columns, before the object's own
    // text.
    s.AssignWithFormat("%8lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v)));
    s += " -> ";
    s += v->AsString();
    return s;
}

bool Write(CL_Stream& s, long v) {
    return s.WriteInt32(static_cast<int32_t>(v));
}

bool Write(CL_Stream& s, const CL_String& v) {
    return v.WriteTo(s);
}

bool Write(CL_Stream& s, const CL_Object* v) {
    return s.Write(v);
}

bool Read(CL_Stream& s, long& v) {
    // The stored 32-bit value is widened back to long; on a failed read v keeps its old value.
    int32_t x;
    if (!s.ReadInt32(x))
        return false;
    v = x;
    return true;
}

bool Read(CL_Stream& s, CL_String& v) {
    return v.ReadFrom(s);
}

bool Read(CL_Stream& s, CL_Object*& v) {
    return s.Read(v);
}

} // namespace CL_MapElement

// Each named map answers its own identifier from ClassId, distinct from the 11 of an unnamed
// CL_Map, and Clone copies it through its copy constructor.
#define KOVA_NAMED_MAP_MEMBERS(Name, Id)                                                           \
    Name::~Name() {}                                                                               \
    const char* Name::ClassName() const {                                                          \
        return #Name;                                                                              \
    }                                                                                              \
    long Name::ClassId() const {                                                                   \
        return Id;                                                                                 \
    }                                                                                              \
    CL_Object* Name::Clone() const {                                                               \
        return new (std::nothrow) Name(*this);                                                     \
    }

KOVA_NAMED_MAP_MEMBERS(CL_IntPtrMap, 14)
KOVA_NAMED_MAP_MEMBERS(CL_IntIntMap, 13)
KOVA_NAMED_MAP_MEMBERS(CL_IntStringMap, 12)
KOVA_NAMED_MAP_MEMBERS(CL_StringStringMap, 15)
KOVA_NAMED_MAP_MEMBERS(CL_StringIntMap, 16)
KOVA_NAMED_MAP_MEMBERS(CL_StringPtrMap, 17)
KOVA_NAMED_MAP_MEMBERS(CL_PtrIntMap, 19)

#undef KOVA_NAMED_MAP_MEMBERS

template class CL_Map<long, CL_Object*>;
template class CL_Map<long, long>;
template class CL_Map<long, CL_String>;
template class CL_Map<CL_String, CL_String>;
template class CL_Map<CL_String, long>;
template class CL_Map<CL_String, CL_Object*>;
template class CL_Map<CL_Object*, long>;
