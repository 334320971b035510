/*
 * Implements a collection of visual objects keyed by positive identifier, and the composite built
 * on it. A composite can build its children from a table of records: each record goes through a
 * maker chosen by its type from a 16-slot table, which the library's standard makers fill the
 * first time it is used. The composite's model is a map from child identifier to that child's
 * model. A composite is either a frame window on the desktop, whose procedure is subclassed to
 * enforce size limits, or a frameless child window. Children join the Tab order as their windows
 * are created, and the Tab and Shift+Tab keys move the focus through that order.
 */
#include "ui/composite.h"

#include "base/binding.h"
#include "base/memory.h"
#include "ui/application.h"
#include "ui/controller.h"
#include "ui/evbinding.h"
#include "ui/event.h"

namespace {

UI_Controller* Controller() {
    return UI_Controller::Instance();
}

// Errors are reported only while an application instance exists.
void ReportPMError() {
    if (UI_Application* app = UI_Application::Instance())
        app->ReportPMError();
}

// The makers of the children-table types: the library's widgets, registered on first use, and
// whatever a program put in their place.
UI_ChildMaker childMakers[16] = {};
bool standardMakersRegistered = false;

void RegisterStandardMakersOnce() {
    if (standardMakersRegistered)
        return;
    // The flag is set before registration because registration calls SetChildMaker, which calls
    // back into this function; setting it first stops the recursion, and the empty slots then take
    // the standard makers.
    standardMakersRegistered = true;
    UI_RegisterStandardChildMakers();
}

// An out-of-range index, including a focusIndex of -1, gives null, so callers need not check
// bounds.
UI_VisualObject* ChildAt(const CL_ObjectSequence& s, long i) {
    if (i < 0 || i >= s.Length())
        return nullptr;
    return static_cast<UI_VisualObject*>(s.Storage()->At<CL_Object*>(i));
}

UI_VisualObject* AsView(CL_Object* o) {
    return static_cast<UI_VisualObject*>(o);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// UI_VObjCollection.

UI_VObjCollection::UI_VObjCollection(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_VisualObject(p, r, i, -1) {
    style = WS_VISIBLE;
}

// The children are not deleted here: the controller deletes them, children
// first.
UI_VObjCollection::~UI_VObjCollection() {
    children.Clear();
}

// If the collection itself cannot be enabled, its children are left as they are; Disable, by
// contrast, always disables every child and returns only its own result.
bool UI_VObjCollection::Enable() {
    if (!UI_VisualObject::Enable())
        return false;
    CL_IntPtrMapIterator it(children);
    while (it.More())
        AsView(it.Next().value)->Enable();
    return true;
}

bool UI_VObjCollection::Disable() {
    const bool result = UI_VisualObject::Disable();
    CL_IntPtrMapIterator it(children);
    while (it.More())
        AsView(it.Next().value)->Disable();
    return result;
}

// Both Hide and Show handle the children before the collection itself.
void UI_VObjCollection::Hide() {
    CL_IntPtrMapIterator it(children);
    while (it.More())
        AsView(it.Next().value)->Hide();
    UI_VisualObject::Hide();
}

void UI_VObjCollection::Show() {
    CL_IntPtrMapIterator it(children);
    while (it.More())
        AsView(it.Next().value)->Show();
    UI_VisualObject::Show();
}

CLASS UI_VObjCollection::WindowClass() {
    return UI_WindowClassName;
}
bool UI_VObjCollection::CreateWindow() {
    return UI_VisualObject::CreateWindow();
}
bool UI_VObjCollection::DestroyWindow() {
    return false;
}
bool UI_VObjCollection::ModelChanged() {
    return true;
}

void UI_VObjCollection::CompleteCreation() {
    UI_VisualObject::CompleteCreation();
    // A collection without a model gets no change notifications.
    if (model != nullptr)
        model->AddClient(CL_Binding0<UI_VisualObject>(this, &UI_VisualObject::ModelChanged));
}

bool UI_VObjCollection::UseFont(UI_Font* f) {
    const bool result = UI_VisualObject::UseFont(f);
    CL_IntPtrMapIterator it(children);
    while (it.More())
        AsView(it.Next().value)->UseFont(f);
    return result;
}

UI_VisualObject* UI_VObjCollection::ChildWithId(long i) {
    if (!children.IncludesKey(i))
        return nullptr;
    return AsView(children[i]);
}

bool UI_VObjCollection::ChildEvent(UI_Event&) {
    return false;
}

void UI_VObjCollection::AddChild(UI_VisualObject* v) {
    // Identifiers of 0 or less are never registered, so ChildWithId cannot find such children.
    if (v != nullptr && v->Id() > 0)
        children.Add(v->Id(), v);
}

void UI_VObjCollection::RemoveChild(UI_VisualObject* v) {
    // Only the child registered under the identifier: a later child with a
    // repeated identifier must not take the first one's entry with it.
    if (v != nullptr && v->Id() > 0 && children.IncludesKey(v->Id()) && children[v->Id()] == v)
        children.Remove(v->Id());
}

// ---------------------------------------------------------------------------------------------
// UI_CompositeVObject: construction.

UI_CompositeVObject::UI_CompositeVObject(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_VObjCollection(p, r, i), frameless(false) {
    SetUp();
}

UI_CompositeVObject::UI_CompositeVObject(UI_VisualObject* p, const ChildRecord* table, bool fl,
                                         const UI_Rectangle& r, long i)
    : UI_VObjCollection(p, r, i), frameless(fl) {
    SetUp();
    if (table == nullptr)
        return;
    // The table ends at a UI_ChildEnd record. The first record whose child cannot be made, for
    // example because its identifier repeats, stops the loop, so the records after it are skipped.
    for (const ChildRecord* rec = table; rec->type != UI_ChildEnd; rec++) {
        if (MakeChild(*rec) == nullptr)
            break;
    }
}

void UI_CompositeVObject::SetUp() {
    menuBar = nullptr;
    // A focusIndex of -1 means that no child in the Tab order has the focus yet.
    focusIndex = -1;
    // A frameless (nested) composite is itself a tab stop; a framed one is not.
    tabStop = frameless;
    iconified = false;
    minWidth = minHeight = 0;
    maxWidth = maxHeight = 32767;
    frameHandle = 0;
    cursor.SetShape(UI_CursorArrow);
    // A frameless composite uses window styles; a framed one uses the frame-creation flags that
    // CreateWindow passes to WinCreateStdWindow.
    style = frameless
                ? (WS_VISIBLE | WS_CLIPCHILDREN)
                : (FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON);
    const UI_EventBinding1<UI_CompositeVObject> own(this, &UI_CompositeVObject::OwnEventClient);
    for (unsigned char type :
         {UIE_Button1Up, UIE_KeyTyped, UIE_WindowCreated, UIE_Iconify, UIE_Deiconify})
        AddEventClient(type, own);
    // The map is made with nothrow, so it may be null; every use checks it.
    model = new (std::nothrow) CL_IntPtrMap;
}

UI_CompositeVObject::~UI_CompositeVObject() {
    delete model;
    model = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Overrides.

CL_Object* UI_CompositeVObject::Model() {
    auto* map = static_cast<CL_IntPtrMap*>(model);
    if (map == nullptr)
        return nullptr;
    // Only identifiers already in the map are refreshed, each with the child's current Model();
    // children outside the 1 .. 32767 range, and nested composites, never appear in it.
    CL_IntPtrMapIterator it(children);
    while (it.More()) {
        const CL_IntPtrAssoc& pair = it.Next();
        if (map->IncludesKey(pair.key))
            (*map)[pair.key] = AsView(pair.value)->Model();
    }
    return map;
}

void UI_CompositeVObject::Hide() {
    UI_VObjCollection::Hide();
    if (frameHandle != 0)
        WinShowWindow(frameHandle, FALSE);
}

void UI_CompositeVObject::Show() {
    if (frameHandle != 0)
        WinShowWindow(frameHandle, TRUE);
    UI_VObjCollection::Show();
}

bool UI_CompositeVObject::IsIconified() {
    return iconified;
}
CLASS UI_CompositeVObject::WindowClass() {
    return UI_WindowClassName;
}

bool UI_CompositeVObject::CreateWindow() {
    // Only a frameless composite with a parent gets an ordinary child window; every other
    // composite gets a standard frame on the desktop.
    if (frameless && parent != nullptr)
        return UI_VisualObject::CreateWindow();

    ULONG flags = static_cast<ULONG>(style);
    if (parent == nullptr)
        flags |= FCF_TASKLIST;
    HWND client = 0;
    frameHandle = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, WindowClass(), title.Text(), 0, 0,
                                     static_cast<ULONG>(id), &client);
    // handle is the client window and frameHandle is the frame around it.
    handle = client;
    if (frameHandle == 0 || handle == 0) {
        ReportPMError();
        ReportWarning("KOVA: CompositeVObject CreateWindow failed");
        return false;
    }

    // The shape of a framed composite is its client area, measured on the
    // desktop.
    const long h = WindowHeight(HWND_DESKTOP);
    RECTL r;
    r.xLeft = static_cast<LONG>(shape.Left());
    // The shape counts y downward from the top, while the platform counts upward from the bottom:
    // with a desktop height of 768, a shape with top 100 and height 200 gives yBottom 468 and yTop
    // 668, and xRight is inclusive.
    r.yBottom = static_cast<LONG>(h - shape.Top() - shape.Height());
    r.xRight = static_cast<LONG>(shape.Left() + shape.Width() - 1);
    r.yTop = static_cast<LONG>(h - shape.Top());
    WinMapWindowPoints(handle, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
    // With FALSE, the frame rectangle is computed from the client rectangle, so the client area,
    // not the frame, matches the shape.
    WinCalcFrameRect(frameHandle, &r, FALSE);
    WinSetWindowPos(frameHandle, HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft + 1,
                    r.yTop - r.yBottom + 1, SWP_ACTIVATE | SWP_SHOW | SWP_MOVE | SWP_SIZE);
    // The old procedure is kept so that FrameProc can pass every message on to it.
    oldFrameProc = WinSubclassWindow(frameHandle, &UI_CompositeVObject::FrameProc);
    return true;
}

MRESULT UI_CompositeVObject::FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    UI_Controller* c = Controller();
    const HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    // The composite is found through the frame's client window and the controller; if none is
    // found, the message goes to the default procedure.
    auto* v = c != nullptr && client != 0
                  ? dynamic_cast<UI_CompositeVObject*>(c->ViewForHandle(client))
                  : nullptr;
    if (v == nullptr || v->oldFrameProc == nullptr)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const short minW = v->minWidth, minH = v->minHeight;
    const short maxW = v->maxWidth, maxH = v->maxHeight;
    const MRESULT result = v->oldFrameProc(hwnd, msg, mp1, mp2);
    // After the normal handling, the tracking limits are overwritten with the composite's minimum
    // and maximum sizes, so resizing by the user stays within them.
    if (msg == WM_QUERYTRACKINFO) {
        if (auto* info = PVOIDFROMMP<TRACKINFO>(mp2)) {
            info->ptlMinTrackSize.x = minW;
            info->ptlMinTrackSize.y = minH;
            info->ptlMaxTrackSize.x = maxW;
            info->ptlMaxTrackSize.y = maxH;
        }
    }
    return result;
}

bool UI_CompositeVObject::DestroyWindow() {
    ReleaseDrawingSurface();
    if (frameHandle != 0) {
        WinDestroyWindow(frameHandle);
    } else if (parent != nullptr && handle != 0) {
        // A frameless composite destroyed on its own takes its window with it; when
        // its parent goes too, the parent's window is destroyed after this one
        // anyway.
        WinDestroyWindow(handle);
    }
    return true;
}

bool UI_CompositeVObject::ApplyShape() {
    if (frameless || frameHandle == 0 || handle == 0)
        return UI_VisualObject::ApplyShape();
    // The frame is moved so that its client lands on the shape. The frame's origin is shifted back
    // by the client's offset inside the frame, and its size grows by the frame-minus-client
    // difference: a client of 600x400 inside a frame of 608x434 makes the frame w + 8 by ht + 34.
    const long h = ParentHeight();
    SWP c{}, f{};
    WinQueryWindowPos(handle, &c);
    WinQueryWindowPos(frameHandle, &f);
    const long x = shape.Left(), y = shape.Top();
    const long w = shape.Width(), ht = shape.Height();
    WinSetWindowPos(frameHandle, HWND_TOP, x - c.x, h - y - ht - c.y + 1, w + f.cx - c.cx,
                    ht + f.cy - c.cy, SWP_MOVE | SWP_SIZE);
    return true;
}

bool UI_CompositeVObject::ApplyTitle() {
    if (frameless)
        return UI_VisualObject::ApplyTitle();
    // A framed composite shows its title in the frame's title bar.
    if (frameHandle != 0)
        WinSetWindowText(frameHandle, title.Text());
    return true;
}

void UI_CompositeVObject::CompleteCreation() {
    UI_VisualObject::CompleteCreation();
    // The window is created visible, so a composite marked invisible is hidden only after
    // creation.
    if (!visible)
        Hide();
}

void UI_CompositeVObject::TakeFocus() {
    if (UI_VisualObject* v = ChildAt(tabOrder, focusIndex))
        v->TakeFocus();
}

bool UI_CompositeVObject::ChildEvent(UI_Event&) {
    return false;
}

void UI_CompositeVObject::AddChild(UI_VisualObject* v) {
    UI_VObjCollection::AddChild(v);
    // This is the same identifier range that MakeChild uses when it fills the model map.
    if (v != nullptr && v->Id() >= 1 && v->Id() <= 32767 && model != nullptr)
        static_cast<CL_IntPtrMap*>(model)->Add(v->Id(), v->Model());
}

void UI_CompositeVObject::RemoveChild(UI_VisualObject* v) {
    const long i = TabPosition(v);
    if (i >= 0)
        tabOrder.Remove(i);
    UI_VObjCollection::RemoveChild(v);
}

// ---------------------------------------------------------------------------------------------
// Further operations.

void UI_CompositeVObject::ReservedHook1() {}
void UI_CompositeVObject::ReservedHook2() {}
bool UI_CompositeVObject::ReservedQuery() {
    // A frameless composite always answers false.
    return frameless ? false : reservedFlag;
}
void UI_CompositeVObject::SetMinWidth(short w) {
    minWidth = w;
}
void UI_CompositeVObject::SetMinHeight(short h) {
    minHeight = h;
}
void UI_CompositeVObject::SetMaxWidth(short w) {
    maxWidth = w;
}
void UI_CompositeVObject::SetMaxHeight(short h) {
    maxHeight = h;
}

bool UI_CompositeVObject::UseMenuBar(UI_MenuBar* m) {
    // Only the first menu bar is accepted; a second call warns and returns false, keeping the
    // first.
    if (menuBar != nullptr) {
        ReportWarning("CompositeVObject::UseMenuBar: id %ld title '%s': but I already HAVE a "
                      "menu bar!",
                      id, title.Text());
        return false;
    }
    menuBar = m;
    return true;
}

UI_ChildMaker UI_CompositeVObject::SetChildMaker(unsigned char type, UI_ChildMaker maker) {
    // Slot 0 and the composite type are never set, since MakeChild builds composites itself; a
    // rejected type returns null.
    if (type < 1 || type > 15 || type == UI_ChildComposite)
        return nullptr;
    RegisterStandardMakersOnce();
    UI_ChildMaker previous = childMakers[type];
    childMakers[type] = maker;
    return previous;
}

UI_VisualObject* UI_CompositeVObject::MakeChild(const ChildRecord& r) {
    // A duplicate is refused before anything is built, and the null result stops the table loop in
    // the constructor.
    if (children.IncludesKey(r.id)) {
        ReportWarning("KOVA: Duplicate child id %ld for composite", static_cast<long>(r.id));
        return nullptr;
    }
    RegisterStandardMakersOnce();
    const UI_Rectangle rect(r.x, r.y, r.width, r.height);
    UI_VisualObject* child = nullptr;
    if (r.type == UI_ChildComposite)
        child = new (std::nothrow) UI_CompositeVObject(this, r.table, true, rect, r.id);
    else if (r.type >= 1 && r.type <= 15 && childMakers[r.type] != nullptr)
        child = childMakers[r.type](this, rect, r);
    if (child == nullptr)
        return nullptr;

    // The record's text becomes the title of buttons, groups and labels, but is assigned into the
    // model of the two editor types.
    switch (r.type) {
    case UI_ChildOrButtonGroup:
    case UI_ChildExOrButtonGroup:
    case UI_ChildExOrToggleButton:
    case UI_ChildPushButton:
    case UI_ChildToggleButton:
    case UI_ChildLabel:
        if (r.text != nullptr)
            child->Title() = r.text;
        break;
    case UI_ChildTextEditor:
    case UI_ChildStringEditor:
        if (r.text != nullptr && child->Model() != nullptr)
            *child->Model() = CL_String(r.text);
        break;
    default:
        break;
    }

    if (r.type != UI_ChildComposite) {
        if (r.id >= 1 && r.id <= 32767 && model != nullptr)
            static_cast<CL_IntPtrMap*>(model)->Add(r.id, child->Model());
        // Nested composites get neither a model entry nor a tab stop here, and button groups keep
        // their own tab stop.
        if (r.type != UI_ChildOrButtonGroup && r.type != UI_ChildExOrButtonGroup)
            child->SetTabStop(r.tabStop != 0);
    }
    return child;
}

// ---------------------------------------------------------------------------------------------
// Focus and Tab order.

long UI_CompositeVObject::TabPosition(UI_VisualObject* v) const {
    if (v == nullptr)
        return -1;
    for (long i = 0; i < tabOrder.Length(); i++) {
        if (ChildAt(tabOrder, i) == v)
            return i;
    }
    return -1;
}

bool UI_CompositeVObject::CanTakeTab(long i) const {
    UI_VisualObject* v = ChildAt(tabOrder, i);
    return v != nullptr && v->IsVisible() && v->IsEnabled() && v->TabStop();
}

void UI_CompositeVObject::FocusChild(UI_VisualObject* v) {
    if (v == nullptr || !v->TabStop() || !v->IsVisible() || !v->IsEnabled())
        return;
    const long i = TabPosition(v);
    if (i < 0)
        return;
    focusIndex = static_cast<short>(i);
    v->TakeFocus();
}

bool UI_CompositeVObject::MoveFocus(int d) {
    const long count = tabOrder.Length();
    // A move needs a direction of exactly ±1 and at least two entries in the Tab order.
    if ((d != 1 && d != -1) || count < 2)
        return false;
    long i = focusIndex == -1 ? 0 : focusIndex + d;
    if (!frameless) {
        // A framed composite wraps around: with a count of 3, a focusIndex of 0 and d = -1, the
        // search starts at 2. It visits each position at most once, and reaching the current child
        // again leaves the focus where it is but still returns true.
        auto wrap = [count](long k) { return ((k % count) + count) % count; };
        i = wrap(i);
        for (long steps = 0; steps < count; steps++) {
            if (i == focusIndex)
                return true;
            if (CanTakeTab(i)) {
                focusIndex = static_cast<short>(i);
                ChildAt(tabOrder, i)->TakeFocus();
                return true;
            }
            i = wrap(i + d);
        }
        return true;
    }
    // A frameless composite does not wrap: from a focusIndex of 2 out of 3 moving forward, the
    // loop never runs and the result is false.
    for (; i >= 0 && i < count; i += d) {
        if (CanTakeTab(i)) {
            focusIndex = static_cast<short>(i);
            ChildAt(tabOrder, i)->TakeFocus();
            return true;
        }
    }
    return false;
}

bool UI_CompositeVObject::OwnEventClient(UI_Event& e) {
    switch (e.type) {
    case UIE_Button1Up:
        // The click moves the focus only when the clicked child is a visible, enabled tab stop in
        // the order.
        FocusChild(e.origin);
        return true;
    case UIE_KeyTyped:
        if (e.key != '\t')
            return true;
        // The result is the negation of MoveFocus, so it is true only when no move happened: fewer
        // than two entries, or a frameless composite at the end of its order.
        return !MoveFocus(e.shiftDown ? -1 : +1);
    case UIE_Iconify:
        iconified = true;
        return true;
    case UIE_Deiconify:
        iconified = false;
        return true;
    case UIE_WindowCreated: {
        UI_VisualObject* v = e.origin;
        // Only direct children that are tab stops join the order, in the order their windows are
        // created; the first such child that is visible and enabled takes the focus.
        if (v != nullptr && v->Parent() == this && v->TabStop()) {
            if (tabOrder.Add(v) >= 0 && focusIndex == -1 && v->IsVisible() && v->IsEnabled()) {
                focusIndex = static_cast<short>(tabOrder.Length() - 1);
                v->TakeFocus();
            }
        }
        return true;
    }
    default:
        return true;
    }
}
