#ifndef KOVA_UI_CONTROLLER_H
#define KOVA_UI_CONTROLLER_H

// The single object between the library and the window system: the session and the library's
// window class "KOVAWindow", the registry from window handles to visual objects and the tree
// of their windows, the library's own event queue, the message loops, event routing (the
// target, then its ancestors), the busy state and the timers.

#include "base/binding.h"
#include "base/map.h"
#include "base/object.h"
#include "base/sequence.h"
#include "base/tree.h"
#include "platform/pm.h"
#include "ui/cursor.h"
#include "ui/event.h"
#include "ui/geometry.h"

class UI_Application;
class UI_VisualObject;

/// The name of the library's window class.
constexpr const char* UI_WindowClassName = "KOVAWindow";

/// Between the library and the window system: registry, event queue, loops, routing, timers.
class UI_Controller : public CL_Object {
public:
    /// Records the program-wide pointers, then InitializePlatform().
    explicit UI_Controller(UI_Application& app);
    /// Removes the root (every remaining window), drops the queue, closes the session.
    ~UI_Controller() override;
    UI_Controller(const UI_Controller&) = delete;
    UI_Controller& operator=(const UI_Controller&) = delete;

    const char* ClassName() const override { return "UI_Controller"; }

    /// The program's controller and the application that owns it; null when there is none.
    static UI_Controller* Instance();
    /// The application that owns the program's controller; null when there is none.
    static UI_Application* Application();

    /// Session, message queue and the class "KOVAWindow"; false (after the failure report) when
    /// a step fails. A session that cannot be opened is not reported again: the platform has
    /// written why on standard error.
    bool InitializePlatform();
    /// Two beeps and, when the platform has an error record, the "KOVA FATAL" box. The program
    /// is not ended.
    void ReportPlatformFailure(const char* call);

    // Windows.
    /// A second, different root: the fatal "Attempt to create two top windows.".
    void SetRoot(UI_VisualObject* w);
    /// The root window; null for none.
    UI_VisualObject* Root() const { return root; }
    /// Enters v (whose window exists) into the registry and the window tree.
    bool Register(UI_VisualObject* v);
    /// Destroys v, its descendants (children first) and their windows.
    bool RemoveView(UI_VisualObject* v);
    /// The registered visual object of window h, or null.
    UI_VisualObject* ViewForHandle(HWND h) const;
    /// The visual objects of the tree children of v's window, in child order.
    void Children(CL_ObjectSequence& out, UI_VisualObject& v) const;
    /// Gives the keyboard focus to v's window.
    void GiveFocus(UI_VisualObject& v);
    /// Sends all mouse input to v's window.
    void SetCapture(UI_VisualObject& v);
    /// Ends the mouse capture.
    void ReleaseCapture();
    /// Whether window inner is outer or lies inside it in the window tree.
    bool WindowWithin(HWND inner, HWND outer) const;

    // Events and loops.
    /// Appends e to the queue, which owns it from then on.
    void PostEvent(UI_Event* e);
    /// The oldest queued event (the caller owns it), or null.
    UI_Event* TakeEvent();
    /// The number of queued events.
    long PendingEvents() const { return eventQueue != nullptr ? eventQueue->Length() : 0; }
    /// An event taken from the queue: creation, destruction, or delivery.
    bool ProcessEvent(UI_Event& e);
    /// Delivers e to its target and, while nobody handled it, to each ancestor; true = handled.
    bool DispatchEvent(UI_Event& e);
    /// Processes queued events (also those posted meanwhile) until the queue is empty or the
    /// post-filter says stop.
    void FlushEvents();
    /// Flushes the queue (creating the windows) and loops until the root window is gone.
    void Run();
    /// A message loop with the given end test (post-filter) and pre-filter, both restored
    /// afterwards. True when the platform ended the queue or the root went, false when the end
    /// test stopped the loop.
    bool RunLoop(CL_Binding* endTest, CL_Binding* filter);
    /// The end test of Run.
    bool RootGone();
    /// Flushes the queue, then dispatches every message already waiting (each with the
    /// after-message step); false if that step said stop.
    bool PumpMessages();
    /// Shows the wait pointer (after processing what is waiting) until EndBusy.
    void BeginBusy();
    /// Back to the arrow pointer; input that arrived while busy is discarded.
    void EndBusy();
    /// Between BeginBusy and EndBusy.
    bool IsBusy() const { return busy; }
    /// Sets c's pointer (the wait pointer while busy); a cursor of shape 0 changes nothing.
    void ShowPointer(UI_Cursor& c);
    /// A short beep.
    void Beep();

    // Translation and delivery of window-system messages.
    /// Fills e from m; true if the message belongs to a registered visual object.
    bool Translate(const QMSG& m, UI_Event& e);
    /// Mouse enter and leave, then DispatchEvent.
    bool DeliverEvent(UI_Event& e);
    /// The step after WinDispatchMsg in every loop; false ends the loop.
    bool AfterMessage(const QMSG& m);
    /// Processing of a creation event: the window, registration, completion.
    void CreateView(UI_Event& e);
    /// v's window rectangle in the library's convention, as reported with move and size events.
    UI_Rectangle WindowRectangle(UI_VisualObject& v);
    /// Runs the timer registered under id.
    void FireTimer(long id);

    // State.
    /// The window-system session; 0 when none is open.
    HAB AnchorBlock() const { return anchorBlock; }
    /// The message queue; 0 when none is made.
    HMQ MessageQueue() const { return messageQueue; }
    /// The object the mouse pointer was last over; null for none.
    UI_VisualObject* MouseObject() const { return mouseObject; }
    /// The object that last got the focus; null for none.
    UI_VisualObject* FocusObject() const { return focusObject; }
    /// A visual object going away (its destructor calls this): it stops being the mouse or the
    /// focus object, whether or not its window was ever registered.
    void Forget(const UI_VisualObject* v);
    /// The controller's pointer (arrow, or the wait pointer while busy).
    UI_Cursor& Cursor() { return cursor; }
    /// The pre-filter of the running loop; null for none.
    CL_Binding* PreFilter() const { return preFilter; }
    /// The end test of the running loop; null for none.
    CL_Binding* PostFilter() const { return postFilter; }
    /// The objects whose handlers are running, innermost last.
    const CL_ObjectSequence& DispatchStack() const { return dispatchStack; }
    /// The registered windows, labelled by window handle.
    const CL_Tree* WindowTree() const { return windowTree; }

private:
    void ClearQueue();
    bool IsRegistered(const UI_VisualObject* v) const;

    UI_VisualObject* root = nullptr;
    CL_Tree* windowTree = nullptr;
    CL_ObjectSequence* eventQueue = nullptr;
    UI_VisualObject* mouseObject = nullptr;
    CL_IntPtrMap windowMap;
    UI_VisualObject* focusObject = nullptr;
    HAB anchorBlock = 0;
    HMQ messageQueue = 0;
    UI_Cursor cursor;
    bool busy = false;
    CL_Binding* preFilter = nullptr;
    CL_Binding* postFilter = nullptr;
    CL_ObjectSequence dispatchStack;
    /// Counts RemoveView calls, so a delivery notices objects destroyed by a nested loop.
    unsigned long removals = 0;
};

/// A window-system message timer that runs a binding with itself as the argument.
class UI_Timer : public CL_Object {
public:
    /// Keeps a copy of action.
    explicit UI_Timer(const CL_Binding& action);
    /// Stops the timer and forgets it.
    ~UI_Timer() override;
    UI_Timer(const UI_Timer&) = delete;
    UI_Timer& operator=(const UI_Timer&) = delete;

    /// Starts (or restarts) firing every ms milliseconds; false without an application.
    bool Start(long ms);
    /// Stops firing; false without an application.
    bool Stop();

    /// The identifier the timer is registered under.
    long TimerId() const { return timerId; }
    /// The interval in milliseconds last given to Start.
    long Interval() const { return interval; }
    /// Started and not stopped since.
    bool Running() const { return running; }

    /// The running timer registered under id, or null.
    static UI_Timer* Find(long id);

private:
    friend class UI_Controller;

    CL_Binding* action;
    long timerId = 0;
    long interval = 0;
    bool running = false;
};

/// The window procedure of the class "KOVAWindow".
MRESULT UI_WindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
