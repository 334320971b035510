#ifndef KOVA_TESTS_UI_EVENT_PROBE_H
#define KOVA_TESTS_UI_EVENT_PROBE_H

// Visual objects that record the events they receive (and their destruction) in one shared
// log, for tests of event sequences, creation order and destruction order.

#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/event.h"
#include "ui/vobject.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

struct EventRecord {
    std::string who; // the object that received it; "<name>.child" for ChildEvent
    int type;
    long x;
    long y;
    char key;
    std::string origin;
};

struct ProbeLog {
    std::vector<EventRecord> events;
    std::vector<std::string> created;   // AfterCreate order
    std::vector<std::string> destroyed; // destructor order

    static ProbeLog& Get() {
        static ProbeLog log;
        return log;
    }
    void Clear() {
        events.clear();
        created.clear();
        destroyed.clear();
    }
    // "who:type" of the events whose type is in types and whose receiver is in names (all
    // when empty).
    std::vector<std::string> Sequence(const std::set<int>& types = {},
                                      const std::set<std::string>& names = {}) const {
        std::vector<std::string> out;
        for (const EventRecord& r : events)
            if ((types.empty() || types.count(r.type) != 0) &&
                (names.empty() || names.count(r.who) != 0))
                out.push_back(r.who + ":" + std::to_string(r.type));
        return out;
    }
    int Count(const std::string& who, int type) const {
        int n = 0;
        for (const EventRecord& r : events)
            n += r.who == who && r.type == type ? 1 : 0;
        return n;
    }
    const EventRecord* Last(const std::string& who, int type) const {
        for (auto i = events.rbegin(); i != events.rend(); ++i)
            if (i->who == who && i->type == type)
                return &*i;
        return nullptr;
    }
};

std::string ProbeNameOf(UI_VisualObject* v);

inline void RecordEvent(const std::string& who, const UI_Event& e) {
    ProbeLog::Get().events.push_back(
        EventRecord{who, e.type, e.rect.Left(), e.rect.Top(), e.key, ProbeNameOf(e.origin)});
}

// Per-object behaviour a test can plug in: which types the object handles, and an action run
// inside its handler.
struct ProbeBehaviour {
    std::set<int> handles;
    std::function<void(UI_Event&)> onEvent;
};

// A window of any class (a platform control's messages reach the library in the loop).
class ProbeControl : public UI_VisualObject {
public:
    ProbeControl(UI_VisualObject* parent, const UI_Rectangle& r, long id, const char* n, CLASS c,
                 long style = static_cast<long>(WS_VISIBLE))
        : UI_VisualObject(parent, r, id, style), name(n), cls(c) {}
    ~ProbeControl() override { ProbeLog::Get().destroyed.push_back(name); }
    CLASS WindowClass() override { return cls; }
    void AfterCreate() override { ProbeLog::Get().created.push_back(name); }
    bool HandleEvent(UI_Event& e) override {
        RecordEvent(name, e);
        if (behaviour.onEvent)
            behaviour.onEvent(e);
        const bool handled = UI_VisualObject::HandleEvent(e);
        return handled || behaviour.handles.count(e.type) != 0;
    }

    std::string name;
    CLASS cls;
    ProbeBehaviour behaviour;
};

// A plain library window.
class ProbeView : public ProbeControl {
public:
    ProbeView(UI_VisualObject* parent, const UI_Rectangle& r, long id, const char* n)
        : ProbeControl(parent, r, id, n, UI_WindowClassName) {}
};

// A composite (framed without a parent, frameless inside one) that records its own events and
// the events its descendants did not handle.
class ProbeComposite : public UI_CompositeVObject {
public:
    ProbeComposite(UI_VisualObject* parent, const UI_Rectangle& r, long id, const char* n)
        : UI_CompositeVObject(parent, nullptr, parent != nullptr, r, id), name(n) {}
    ~ProbeComposite() override { ProbeLog::Get().destroyed.push_back(name); }
    void AfterCreate() override { ProbeLog::Get().created.push_back(name); }
    bool HandleEvent(UI_Event& e) override {
        RecordEvent(name, e);
        if (behaviour.onEvent)
            behaviour.onEvent(e);
        const bool handled = UI_CompositeVObject::HandleEvent(e);
        return handled || behaviour.handles.count(e.type) != 0;
    }
    bool ChildEvent(UI_Event& e) override {
        RecordEvent(name + ".child", e);
        if (childBehaviour.onEvent)
            childBehaviour.onEvent(e);
        const bool handled = UI_CompositeVObject::ChildEvent(e);
        return handled || childBehaviour.handles.count(e.type) != 0;
    }

    std::string name;
    ProbeBehaviour behaviour;
    ProbeBehaviour childBehaviour;
};

inline std::string ProbeNameOf(UI_VisualObject* v) {
    if (v == nullptr)
        return "";
    if (auto* p = dynamic_cast<ProbeView*>(v))
        return p->name;
    if (auto* p = dynamic_cast<ProbeControl*>(v))
        return p->name;
    if (auto* p = dynamic_cast<ProbeComposite*>(v))
        return p->name;
    return v->ClassName();
}

#endif
