// Window-system messages become library events: the translation, the delivery step with mouse
// enter and leave, the window procedure of "KOVAWindow", the step after each message of a loop,
// and the creation of a visual object's window.
//
// Each message reaches the library at most once: messages to library windows through the window
// procedure, messages to platform controls (and the posted WM_COMMAND, WM_VSCROLL and WM_HSCROLL
// notifications) through the after-message step.

#include <cstring>
#include <new>

#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/menu.h"
#include "ui/vobject.h"

namespace {

// Pairs a window-system message with the event type that Translate starts from before its switch
// adjusts the type for particular messages.
struct TableEntry {
    ULONG message;
    unsigned char type;
};

// Searched in this order; a message not in it gets UIE_Other.
constexpr TableEntry messageTable[] = {
    {WM_BUTTON1DOWN, UIE_Button1Down},
    {WM_BUTTON2DOWN, UIE_Button2Down},
    {WM_BUTTON3DOWN, UIE_Button3Down},
    {WM_BUTTON1UP, UIE_Button1Up},
    {WM_BUTTON2UP, UIE_Button2Up},
    {WM_BUTTON3UP, UIE_Button3Up},
    {WM_BUTTON1DBLCLK, UIE_Button1DblClk},
    {WM_BUTTON2DBLCLK, UIE_Button2DblClk},
    {WM_BUTTON3DBLCLK, UIE_Button3DblClk},
    {WM_CHAR, UIE_KeyTyped},
    {WM_CLOSE, UIE_CloseRequest},
    {WM_DESTROY, UIE_Destroy},
    {WM_MENUEND, UIE_LoseFocus},
    {WM_MENUSELECT, UIE_GetFocus},
    {WM_MOVE, UIE_Reconfigure},
    {WM_MOUSEMOVE, UIE_MouseMove},
    {WM_PAINT, UIE_Paint},
    {WM_SETFOCUS, UIE_GetFocus},
    {WM_SIZE, UIE_Reconfigure},
};

// Returns the first match in table order, or UIE_Other for a message not listed. Both
// WM_MENUSELECT and WM_SETFOCUS give UIE_GetFocus, and both WM_MOVE and WM_SIZE give
// UIE_Reconfigure.
unsigned char TableType(ULONG message) {
    for (const TableEntry& entry : messageTable)
        if (entry.message == message)
            return entry.type;
    return UIE_Other;
}

// Maps the scroll-bar command code, taken from the high word of mp2, to a scroll event type. Any
// code not listed gives UIE_Other.
unsigned char ScrollType(USHORT command) {
    switch (command) {
    case SB_LINEUP:
        return UIE_ScrollLineBack;
    case SB_LINEDOWN:
        return UIE_ScrollLineForward;
    case SB_PAGEUP:
        return UIE_ScrollPageBack;
    case SB_PAGEDOWN:
        return UIE_ScrollPageForward;
    case SB_SLIDERTRACK:
        return UIE_ScrollTrack;
    case SB_SLIDERPOSITION:
        return UIE_ScrollToPosition;
    case SB_ENDSCROLL:
        return UIE_ScrollEnd;
    default:
        return UIE_Other;
    }
}

// Counts both edges, so yBottom 0 and yTop 99 give 100. The rectangle starts zeroed, so if the
// query fails the result is 1.
long HeightOf(HWND w) {
    RECTL r{0, 0, 0, 0};
    WinQueryWindowRect(w, &r);
    return static_cast<long>(r.yTop) - r.yBottom + 1;
}

// A collection's child with the identifier, or null.
UI_VisualObject* ChildOf(UI_VisualObject* v, long id) {
    // Only a collection can look up a child by identifier. Any other object gives null, and so
    // does a null v, because dynamic_cast of null yields null.
    auto* c = dynamic_cast<UI_VObjCollection*>(v);
    return c != nullptr ? c->ChildWithId(id) : nullptr;
}

// The predefined-class test comes first, so strcmp runs only when PredefinedClassNumber returns 0.
bool IsLibraryClass(CLASS cls) {
    return cls != nullptr && PredefinedClassNumber(cls) == 0 &&
           std::strcmp(cls, UI_WindowClassName) == 0;
}

} // namespace

// Fills e from m and returns whether a target view was found; callers deliver only when it was.
// The previous raw message is deleted and replaced by a copy, which is null if the nothrow
// allocation fails. A key state below zero means the key is down.
bool UI_Controller::Translate(const QMSG& m, UI_Event& e) {
    delete e.rawMessage;
    e.rawMessage = new (std::nothrow) QMSG(m);
    e.shiftDown = WinGetKeyState(HWND_DESKTOP, VK_SHIFT) < 0;
    e.altDown = WinGetKeyState(HWND_DESKTOP, VK_ALT) < 0;
    e.ctrlDown = WinGetKeyState(HWND_DESKTOP, VK_CTRL) < 0;
    e.type = TableType(m.msg);
    // This is the default target; the cases below may replace it with another view or with null.
    UI_VisualObject* obj = ViewForHandle(m.hwnd);

    switch (m.msg) {
    case WM_MOVE:
    case WM_SIZE:
        if (obj != nullptr) {
            // Gives the window's current rectangle in library coordinates, so ProcessEvent can
            // update the shape without moving the window again.
            e.rect = WindowRectangle(*obj);
            e.type = UIE_Reconfigure;
        }
        break;
    case WM_COMMAND:
        e.type = UIE_Command;
        // The low word of mp1 is the identifier of a child of the window's view. The child becomes
        // the target, or null if the view is not a collection.
        obj = obj != nullptr ? ChildOf(obj, MPLO(m.mp1)) : nullptr;
        break;
    case WM_TIMER:
        // The timer fires here during translation. Because the table does not list WM_TIMER, the
        // event keeps the window's view as target and the type UIE_Other.
        FireTimer(MPLO(m.mp1));
        break;
    case WM_CONTROL:
        // The low word of mp1 is the control's identifier within m.hwnd, and that control's view
        // becomes the target. A high word of 1 gives a command; any other code gives a double
        // click.
        obj = ViewForHandle(WinWindowFromID(m.hwnd, MPLO(m.mp1)));
        e.type = MPHI(m.mp1) == 1 ? UIE_Command : UIE_Button1DblClk;
        break;
    case WM_VSCROLL:
    case WM_HSCROLL:
        obj = ViewForHandle(WinWindowFromID(m.hwnd, MPLO(m.mp1)));
        e.scrollPosition = MPLO(m.mp2);
        e.type = ScrollType(MPHI(m.mp2));
        break;
    case WM_MENUSELECT: {
        const long d = MPLO(m.mp1);
        // Only identifiers from 1 up to 32699 are looked up as menu items; any other value leaves
        // the event with no target.
        UI_MenuItem* item = obj != nullptr && d >= 1 && d < 32700
                                ? dynamic_cast<UI_MenuItem*>(ChildOf(obj, d))
                                : nullptr;
        obj = item;
        if (UI_Menu* menu = item != nullptr ? item->Owner() : nullptr) {
            // The item highlighted before loses the focus first; the menu forgets it before
            // that handler runs.
            if (UI_MenuItem* previous = menu->Current()) {
                menu->SetCurrent(nullptr);
                UI_Event lost(UIE_LoseFocus, previous);
                DispatchEvent(lost);
            }
            // The new item becomes current only after the previous item's handler has run. Its own
            // event is UIE_GetFocus, taken from the table.
            menu->SetCurrent(item);
        }
        break;
    }
    case WM_MENUEND: {
        // mp2 holds the window of the menu that ended. That window may be a menu, or an item whose
        // owner menu is used instead.
        UI_VisualObject* ended = ViewForHandle(static_cast<HWND>(m.mp2));
        UI_Menu* menu = dynamic_cast<UI_Menu*>(ended);
        if (menu == nullptr) {
            if (auto* item = dynamic_cast<UI_MenuItem*>(ended))
                menu = item->Owner();
        }
        if (UI_MenuItem* previous = menu != nullptr ? menu->Current() : nullptr) {
            menu->SetCurrent(nullptr);
            UI_Event lost(UIE_LoseFocus, previous);
            DispatchEvent(lost);
        }
        // No target is set, so the end of the menu reaches handlers only as the lose-focus event
        // above, and Translate returns false.
        obj = nullptr;
        break;
    }
    case WM_MINMAXFRAME:
        e.type = UIE_Other;
        // mp1 points to an SWP. Minimize is tested first, so it wins if both flags are set. With
        // no flag, or a null mp1, the type stays UIE_Other.
        if (obj != nullptr && m.mp1 != 0) {
            const SWP* swp = PVOIDFROMMP<const SWP>(m.mp1);
            if (swp->fl & SWP_MINIMIZE)
                e.type = UIE_Iconify;
            else if (swp->fl & SWP_RESTORE)
                e.type = UIE_Deiconify;
        }
        break;
    case WM_MOUSEMOVE: {
        const long x = MPSLO(m.mp1);
        long y = MPSHI(m.mp1);
        if (obj != nullptr)
            y = obj->Shape().Height() - y;
        e.rect = UI_Rectangle(x, y, 0, 0);
        e.type = UIE_MouseMove;
        break;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON3DBLCLK: {
        POINTL p = m.ptl;
        // Buttons use the queued pointer position, which is in desktop coordinates. It is mapped
        // into the window and then flipped by the window's height: a height of 100 and a p.y of 30
        // give 70.
        WinMapWindowPoints(HWND_DESKTOP, m.hwnd, &p, 1);
        e.rect = UI_Rectangle(p.x, HeightOf(m.hwnd) - p.y, 0, 0);
        break;
    }
    case WM_CHAR:
        // The character comes from the low byte of mp2. A key release or a zero character becomes
        // UIE_Other, so KeyTyped sees a key only when it is pressed.
        e.key = static_cast<char>(MPLO(m.mp2) & 0xFF);
        if ((MPLO(m.mp1) & KC_KEYUP) != 0 || e.key == 0)
            e.type = UIE_Other;
        break;
    default:
        // Other messages carry the pointer position unconverted, in desktop coordinates.
        e.rect = UI_Rectangle(m.ptl.x, m.ptl.y, 0, 0);
        break;
    }
    e.origin = obj;
    e.target = obj;
    return obj != nullptr;
}

// With no root, nothing is dispatched and the event counts as handled. When the mouse moves onto a
// different target, the old target gets a leave event and the new one an enter event before the
// move itself is dispatched.
bool UI_Controller::DeliverEvent(UI_Event& e) {
    if (root == nullptr)
        return true;
    if (e.type == UIE_MouseMove && e.target != mouseObject) {
        // A change in the removal count is the only thing that triggers the registration check on
        // the target.
        const unsigned long before = removals;
        if (mouseObject != nullptr) {
            UI_Event left(UIE_MouseLeave, mouseObject);
            DispatchEvent(left);
        }
        mouseObject = e.target;
        UI_Event entered(UIE_MouseEnter, e.target);
        DispatchEvent(entered);
        // The handlers may have destroyed the object under the mouse.
        if (removals != before && !IsRegistered(e.target))
            return true;
    }
    return DispatchEvent(e);
}

// Delivers only to views whose window class is set and is not the library's own, because library
// windows already got their events in UI_WindowProc. Tab characters are not delivered here. The
// post-filter also sees undelivered events; when it returns true, the queued events are not
// flushed and the result is false.
bool UI_Controller::AfterMessage(const QMSG& m) {
    UI_Event e;
    if (Translate(m, e) && e.target != nullptr) {
        const CLASS cls = e.target->WindowClass();
        const bool tab = m.msg == WM_CHAR && e.key == '\t';
        if (cls != nullptr && !IsLibraryClass(cls) && !tab &&
            (preFilter == nullptr || preFilter->Invoke(e)))
            DeliverEvent(e);
    }
    if (postFilter != nullptr && postFilter->Invoke(e))
        return false;
    FlushEvents();
    return true;
}

// The view is registered only if CreateWindow succeeds, but CompleteCreation and AfterCreate run
// in either case. A library-class window is then invalidated in full, so that it gets painted.
void UI_Controller::CreateView(UI_Event& e) {
    UI_VisualObject* v = e.origin;
    if (v == nullptr)
        return;
    if (v->CreateWindow())
        Register(v);
    v->CompleteCreation();
    v->AfterCreate();
    const HWND h = v->ViewHandle();
    if (h != 0 && IsLibraryClass(v->WindowClass())) {
        RECTL r;
        if (WinQueryWindowRect(h, &r))
            WinInvalidateRect(h, &r, TRUE);
    }
}

// Converts the window's position into a library rectangle whose y is measured down from the top of
// the container.
UI_Rectangle UI_Controller::WindowRectangle(UI_VisualObject& v) {
    const HWND h = v.ViewHandle();
    SWP swp{};
    WinQueryWindowPos(h, &swp);
    const HWND platformParent = WinQueryWindow(h, QW_PARENT);
    const bool frameClient =
        platformParent != 0 && WinWindowFromID(platformParent, FID_CLIENT) == h;
    POINTL p{0, 0};
    if (v.Parent() == nullptr || frameClient) {
        // A frame's client: its shape is measured on the desktop, the frame's parent.
        WinMapWindowPoints(h, HWND_DESKTOP, &p, 1);
        // Example: a desktop height of 768, a client bottom of 100 and a height of 300 give y =
        // 768 - 100 - 300 + 1 = 369.
        const long height = HeightOf(WinQueryWindow(platformParent, QW_PARENT));
        return UI_Rectangle(p.x, height - p.y - swp.cy + 1, swp.cx, swp.cy);
    }
    // A child window: measured in its parent's view window, the inverse of how its window was
    // placed, so that a move or resize reports the shape the window was given.
    const HWND parentView = v.Parent()->ViewHandle();
    WinMapWindowPoints(h, parentView, &p, 1);
    const long height = HeightOf(parentView);
    // Example: a parent view height of 400, a bottom of 50 and a height of 100 give y = 400 - 50 -
    // 100 = 250.
    return UI_Rectangle(p.x, height - p.y - swp.cy, swp.cx, swp.cy);
}

// ---------------------------------------------------------------------------------------------
// The window procedure of "KOVAWindow".

namespace {

// Builds a queue message for Translate, because the window procedure gets no queued pointer
// position; the current pointer position is used instead, and time is 0.
void EventStep(UI_Controller& c, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    QMSG m{};
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.time = 0;
    WinQueryPointerPos(HWND_DESKTOP, &m.ptl);
    UI_Event e;
    if (!c.Translate(m, e))
        return;
    if (msg == WM_COMMAND) {
        // Menu choices are delivered here at once (a modal run's filter still decides); other
        // commands by the loop.
        if (MPLO(mp2) == CMDSRC_MENU && (c.PreFilter() == nullptr || c.PreFilter()->Invoke(e)))
            c.DeliverEvent(e);
        return;
    }
    if (msg == WM_VSCROLL || msg == WM_HSCROLL)
        return;
    if (c.PreFilter() == nullptr || c.PreFilter()->Invoke(e))
        c.DeliverEvent(e);
}

} // namespace

// Default handling, painting and the pointer come first, and the library's handlers run afterwards
// in EventStep. The returned result never depends on those handlers.
MRESULT UI_WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    UI_Controller* c = UI_Controller::Instance();
    MRESULT result = 0;
    switch (msg) {
    case WM_PAINT: {
        RECTL r{0, 0, 0, 0};
        // Only the invalid area is filled with white. The library's Paint handler runs after
        // WinEndPaint.
        const HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, CLR_WHITE);
        WinEndPaint(hps);
        break;
    }
    case WM_CLOSE:
        // No default processing: the window system would end the message queue.
        break;
    case WM_ERASEBACKGROUND:
        return 1;
    case WM_MOUSEMOVE: {
        // While the controller is busy, its own pointer is shown over every library window,
        // whatever the view's cursor.
        if (c != nullptr && c->IsBusy()) {
            c->ShowPointer(c->Cursor());
            result = WinDefWindowProc(hwnd, msg, mp1, mp2);
            break;
        }
        UI_VisualObject* v = c != nullptr ? c->ViewForHandle(hwnd) : nullptr;
        // A view whose cursor is UI_CursorNone leaves the pointer to default processing.
        if (v != nullptr && v->Cursor().Shape() != UI_CursorNone)
            c->ShowPointer(v->Cursor());
        else
            result = WinDefWindowProc(hwnd, msg, mp1, mp2);
        break;
    }
    default:
        result = WinDefWindowProc(hwnd, msg, mp1, mp2);
        break;
    }
    // Each message, including WM_CLOSE and WM_PAINT, is also offered to the library as an event,
    // but only while a controller exists.
    if (c != nullptr)
        EventStep(*c, hwnd, msg, mp1, mp2);
    return result;
}
