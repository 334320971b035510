/*
 * Implements push buttons, check-box and radio-style toggles, and group boxes that collect
 * toggles, all over platform button windows. A toggle keeps a CL_Integer state model: reading the
 * model pulls the check state from the window, and ModelChanged pushes the model back into the
 * window. A group holds a selection model, a set of button ids for UI_OrButtonGroup and a single
 * id for UI_ExOrButtonGroup. It rebuilds that model from its buttons when the model is read or a
 * button sends a command, and rewrites the buttons when it changes, with a QuietSelection guard so
 * the group does not hear its own writes. The arrow keys move focus round a group's buttons, and
 * table-driven maker functions build each kind.
 */
#include "ui/button.h"

#include <new>

#include "base/binding.h"
#include "base/map.h"
#include "base/memory.h"
#include "base/sequence.h"
#include "ui/controller.h"
#include "ui/evbinding.h"
#include "ui/event.h"

namespace {

typedef CL_Binding0<UI_VisualObject> ViewBinding;

// The binding each group registers with its selection model; it calls the view's ModelChanged.
ViewBinding ModelClient(UI_VisualObject* v) {
    return ViewBinding(v, &UI_VisualObject::ModelChanged);
}

// A toggle's state as the window shows it, stored in its model without the toggle hearing of
// its own write (and without a change when the state is the same).
CL_Object* ReadToggle(UI_SimpleVObject& b, CL_Object* model) {
    auto* value = static_cast<CL_Integer*>(model);
    const HWND h = b.Handle();
    // Before the window exists, or without a model, the model is returned untouched.
    if (value == nullptr || h == 0)
        return model;
    const long shown = static_cast<long>(WinSendMsg(h, BM_QUERYCHECK, 0, 0));
    // The model is written through SetModelValue only when the window's check differs from the
    // stored value.
    if (shown != value->Value())
        b.SetModelValue(CL_Integer(shown));
    return model;
}

void ShowToggle(UI_SimpleVObject& b, CL_Object* model) {
    auto* value = static_cast<CL_Integer*>(model);
    const HWND h = b.Handle();
    if (value == nullptr || h == 0)
        return;
    // Any positive value checks the button; zero and negative values clear it.
    WinSendMsg(h, BM_SETCHECK, static_cast<MPARAM>(value->Value() > 0 ? 1 : 0), 0);
}

// The state model of a toggle of either kind, read from its window; null for anything else.
CL_Integer* ToggleState(UI_VisualObject* v) {
    if (dynamic_cast<UI_ToggleButton*>(v) == nullptr &&
        dynamic_cast<UI_ExOrToggleButton*>(v) == nullptr)
        return nullptr;
    // Model() goes through ReadToggle for both kinds, so the state returned reflects the window's
    // current check.
    return static_cast<CL_Integer*>(v->Model());
}

// Takes a group's own client off its selection for the lifetime of the guard.
class QuietSelection {
public:
    // The binding is removed only when present, and that is remembered so the destructor restores
    // exactly what was there; copying is deleted because two guards would each add the client
    // back.
    QuietSelection(CL_Object& s, UI_VisualObject* group)
        : selection(s), client(ModelClient(group)) {
        had = selection.HasClient(client);
        if (had)
            selection.RemoveClient(client);
    }
    ~QuietSelection() {
        if (had)
            selection.AddClient(client);
    }
    QuietSelection(const QuietSelection&) = delete;
    QuietSelection& operator=(const QuietSelection&) = delete;

private:
    CL_Object& selection;
    ViewBinding client;
    bool had = false;
};

UI_Rectangle RecordRectangle(const UI_ChildRecord& r) {
    return UI_Rectangle(r.x, r.y, r.width, r.height);
}

// The virtual key of a key event: from the platform message when it carries one, else the
// character (navigation keys carry their code there).
unsigned VirtualKey(const UI_Event& e) {
    const QMSG* m = e.RawMessage();
    if (m != nullptr && m->msg == WM_CHAR && (MPLO(m->mp1) & KC_VIRTUALKEY) != 0)
        return MPHI(m->mp2);
    return static_cast<unsigned char>(e.Key());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// UI_PushButton.

UI_PushButton::UI_PushButton(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_SimpleVObject(p, r, i, -1) {
    // The model is the title itself.
    ownsModel = false;
    // The model points at the title member, so ownsModel is cleared: the model is part of this
    // object, not a separate allocation.
    model = &title;
    style = WS_VISIBLE | BS_PUSHBUTTON;
}

UI_PushButton::~UI_PushButton() = default;

CLASS UI_PushButton::WindowClass() {
    return WC_BUTTON;
}
bool UI_PushButton::Activate() {
    return false;
}
bool UI_PushButton::CreateWindow() {
    return UI_SimpleVObject::CreateWindow();
}
bool UI_PushButton::ModelChanged() {
    return true;
}

// ---------------------------------------------------------------------------------------------
// UI_ToggleButton and UI_ExOrToggleButton.

UI_ToggleButton::UI_ToggleButton(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_SimpleVObject(p, r, i, -1) {
    // The state starts at 0; BS_AUTOCHECKBOX lets the window flip its own check on a click, and
    // Model() later reads that back.
    model = new CL_Integer(0);
    style = WS_VISIBLE | BS_AUTOCHECKBOX;
}

UI_ToggleButton::~UI_ToggleButton() = default;

CL_Object* UI_ToggleButton::Model() {
    return ReadToggle(*this, model);
}
CLASS UI_ToggleButton::WindowClass() {
    return WC_BUTTON;
}
bool UI_ToggleButton::ModelChanged() {
    ShowToggle(*this, model);
    return true;
}
void UI_ToggleButton::CompleteCreation() {
    // ShowToggle does nothing before the window has a handle, so the model's state is pushed into
    // the window once creation completes.
    UI_SimpleVObject::CompleteCreation();
    ModelChanged();
}

UI_ExOrToggleButton::UI_ExOrToggleButton(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_SimpleVObject(p, r, i, -1) {
    model = new CL_Integer(0);
    // As with the check box, the window sets its own check and Model() reads it back.
    style = WS_VISIBLE | BS_AUTORADIOBUTTON;
}

UI_ExOrToggleButton::~UI_ExOrToggleButton() = default;

CL_Object* UI_ExOrToggleButton::Model() {
    return ReadToggle(*this, model);
}
CLASS UI_ExOrToggleButton::WindowClass() {
    return WC_BUTTON;
}
bool UI_ExOrToggleButton::ModelChanged() {
    ShowToggle(*this, model);
    return true;
}
void UI_ExOrToggleButton::CompleteCreation() {
    UI_SimpleVObject::CompleteCreation();
    // The model's state reaches the window only now that the handle exists.
    ModelChanged();
}

// ---------------------------------------------------------------------------------------------
// UI_ButtonGroup.

UI_ButtonGroup::UI_ButtonGroup(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_VObjCollection(p, r, i) {
    if (p == nullptr)
        ReportWarning("ButtonGroup constructor: id %d: NULL parent!", static_cast<int>(i));
    style = WS_VISIBLE | WS_GROUP | SS_GROUPBOX;
    // Key events reach ArrowKey, which moves focus between the buttons.
    AddEventClient(UIE_KeyTyped, UI_EventBinding1<UI_ButtonGroup>(this, &UI_ButtonGroup::ArrowKey));
}

UI_ButtonGroup::~UI_ButtonGroup() = default;

CLASS UI_ButtonGroup::WindowClass() {
    return WC_STATIC;
}

void UI_ButtonGroup::TakeFocus() {
    // The first button made, the one the arrow keys treat as first too.
    UI_Controller* c = UI_Controller::Instance();
    if (c == nullptr)
        return;
    CL_ObjectSequence kids;
    c->Children(kids, *this);
    if (kids.Length() > 0)
        c->GiveFocus(*static_cast<UI_VisualObject*>(kids.Storage()->At<CL_Object*>(0)));
}

UI_VisualObject* UI_ButtonGroup::Button(long i) {
    return ChildWithId(i);
}

bool UI_ButtonGroup::ArrowKey(UI_Event& e) {
    const unsigned vk = VirtualKey(e);
    // Other keys return true, which leaves the event unconsumed.
    if (vk != VK_UP && vk != VK_DOWN)
        return true;
    UI_Controller* c = UI_Controller::Instance();
    if (c == nullptr)
        return true;
    CL_ObjectSequence kids;
    c->Children(kids, *this);
    const long n = kids.Length();
    for (long i = 0; i < n; i++) {
        auto* v = static_cast<UI_VisualObject*>(kids.Storage()->At<CL_Object*>(i));
        if (v != e.Origin())
            continue;
        // Down wraps from the last button to the first and up from the first to the last: with
        // three buttons, down from index 2 gives 0 and up from 0 gives 2.
        const long next = vk == VK_DOWN ? (i + 1) % n : (i == 0 ? n - 1 : i - 1);
        c->GiveFocus(*static_cast<UI_VisualObject*>(kids.Storage()->At<CL_Object*>(next)));
        return false; // consumed
    }
    // An event from a window that is not one of the group's children is not consumed.
    return true;
}

// ---------------------------------------------------------------------------------------------
// UI_OrButtonGroup.

UI_OrButtonGroup::UI_OrButtonGroup(UI_VisualObject* p, const UI_Rectangle& r, long i,
                                   const UI_ChildRecord* buttons)
    : UI_ButtonGroup(p, r, i) {
    // A null table makes no buttons; the table ends at a UI_ChildEnd entry, and a record of any
    // type other than a toggle is reported and ends the loop, keeping the buttons already made.
    for (long k = 0; buttons != nullptr && buttons[k].type != UI_ChildEnd; k++) {
        const UI_ChildRecord& rec = buttons[k];
        if (rec.type != UI_ChildToggleButton) {
            ReportWarning("UI_OrButtonGroup constructor: invalid type %d at index %d",
                          static_cast<int>(rec.type), static_cast<int>(k));
            break;
        }
        auto* b = new UI_ToggleButton(this, RecordRectangle(rec), rec.id);
        if (rec.text != nullptr)
            b->Title() = rec.text;
    }
    // From here on, a change to the selection calls ModelChanged, which sets the buttons.
    selection.AddClient(ModelClient(this));
}

UI_OrButtonGroup::~UI_OrButtonGroup() {
    selection.RemoveClient(ModelClient(this));
}

CL_Object* UI_OrButtonGroup::Model() {
    return &Selection();
}

CL_IntegerSet& UI_OrButtonGroup::Selection() {
    // Collects the id of each toggle child whose state, read from its window, is nonzero.
    CL_IntegerSet on;
    CL_IntPtrMapIterator it(children);
    while (it.More()) {
        const auto& pair = it.Next();
        CL_Integer* state = ToggleState(static_cast<UI_VisualObject*>(pair.value));
        if (state != nullptr && state->Value() != 0)
            on.Add(pair.key);
    }
    // The member is replaced only when it differs, and under QuietSelection, so this group's
    // ModelChanged is not called back when the selection already matches the buttons.
    if (!(on == selection)) {
        QuietSelection quiet(selection, this);
        selection = on;
    }
    return selection;
}

bool UI_OrButtonGroup::ModelChanged() {
    CL_IntPtrMapIterator it(children);
    while (it.More()) {
        const auto& pair = it.Next();
        CL_Integer* state = ToggleState(static_cast<UI_VisualObject*>(pair.value));
        if (state != nullptr)
            *state = selection.Includes(pair.key) ? 1L : 0L;
    }
    return true;
}

bool UI_OrButtonGroup::ChildEvent(UI_Event& e) {
    UI_VisualObject* o = e.Origin();
    // Only command events whose origin is the button registered here under that id are handled;
    // everything else goes to UI_ButtonGroup.
    if (e.Type() != UIE_Command || o == nullptr || Button(o->Id()) != o)
        return UI_ButtonGroup::ChildEvent(e);
    // The selection is refreshed before the group posts a command of its own, so a handler of that
    // event reads the new state.
    Selection();
    if (UI_Controller* c = UI_Controller::Instance()) {
        // If the allocation fails, no event is posted and the click still counts as handled.
        UI_Event* own = new (std::nothrow) UI_Event(UIE_Command, this, this);
        if (own != nullptr)
            c->PostEvent(own);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// UI_ExOrButtonGroup.

UI_ExOrButtonGroup::UI_ExOrButtonGroup(UI_VisualObject* p, const UI_Rectangle& r, long i,
                                       const UI_ChildRecord* buttons)
    : UI_ButtonGroup(p, r, i), selection(0) {
    // The table follows the same rules as for the inclusive group, but with radio-style toggles.
    for (long k = 0; buttons != nullptr && buttons[k].type != UI_ChildEnd; k++) {
        const UI_ChildRecord& rec = buttons[k];
        if (rec.type != UI_ChildExOrToggleButton) {
            ReportWarning("UI_ExOrButtonGroup constructor: invalid type %d at index %d",
                          static_cast<int>(rec.type), static_cast<int>(k));
            break;
        }
        // The constructor enters the button in this group's id map.
        auto* b = new UI_ExOrToggleButton(this, RecordRectangle(rec), rec.id);
        if (rec.text != nullptr)
            b->Title() = rec.text;
    }
    selection.AddClient(ModelClient(this));
}

UI_ExOrButtonGroup::~UI_ExOrButtonGroup() {
    selection.RemoveClient(ModelClient(this));
}

CL_Object* UI_ExOrButtonGroup::Model() {
    return &Selection();
}

CL_Integer& UI_ExOrButtonGroup::Selection() {
    CL_IntPtrMapIterator it(children);
    // Takes the first checked toggle in map order; when none is checked, the old id is kept.
    while (it.More()) {
        const auto& pair = it.Next();
        CL_Integer* state = ToggleState(static_cast<UI_VisualObject*>(pair.value));
        if (state == nullptr || state->Value() == 0)
            continue;
        if (selection.Value() != pair.key) {
            QuietSelection quiet(selection, this);
            selection = pair.key;
        }
        break;
    }
    return selection;
}

bool UI_ExOrButtonGroup::ModelChanged() {
    // Every checked toggle is cleared first, and then the one whose id matches the selection is
    // checked; an id with no button leaves all of them clear, since ToggleState returns null for a
    // null pointer.
    CL_IntPtrMapIterator it(children);
    while (it.More()) {
        CL_Integer* state = ToggleState(static_cast<UI_VisualObject*>(it.Next().value));
        if (state != nullptr && state->Value() != 0)
            *state = 0L;
    }
    if (CL_Integer* state = ToggleState(Button(selection.Value())))
        *state = 1L;
    return true;
}

bool UI_ExOrButtonGroup::ChildEvent(UI_Event& e) {
    UI_VisualObject* o = e.Origin();
    if (e.Type() != UIE_Command || o == nullptr || Button(o->Id()) != o)
        return UI_ButtonGroup::ChildEvent(e);
    // Same handling as the inclusive group: refresh, then post the group's own command.
    Selection();
    if (UI_Controller* c = UI_Controller::Instance()) {
        UI_Event* own = new (std::nothrow) UI_Event(UIE_Command, this, this);
        if (own != nullptr)
            c->PostEvent(own);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Children-table makers.

UI_VisualObject* UI_MakePushButton(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                   const UI_ChildRecord& record) {
    // Each maker allocates with nothrow new, so a failed allocation returns null; the group makers
    // pass the record's table as their buttons.
    return new (std::nothrow) UI_PushButton(parent, r, record.id);
}
UI_VisualObject* UI_MakeToggleButton(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                     const UI_ChildRecord& record) {
    return new (std::nothrow) UI_ToggleButton(parent, r, record.id);
}
UI_VisualObject* UI_MakeExOrToggleButton(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                         const UI_ChildRecord& record) {
    return new (std::nothrow) UI_ExOrToggleButton(parent, r, record.id);
}
UI_VisualObject* UI_MakeOrButtonGroup(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                      const UI_ChildRecord& record) {
    return new (std::nothrow) UI_OrButtonGroup(parent, r, record.id, record.table);
}
UI_VisualObject* UI_MakeExOrButtonGroup(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                        const UI_ChildRecord& record) {
    return new (std::nothrow) UI_ExOrButtonGroup(parent, r, record.id, record.table);
}
