#ifndef KOVA_BASE_BINDING_H
#define KOVA_BASE_BINDING_H

// Bindings pair a target object with one of its member functions, so that a sender can run the
// method later without knowing the target's class. Client sets (base/clntset.h) hold copies.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/object.h"
#include "base/string.h"

/// The interface every binding shares.
class CL_Binding : public CL_Object {
public:
    /// Runs the bound method on behalf of changed; false when unbound.
    virtual bool Invoke(CL_Object& changed) const = 0; // 20
    /// Both the target and the method are set.
    virtual bool IsBound() const = 0; // 21
    /// Constructs a copy in the size bytes at room (aligned for a pointer) and answers it; null
    /// when the class does not fit there or makes its copies only with Clone. A client set
    /// keeps one binding this way inside itself; it ends the copy with its destructor alone.
    virtual CL_Binding* CopyInto(void* room, std::size_t size) const;
};

/// CopyInto for a binding class B: a copy in room when B fits there, otherwise null.
template <class B> CL_Binding* CL_CopyBindingInto(const B& b, void* room, std::size_t size) {
    if (sizeof(B) > size || alignof(B) > alignof(void*))
        return nullptr;
    return ::new (room) B(b);
}

/// The diagnostic text of a binding: "Class '%s': obj %08x method %x".
CL_String CL_BindingText(const char* className, const void* object, std::uintptr_t method);

/// The code address of a member function, for diagnostics only.
template <class M> std::uintptr_t CL_MethodAddress(M method) {
    std::uintptr_t address = 0;
    static_assert(sizeof(M) >= sizeof(address));
    std::memcpy(&address, &method, sizeof(address));
    return address;
}

/// Calls a method that takes nothing; the changed object is not passed. Two such bindings are
/// equal when they have the same target, whatever their methods.
template <class T> class CL_Binding0 : public CL_Binding {
public:
    /// The bound method's type.
    typedef bool (T::*Method)();

    /// An unbound binding.
    CL_Binding0() = default;
    /// Binds method m of target.
    CL_Binding0(T* target, Method m) : object(target), method(m) {}
    /// Same target and method.
    CL_Binding0(const CL_Binding0& b) : CL_Binding(b), object(b.object), method(b.method) {}
    /// Takes the target and method of b.
    CL_Binding0& operator=(const CL_Binding0& b) {
        object = b.object;
        method = b.method;
        return *this;
    }

    const char* ClassName() const override { return "CL_Binding0"; }
    long ClassId() const override { return 2; }
    CL_Object* Clone() const override { return new (std::nothrow) CL_Binding0(*this); }
    CL_Binding* CopyInto(void* room, std::size_t size) const override {
        return CL_CopyBindingInto(*this, room, size);
    }
    bool operator==(const CL_Object& o) const override {
        const auto* b = dynamic_cast<const CL_Binding0*>(&o);
        return b != nullptr && b->object == object;
    }
    /// Exact match for two bindings of this class, so the comparison is not ambiguous with its
    /// reversed form.
    bool operator==(const CL_Binding0& b) const { return b.object == object; }
    CL_String AsString() const override {
        return CL_BindingText(ClassName(), object, CL_MethodAddress(method));
    }

    bool Invoke(CL_Object&) const override {
        if (!IsBound())
            return false;
        return (object->*method)();
    }
    bool IsBound() const override { return object != nullptr && method != nullptr; }

    /// The target; null when unbound.
    T* Object() const { return object; }

private:
    T* object = nullptr;
    Method method = nullptr;
};

/// Calls a method with the changed object and a value fixed at construction. Two such bindings
/// are equal when they have the same target and the same method.
template <class T> class CL_Binding2 : public CL_Binding {
public:
    /// The bound method's type: it receives the changed object and the fixed value.
    typedef bool (T::*Method)(CL_Object&, long);

    /// An unbound binding.
    CL_Binding2() = default;
    /// Binds method m of target, passing v on every call.
    CL_Binding2(T* target, Method m, long v = 0) : object(target), method(m), value(v) {}
    /// Same target, method and value.
    CL_Binding2(const CL_Binding2& b)
        : CL_Binding(b), object(b.object), method(b.method), value(b.value) {}
    /// Takes the target, method and value of b.
    CL_Binding2& operator=(const CL_Binding2& b) {
        object = b.object;
        method = b.method;
        value = b.value;
        return *this;
    }

    const char* ClassName() const override { return "CL_Binding2"; }
    long ClassId() const override { return 4; }
    CL_Object* Clone() const override { return new (std::nothrow) CL_Binding2(*this); }
    CL_Binding* CopyInto(void* room, std::size_t size) const override {
        return CL_CopyBindingInto(*this, room, size);
    }
    bool operator==(const CL_Object& o) const override {
        const auto* b = dynamic_cast<const CL_Binding2*>(&o);
        return b != nullptr && b->object == object && b->method == method;
    }
    /// Exact match for two bindings of this class (same target and method).
    bool operator==(const CL_Binding2& b) const { return b.object == object && b.method == method; }
    CL_String AsString() const override {
        return CL_BindingText(ClassName(), object, CL_MethodAddress(method));
    }

    bool Invoke(CL_Object& changed) const override {
        if (!IsBound())
            return false;
        return (object->*method)(changed, value);
    }
    bool IsBound() const override { return object != nullptr && method != nullptr; }

    /// The target; null when unbound.
    T* Object() const { return object; }
    /// The value passed to the method.
    long Value() const { return value; }
    /// A new value for the following calls; equality does not look at it, so a held copy may
    /// take it in place.
    void SetValue(long v) { value = v; }

private:
    T* object = nullptr;
    Method method = nullptr;
    long value = 0;
};

#endif
