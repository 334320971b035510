// Modal dialogs: closers, the closing check, the modal run with its filter and stop test.

#include "ui/dialog.h"

#include <cstring>
#include <new>

#include "base/binding.h"
#include "ui/application.h"
#include "ui/controller.h"
#include "ui/evbinding.h"
#include "ui/event.h"

// ---------------------------------------------------------------------------------------------
// DialogEvent.

namespace {

short Sign(long a, long b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

CL_Object* DialogEvent::Clone() const {
    return new (std::nothrow) DialogEvent(*this);
}

short DialogEvent::Compare(const CL_Object& o) const {
    const auto* e = dynamic_cast<const DialogEvent*>(&o);
    if (e == nullptr)
        return CL_Object::Compare(o);
    const short r = Sign(id, e->id);
    return r != 0 ? r : Sign(static_cast<signed char>(type), static_cast<signed char>(e->type));
}

bool DialogEvent::operator<(const CL_Object& o) const {
    if (dynamic_cast<const DialogEvent*>(&o) == nullptr)
        return CL_Object::operator<(o);
    return Compare(o) < 0;
}

bool DialogEvent::operator==(const CL_Object& o) const {
    if (dynamic_cast<const DialogEvent*>(&o) == nullptr)
        return CL_Object::operator==(o);
    return Compare(o) == 0;
}

DialogEvent& DialogEvent::operator=(const CL_Object& o) {
    const auto* e = dynamic_cast<const DialogEvent*>(&o);
    if (e == nullptr) {
        ReportWarning("DialogEvent::op=: Invalid class '%s'", o.ClassName());
        return *this;
    }
    return *this = *e;
}

DialogEvent& DialogEvent::operator=(const DialogEvent& e) {
    if (this != &e) {
        id = e.id;
        type = e.type;
    }
    return *this;
}

// ---------------------------------------------------------------------------------------------
// The state of one modal run. The loop's stop test and filter are bound to it rather than to
// the dialog itself, so that a dialog destroyed during its own run (by a handler of one of its
// children, say) ends the run instead of leaving the loop with bindings to freed memory.

struct UI_Dialog::ModalRun {
    UI_Dialog* dialog;
    ModalRun* outer;

    ModalRun(UI_Dialog* d, ModalRun* o) : dialog(d), outer(o) {}

    bool Stop(UI_Event& e) {
        if (dialog != nullptr && dialog->closingId == -1 && !dialog->closed)
            return false;
        // The loop checks its end test after each message and after each queued event; an end
        // reached inside the queue would leave the loop waiting for one more message. A null
        // message for no window wakes it (only events from the queue carry no platform
        // message).
        if (e.RawMessage() == nullptr && !woken) {
            woken = true;
            WinPostMsg(0, WM_NULL, 0, 0);
        }
        return true;
    }

    bool Filter(UI_Event& e) {
        UI_Dialog* const d = dialog;
        if (d == nullptr)
            return true;
        UI_VisualObject* const o = e.origin;
        UI_VisualObject* const t = e.target;
        if (o == d || t == d || o == nullptr || t == nullptr)
            return true;
        if (e.type == UIE_MouseMove || e.type == UIE_MouseEnter || e.type == UIE_MouseLeave)
            return true;
        for (UI_VisualObject* p = o->Parent(); p != nullptr; p = p->Parent())
            if (p == d)
                return true;
        // A press elsewhere has already raised and activated that window; the dialog comes
        // back on top, so that it is not left hidden behind the window it belongs to.
        if (IsPress(e.type) && d->FrameHandle() != 0)
            WinSetWindowPos(d->FrameHandle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_ACTIVATE);
        return false;
    }

    static bool IsPress(unsigned char type) {
        return (type >= UIE_Button1Down && type <= UIE_Button3Down) ||
               (type >= UIE_Button1DblClk && type <= UIE_Button3DblClk);
    }

    // The platform controls of the program's other windows act on a press before the
    // library's filter sees it (a list box would move its highlight while its view never
    // hears of it): they are disabled for the run. Library windows stay enabled, so that
    // pointer movement over them still arrives.
    void HoldOtherControls() {
        const HWND own = dialog->FrameHandle() != 0 ? dialog->FrameHandle() : dialog->Handle();
        for (HWND top = WinQueryWindow(HWND_DESKTOP, QW_TOP); top != 0;
             top = WinQueryWindow(top, QW_NEXT))
            if (top != own)
                HoldControlsBelow(top);
    }

    void HoldControlsBelow(HWND h) {
        for (HWND child = WinQueryWindow(h, QW_TOP); child != 0;
             child = WinQueryWindow(child, QW_NEXT)) {
            if (TakesInput(child) && WinIsWindowEnabled(child) && WinEnableWindow(child, FALSE))
                held.Add(static_cast<long>(child));
            HoldControlsBelow(child);
        }
    }

    // Library windows deliver their input only through the filter; static texts act on
    // nothing (and would only turn grey).
    static bool TakesInput(HWND h) {
        const UI_Controller* c = UI_Controller::Instance();
        UI_VisualObject* v = c != nullptr ? c->ViewForHandle(h) : nullptr;
        if (v == nullptr)
            return true;
        CLASS cls = v->WindowClass();
        if (cls == nullptr)
            return true;
        const ULONG number = PredefinedClassNumber(cls);
        if (number == 0)
            return std::strcmp(cls, UI_WindowClassName) != 0;
        return number != PredefinedClassNumber(WC_STATIC);
    }

    // Enables again what is still there, unless the program has disabled it meanwhile.
    void ReleaseControls() {
        const UI_Controller* c = UI_Controller::Instance();
        for (long i = held.Length() - 1; i >= 0; i--) {
            const HWND h = static_cast<HWND>(held[i]);
            if (c == nullptr || !WinIsWindow(c->AnchorBlock(), h))
                continue;
            UI_VisualObject* v = c->ViewForHandle(h);
            if (v == nullptr || v->IsEnabled())
                WinEnableWindow(h, TRUE);
        }
        held.Clear();
    }

    bool woken = false;
    CL_Sequence<long> held;
};

// ---------------------------------------------------------------------------------------------
// UI_Dialog.

UI_Dialog::UI_Dialog(UI_VisualObject* p, const UI_ChildRecord* table, const UI_Rectangle& r,
                     const UI_DialogCloser* closerTable, long i)
    : UI_CompositeVObject(p, table, false, r, i) {
    style = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    closed = false;
    modal = false;
    if (closerTable != nullptr) {
        for (const UI_DialogCloser* c = closerTable; c->id != -1 && c->type != 0; c++)
            AddClosingEvent(c->id, c->type);
    } else {
        AddClosingEvent(DID_OK, UIE_Command);
        AddClosingEvent(DID_CANCEL, UIE_Command);
    }
    closingId = -1;
}

UI_Dialog::~UI_Dialog() {
    for (ModalRun* r = run; r != nullptr; r = r->outer)
        r->dialog = nullptr;
    closers.DestroyContents();
}

bool UI_Dialog::CreateWindow() {
    return UI_CompositeVObject::CreateWindow();
}

void UI_Dialog::Close() {
    if (!modal) {
        // The visual object's own close: the permission, then the application destroys it.
        UI_CompositeVObject::Close();
        return;
    }
    if (!CanClose())
        return;
    closed = true;
    // Nobody else would destroy a dialog without a parent closed from its close box.
    if (parent == nullptr) {
        if (UI_Application* app = UI_Application::Instance())
            app->DestroyView(this);
    }
}

bool UI_Dialog::HasCloserOfType(unsigned char t) const {
    CL_SetIterator<CL_Object*> it(closers);
    while (it.More()) {
        const auto* e = static_cast<const DialogEvent*>(it.Next());
        if (e != nullptr && e->Type() == t)
            return true;
    }
    return false;
}

bool UI_Dialog::AddClosingEvent(long i, unsigned char t) {
    DialogEvent probe(i, t);
    if (closers.Includes(&probe))
        return false;
    auto* e = new (std::nothrow) DialogEvent(i, t);
    if (e == nullptr)
        return false;
    const bool bound = HasCloserOfType(t);
    if (!closers.Add(e)) {
        delete e;
        return false;
    }
    if (!bound)
        AddEventClient(t, UI_EventBinding1<UI_Dialog>(this, &UI_Dialog::ClosingCheck));
    return true;
}

bool UI_Dialog::RemoveClosingEvent(long i, unsigned char t) {
    DialogEvent probe(i, t);
    CL_Object* e = closers.Lookup(&probe);
    if (e == nullptr)
        return false;
    closers.Remove(e);
    delete e;
    if (!HasCloserOfType(t))
        RemoveEventClient(t, UI_EventBinding1<UI_Dialog>(this, &UI_Dialog::ClosingCheck));
    return true;
}

bool UI_Dialog::ClosingCheck(UI_Event& e) {
    if (e.origin == nullptr)
        return true;
    // Events of a dialog nested in this one belong to that dialog: its Ok must not close this
    // one too.
    for (UI_VisualObject* p = e.origin; p != nullptr && p != this; p = p->Parent())
        if (dynamic_cast<UI_Dialog*>(p) != nullptr)
            return true;
    DialogEvent probe(e.origin->Id(), e.type);
    if (closers.Includes(&probe)) {
        closingId = e.origin->Id();
        closingType = e.type;
    }
    return true;
}

UI_DialogResult UI_Dialog::ExecuteModal() {
    UI_DialogResult result{-1, 0};
    // A dialog closed by its close box may run again.
    closingId = -1;
    closingType = 0;
    closed = false;
    UI_Controller* c = UI_Controller::Instance();
    // On the heap: the dialog keeps a pointer to it for as long as the run lasts.
    auto* state = new (std::nothrow) ModalRun(this, run);
    if (c == nullptr || state == nullptr) {
        delete state;
        return result;
    }
    modal = true;
    run = state;
    c->PumpMessages();
    if (state->dialog != nullptr && Handle() == 0) {
        // Nothing could ever close a dialog without a window: the run would never end.
        ReportWarning("UI_Dialog::ExecuteModal: the dialog has no window");
    } else if (state->dialog != nullptr && closingId == -1 && !closed) {
        UI_EventBinding1<ModalRun> stop(state, &ModalRun::Stop);
        UI_EventBinding1<ModalRun> filter(state, &ModalRun::Filter);
        state->HoldOtherControls();
        c->RunLoop(&stop, &filter);
        state->ReleaseControls();
    }
    const bool gone = state->dialog == nullptr;
    if (!gone) {
        run = state->outer;
        modal = run != nullptr;
        result.id = static_cast<int32_t>(closingId);
        result.type = closingType;
    }
    delete state;
    return result;
}
