/*
 * Connects the library to the window system: it opens the session, registers the window class,
 * keeps a map from window handles to visual objects plus a tree of their windows rooted at the
 * root, owns the library's event queue, runs the message loops and delivers events first to their
 * target and then up the parent chain. Objects post creation events that CreateView turns into
 * registered windows; RemoveView takes whole subtrees down, and the destructor deletes objects
 * whose windows were never made. Two file-level pointers and a timer map are shared by the whole
 * program, and timers are reached only through that map.
 */
#include "ui/controller.h"

#include <climits>
#include <cstring>
#include <new>

#include "ui/application.h"
#include "ui/composite.h"
#include "ui/vobject.h"

namespace {

// Set by each constructed controller; the destructor clears them only when they still point at
// that controller.
UI_Controller* theController = nullptr;
UI_Application* theOwner = nullptr;

// Timer identifier to running timer, for the whole program.
CL_IntPtrMap& TimerMap() {
    // Created on first use; maps platform timer identifiers to UI_Timer objects. Entries leave it
    // in UI_Timer::Stop and the destructor, so a timer message arriving later finds nothing.
    static CL_IntPtrMap timers;
    return timers;
}

// Unchecked downcast: callers pass only objects stored as visual objects in the map, tree or
// queue.
UI_VisualObject* AsView(CL_Object* o) {
    return static_cast<UI_VisualObject*>(o);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and platform set-up.

UI_Controller::UI_Controller(UI_Application& app) : cursor(UI_CursorArrow) {
    theController = this;
    theOwner = &app;
    // With a null queue, PostEvent deletes every event and TakeEvent answers null, so nothing is
    // ever delivered.
    eventQueue = new (std::nothrow) CL_ObjectSequence;
    // The result is not kept; on failure anchorBlock and messageQueue stay 0.
    InitializePlatform();
}

UI_Controller::~UI_Controller() {
    // Removing the root also deletes the tree, clears the queue and resets root.
    if (root != nullptr)
        RemoveView(root);
    // Objects whose windows were never made are still the controller's: the latest constructed
    // (children before their parents) go first. Each event is taken out before its object goes,
    // because a visual object's destructor drops the events queued for it.
    while (eventQueue != nullptr) {
        UI_VisualObject* o = nullptr;
        for (long i = eventQueue->Length() - 1; i >= 0 && o == nullptr; i--) {
            auto* e = static_cast<UI_Event*>((*eventQueue)[i]);
            if (e != nullptr && e->type == UIE_Create && e->origin != nullptr) {
                o = e->origin;
                eventQueue->Remove(i);
                delete e;
            }
        }
        // No creation event remains, so every unborn object is gone; the other events are deleted
        // by ClearQueue below.
        if (o == nullptr)
            break;
        o->BeforeDestroy();
        delete o;
    }
    root = nullptr;
    ClearQueue();
    delete windowTree;
    windowTree = nullptr;
    delete eventQueue;
    eventQueue = nullptr;
    if (messageQueue != 0)
        WinDestroyMsgQueue(messageQueue);
    if (anchorBlock != 0)
        WinTerminate(anchorBlock);
    messageQueue = 0;
    anchorBlock = 0;
    if (theController == this) {
        theController = nullptr;
        theOwner = nullptr;
    }
}

UI_Controller* UI_Controller::Instance() {
    return theController;
}

UI_Application* UI_Controller::Application() {
    return theOwner;
}

bool UI_Controller::InitializePlatform() {
    // Each step that fails undoes the earlier ones, so a false result leaves both handles at 0.
    anchorBlock = WinInitialize(0);
    if (anchorBlock == 0) {
        // The display cannot be opened. The platform has already said why, and what to do, on
        // standard error; a box would only try the display again and repeat it.
        return false;
    }
    messageQueue = WinCreateMsgQueue(anchorBlock, 0);
    if (messageQueue == 0) {
        ReportPlatformFailure("WinCreateMsgQueue");
        WinTerminate(anchorBlock);
        anchorBlock = 0;
        return false;
    }
    // Windows of the library's classes use UI_WindowProc; the class name is the one SetRoot and
    // Register give untitled roots.
    if (!WinRegisterClass(anchorBlock, UI_WindowClassName, UI_WindowProc,
                          CS_SYNCPAINT | CS_SIZEREDRAW | CS_MOVENOTIFY, 0)) {
        ReportPlatformFailure("WinRegisterClass");
        WinDestroyMsgQueue(messageQueue);
        WinTerminate(anchorBlock);
        messageQueue = 0;
        anchorBlock = 0;
        return false;
    }
    return true;
}

void UI_Controller::ReportPlatformFailure(const char* call) {
    DosBeep(100, 10);
    DosBeep(440, 110);
    // Without an error record only the beeps are given.
    ERRINFO* info = WinGetErrorInfo(anchorBlock);
    if (info == nullptr)
        return;
    CL_String text("KOVA: ");
    text += call != nullptr ? call : "";
    text += " failed:\n";
    // A detail level above zero means the record holds an offset to an array of message offsets;
    // the first offset is read by memcpy, which needs no alignment, and the message text lies at
    // that offset from the record's start.
    if (info->cDetailLevel > 0) {
        const char* base = reinterpret_cast<const char*>(info);
        ULONG offset = 0;
        std::memcpy(&offset, base + info->offaoffszMsg, sizeof offset);
        text += base + offset;
    }
    // The box is modal, and the program goes on after it is dismissed.
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.Text(), "KOVA FATAL", 0,
                  MB_CANCEL | MB_ERROR | MB_MOVEABLE);
    WinFreeErrorInfo(info);
}

// ---------------------------------------------------------------------------------------------
// Windows.

void UI_Controller::SetRoot(UI_VisualObject* w) {
    // Setting the same root again is accepted, so repeated calls are harmless; a null w while a
    // root exists counts as a second root.
    if (root != nullptr && w != root) {
        // When the report is declined the first root stays: its windows are registered.
        ReportFatal("Attempt to create two top windows.");
        return;
    }
    root = w;
    if (w != nullptr && w->Title().Length() == 0)
        w->Title() = UI_WindowClassName;
}

bool UI_Controller::Register(UI_VisualObject* v) {
    if (v == nullptr)
        return false;
    const HWND h = v->ViewHandle();
    // Checked before the tree is touched: the root registering twice would start a new tree
    // and lose every window below it.
    if (windowMap.IncludesKey(static_cast<long>(h))) {
        ReportWarning("Controller::Register: Duplicate handle %x id %d class name '%s'",
                      static_cast<unsigned>(h), static_cast<int>(v->Id()), v->ClassName());
        return false;
    }
    // Any object other than the first one registered goes below its parent's tree node, which
    // needs the tree that the root registration built.
    if (root != nullptr && v != root) {
        if (windowTree == nullptr)
            return false;
        // A parentless object hangs under the root window.
        UI_VisualObject* p = v->Parent() != nullptr ? v->Parent() : root;
        CL_TreeNode* node = windowTree->AddChild(static_cast<long>(h),
                                                 static_cast<long>(p->ViewHandle()), LONG_MAX);
        if (node == nullptr)
            return false;
        node->Content() = v;
    } else {
        // The first registration while no root is set makes v the root; the old tree is replaced
        // only once the new one was built.
        root = v;
        CL_Tree* tree = new (std::nothrow) CL_Tree(static_cast<long>(h));
        if (tree == nullptr || tree->Root() == nullptr) {
            delete tree;
            return false;
        }
        delete windowTree;
        windowTree = tree;
        windowTree->Root()->Content() = v;
        if (v->Title().Length() == 0)
            v->Title() = UI_WindowClassName;
    }
    // The map entry is added only after the tree accepted the window, so map and tree agree.
    windowMap.Add(static_cast<long>(h), v);
    return true;
}

void UI_Controller::Forget(const UI_VisualObject* v) {
    if (v == nullptr)
        return;
    // Only the two cached pointers are cleared; map and tree entries are the concern of
    // RemoveView.
    if (mouseObject == v)
        mouseObject = nullptr;
    if (focusObject == v)
        focusObject = nullptr;
}

bool UI_Controller::RemoveView(UI_VisualObject* v) {
    // Only registered objects can be removed; any other object answers false and is not deleted.
    if (v == nullptr || !windowMap.IncludesKey(static_cast<long>(v->ViewHandle())))
        return false;
    const HWND h = v->ViewHandle();
    // Children before their parents, v last.
    CL_ObjectSequence doomed;
    // The post-order walk yields the children before their parents and the node itself last;
    // without a tree node only v goes.
    CL_TreeNode* node = windowTree != nullptr ? windowTree->Node(static_cast<long>(h)) : nullptr;
    if (node != nullptr) {
        CL_TreePostOrderIterator walk(node);
        while (walk.More()) {
            CL_TreeNode* n = walk.Next();
            if (n != nullptr && n->Content() != nullptr)
                doomed.Add(static_cast<UI_VisualObject*>(n->Content()));
        }
    } else {
        doomed.Add(v);
    }
    // Objects constructed under the doomed ones whose windows are not made yet go first (the
    // latest constructed first): their creation events would otherwise reach dead parents.
    CL_ObjectSequence unborn;
    if (eventQueue != nullptr) {
        for (long i = eventQueue->Length() - 1; i >= 0; i--) {
            auto* e = static_cast<UI_Event*>((*eventQueue)[i]);
            if (e == nullptr || e->type != UIE_Create || e->origin == nullptr)
                continue;
            // An object is unborn when any ancestor is doomed. Example: a button made inside
            // dialog D before its window exists has a creation event whose origin's parent is D;
            // if D is doomed, the button is deleted too.
            for (UI_VisualObject* a = e->origin->Parent(); a != nullptr; a = a->Parent()) {
                long where = -1;
                for (long k = 0; k < doomed.Length() && where < 0; k++)
                    if (doomed[k] == a)
                        where = k;
                if (where >= 0) {
                    unborn.Add(e->origin);
                    break;
                }
            }
        }
    }
    // All doomed windows are unregistered before any deletion, so ViewForHandle finds none of them
    // while destructors run.
    for (long i = 0; i < doomed.Length(); i++) {
        UI_VisualObject* o = AsView(doomed[i]);
        if (o == mouseObject)
            mouseObject = nullptr;
        if (o == focusObject)
            focusObject = nullptr;
        if (o->ViewHandle() != 0)
            windowMap.Remove(static_cast<long>(o->ViewHandle()));
    }
    // The root going means every window goes, so the whole tree and every queued event are
    // dropped.
    if (v == root) {
        delete windowTree;
        windowTree = nullptr;
        ClearQueue();
        root = nullptr;
    } else {
        if (windowTree != nullptr)
            windowTree->Remove(static_cast<long>(h));
        // Events still queued for the objects that go would reach freed objects.
        if (eventQueue != nullptr) {
            // Scanning backwards keeps Remove(i) from shifting entries not yet checked.
            for (long i = eventQueue->Length() - 1; i >= 0; i--) {
                auto* e = static_cast<UI_Event*>((*eventQueue)[i]);
                bool refers = false;
                for (long k = 0; k < doomed.Length() && !refers; k++)
                    refers = e->origin == doomed[k] || e->target == doomed[k];
                for (long k = 0; k < unborn.Length() && !refers; k++)
                    refers = e->origin == unborn[k] || e->target == unborn[k];
                if (refers) {
                    eventQueue->Remove(i);
                    delete e;
                }
            }
        }
    }
    // DispatchEvent compares this count before and after a handler to notice removals done in
    // nested loops.
    removals++;
    // Unborn objects are deleted first, while the parents they were built under still exist.
    for (long i = 0; i < unborn.Length(); i++) {
        UI_VisualObject* o = AsView(unborn[i]);
        o->BeforeDestroy();
        delete o;
    }
    for (long i = 0; i < doomed.Length(); i++) {
        UI_VisualObject* o = AsView(doomed[i]);
        o->BeforeDestroy();
        // Only windows that were made are destroyed.
        if (o->IsCreated())
            o->DestroyWindow();
        delete o;
    }
    return true;
}

UI_VisualObject* UI_Controller::ViewForHandle(HWND h) const {
    if (h == 0)
        return nullptr;
    // The map lookups are not const, so the const registry is cast.
    auto& map = const_cast<CL_IntPtrMap&>(windowMap);
    const long key = static_cast<long>(h);
    return map.IncludesKey(key) ? AsView(map[key]) : nullptr;
}

void UI_Controller::Children(CL_ObjectSequence& out, UI_VisualObject& v) const {
    CL_TreeNode* node =
        windowTree != nullptr ? windowTree->Node(static_cast<long>(v.ViewHandle())) : nullptr;
    if (node == nullptr)
        return;
    for (long i = 0; i < node->ChildCount(); i++) {
        CL_TreeNode* c = node->Child(i);
        if (c != nullptr)
            out.Add(static_cast<UI_VisualObject*>(c->Content()));
    }
}

void UI_Controller::GiveFocus(UI_VisualObject& v) {
    const HWND h = v.ViewHandle();
    // Skips the call when h already has the focus, so no focus-change messages are made for
    // nothing.
    if (h != 0 && h != WinQueryFocus(HWND_DESKTOP))
        WinSetFocus(HWND_DESKTOP, h);
}

void UI_Controller::SetCapture(UI_VisualObject& v) {
    WinSetCapture(HWND_DESKTOP, v.ViewHandle());
}

void UI_Controller::ReleaseCapture() {
    WinSetCapture(HWND_DESKTOP, 0);
}

bool UI_Controller::WindowWithin(HWND inner, HWND outer) const {
    if (inner == 0 || outer == 0)
        return false;
    if (inner == outer)
        return true;
    // The tree is asked whether inner lies below outer; windows missing from the tree answer
    // false.
    return windowTree != nullptr &&
           windowTree->IsDescendant(static_cast<long>(outer), static_cast<long>(inner));
}

bool UI_Controller::IsRegistered(const UI_VisualObject* v) const {
    // A linear scan over values, used by DispatchEvent only after a removal has happened.
    for (long i = 0; i < windowMap.Size(); i++)
        if (const_cast<CL_IntPtrMap&>(windowMap).ElementAtRank(i).value == v)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Events and loops.

void UI_Controller::PostEvent(UI_Event* e) {
    if (e == nullptr)
        return;
    // The queue owns the event as soon as it is passed: when it cannot be queued it is deleted at
    // once.
    if (eventQueue == nullptr || eventQueue->Add(e) < 0)
        delete e;
}

UI_Event* UI_Controller::TakeEvent() {
    if (eventQueue == nullptr || eventQueue->Length() == 0)
        return nullptr;
    return static_cast<UI_Event*>(eventQueue->RemoveFirst());
}

void UI_Controller::ClearQueue() {
    if (eventQueue == nullptr)
        return;
    while (eventQueue->Length() > 0)
        delete static_cast<UI_Event*>(eventQueue->RemoveLast());
}

bool UI_Controller::ProcessEvent(UI_Event& e) {
    switch (e.type) {
    case UIE_Create:
        if (e.origin != nullptr)
            CreateView(e);
        return false;
    case UIE_Destroy: {
        // True only for the root's own destruction; every destruction event removes its target.
        const bool all = e.origin == e.target && e.target == root;
        RemoveView(e.target);
        return all;
    }
    default:
        DispatchEvent(e);
        return false;
    }
}

bool UI_Controller::DispatchEvent(UI_Event& e) {
    // While busy, events are not delivered but count as handled, so FlushEvents drops them.
    if (windowTree == nullptr || busy)
        return true;
    // Focus is tracked before delivery, even when the event has no target.
    if (e.type == UIE_GetFocus)
        focusObject = e.target;
    else if (e.type == UIE_LoseFocus)
        focusObject = nullptr;
    UI_VisualObject* t = e.target;
    if (t == nullptr)
        return true;
    // Snapshot for the registration check in the walk below.
    const unsigned long before = removals;
    dispatchStack.Add(t);
    bool handled = t->ProcessEvent(e);
    dispatchStack.RemoveLast();
    if (handled)
        return true;
    // Example: a button in a dialog refuses an event; if the button is still registered, the
    // dialog gets it through ProcessChildEvent with e.target set to the dialog, then its parent,
    // until a parent is null.
    for (UI_VisualObject* p = t; p != nullptr;) {
        // A handler may have destroyed the object (and its ancestors) in a nested loop: walk
        // on only from objects that are still registered.
        if (removals != before && !IsRegistered(p))
            return true;
        p = p->Parent();
        if (p == nullptr)
            break;
        e.target = p;
        dispatchStack.Add(p);
        handled = p->ProcessChildEvent(e);
        dispatchStack.RemoveLast();
        if (handled)
            return true;
    }
    return false;
}

void UI_Controller::FlushEvents() {
    UI_Event* e;
    while ((e = TakeEvent()) != nullptr) {
        // A pre-filter answering false skips processing, but the post-filter still sees the event.
        if (preFilter == nullptr || preFilter->Invoke(*e))
            ProcessEvent(*e);
        const bool stop = postFilter != nullptr && postFilter->Invoke(*e);
        delete e;
        if (stop)
            break;
    }
}

void UI_Controller::Run() {
    if (root == nullptr) {
        ReportWarning("UI_Controller::Run: no root window");
        return;
    }
    FlushEvents();
    // Run as the post-filter after each event, it stops the flush once the root is gone.
    CL_Binding0<UI_Controller> endTest(this, &UI_Controller::RootGone);
    RunLoop(&endTest, nullptr);
}

bool UI_Controller::RunLoop(CL_Binding* endTest, CL_Binding* filter) {
    // Kept so that a nested loop gives the outer loop its filters back.
    CL_Binding* const savedPost = postFilter;
    CL_Binding* const savedPre = preFilter;
    postFilter = endTest;
    preFilter = filter;
    bool result = true;
    QMSG m;
    while (root != nullptr) {
        // A false answer means the queue received its quit message.
        if (!WinGetMsg(anchorBlock, &m, 0, 0, 0)) {
            result = true;
            break;
        }
        WinDispatchMsg(anchorBlock, &m);
        // When AfterMessage answers false the loop stops with false.
        if (!AfterMessage(m)) {
            result = false;
            break;
        }
    }
    postFilter = savedPost;
    preFilter = savedPre;
    return result;
}

bool UI_Controller::RootGone() {
    return root == nullptr;
}

bool UI_Controller::PumpMessages() {
    FlushEvents();
    QMSG m;
    // Does not wait: stops once no message is waiting or the root is gone.
    while (root != nullptr && WinPeekMsg(anchorBlock, &m, 0, 0, 0, PM_REMOVE)) {
        WinDispatchMsg(anchorBlock, &m);
        if (!AfterMessage(m))
            return false;
    }
    return true;
}

void UI_Controller::BeginBusy() {
    busy = true;
    cursor.SetShape(UI_CursorBusy);
    // Messages waiting now are dispatched, but with busy already set the events they produce are
    // dropped by DispatchEvent.
    PumpMessages();
    ShowPointer(cursor);
}

void UI_Controller::EndBusy() {
    busy = false;
    cursor.SetShape(UI_CursorArrow);
    ShowPointer(cursor);
    QMSG m;
    // Every waiting message is removed without being dispatched.
    while (root != nullptr && WinPeekMsg(anchorBlock, &m, 0, 0, 0, PM_REMOVE)) {
    }
}

void UI_Controller::ShowPointer(UI_Cursor& c) {
    // UI_CursorNone leaves the current pointer as it is.
    if (c.Shape() == UI_CursorNone)
        return;
    WinSetPointer(HWND_DESKTOP,
                  busy ? WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE) : c.Handle());
}

void UI_Controller::Beep() {
    DosBeep(100, 100);
}

// ---------------------------------------------------------------------------------------------
// Timers.

void UI_Controller::FireTimer(long id) {
    // A stopped or deleted timer is no longer in the map, so a late timer message does nothing.
    UI_Timer* t = UI_Timer::Find(id);
    if (t != nullptr && t->action != nullptr)
        t->action->Invoke(*t);
}

// The clone belongs to the timer and is deleted in its destructor.
UI_Timer::UI_Timer(const CL_Binding& a) : action(static_cast<CL_Binding*>(a.Clone())) {}

UI_Timer::~UI_Timer() {
    Stop();
    // Removed only if the entry is still this timer, since another may have received the same
    // identifier.
    if (timerId != 0 && TimerMap().IncludesKey(timerId) && TimerMap()[timerId] == this)
        TimerMap().Remove(timerId);
    delete action;
}

UI_Timer* UI_Timer::Find(long id) {
    CL_IntPtrMap& map = TimerMap();
    return map.IncludesKey(id) ? static_cast<UI_Timer*>(map[id]) : nullptr;
}

bool UI_Timer::Start(long ms) {
    // The interval is recorded even when starting fails.
    interval = ms;
    UI_Application* app = UI_Application::Instance();
    if (app == nullptr || app->Controller() == nullptr)
        return false;
    // A restart replaces the running platform timer instead of leaving it firing unowned.
    if (running)
        Stop();
    const ULONG id =
        WinStartTimer(app->Controller()->AnchorBlock(), 0, 0, static_cast<ULONG>(ms < 0 ? 0 : ms));
    if (id == 0)
        return false;
    timerId = static_cast<long>(id);
    TimerMap().Add(timerId, this);
    running = true;
    return true;
}

bool UI_Timer::Stop() {
    UI_Application* app = UI_Application::Instance();
    if (app == nullptr || app->Controller() == nullptr)
        return false;
    if (running) {
        // running is cleared only when an application exists; without one Stop answers false and
        // changes nothing.
        WinStopTimer(app->Controller()->AnchorBlock(), 0, static_cast<ULONG>(timerId));
        running = false;
        // A timer message already queued must not reach a stopped timer.
        if (TimerMap().IncludesKey(timerId) && TimerMap()[timerId] == this)
            TimerMap().Remove(timerId);
    }
    return true;
}
