// The controller with real windows on the headless display: creation and destruction order,
// event routing (target, then ancestors), mouse enter and leave, keys and focus, platform
// controls, nested loops with filters, the busy state, timers and the reports of wrong use.

#include "base/binding.h"
#include "ui/application.h"
#include "ui/controller.h"

#include "event_probe.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// The probe log is one shared object, so each test starts by clearing it.
class ControllerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ProbeLog::Get().Clear();
    }

    // A framed main window with a frameless composite "A" (children "A1", "A2") and a plain
    // library window "B".
    void Build() {
        // Id 0 and a null parent make main the root. A and B are its children, and A1 and A2 are
        // children of A. Pump makes all of their windows.
        main = new ProbeComposite(nullptr, UI_Rectangle(20, 20, 400, 300), 0, "main");
        a = new ProbeComposite(main, UI_Rectangle(10, 10, 150, 120), 1, "A");
        a1 = new ProbeView(a, UI_Rectangle(5, 5, 40, 40), 11, "A1");
        a2 = new ProbeView(a, UI_Rectangle(60, 5, 40, 40), 12, "A2");
        b = new ProbeView(main, UI_Rectangle(200, 10, 80, 60), 2, "B");
        app->SetMainWindow(main);
        Pump();
    }

    ProbeLog& Log() { return ProbeLog::Get(); }

    ProbeComposite* main = nullptr;
    ProbeComposite* a = nullptr;
    ProbeView* a1 = nullptr;
    ProbeView* a2 = nullptr;
    ProbeView* b = nullptr;
};

TEST_F(ControllerTest, WindowsAreCreatedParentFirstAndRegistered) {
    Build();
    // Windows are made parent first, and siblings follow their construction order.
    EXPECT_EQ(Log().created, (Strings{"main", "A", "A1", "A2", "B"}));
    EXPECT_EQ(Controller().Root(), main);
    for (UI_VisualObject* v :
         {static_cast<UI_VisualObject*>(main), static_cast<UI_VisualObject*>(a),
          static_cast<UI_VisualObject*>(a1), static_cast<UI_VisualObject*>(a2),
          static_cast<UI_VisualObject*>(b)}) {
        EXPECT_TRUE(v->IsCreated());
        EXPECT_EQ(Controller().ViewForHandle(v->ViewHandle()), v);
    }
    CL_ObjectSequence children;
    // Children lists only direct children in construction order, so A1 and A2, which sit under A,
    // are not included.
    Controller().Children(children, *main);
    ASSERT_EQ(children.Length(), 2);
    EXPECT_EQ(children[0], a);
    EXPECT_EQ(children[1], b);
    CL_ObjectSequence none;
    Controller().Children(none, *b);
    EXPECT_EQ(none.Length(), 0);
    // Handle 0 and a handle that was never registered both map to no object.
    EXPECT_EQ(Controller().ViewForHandle(0), nullptr);
    EXPECT_EQ(Controller().ViewForHandle(0x7777), nullptr);
    // WindowWithin follows the parent chain: A1 lies under main through A, while B is not under A.
    EXPECT_TRUE(Controller().WindowWithin(a1->ViewHandle(), main->ViewHandle()));
    EXPECT_FALSE(Controller().WindowWithin(b->ViewHandle(), a->ViewHandle()));
    // An untitled root is named after the library's class.
    EXPECT_EQ(main->Title(), CL_String("KOVAWindow"));
}

TEST_F(ControllerTest, DestructionGoesChildrenFirstAndClearsMouseAndFocus) {
    Build();
    // The pointer over A1 makes A1 the mouse object, and GiveFocus makes A2 the focus object,
    // before A's subtree is destroyed.
    MoveTo(a1->ViewHandle(), 3, 3);
    Controller().GiveFocus(*a2);
    Pump();
    EXPECT_EQ(Controller().MouseObject(), a1);
    EXPECT_EQ(Controller().FocusObject(), a2);
    const HWND a1Window = a1->ViewHandle();

    // DestroyView only queues the destruction, which is carried out when Pump flushes the queue.
    app->DestroyView(a);
    EXPECT_EQ(Log().destroyed, Strings{}); // only when the queue is flushed
    Pump();
    // The children are destroyed before their parent, in construction order.
    EXPECT_EQ(Log().destroyed, (Strings{"A1", "A2", "A"}));
    EXPECT_EQ(Controller().MouseObject(), nullptr);
    // The window system hands the focus on to the main window while A's windows go.
    EXPECT_TRUE(Controller().FocusObject() == nullptr || Controller().FocusObject() == main);
    EXPECT_FALSE(WinIsWindow(Controller().AnchorBlock(), a1Window));
    EXPECT_EQ(Controller().ViewForHandle(a1Window), nullptr);
    CL_ObjectSequence children;
    Controller().Children(children, *main);
    ASSERT_EQ(children.Length(), 1);
    EXPECT_EQ(children[0], b);
    // The window-destroy messages found no object: nobody saw a destroy event.
    EXPECT_EQ(Log().Sequence({UIE_Destroy}), Strings{});

    // RemoveView reports failure for a null object.
    EXPECT_FALSE(Controller().RemoveView(nullptr));
    app->End();
    Pump();
    // End destroys what is left, B and then the root main, leaving no root and no window tree.
    EXPECT_EQ(Log().destroyed, (Strings{"A1", "A2", "A", "B", "main"}));
    EXPECT_EQ(Controller().Root(), nullptr);
    EXPECT_EQ(Controller().WindowTree(), nullptr);
}

TEST_F(ControllerTest, DestroyingTheRootDropsPendingEvents) {
    Build();
    app->End();
    // This command is posted after End is requested but before the queue is flushed, so it is
    // dropped with the root.
    Controller().PostEvent(new UI_Event(UIE_Command, b));
    Pump();
    EXPECT_EQ(Controller().Root(), nullptr);
    EXPECT_EQ(Controller().PendingEvents(), 0);
    EXPECT_EQ(Log().Count("B", UIE_Command), 0);
}

TEST_F(ControllerTest, DestroyingAWindowDropsEventsForItAndItsUnmadeChildren) {
    Build();
    app->DestroyView(a);
    // A command is posted for A1 after A's destruction is queued, and it is dropped rather than
    // delivered.
    Controller().PostEvent(new UI_Event(UIE_Command, a1));
    // Constructed under A before its destruction is processed: never gets a window.
    new ProbeView(a, UI_Rectangle(0, 0, 10, 10), 13, "late");
    Pump();
    // The late child has no window, so it is destroyed first, ahead of A's created children.
    EXPECT_EQ(Log().destroyed, (Strings{"late", "A1", "A2", "A"}));
    EXPECT_EQ(Log().Count("A1", UIE_Command), 0);
    EXPECT_EQ(std::count(Log().created.begin(), Log().created.end(), "late"), 0);
    EXPECT_EQ(Controller().PendingEvents(), 0);
}

TEST_F(ControllerTest, ObjectsWithoutWindowsGoWithTheController) {
    // No Pump is run, so none of these objects ever gets a window.
    main = new ProbeComposite(nullptr, UI_Rectangle(20, 20, 400, 300), 0, "main");
    new ProbeView(main, UI_Rectangle(5, 5, 40, 40), 1, "V");
    new ProbeView(main, UI_Rectangle(50, 5, 40, 40), 2, "W");
    app->SetMainWindow(main);
    // Deleting the application destroys the objects without windows, the children in reverse
    // construction order and then the parent, and it clears the controller instance.
    delete app;
    app = nullptr;
    EXPECT_EQ(Log().destroyed, (Strings{"W", "V", "main"}));
    EXPECT_EQ(UI_Controller::Instance(), nullptr);
}

TEST_F(ControllerTest, MouseEnterAndLeaveAreSynthesised) {
    Build();
    // Only these three event types are marked handled by A1 and A2, so none of them goes on to A
    // or main.
    for (ProbeView* v : {a1, a2})
        v->behaviour.handles = {UIE_MouseMove, UIE_MouseEnter, UIE_MouseLeave};
    Log().Clear();
    MoveTo(a1->ViewHandle(), 3, 3);
    MoveTo(a2->ViewHandle(), 3, 3);
    MoveTo(a2->ViewHandle(), 4, 4);
    // Each entry reads name:event-type number. The entries show A1's records, then A2's, and the
    // second move inside A2 adds a single further entry.
    EXPECT_EQ(Log().Sequence({UIE_MouseMove, UIE_MouseEnter, UIE_MouseLeave}),
              (Strings{"A1:28", "A1:1", "A1:29", "A2:28", "A2:1", "A2:1"}));
    // Enter and leave carry no position; a move carries the pointer position in the window.
    const EventRecord* enter = Log().Last("A2", UIE_MouseEnter);
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->x, 0);
    EXPECT_EQ(enter->y, 0);
    const EventRecord* move = Log().Last("A2", UIE_MouseMove);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->x, 4);
    EXPECT_EQ(move->y, 5); // the shape's height less the platform row
    EXPECT_EQ(Controller().MouseObject(), a2);
}

TEST_F(ControllerTest, ClicksReachTheTargetOnceAndThenItsAncestors) {
    Build();
    Log().Clear();
    // Clicking at 6,8 on A1 with no handler: each event reaches A1 and is then offered to A and to
    // main as a child's event.
    Click(a1->ViewHandle(), 6, 8);
    EXPECT_EQ(Log().Sequence({UIE_Button1Down, UIE_Button1Up}),
              (Strings{"A1:2", "A.child:2", "main.child:2", "A1:5", "A.child:5", "main.child:5"}));
    const EventRecord* down = Log().Last("A1", UIE_Button1Down);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->x, 6);
    EXPECT_EQ(down->y, 10); // the window height plus one, less the platform row
    const EventRecord* offered = Log().Last("main.child", UIE_Button1Down);
    ASSERT_NE(offered, nullptr);
    // When an ancestor is offered the event, it still carries A1 as its origin.
    EXPECT_EQ(offered->origin, "A1");

    // A handled event goes no further; an ancestor that handles it stops the walk.
    a1->behaviour.handles = {UIE_Button1Down};
    a->childBehaviour.handles = {UIE_Button1Up};
    PlxAdvanceClock(2000); // no double click
    Log().Clear();
    Click(a1->ViewHandle(), 6, 8);
    // A1 handles the press, so nothing else sees it. The release is not handled by A1 but is
    // handled by A's child behaviour, so main never sees it.
    EXPECT_EQ(Log().Sequence({UIE_Button1Down, UIE_Button1Up}),
              (Strings{"A1:2", "A1:5", "A.child:5"}));

    PlxAdvanceClock(2000);
    Log().Clear();
    // The last argument picks button 2, which is routed the same way from B to main.
    Click(b->ViewHandle(), 5, 5, 2);
    EXPECT_EQ(Log().Sequence({UIE_Button2Down, UIE_Button2Up}),
              (Strings{"B:3", "main.child:3", "B:6", "main.child:6"}));
}

TEST_F(ControllerTest, KeysAndFocus) {
    Build();
    Controller().GiveFocus(*a1);
    Pump();
    EXPECT_EQ(Controller().FocusObject(), a1);
    Log().Clear();
    Controller().GiveFocus(*b);
    Pump();
    // The window losing the focus and the one gaining it both get a focus event, losing first.
    EXPECT_EQ(Log().Sequence({UIE_GetFocus}, {"A1", "B"}), (Strings{"A1:23", "B:23"}));
    EXPECT_EQ(Controller().FocusObject(), b);

    // B handles both types, so the typed key is recorded once for B with no ancestor entries.
    b->behaviour.handles = {UIE_KeyTyped, UIE_Other};
    Log().Clear();
    Type("x");
    // Typing x gives a key-typed event followed by one other event, both for B.
    EXPECT_EQ(Log().Sequence({UIE_KeyTyped, UIE_Other}), (Strings{"B:20", "B:38"}));
    EXPECT_EQ(Log().Last("B", UIE_KeyTyped)->key, 'x');
}

TEST_F(ControllerTest, AnObjectDeletedDirectlyStopsBeingTheFocusObject) {
    Build();
    // An object without a window of its own (as a menu item is) can hold the focus through a
    // focus event; deleting it must not leave the controller pointing at it.
    auto* windowless = new ProbeView(main, UI_Rectangle(0, 0, 1, 1), 30, "windowless");
    UI_Event gained(UIE_GetFocus, windowless, windowless);
    Controller().DispatchEvent(gained);
    ASSERT_EQ(Controller().FocusObject(), windowless);
    delete windowless;
    EXPECT_EQ(Controller().FocusObject(), nullptr);
    // Pump flushes what the deleted object left queued.
    Pump();
}

TEST_F(ControllerTest, PaintingStartsWhite) {
    Build();
    HPS hps = WinGetPS(b->ViewHandle());
    RECTL all{0, 0, 80, 60};
    // The window is painted red through the platform first, so that a white pixel seen later can
    // only come from the repaint.
    WinFillRect(hps, &all, CLR_RED);
    WinReleasePS(hps);
    ULONG seen = 0;
    b->behaviour.onEvent = [&](UI_Event& e) {
        if (e.type != UIE_Paint)
            return;
        kova::pm::display::Picture picture;
        ASSERT_TRUE(PlxCaptureWindow(b->ViewHandle(), &picture));
        // The capture inside the paint handler reads the pixel as the handler starts drawing.
        seen = picture.At(10, 10);
    };
    b->Repaint();
    Pump();
    // 0xFFFFFF is white in RGB, so the window is cleared before the paint event reaches the
    // handler.
    EXPECT_EQ(seen, 0xFFFFFFu);
}

TEST_F(ControllerTest, PlatformControlsAreDeliveredByTheLoopOnceAndNeverForTab) {
    Build();
    // This child is a platform push button rather than a library window. Its messages reach the
    // probe through the message loop.
    auto* button = new ProbeControl(main, UI_Rectangle(10, 200, 80, 30), 9, "button", WC_BUTTON,
                                    static_cast<long>(WS_VISIBLE | BS_PUSHBUTTON));
    Pump();
    ASSERT_TRUE(button->IsCreated());
    Log().Clear();
    Click(button->ViewHandle(), 10, 10);
    EXPECT_EQ(Log().Count("button", UIE_Button1Down), 1);
    EXPECT_EQ(Log().Count("button", UIE_Button1Up), 1);
    // A click on a push button may or may not produce a command, but never more than one.
    EXPECT_LE(Log().Count("button", UIE_Command), 1);

    // A command posted by a push button reaches the button with that identifier, once.
    Log().Clear();
    // The command is for id 9 with a push-button source, so it reaches the button with that id.
    WinPostMsg(main->ViewHandle(), WM_COMMAND, MP2(9, 0), MP2(CMDSRC_PUSHBUTTON, 0));
    Pump();
    EXPECT_EQ(Log().Count("button", UIE_Command), 1);

    Log().Clear();
    WinSetFocus(HWND_DESKTOP, button->ViewHandle());
    // Tab typed while the button has the focus never shows up as a key-typed event for it.
    Type("\t");
    EXPECT_EQ(Log().Count("button", UIE_KeyTyped), 0);
}

TEST_F(ControllerTest, NotificationsOfListsAndScrollBarsReachTheirControls) {
    Build();
    new ProbeControl(main, UI_Rectangle(10, 150, 100, 60), 7, "list", WC_LISTBOX);
    auto* bar = new ProbeControl(main, UI_Rectangle(150, 150, 20, 100), 8, "bar", WC_SCROLLBAR);
    Pump();
    long position = -1;
    bar->behaviour.onEvent = [&](UI_Event& e) { position = e.scrollPosition; };
    Log().Clear();
    // A notification with code 2 from the list with id 7 becomes a double-click event with no
    // position. The event is offered to main afterwards.
    WinSendMsg(main->ViewHandle(), WM_CONTROL, MP2(7, 2), 0);
    EXPECT_EQ(Log().Sequence({UIE_Button1DblClk}), (Strings{"list:8", "main.child:8"}));
    EXPECT_EQ(Log().Last("list", UIE_Button1DblClk)->x, 0);
    EXPECT_EQ(Log().Last("list", UIE_Button1DblClk)->y, 0);

    // The scroll message carries the bar's id 8 and slider position 40, which arrive as one
    // scroll-to-position event whose scrollPosition is 40.
    WinPostMsg(main->ViewHandle(), WM_VSCROLL, MP2(8, 0), MP2(40, SB_SLIDERPOSITION));
    Pump();
    EXPECT_EQ(Log().Count("bar", UIE_ScrollToPosition), 1);
    EXPECT_EQ(position, 40);
}

TEST_F(ControllerTest, WindowsConstructedInAHandlerAreMadeAfterItsMessage) {
    Build();
    ProbeView* late = nullptr;
    bool createdInHandler = true;
    b->behaviour.onEvent = [&](UI_Event& e) {
        if (e.type == UIE_Button1Down && late == nullptr) {
            late = new ProbeView(main, UI_Rectangle(300, 200, 20, 20), 5, "late");
            // A window constructed inside a handler is not made yet at this point.
            createdInHandler = late->IsCreated();
        }
    };
    Click(b->ViewHandle(), 5, 5);
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(createdInHandler);
    // After the click's message is handled, the late view has a window and is registered under its
    // handle.
    EXPECT_TRUE(late->IsCreated());
    EXPECT_EQ(Controller().ViewForHandle(late->ViewHandle()), late);
}

TEST_F(ControllerTest, MovesAndSizesReportTheShapeTheWindowWasGiven) {
    Build();
    // WindowRectangle gives back the rectangle each window was placed with, relative to its
    // parent.
    EXPECT_EQ(Controller().WindowRectangle(*b), UI_Rectangle(200, 10, 80, 60));
    EXPECT_EQ(Controller().WindowRectangle(*a1), UI_Rectangle(5, 5, 40, 40));
    b->behaviour.handles = {UIE_Reconfigure};
    Log().Clear();
    b->Shape() = UI_Rectangle(210, 20, 70, 50);
    Pump();
    EXPECT_EQ(b->Shape(), UI_Rectangle(210, 20, 70, 50));
    const EventRecord* moved = Log().Last("B", UIE_Reconfigure);
    ASSERT_NE(moved, nullptr);
    // The reconfigure event carries the new left and top.
    EXPECT_EQ(moved->x, 210);
    EXPECT_EQ(moved->y, 20);

    // Moving the frame moves no child within its parent.
    SWP frame{};
    WinQueryWindowPos(main->FrameHandle(), &frame);
    // The frame moves 30 right and 20 down, because desktop y counts upwards.
    WinSetWindowPos(main->FrameHandle(), HWND_TOP, frame.x + 30, frame.y - 20, 0, 0, SWP_MOVE);
    Pump();
    EXPECT_EQ(b->Shape(), UI_Rectangle(210, 20, 70, 50));
    EXPECT_EQ(a1->Shape(), UI_Rectangle(5, 5, 40, 40));
    EXPECT_EQ(a->Shape(), UI_Rectangle(10, 10, 150, 120));
    // Main's left goes from 20 to 50 and its top from 20 to 40, while each child keeps its shape
    // within its parent.
    EXPECT_EQ(main->Shape().Left(), 50);
    EXPECT_EQ(main->Shape().Top(), 40);
}

TEST_F(ControllerTest, MinimiseAndRestoreOfTheFrame) {
    Build();
    main->behaviour.handles = {UIE_Iconify, UIE_Deiconify, UIE_Other};
    Log().Clear();
    SWP swp{};
    swp.fl = SWP_MINIMIZE;
    // These messages are sent to the client, not the frame. Minimise gives an iconify event,
    // restore gives a deiconify event, and maximise gives one other event.
    WinSendMsg(main->ViewHandle(), WM_MINMAXFRAME, MPFROMP(&swp), 0);
    swp.fl = SWP_RESTORE;
    WinSendMsg(main->ViewHandle(), WM_MINMAXFRAME, MPFROMP(&swp), 0);
    swp.fl = SWP_MAXIMIZE;
    WinSendMsg(main->ViewHandle(), WM_MINMAXFRAME, MPFROMP(&swp), 0);
    EXPECT_EQ(Log().Sequence({UIE_Iconify, UIE_Deiconify}, {"main"}),
              (Strings{"main:30", "main:31"}));
    EXPECT_EQ(Log().Count("main", UIE_Other), 1);
}

TEST_F(ControllerTest, MenuCommandsAreDeliveredByTheWindowProcedureOthersByTheLoop) {
    Build();
    b->behaviour.handles = {UIE_Command};
    Log().Clear();
    WinSendMsg(main->ViewHandle(), WM_COMMAND, MP2(2, 0), MP2(CMDSRC_MENU, 0));
    EXPECT_EQ(Log().Count("B", UIE_Command), 1);
    // A command for a library window from another source is left to the loop, which delivers
    // commands only to platform controls.
    WinSendMsg(main->ViewHandle(), WM_COMMAND, MP2(2, 0), MP2(CMDSRC_PUSHBUTTON, 0));
    EXPECT_EQ(Log().Count("B", UIE_Command), 1);
    // No child with that identifier: nothing.
    WinSendMsg(main->ViewHandle(), WM_COMMAND, MP2(99, 0), MP2(CMDSRC_MENU, 0));
    // The only command record is B's, from the menu source; ids without a child produce no record.
    EXPECT_EQ(Log().Sequence({UIE_Command}), (Strings{"B:37"}));
}

// This end test lets the nested loop finish once B's handler sets done.
struct LoopEnd : CL_Object {
    bool done = false;
    bool Done() { return done; }
};

struct Refuse : CL_Object {
    UI_VisualObject* blocked = nullptr;
    // This filter treats each object as an event and refuses only those targeted at the blocked
    // object.
    bool Allow(CL_Object& o, long) { return static_cast<UI_Event&>(o).target != blocked; }
};

TEST_F(ControllerTest, ANestedLoopRunsWithItsFiltersAndRestoresTheOuterOnes) {
    Build();
    LoopEnd end;
    Refuse refuse;
    refuse.blocked = a2;
    CL_Binding0<LoopEnd> endTest(&end, &LoopEnd::Done);
    CL_Binding2<Refuse> filter(&refuse, &Refuse::Allow);
    bool nestedResult = true;
    CL_Binding* preInside = nullptr;
    // A1's press starts a nested loop. The loop returns only after B's release ends it, and the
    // code then records what the controller's pre-filter is at that point.
    a1->behaviour.onEvent = [&](UI_Event& e) {
        if (e.type != UIE_Button1Down)
            return;
        nestedResult = Controller().RunLoop(&endTest, &filter);
        preInside = Controller().PreFilter();
        RecordEvent("nested-returned", e);
    };
    b->behaviour.onEvent = [&](UI_Event& e) {
        if (e.type == UIE_Button1Up)
            end.done = true;
    };
    int step = 0;
    // Each idle call does one step: click A1, click A2, click B, then close main. Any later call
    // does nothing.
    PlxSetIdleHook([&]() {
        POINTL p;
        switch (step++) {
        case 0:
            p = DesktopPoint(a1->ViewHandle(), 5, 5);
            break;
        case 1:
            p = DesktopPoint(a2->ViewHandle(), 5, 5);
            break;
        case 2:
            p = DesktopPoint(b->ViewHandle(), 5, 5);
            break;
        case 3:
            WinPostMsg(main->ViewHandle(), WM_CLOSE, 0, 0);
            return true;
        default:
            return false;
        }
        PlxInjectClick(p.x, p.y, 1);
        return true;
    });
    Log().Clear();
    app->Run();
    // The step count is 4, not 5, so the close ended Run before the hook was called again.
    EXPECT_EQ(step, 4);
    EXPECT_FALSE(nestedResult);
    // Once the nested loop returns, the pre-filter is no longer the nested filter, and no
    // post-filter remains afterwards.
    EXPECT_EQ(preInside, nullptr);
    EXPECT_EQ(Controller().PostFilter(), nullptr);
    // The release of the first click arrives inside the nested loop; A2's click is refused by
    // the filter; the event that started the loop goes on to the ancestors afterwards.
    EXPECT_EQ(
        Log().Sequence({UIE_Button1Down, UIE_Button1Up}, {"A1", "A2", "B", "nested-returned"}),
        (Strings{"A1:2", "A1:5", "B:2", "B:5", "nested-returned:2"}));
    // Main is offered B's press during the nested loop, then A1's original press once the nested
    // loop returns. A2's press, refused by the filter, never arrives.
    EXPECT_EQ(Log().Sequence({UIE_Button1Down}, {"main.child"}),
              (Strings{"main.child:2", "main.child:2"}));
    EXPECT_EQ(Controller().Root(), nullptr);
}

TEST_F(ControllerTest, BusySwallowsInputAndEndBusyDropsWhatWaited) {
    Build();
    Controller().BeginBusy();
    EXPECT_TRUE(Controller().IsBusy());
    Log().Clear();
    // Input is swallowed while the controller is busy.
    Click(b->ViewHandle(), 5, 5);
    EXPECT_EQ(Log().Count("B", UIE_Button1Down), 0);
    const POINTL p = DesktopPoint(b->ViewHandle(), 5, 5);
    // This input is injected but left unprocessed while busy. EndBusy drops it, so the Pump that
    // follows delivers nothing.
    PlxInjectClick(p.x, p.y, 1);
    PlxInjectText("k");
    Controller().EndBusy();
    EXPECT_FALSE(Controller().IsBusy());
    Pump();
    EXPECT_EQ(Log().Sequence({UIE_Button1Down, UIE_Button1Up, UIE_KeyTyped}), Strings{});
    Click(b->ViewHandle(), 5, 5);
    EXPECT_EQ(Log().Count("B", UIE_Button1Down), 1);
}

TEST_F(ControllerTest, TheObjectsCursorIsShownOverItsWindow) {
    Build();
    b->Cursor().SetShape(UI_CursorText);
    MoveTo(b->ViewHandle(), 5, 5);
    EXPECT_EQ(PlxPointerShape(), static_cast<ULONG>(SPTR_TEXT));
    // The point 390,290 lies inside main but outside A and B, so main's arrow pointer is shown
    // there.
    MoveTo(main->ViewHandle(), 390, 290);
    EXPECT_EQ(PlxPointerShape(), static_cast<ULONG>(SPTR_ARROW));
}

TEST_F(ControllerTest, SecondRootAndDuplicateRegistrationAreReported) {
    Build();
    auto* other = new ProbeComposite(nullptr, UI_Rectangle(0, 0, 50, 50), 0, "other");
    ASSERT_FALSE(Fatals().empty()); // the visual object refuses a second root itself
    Fatals().clear();
    // A second SetRoot is reported once, with the root unchanged, and setting the same root again
    // reports nothing.
    Controller().SetRoot(other);
    ASSERT_EQ(Fatals().size(), 1u);
    EXPECT_EQ(Fatals()[0], "Attempt to create two top windows.");
    EXPECT_EQ(Controller().Root(), main);
    Controller().SetRoot(main);
    EXPECT_EQ(Fatals().size(), 1u);
    Pump();

    Warnings().clear();
    // Registering an object already registered fails and warns. The warning for B names its handle
    // in hex and its id, 2.
    EXPECT_FALSE(Controller().Register(main));
    EXPECT_FALSE(Controller().Register(b));
    ASSERT_EQ(Warnings().size(), 2u);
    char expected[120];
    snprintf(expected, sizeof expected,
             "Controller::Register: Duplicate handle %x id %d class name 'UI_VisualObject'",
             static_cast<unsigned>(b->ViewHandle()), 2);
    EXPECT_EQ(Warnings()[1], expected);
    // The registry and the tree are intact.
    CL_ObjectSequence children;
    Controller().Children(children, *main);
    EXPECT_GE(children.Length(), 2);
    app->End();
    Pump();
    EXPECT_EQ(Controller().Root(), nullptr);
}

TEST_F(ControllerTest, EventsForNoObjectAreHandled) {
    Build();
    UI_Event e(UIE_Command, nullptr);
    // An event without a target counts as handled, both with a root and, below, after the root is
    // gone.
    EXPECT_TRUE(Controller().DispatchEvent(e));
    // Before a root window exists nothing is delivered.
    app->End();
    Pump();
    UI_Event f(UIE_Command, nullptr);
    EXPECT_TRUE(Controller().DeliverEvent(f));
}

struct Ticks : CL_Object {
    int count = 0;
    CL_Object* last = nullptr;
    // The timer passes itself as the object, so last records which timer fired.
    bool Tick(CL_Object& o, long) {
        count++;
        last = &o;
        return true;
    }
};

TEST_F(ControllerTest, TimersFireTheirBindingUntilStopped) {
    Ticks ticks;
    {
        UI_Timer timer{CL_Binding2<Ticks>(&ticks, &Ticks::Tick)};
        ASSERT_TRUE(timer.Start(500));
        EXPECT_TRUE(timer.Running());
        EXPECT_EQ(UI_Timer::Find(timer.TimerId()), &timer);
        // Nothing fires at 499 ms. The tick comes at exactly 500 ms, and again after each further
        // 500 ms.
        PlxAdvanceClock(499);
        Pump();
        EXPECT_EQ(ticks.count, 0);
        PlxAdvanceClock(1);
        Pump();
        EXPECT_EQ(ticks.count, 1);
        EXPECT_EQ(ticks.last, &timer);
        PlxAdvanceClock(500);
        Pump();
        EXPECT_EQ(ticks.count, 2);

        // A restart leaves one platform timer running.
        ASSERT_TRUE(timer.Start(100));
        ASSERT_TRUE(timer.Start(100));
        PlxAdvanceClock(100);
        Pump();
        EXPECT_EQ(ticks.count, 3);

        EXPECT_TRUE(timer.Stop());
        EXPECT_FALSE(timer.Running());
        PlxAdvanceClock(1000);
        Pump();
        EXPECT_EQ(ticks.count, 3);
        // This timer is left running on purpose so that the end of the scope shows that
        // destruction stops it.
        timer.Start(100);
    }
    // The destructor stopped it.
    PlxAdvanceClock(1000);
    Pump();
    EXPECT_EQ(ticks.count, 3);
}

TEST_F(ControllerTest, BeepsAndPlatformFailureReport) {
    const LONG before = PlxBeepCount();
    Controller().Beep();
    ASSERT_EQ(PlxBeepCount(), before + 1);
    ULONG f = 0, d = 0;
    PlxQueryBeep(before, &f, &d);
    // A plain beep is 100 by 100.
    EXPECT_EQ(f, 100u);
    EXPECT_EQ(d, 100u);

    // With an error record waiting, the failure is shown in a box titled "KOVA FATAL".
    WinDestroyWindow(0x7777);
    std::string title;
    // The hook waits for the box, presses Enter once to close it, and stops acting after that.
    PlxSetIdleHook([&]() {
        if (!title.empty())
            return false;
        const HWND box = PlxFindWindow(HWND_DESKTOP, "KOVA FATAL", nullptr);
        if (box == 0)
            return false;
        title = "KOVA FATAL";
        PlxInjectText("\n");
        return true;
    });
    Controller().ReportPlatformFailure("WinSomething");
    PlxSetIdleHook({});
    // The report adds two beeps: 100 by 10, then 440 by 110.
    ASSERT_EQ(PlxBeepCount(), before + 3);
    PlxQueryBeep(before + 1, &f, &d);
    EXPECT_EQ(f, 100u);
    EXPECT_EQ(d, 10u);
    PlxQueryBeep(before + 2, &f, &d);
    EXPECT_EQ(f, 440u);
    EXPECT_EQ(d, 110u);
    EXPECT_EQ(title, "KOVA FATAL");
}

} // namespace
