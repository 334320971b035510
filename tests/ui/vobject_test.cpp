// Visual objects: creation through the queue, the window following shape, title
// and visibility, event dispatch and event clients, fonts shared and private,
// close handling, and the reports for a second root and failed creation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/binding.h"
#include "platform/testing.h"
#include "tests/base/watcher.h"
#include "tests/ui/ui_fixture.h"
#include "ui/application.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/evbinding.h"
#include "ui/event.h"
#include "ui/font.h"
#include "ui/vobject.h"

namespace {

// Function-local static shared by Probe, Main, Client and the tests, so every handler writes to
// the same ordered record; VObjTest::SetUp clears it after the application is set up, so each test
// starts empty.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// A plain library window that records what reaches its handlers.
class Probe : public UI_VisualObject {
public:
    // The WS_VISIBLE style makes every probe visible once its window is made; the id is forwarded
    // unchanged and is what AfterCreate logs.
    Probe(UI_VisualObject* parent, const UI_Rectangle& r, long id)
        : UI_VisualObject(parent, r, id, static_cast<long>(WS_VISIBLE)) {}
    const char* ClassName() const override { return "Probe"; }
    // Returning the library's own class keeps creation on the normal path; Plain below omits this
    // override and gets the WindowClass warning.
    CLASS WindowClass() override { return UI_WindowClassName; }
    // Logs the button number, the point as the library hands it over and the shift flag; the
    // returned answer is what ProcessEvent reports as handled when it is true.
    bool ButtonDown(const UI_Point& p, int button, bool shift, bool) override {
        Log().push_back("down " + std::to_string(button) + " " + std::to_string(p.XCoord()) + "," +
                        std::to_string(p.YCoord()) + (shift ? " shift" : ""));
        return answer;
    }
    // With closeInside set, typing 'c' sends WM_CLOSE to the parent synchronously, so the close
    // request arrives while this handler is still on the stack.
    bool KeyTyped(char c) override {
        Log().push_back(std::string("key ") + c);
        if (c == 'c' && closeInside)
            WinSendMsg(Parent()->ViewHandle(), WM_CLOSE, 0, 0);
        return answer;
    }
    bool Paint() override {
        paints++;
        return true;
    }
    // The order of these log lines shows the order in which the queued creation events ran.
    void AfterCreate() override { Log().push_back("created " + std::to_string(Id())); }
    // Logs the new shape in its string form and returns false; the shape test compares the last
    // log line with the shape after the move.
    bool Reconfigure(const UI_Rectangle& r) override {
        Log().push_back("reconfigure " + std::string(r.AsString().Text()));
        return false;
    }
    // Counts calls before delegating, so a test can show that a move made outside the library did
    // not apply the shape a second time.
    bool ApplyShape() override {
        applies++;
        return UI_VisualObject::ApplyShape();
    }

    // The result of both ButtonDown and KeyTyped; it starts false so dispatch tests see unhandled
    // events by default.
    bool answer = false;
    bool closeInside = false;
    int paints = 0;
    int applies = 0;
};

// A main window that records its close requests.
class Main : public UI_CompositeVObject {
public:
    // A null parent makes this the root window, always with id 1; the default rectangle is used
    // unless a test passes its own.
    explicit Main(const UI_Rectangle& r = UI_Rectangle(50, 60, 300, 200))
        : UI_CompositeVObject(nullptr, r, 1) {}
    // Logs each close request it is asked about; returning false keeps the main window as the
    // controller's root.
    bool CanClose() override {
        Log().push_back("can close");
        return allowClose;
    }
    bool Paint() override {
        paints++;
        return true;
    }
    bool allowClose = true;
    int paints = 0;
};

// Event clients that log and answer as told.
class Client : public CL_Object {
public:
    Client(const char* n, bool a) : name(n), answer(a) {}
    // Logs the client's name and the event's numeric type; returning false is a refusal that
    // consumes the event, so clients added earlier are not called.
    bool Heard(UI_Event& e) {
        Log().push_back(name + " " + std::to_string(e.type));
        return answer;
    }
    std::string name;
    bool answer;
};

// Adds log clearing to UiTest's setup; the base setup runs first so the application exists before
// the test body.
class VObjTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Log().clear();
    }
    // Goes through the controller's singleton accessor rather than the application.
    UI_Controller& Ctl() { return *UI_Controller::Instance(); }
    // The window's position in its parent, in the platform's convention.
    static SWP Pos(HWND h) {
        SWP s{};
        WinQueryWindowPos(h, &s);
        return s;
    }
    // Titles longer than 127 characters come back cut short by the fixed buffer.
    static std::string Text(HWND h) {
        char buffer[128] = {};
        WinQueryWindowText(h, sizeof buffer, buffer);
        return buffer;
    }
};

} // namespace

TEST_F(VObjTest, MainWindowCreatedShownPaintedAndClosedThroughRun) {
    Main* main = new Main;
    Probe* child = new Probe(main, UI_Rectangle(10, 20, 40, 30), 7);
    EXPECT_EQ(main->ViewHandle(), 0u) << "constructors only queue creation events";
    app->SetMainWindow(main);
    EXPECT_STREQ(main->Title().Text(), "KOVAWindow");

    bool closed = false;
    // The hook runs when Run's loop is idle: on its first call after the root exists it checks the
    // windows, then posts WM_CLOSE; later calls return false because of the closed guard.
    PlxSetIdleHook([&]() {
        if (closed || Ctl().Root() == nullptr)
            return false;
        closed = true;
        EXPECT_NE(main->FrameHandle(), 0u);
        EXPECT_TRUE(WinIsWindowVisible(main->ViewHandle()));
        EXPECT_TRUE(WinIsWindowVisible(child->ViewHandle()));
        EXPECT_GE(main->paints, 1);
        EXPECT_GE(child->paints, 1);
        EXPECT_EQ(Ctl().ViewForHandle(child->ViewHandle()), child);
        return WinPostMsg(main->ViewHandle(), WM_CLOSE, 0, 0) != FALSE;
    });
    // Returns after the close request has removed the root.
    app->Run();
    PlxSetIdleHook({});
    EXPECT_TRUE(closed);
    EXPECT_EQ(Ctl().Root(), nullptr);
    EXPECT_EQ(Log(), (std::vector<std::string>{"created 7", "can close"}))
        << "the child is made after its parent (the root's own AfterCreate is "
           "not logged)";
}

TEST_F(VObjTest, ChildWindowPlacedFromTopLeftShape) {
    Main* main = new Main;
    Probe* child = new Probe(main, UI_Rectangle(10, 20, 40, 30), 7);
    app->SetMainWindow(main);
    // Runs the queued creation events so the windows exist before their positions are read.
    Ctl().FlushEvents();
    ASSERT_NE(child->ViewHandle(), 0u);
    EXPECT_TRUE(child->IsCreated());
    // y = H - y - height with H = the parent's height + 1 (the library's
    // arithmetic).
    RECTL r;
    WinQueryWindowRect(main->ViewHandle(), &r);
    const SWP s = Pos(child->ViewHandle());
    EXPECT_EQ(s.x, 10);
    // For a view 200 rows high, H is 201 and the child's platform row is 201 - 20 - 30 = 151.
    EXPECT_EQ(s.y, r.yTop + 1 - 20 - 30);
    EXPECT_EQ(s.cx, 40);
    EXPECT_EQ(s.cy, 30);
    EXPECT_EQ(WinQueryWindow(child->ViewHandle(), QW_PARENT), main->ViewHandle());
}

TEST_F(VObjTest, ShapeAssignmentMovesTheWindowAndMovesFollowTheWindow) {
    Main* main = new Main;
    Probe* child = new Probe(main, UI_Rectangle(10, 20, 40, 30), 7);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    RECTL r;
    WinQueryWindowRect(main->ViewHandle(), &r);
    const long H = r.yTop + 1;

    // Assigning the shape moves the window at once, with no flush needed.
    child->Shape() = UI_Rectangle(5, 6, 70, 80);
    SWP s = Pos(child->ViewHandle());
    EXPECT_EQ(s.x, 5);
    // With the shape (5, 6, 70, 80) the bottom row is H - 86.
    EXPECT_EQ(s.y, H - 6 - 80);
    EXPECT_EQ(s.cx, 70);
    EXPECT_EQ(s.cy, 80);
    const int appliesBefore = child->applies;

    // A move made behind the library's back comes back as a reconfigure event:
    // the shape follows without the window being moved again, and the shape's
    // other clients hear it.
    kova_test::Watcher w;
    w.Watch(child->Shape());
    Log().clear();
    // Moves the window directly through the platform, bypassing the shape.
    WinSetWindowPos(child->ViewHandle(), HWND_TOP, 20, 30, 70, 80, SWP_MOVE);
    // Dispatching the resulting messages is what turns the move into the reconfigure event.
    Pump();
    EXPECT_EQ(child->applies, appliesBefore);
    EXPECT_EQ(child->Shape().Left(), 20);
    EXPECT_GE(w.changes, 1);
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log().back(), "reconfigure " + std::string(child->Shape().AsString().Text()));
}

TEST_F(VObjTest, TitleAssignmentRetitlesAndEmptyTitleMakesNoText) {
    Main* main = new Main;
    Probe* child = new Probe(main, UI_Rectangle(10, 20, 40, 30), 7);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    // An empty title leaves the window without text.
    EXPECT_EQ(Text(child->ViewHandle()), "");
    child->Title() = "Hello";
    EXPECT_EQ(Text(child->ViewHandle()), "Hello");
    // The stored title changes but the window keeps "Hello", unlike a plain assignment.
    child->SetTitleQuietly("Quiet");
    EXPECT_STREQ(child->Title().Text(), "Quiet");
    EXPECT_EQ(Text(child->ViewHandle()), "Hello");
    main->Title() = "Main title";
    // The main window's title goes to its frame, not its view.
    EXPECT_EQ(Text(main->FrameHandle()), "Main title");
}

TEST_F(VObjTest, StateSetBeforeCreationIsAppliedAtCreation) {
    Main* main = new Main;
    Probe* hidden = new Probe(main, UI_Rectangle(0, 0, 10, 10), 7);
    Probe* disabled = new Probe(main, UI_Rectangle(20, 0, 10, 10), 8);
    // Both calls happen before any window exists; the flush must carry the recorded state into the
    // new windows.
    hidden->Hide();
    disabled->Disable();
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    // The style bit is checked directly, so the result does not depend on whether the parent is
    // shown.
    EXPECT_EQ(WinQueryWindowULong(hidden->ViewHandle(), QWL_STYLE) & WS_VISIBLE, 0u);
    EXPECT_FALSE(WinIsWindowEnabled(disabled->ViewHandle()));
    hidden->Show();
    disabled->Enable();
    EXPECT_TRUE(WinIsWindowVisible(hidden->ViewHandle()));
    EXPECT_TRUE(WinIsWindowEnabled(disabled->ViewHandle()));
}

// Each case builds an event by hand; the last two types reach no handler, so nothing is logged for
// them.
TEST_F(VObjTest, HandleEventDispatchesByType) {
    struct Case {
        unsigned char type;
        const char* expected;
    } cases[] = {
        {UIE_Button1Down, "down 1 3,4 shift"},
        {UIE_Button2Down, "down 2 3,4 shift"},
        {UIE_Button3Down, "down 3 3,4 shift"},
        {UIE_KeyTyped, "key x"},
        {UIE_Other, nullptr},
        {UIE_WindowCreated, nullptr},
    };
    Main* main = new Main;
    Probe* p = new Probe(main, UI_Rectangle(0, 0, 10, 10), 7);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    for (const Case& c : cases) {
        Log().clear();
        UI_Event e(c.type, p);
        // The rectangle's left and top become the point given to ButtonDown, which is why the log
        // reads 3,4.
        e.rect = UI_Rectangle(3, 4, 0, 0);
        e.key = 'x';
        e.shiftDown = true;
        // Every handler in Probe answers false, so HandleEvent reports unhandled for all six
        // cases.
        EXPECT_FALSE(p->HandleEvent(e));
        if (c.expected != nullptr)
            EXPECT_EQ(Log(), std::vector<std::string>{c.expected}) << int(c.type);
        else
            EXPECT_TRUE(Log().empty()) << int(c.type);
    }
    // Paint reaches Paint only once the window exists.
    Probe* late = new Probe(main, UI_Rectangle(0, 0, 10, 10), 9);
    // This probe's creation is still queued, so the paint event is not passed to Paint yet.
    UI_Event paint(UIE_Paint, late);
    EXPECT_FALSE(late->HandleEvent(paint));
    EXPECT_EQ(late->paints, 0);
    Ctl().FlushEvents();
    // The flush may have painted the new window, so the count is reset before the direct paint.
    late->paints = 0;
    EXPECT_TRUE(late->HandleEvent(paint));
    EXPECT_EQ(late->paints, 1);
}

TEST_F(VObjTest, EventClientsRunNewestFirstAndARefusalConsumes) {
    Main* main = new Main;
    Probe* p = new Probe(main, UI_Rectangle(0, 0, 10, 10), 7);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    // The older client approves and the newer one refuses; adding order decides who runs first.
    Client older("older", true), newer("newer", false);
    EXPECT_TRUE(
        p->AddEventClient(UIE_Button1Down, UI_EventBinding1<Client>(&older, &Client::Heard)));
    EXPECT_TRUE(
        p->AddEventClient(UIE_Button1Down, UI_EventBinding1<Client>(&newer, &Client::Heard)));
    // The same object and method under the same type is refused as a duplicate.
    EXPECT_FALSE(
        p->AddEventClient(UIE_Button1Down, UI_EventBinding1<Client>(&newer, &Client::Heard)))
        << "a second binding on the same target is a duplicate";

    UI_Event e(UIE_Button1Down, p);
    Log().clear();
    EXPECT_TRUE(p->ProcessEvent(e)) << "a refusing client consumes the event";
    // The object's own handler runs before any client, then the newest client; its refusal stops
    // the older one from running.
    EXPECT_EQ(Log(), (std::vector<std::string>{"down 1 0,0", "newer 2"}));

    newer.answer = true;
    Log().clear();
    // With the handler answering false and both clients approving, every client runs newest first
    // and the event counts as unhandled.
    EXPECT_FALSE(p->ProcessEvent(e)) << "handler false and every client approving: not handled";
    EXPECT_EQ(Log(), (std::vector<std::string>{"down 1 0,0", "newer 2", "older 2"}));

    p->answer = true;
    Log().clear();
    // The handler's own true answer makes the event handled.
    EXPECT_TRUE(p->ProcessEvent(e));
    EXPECT_TRUE(
        p->RemoveEventClient(UIE_Button1Down, UI_EventBinding1<Client>(&newer, &Client::Heard)));
    // Removal fails for a type under which this binding was never added.
    EXPECT_FALSE(
        p->RemoveEventClient(UIE_Button2Down, UI_EventBinding1<Client>(&newer, &Client::Heard)));
    Log().clear();
    p->ProcessEvent(e);
    EXPECT_EQ(Log(), (std::vector<std::string>{"down 1 0,0", "older 2"}));
}

TEST_F(VObjTest, RealClickReachesTheObjectThenItsAncestors) {
    class Watching : public Main {
    public:
        // Only button events are logged; returning false lets dispatch go on.
        bool ChildEvent(UI_Event& e) override {
            if (e.type >= UIE_Button1Down && e.type <= UIE_Button3DblClk)
                Log().push_back("child event " + std::to_string(e.type) + " from " +
                                std::to_string(e.origin->Id()));
            return false;
        }
    };
    Watching* main = new Watching;
    Probe* p = new Probe(main, UI_Rectangle(10, 20, 40, 30), 7);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    // Pumping lets the windows show and paint before the click is injected.
    Pump();
    // Platform coordinates inside the probe, counted from its bottom; in the library's rows this
    // becomes 30 + 1 - 10 = 21.
    POINTL pt{15, 10};
    WinMapWindowPoints(p->ViewHandle(), HWND_DESKTOP, &pt, 1);
    Log().clear();
    PlxInjectClick(pt.x, pt.y, 1);
    Pump();
    // The click's row is the window's height + 1 - the platform row (the
    // library's arithmetic for button messages): 30 + 1 - 10.
    EXPECT_EQ(Log(), (std::vector<std::string>{"down 1 15,21", "child event 2 from 7",
                                               "child event 5 from 7"}));
}

TEST_F(VObjTest, ModelValueSetQuietlyForItselfButOthersHear) {
    class Viewer : public UI_SimpleVObject {
    public:
        Viewer(UI_VisualObject* parent, CL_Object* m)
            : UI_SimpleVObject(parent, m, 7, UI_Rectangle(0, 0, 10, 10),
                               static_cast<long>(WS_VISIBLE)) {}
        bool ModelChanged() override {
            changes++;
            return true;
        }
        int changes = 0;
    };
    CL_String model("one");
    Main* main = new Main;
    Viewer* v = new Viewer(main, &model);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    kova_test::Watcher other;
    other.Watch(model);
    // An ordinary assignment notifies both the view and the other watcher.
    model = "two";
    EXPECT_EQ(v->changes, 1);
    EXPECT_EQ(other.changes, 1);
    // The view writes the model without hearing its own change; other clients are still notified.
    v->SetModelValue(CL_String("three"));
    EXPECT_STREQ(model.Text(), "three");
    EXPECT_EQ(v->changes, 1);
    EXPECT_EQ(other.changes, 2);
    model = "four";
    EXPECT_EQ(v->changes, 2) << "the binding is back after the quiet assignment";
    // The model outlives the view: destroying the view takes its binding off the
    // model.
    Ctl().RemoveView(main);
    model = "five";
    // Count 3 came from "four"; "five" makes 4 while the viewer, gone, no longer counts.
    EXPECT_EQ(other.changes, 4);
}

TEST_F(VObjTest, ChildrenShareTheParentFontUntilOneMakesItsOwn) {
    Main* main = new Main;
    // Asking the root for its font before creation gives the font its children share.
    UI_Font& mainFont = main->Font();
    Probe* a = new Probe(main, UI_Rectangle(0, 0, 10, 10), 7);
    Probe* b = new Probe(main, UI_Rectangle(0, 20, 10, 10), 8);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    EXPECT_EQ(a->CurrentFont(), &mainFont);
    EXPECT_EQ(b->CurrentFont(), &mainFont);
    // Asking a child for its font gives it a private font with the same typeface, while the
    // sibling keeps the shared one.
    UI_Font& own = a->Font();
    EXPECT_NE(&own, &mainFont);
    EXPECT_TRUE(a->OwnsFont());
    EXPECT_EQ(b->CurrentFont(), &mainFont);
    EXPECT_EQ(std::string(own.TypeFace().Text()), std::string(mainFont.TypeFace().Text()));
    EXPECT_EQ(&a->Font(), &own) << "the private font is kept";

    // A change of the private font is given to the window as its font parameter.
    own.SetPointSize(14);
    char value[64] = {};
    ASSERT_GT(WinQueryPresParam(a->ViewHandle(), PP_FONTNAMESIZE, FALSE, sizeof value, value), 0u);
    EXPECT_EQ(std::string(value),
              std::to_string(own.PointSize()) + "." + std::string(own.TypeFace().Text()));
    own.SetBold(true);
    WinQueryPresParam(a->ViewHandle(), PP_FONTNAMESIZE, FALSE, sizeof value, value);
    EXPECT_NE(std::string(value).find(".Bold"), std::string::npos) << value;
}

TEST_F(VObjTest, SecondRootIsFatal) {
    Main* main = new Main;
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    // A second parentless object triggers the fatal report; the fixture declines it, so
    // construction continues.
    new Main; // carries on when the report is declined; goes with the root
    EXPECT_EQ(Fatals(), std::vector<std::string>{"Fatal: Attempt to create two root windows."});
    Ctl().FlushEvents();
}

TEST_F(VObjTest, DefaultWindowClassWarnsAndUsesTheLibraryClass) {
    class Plain : public UI_VisualObject {
    public:
        // No WindowClass override and no style bits; creation still succeeds with the library's
        // class.
        explicit Plain(UI_VisualObject* p) : UI_VisualObject(p, UI_Rectangle(0, 0, 5, 5), 3, 0) {}
        const char* ClassName() const override { return "Plain"; }
    };
    Main* main = new Main;
    Plain* plain = new Plain(main);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    EXPECT_NE(plain->ViewHandle(), 0u);
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings().back(),
              "UI_VisualObject::WindowClass: derived class Plain did not override!");
}

TEST_F(VObjTest, FailedCreationWarnsAndLeavesTheObjectUnregistered) {
    class Bad : public UI_VisualObject {
    public:
        // Only the low 16 bits of the id are kept: 70003 - 65536 = 4467, the id named in the
        // warning.
        explicit Bad(UI_VisualObject* p) : UI_VisualObject(p, UI_Rectangle(0, 0, 5, 5), 70003, 0) {}
        CLASS WindowClass() override { return "NoSuchClass"; }
    };
    Main* main = new Main;
    Bad* bad = new Bad(main);
    EXPECT_EQ(bad->Id(), 70003 & 0xFFFF);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    EXPECT_EQ(bad->ViewHandle(), 0u);
    // The object is marked created even though no window was made.
    EXPECT_TRUE(bad->IsCreated()) << "completion runs all the same";
    // No window handle is mapped to the object that failed.
    EXPECT_EQ(Ctl().ViewForHandle(0), nullptr);
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings().back(),
              "KOVA: VisualObject CreateWindow failed:\nClass NoSuchClass ID 4467");
    // The test deletes the object itself because the controller never registered it.
    delete bad; // the controller cannot destroy what it never registered
}

TEST_F(VObjTest, CloseIsIgnoredWhileAHandlerOfTheWindowRuns) {
    Main* main = new Main;
    Probe* p = new Probe(main, UI_Rectangle(10, 20, 40, 30), 7);
    p->closeInside = true;
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    Pump();

    // The close request arrives while the key handler of a window inside the main
    // window runs (as a modal dialog would run it): nothing happens.
    WinSetFocus(HWND_DESKTOP, p->ViewHandle());
    Log().clear();
    PlxInjectText("c");
    Pump();
    Ctl().FlushEvents();
    // No "can close" line: the request made inside the handler never reached CanClose.
    EXPECT_EQ(Log(), std::vector<std::string>{"key c"});
    EXPECT_EQ(Ctl().Root(), main);

    // The same request on its own closes the main window once CanClose agrees.
    main->allowClose = false;
    // The same request, sent on its own, asks CanClose; a refusal keeps the root.
    WinSendMsg(main->ViewHandle(), WM_CLOSE, 0, 0);
    Ctl().FlushEvents();
    EXPECT_EQ(Ctl().Root(), main);
    main->allowClose = true;
    WinSendMsg(main->ViewHandle(), WM_CLOSE, 0, 0);
    Ctl().FlushEvents();
    EXPECT_EQ(Ctl().Root(), nullptr);
}

TEST_F(VObjTest, BorderFollowsTheObject) {
    Main* main = new Main;
    Probe* p = new Probe(main, UI_Rectangle(10, 20, 40, 30), 7);
    app->SetMainWindow(main);
    Ctl().FlushEvents();
    // No border exists until one is asked for.
    EXPECT_EQ(p->BorderHandle(), 0u);
    EXPECT_TRUE(p->ShowBorder(true));
    ASSERT_NE(p->BorderHandle(), 0u);
    SWP inner = Pos(p->ViewHandle());
    SWP border = Pos(p->BorderHandle());
    // The border reaches one pixel past each side: a 40 x 30 view gets a 42 x 32 border.
    EXPECT_EQ(border.x, inner.x - 1);
    EXPECT_EQ(border.y, inner.y - 1);
    EXPECT_EQ(border.cx, inner.cx + 2);
    EXPECT_EQ(border.cy, inner.cy + 2);
    p->Shape() = UI_Rectangle(30, 40, 20, 10);
    inner = Pos(p->ViewHandle());
    border = Pos(p->BorderHandle());
    EXPECT_EQ(border.x, inner.x - 1);
    EXPECT_EQ(border.cy, inner.cy + 2);
    EXPECT_TRUE(p->ShowBorder(false));
    EXPECT_FALSE(WinIsWindowVisible(p->BorderHandle()));
    // The root has no parent to put a border window in, so the call fails.
    EXPECT_FALSE(main->ShowBorder(true)) << "no border without a parent";
}

TEST_F(VObjTest, ObjectDeletedBeforeItsWindowIsMadeLeavesNothingQueued) {
    Main* main = new Main;
    Probe* kept = new Probe(main, UI_Rectangle(0, 0, 10, 10), 7);
    Probe* gone = new Probe(main, UI_Rectangle(0, 20, 10, 10), 8);
    Probe* last = new Probe(main, UI_Rectangle(0, 40, 10, 10), 9);
    app->SetMainWindow(main);
    // Deleting before the flush takes the object out of its parent and drops its queued creation.
    delete gone;
    EXPECT_EQ(main->ChildWithId(8), nullptr);
    Ctl().FlushEvents();
    // Only the remaining creations run, in their original order.
    EXPECT_EQ(Log(), (std::vector<std::string>{"created 7", "created 9"}))
        << "the other creation events keep their order";
    EXPECT_NE(kept->ViewHandle(), 0u);
    EXPECT_NE(last->ViewHandle(), 0u);
}
