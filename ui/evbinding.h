#ifndef KOVA_UI_EVBINDING_H
#define KOVA_UI_EVBINDING_H

// Event bindings: a target object with one of its methods, run for an event. Visual objects keep
// copies of them per event type (UI_VisualObject::AddEventClient) and run them newest first.

#include <new>

#include "base/binding.h"
#include "ui/event.h"

/// A target object and one of its methods, run for an event.
class UI_EventBinding : public CL_Binding {
public:
    /// Runs the bound method for e; false when unbound.
    virtual bool InvokeOnEvent(UI_Event& e) const = 0; // 22

    /// The client sets run every binding through Invoke; an event binding only ever acts on an
    /// event, and refuses (false) anything else.
    bool Invoke(CL_Object& changed) const override {
        if (!IsBound())
            return false;
        auto* e = dynamic_cast<UI_Event*>(&changed);
        return e != nullptr && InvokeOnEvent(*e);
    }
};

/// Calls a method that takes nothing. Equal when the targets are the same.
template <class T> class UI_EventBinding0 : public UI_EventBinding {
public:
    /// The kind of method called.
    typedef bool (T::*Method)();

    /// Unbound: no target, no method.
    UI_EventBinding0() = default;
    /// Binds the method m of target.
    UI_EventBinding0(T* target, Method m) : object(target), method(m) {}
    /// The same target and method as b.
    UI_EventBinding0(const UI_EventBinding0& b)
        : UI_EventBinding(b), object(b.object), method(b.method) {}
    /// Takes b's target and method.
    UI_EventBinding0& operator=(const UI_EventBinding0& b) {
        object = b.object;
        method = b.method;
        return *this;
    }

    const char* ClassName() const override { return "UI_EventBinding0"; }
    long ClassId() const override { return 201; }
    CL_Object* Clone() const override { return new (std::nothrow) UI_EventBinding0(*this); }
    bool operator==(const CL_Object& o) const override {
        const auto* b = dynamic_cast<const UI_EventBinding0*>(&o);
        return b != nullptr && b->object == object;
    }
    /// Equal when the targets are the same.
    bool operator==(const UI_EventBinding0& b) const { return b.object == object; }

    bool InvokeOnEvent(UI_Event&) const override {
        if (!IsBound())
            return false;
        return (object->*method)();
    }
    bool IsBound() const override { return object != nullptr && method != nullptr; }

    /// The target (null: none).
    T* Object() const { return object; }

private:
    T* object = nullptr;
    Method method = nullptr;
};

/// Calls a method with the event. Equal when the targets are the same.
template <class T> class UI_EventBinding1 : public UI_EventBinding {
public:
    /// The kind of method called.
    typedef bool (T::*Method)(UI_Event&);

    /// Unbound: no target, no method.
    UI_EventBinding1() = default;
    /// Binds the method m of target.
    UI_EventBinding1(T* target, Method m) : object(target), method(m) {}
    /// The same target and method as b.
    UI_EventBinding1(const UI_EventBinding1& b)
        : UI_EventBinding(b), object(b.object), method(b.method) {}
    /// Takes b's target and method.
    UI_EventBinding1& operator=(const UI_EventBinding1& b) {
        object = b.object;
        method = b.method;
        return *this;
    }

    const char* ClassName() const override { return "UI_EventBinding1"; }
    long ClassId() const override { return 202; }
    CL_Object* Clone() const override { return new (std::nothrow) UI_EventBinding1(*this); }
    bool operator==(const CL_Object& o) const override {
        const auto* b = dynamic_cast<const UI_EventBinding1*>(&o);
        return b != nullptr && b->object == object;
    }
    /// Equal when the targets are the same.
    bool operator==(const UI_EventBinding1& b) const { return b.object == object; }

    bool InvokeOnEvent(UI_Event& e) const override {
        if (!IsBound())
            return false;
        return (object->*method)(e);
    }
    bool IsBound() const override { return object != nullptr && method != nullptr; }

    /// The target (null: none).
    T* Object() const { return object; }

private:
    T* object = nullptr;
    Method method = nullptr;
};

/// Calls a method with the event and a value fixed at construction. Equal when the targets are
/// the same (the method and the value do not count).
template <class T> class UI_EventBinding2 : public UI_EventBinding {
public:
    /// The kind of method called.
    typedef bool (T::*Method)(UI_Event&, long);

    /// Unbound: no target, no method.
    UI_EventBinding2() = default;
    /// Binds the method m of target, to be called with v.
    UI_EventBinding2(T* target, Method m, long v = 0) : object(target), method(m), value(v) {}
    /// The same target, method and value as b.
    UI_EventBinding2(const UI_EventBinding2& b)
        : UI_EventBinding(b), object(b.object), method(b.method), value(b.value) {}
    /// Takes b's target, method and value.
    UI_EventBinding2& operator=(const UI_EventBinding2& b) {
        object = b.object;
        method = b.method;
        value = b.value;
        return *this;
    }

    const char* ClassName() const override { return "UI_EventBinding2"; }
    long ClassId() const override { return 203; }
    CL_Object* Clone() const override { return new (std::nothrow) UI_EventBinding2(*this); }
    bool operator==(const CL_Object& o) const override {
        const auto* b = dynamic_cast<const UI_EventBinding2*>(&o);
        return b != nullptr && b->object == object;
    }
    /// Equal when the targets are the same.
    bool operator==(const UI_EventBinding2& b) const { return b.object == object; }

    bool InvokeOnEvent(UI_Event& e) const override {
        if (!IsBound())
            return false;
        return (object->*method)(e, value);
    }
    bool IsBound() const override { return object != nullptr && method != nullptr; }

    /// The target (null: none).
    T* Object() const { return object; }
    /// The value passed with every event.
    long Value() const { return value; }

private:
    T* object = nullptr;
    Method method = nullptr;
    long value = 0;
};

#endif
