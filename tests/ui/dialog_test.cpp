// Dialogs: closing events and their order, modal runs driven through real input (children of a
// children table, the close box, nested runs, input for other windows held back, a closing
// event that arrives through the library's queue, a dialog destroyed under its own run), the
// message box's styles and answers, and the file-open dialog.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/string.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/testing.h"
#include "tests/ui/event_probe.h"
#include "tests/ui/ui_fixture.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/evbinding.h"
#include "ui/stddialog.h"

namespace dlgs = kova::pm::dialogs;

namespace {

// The radio group's id in dialogTable. It is also used as a closing event's id, so a click on
// either radio button can end a run.
constexpr long GroupId = 40;

// The nested children table of the group record. It ends with a UI_ChildEnd record, as every
// children table here does. The later group test expects clicking id 42 to leave "42" in the
// group's model.
const UI_ChildRecord radioButtons[] = {
    {UI_ChildExOrToggleButton, 41, 5, 15, 60, 20, 1, "Red", nullptr},
    {UI_ChildExOrToggleButton, 42, 70, 15, 60, 20, 1, "Blue", nullptr},
    {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

// The modify dialog of the shared-model program, with a Cancel button, a spare button and a
// radio group added.
const UI_ChildRecord dialogTable[] = {
    {UI_ChildLabel, 31, 10, 10, 70, 30, 0, "String:", nullptr},
    {UI_ChildStringEditor, 32, 80, 10, 100, 30, 1, "", nullptr},
    {UI_ChildPushButton, 1, 10, 50, 60, 30, 1, "Ok", nullptr},
    {UI_ChildPushButton, 2, 80, 50, 60, 30, 1, "Cancel", nullptr},
    {UI_ChildPushButton, 3, 150, 50, 60, 30, 1, "More", nullptr},
    {UI_ChildExOrButtonGroup, GroupId, 10, 90, 140, 45, 1, "Colour", radioButtons},
    {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
};

// Records its own destruction.
class TracedDialog : public UI_Dialog {
public:
    // Every TracedDialog uses dialogTable at one fixed rectangle. gone may be null when a test
    // does not care about destruction.
    TracedDialog(UI_VisualObject* parent, const UI_DialogCloser* closers, bool* gone)
        : UI_Dialog(parent, dialogTable, UI_Rectangle(200, 100, 230, 150), closers), gone(gone) {}
    // Sets the caller's flag, so a test can tell whether the library deleted the dialog or left it
    // to the caller.
    ~TracedDialog() override {
        if (gone != nullptr)
            *gone = true;
    }
    bool* gone;
};

// Runs a step from a button's command binding.
struct Action {
    std::function<void()> run;
    // Has the signature UI_EventBinding1 needs. An empty run is skipped.
    bool Do(UI_Event&) {
        if (run)
            run();
        return true;
    }
};

class DialogTest : public UiTest {
protected:
    // Each test starts with empty probe counts and no queued message-box or file-dialog answers.
    // Each also gets a main window holding a probe view and two toggle buttons that lie outside
    // every dialog. The final Pump makes their windows before any test clicks them.
    void SetUp() override {
        UiTest::SetUp();
        ProbeLog::Get().Clear();
        dlgs::ClearMessageBoxAnswers();
        dlgs::ClearMessageBoxLog();
        dlgs::ClearFileDialogAnswers();
        main = new ProbeComposite(nullptr, UI_Rectangle(20, 20, 500, 400), 1, "main");
        inside = new ProbeView(main, UI_Rectangle(10, 300, 80, 60), 7, "inside");
        check = new UI_ToggleButton(main, UI_Rectangle(10, 250, 100, 20), 8);
        check->Title() = "Check";
        second = new UI_ToggleButton(main, UI_Rectangle(10, 220, 100, 20), 9);
        app->SetMainWindow(main);
        Pump();
    }
    void TearDown() override {
        // The idle hook is removed first, so no hook that refers to the finished test's locals
        // stays installed.
        PlxSetIdleHook({});
        dlgs::ClearMessageBoxAnswers();
        dlgs::ClearFileDialogAnswers();
        UiTest::TearDown();
    }

    // With no closers the dialog gets the default pair, ids 1 and 2 with type 37 (see the closers
    // test). With no parent it is owned by main.
    UI_Dialog* MakeDialog(const UI_DialogCloser* closers = nullptr, bool* gone = nullptr,
                          UI_VisualObject* parent = nullptr) {
        auto* d = new TracedDialog(parent != nullptr ? parent : main, closers, gone);
        d->Title() = "Enter a string";
        return d;
    }

    // Takes the window's size from its position record and maps its centre through DesktopPoint,
    // giving the point that PlxInjectClick is handed.
    static POINTL Centre(HWND h) {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        return DesktopPoint(h, swp.cx / 2, swp.cy / 2);
    }
    static void ClickAt(HWND h) {
        const POINTL p = Centre(h);
        PlxInjectClick(p.x, p.y, 1);
    }
    // Returns handle 0 when the dialog has no child with that id.
    static HWND Child(UI_Dialog* d, long id) {
        UI_VisualObject* v = d->ChildWithId(id);
        return v != nullptr ? v->ViewHandle() : 0;
    }

    // Runs d modally; each time the program waits for input the next step runs. `extraWaits`
    // counts the waits after the last step (the run should have ended by then).
    UI_DialogResult Run(UI_Dialog* d, std::vector<std::function<void()>> steps) {
        // Each time the program waits for input, the idle hook runs the next step and returns
        // true. Once every step has run, it counts the wait in extraWaits and returns false. The
        // hook captures next by reference, which is valid because next lives until ExecuteModal
        // returns and the hook is cleared right after. For example, with four steps and a run that
        // ends on the fourth click, stepsRun is 4 and extraWaits is 0.
        size_t next = 0;
        extraWaits = 0;
        PlxSetIdleHook([&, steps]() {
            if (next >= steps.size()) {
                extraWaits++;
                return false;
            }
            steps[next++]();
            return true;
        });
        const UI_DialogResult r = d->ExecuteModal();
        PlxSetIdleHook({});
        stepsRun = next;
        return r;
    }

    ProbeComposite* main = nullptr;
    ProbeView* inside = nullptr;
    UI_ToggleButton* check = nullptr;
    UI_ToggleButton* second = nullptr;
    size_t stepsRun = 0;
    int extraWaits = 0;
};

// Packs each closing event as id*100+type, so one sorted vector compares (id, type) pairs. For
// example, id 1 with type 37 becomes 137. This only keeps pairs apart for the types below 100 used
// here.
std::vector<long> CloserIds(const UI_Dialog& d) {
    std::vector<long> out;
    CL_SetIterator<CL_Object*> it(d.Closers());
    while (it.More()) {
        // The closer set holds CL_Object pointers, and this cast takes every element to be a
        // DialogEvent.
        const auto* e = static_cast<const DialogEvent*>(it.Next());
        out.push_back(e->Id() * 100 + e->Type());
    }
    // The result is sorted so the comparison does not depend on the set's iteration order.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Compare orders by id first and looks at type only when the ids are equal. For example, (2,5)
// against (1,37) gives 1 even though 5 is less than 37, and id -1 sorts before id 1. The == and <
// operators are checked to agree with Compare in every case.
TEST(DialogEventTest, OrdersByIdThenTypeAndAssignsOnlyFromItsOwnClass) {
    struct Case {
        long id1;
        unsigned char type1;
        long id2;
        unsigned char type2;
        short expected;
    };
    const Case cases[] = {
        {1, 37, 1, 37, 0},   {1, 37, 2, 37, -1}, {2, 5, 1, 37, 1},
        {-1, 37, 1, 37, -1}, {1, 5, 1, 37, -1},  {1, 37, 1, 5, 1},
    };
    for (const Case& c : cases) {
        const DialogEvent a(c.id1, c.type1), b(c.id2, c.type2);
        SCOPED_TRACE(testing::Message()
                     << c.id1 << "/" << int(c.type1) << " vs " << c.id2 << "/" << int(c.type2));
        EXPECT_EQ(a.Compare(b), c.expected);
        EXPECT_EQ(a == b, c.expected == 0);
        EXPECT_EQ(a < b, c.expected < 0);
    }
    DialogEvent e(3, 37);
    e = DialogEvent(4, 5);
    EXPECT_EQ(e.Id(), 4);
    EXPECT_EQ(e.Type(), 5);
    // Assigning from an object of another class is expected to warn and change nothing. The hook
    // returns true for every warning, and the default hook is installed again afterwards.
    SetWarningHook([](const char*) { return true; });
    e = static_cast<const CL_Object&>(CL_String("x"));
    SetWarningHook(CL_DefaultReportHook);
    EXPECT_EQ(e.Id(), 4);
    EXPECT_EQ(e.Type(), 5);
    EXPECT_STREQ(e.ClassName(), "DialogEvent");
}

// A dialog made without closers gets ids 1 and 2 with type 37. Its ClosingId is -1 before any run.
TEST_F(DialogTest, ClosersFromTheTableOrTheDefaultPair) {
    UI_Dialog* plain = MakeDialog();
    EXPECT_EQ(CloserIds(*plain), (std::vector<long>{137, 237}));
    EXPECT_EQ(plain->ClosingId(), -1);
    EXPECT_STREQ(plain->ClassName(), "UI_Dialog");
    EXPECT_EQ(plain->Style(), static_cast<unsigned long>(0x103));

    // A record with type 0 ends the table as well as one with id -1.
    const UI_DialogCloser byType[] = {{5, 37}, {6, 2}, {7, 0}, {8, 37}};
    // The table stops at {7, 0}, so {8, 37} is never added, giving 537 and 602.
    EXPECT_EQ(CloserIds(*MakeDialog(byType)), (std::vector<long>{537, 602}));
    const UI_DialogCloser byId[] = {{5, 37}, {-1, 37}, {8, 37}};
    EXPECT_EQ(CloserIds(*MakeDialog(byId)), (std::vector<long>{537}));

    // AddClosingEvent refuses a pair that is already present, and RemoveClosingEvent refuses a
    // pair that is absent. The expected 105 shows that UIE_Button1Up was added for id 1 in place
    // of UIE_Command.
    EXPECT_FALSE(plain->AddClosingEvent(1, UIE_Command));
    EXPECT_TRUE(plain->AddClosingEvent(1, UIE_Button1Up));
    EXPECT_FALSE(plain->RemoveClosingEvent(3, UIE_Command));
    EXPECT_TRUE(plain->RemoveClosingEvent(1, UIE_Command));
    EXPECT_FALSE(plain->RemoveClosingEvent(1, UIE_Command));
    EXPECT_EQ(CloserIds(*plain), (std::vector<long>{105, 237}));
    EXPECT_TRUE(plain->AddClosingEvent(1, UIE_Command));
    // After a pump, none of these calls is expected to have raised a warning.
    Pump();
    EXPECT_TRUE(Warnings().empty());
}

// Each run types into editor 32, presses More (id 3, not a closer), then presses the closing
// button. The run ends on the fourth step with no extra wait. The dialog outlives the run, so the
// test destroys it itself.
TEST_F(DialogTest, ModalRunEndsWithTheChildThatClosedIt) {
    struct Case {
        long button;
        long id;
        const char* text;
    };
    for (const Case& c : {Case{1, 1, "Oslo"}, Case{2, 2, "Lima"}}) {
        SCOPED_TRACE(c.button);
        UI_Dialog* d = MakeDialog();
        const UI_DialogResult r =
            Run(d, {[&] { ClickAt(Child(d, 32)); }, [&] { PlxInjectText(c.text); },
                    [&] { ClickAt(Child(d, 3)); }, [&] { ClickAt(Child(d, c.button)); }});
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.type, UIE_Command);
        EXPECT_EQ(stepsRun, 4u);
        EXPECT_EQ(extraWaits, 0);
        EXPECT_FALSE(d->IsModal());
        EXPECT_EQ(d->ClosingId(), c.id);
        // The dialog is still there for the caller to read.
        EXPECT_EQ(d->ChildWithId(32)->Model()->AsString(), CL_String(c.text));
        app->DestroyView(d);
        Pump();
    }
    // Both filters are cleared once the runs are over. The nested test shows a pre-filter in place
    // during a run.
    EXPECT_EQ(Controller().PreFilter(), nullptr);
    EXPECT_EQ(Controller().PostFilter(), nullptr);
}

// WM_CLOSE ends the run with id -1 and type 0 and marks the dialog closed. Because the dialog has
// a parent it stays alive. A second run on the same dialog works and clears the closed mark.
TEST_F(DialogTest, CloseBoxEndsTheRunWithoutAChildAndTheDialogRunsAgain) {
    bool gone = false;
    UI_Dialog* d = MakeDialog(nullptr, &gone);
    UI_DialogResult r = Run(d, {[&] { WinPostMsg(d->FrameHandle(), WM_CLOSE, 0, 0); }});
    EXPECT_EQ(r.id, -1);
    EXPECT_EQ(r.type, 0);
    EXPECT_TRUE(d->IsClosed());
    EXPECT_EQ(extraWaits, 0);
    Pump();
    // A dialog with a parent is left to its caller.
    ASSERT_FALSE(gone);
    EXPECT_NE(Controller().ViewForHandle(d->Handle()), nullptr);

    r = Run(d, {[&] { ClickAt(Child(d, 2)); }});
    EXPECT_EQ(r.id, 2);
    EXPECT_FALSE(d->IsClosed());
}

// With no parent, a dialog closed from its close box is destroyed on the next pump, and main is
// the root again.
TEST_F(DialogTest, ParentlessDialogClosedFromItsCloseBoxIsDestroyed) {
    bool gone = false;
    auto* d = new TracedDialog(nullptr, nullptr, &gone);
    d->Title() = "Alone";
    const UI_DialogResult r = Run(d, {[&] { WinPostMsg(d->FrameHandle(), WM_CLOSE, 0, 0); }});
    EXPECT_EQ(r.id, -1);
    Pump();
    EXPECT_TRUE(gone);
    EXPECT_EQ(Controller().Root(), main);
}

// Because CanClose refuses, the WM_CLOSE of the first step does not end the run, and the run needs
// the second step's click on Ok.
TEST_F(DialogTest, CloseRefusedByTheDialogKeepsTheRunGoing) {
    struct Stubborn : public UI_Dialog {
        Stubborn(UI_VisualObject* p)
            : UI_Dialog(p, dialogTable, UI_Rectangle(200, 100, 230, 150)) {}
        bool CanClose() override { return false; }
    };
    auto* d = new Stubborn(main);
    const UI_DialogResult r = Run(
        d, {[&] { WinPostMsg(d->FrameHandle(), WM_CLOSE, 0, 0); }, [&] { ClickAt(Child(d, 1)); }});
    EXPECT_EQ(stepsRun, 2u);
    EXPECT_EQ(r.id, 1);
    EXPECT_FALSE(d->IsClosed());
}

// When CreateWindow fails, ExecuteModal returns id -1 at once with one warning and never waits. An
// empty step list makes any wait show up in extraWaits.
TEST_F(DialogTest, DialogWhoseWindowCouldNotBeMadeDoesNotWaitForever) {
    struct NoWindow : public UI_Dialog {
        NoWindow(UI_VisualObject* p) : UI_Dialog(p, nullptr, UI_Rectangle(200, 100, 230, 150)) {}
        bool CreateWindow() override { return false; }
    };
    auto* d = new NoWindow(main);
    const UI_DialogResult r = Run(d, {});
    EXPECT_EQ(r.id, -1);
    EXPECT_EQ(extraWaits, 0);
    EXPECT_EQ(Warnings(),
              (std::vector<std::string>{"UI_Dialog::ExecuteModal: the dialog has no window"}));
    // Never registered, so nothing else deletes it.
    delete d;
}

// Removing (1, UIE_Command) leaves (2, UIE_Command). A click on Ok then does not end the run, and
// a click on Cancel does.
TEST_F(DialogTest, RemovedCloserNoLongerClosesButTheOtherOfItsTypeStill) {
    UI_Dialog* d = MakeDialog();
    ASSERT_TRUE(d->RemoveClosingEvent(1, UIE_Command));
    const UI_DialogResult r =
        Run(d, {[&] { ClickAt(Child(d, 1)); }, [&] { ClickAt(Child(d, 2)); }});
    EXPECT_EQ(stepsRun, 2u);
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.type, UIE_Command);
}

// During the run, pointer moves still reach the window outside the dialog (some moves and exactly
// one enter), while its button presses and releases do not.
TEST_F(DialogTest, InputForOtherWindowsIsHeldBackButPointerMovesPass) {
    UI_Dialog* d = MakeDialog();
    Pump();
    const HWND outside = inside->ViewHandle();
    // Only the event list is cleared, so the counts below start at the run.
    ProbeLog::Get().events.clear();
    const UI_DialogResult r = Run(d, {[&] {
                                          const POINTL p = Centre(outside);
                                          PlxInjectPointerMove(p.x, p.y);
                                      },
                                      [&] { ClickAt(outside); }, [&] { ClickAt(Child(d, 1)); }});
    EXPECT_EQ(r.id, 1);
    const ProbeLog& log = ProbeLog::Get();
    EXPECT_GT(log.Count("inside", UIE_MouseMove), 0);
    EXPECT_EQ(log.Count("inside", UIE_MouseEnter), 1);
    EXPECT_EQ(log.Count("inside", UIE_Button1Down), 0);
    EXPECT_EQ(log.Count("inside", UIE_Button1Up), 0);
    // The dialog's own command went on to its parent.
    EXPECT_EQ(log.Count("main.child", UIE_Command), 1);

    // After the run the window hears its clicks again.
    Click(outside, 5, 5);
    EXPECT_EQ(log.Count("inside", UIE_Button1Down), 1);
}

// The check box outside the dialog is disabled while the run lasts and enabled again afterwards.
// The second toggle, disabled by the program during the run through More's binding, stays
// disabled.
TEST_F(DialogTest, ControlsOfOtherWindowsDoNotActDuringTheRun) {
    UI_Dialog* d = MakeDialog();
    Pump();
    const HWND box = check->ViewHandle();
    // A control the program disables during the run stays disabled afterwards.
    Action disable{[&] { second->Disable(); }};
    // The binding holds the address of disable, which lives until the end of the test and so
    // outlasts the run.
    d->ChildWithId(3)->AddEventClient(UIE_Command, UI_EventBinding1<Action>(&disable, &Action::Do));
    bool enabledDuring = true;
    const UI_DialogResult r =
        Run(d, {[&] {
                    // The enabled state is read inside the run, before the click.
                    enabledDuring = WinIsWindowEnabled(box) != FALSE;
                    ClickAt(box);
                },
                [&] { ClickAt(Child(d, 3)); }, [&] { ClickAt(Child(d, 1)); }});
    EXPECT_EQ(r.id, 1);
    EXPECT_FALSE(enabledDuring);
    // The check box did not turn on under the dialog, and works again afterwards.
    EXPECT_EQ(LONGFROMMP(WinSendMsg(box, BM_QUERYCHECK, 0, 0)), 0);
    EXPECT_TRUE(WinIsWindowEnabled(box));
    EXPECT_FALSE(WinIsWindowEnabled(second->ViewHandle()));
    Click(box, 5, 5);
    EXPECT_EQ(LONGFROMMP(WinSendMsg(box, BM_QUERYCHECK, 0, 0)), 1);
    // The dialog's own controls and the owner's library windows were never disabled.
    EXPECT_TRUE(WinIsWindowEnabled(inside->ViewHandle()));
}

// The only closer is the radio group's command. A click on Blue makes the group issue that
// command, which ends the run on the first step with no further wait. The group's model then holds
// the chosen button's id as text.
TEST_F(DialogTest, ClosingEventFromTheLibraryQueueEndsTheRunAtOnce) {
    // The {-1, 0} record ends the closers table.
    const UI_DialogCloser closers[] = {{GroupId, UIE_Command}, {-1, 0}};
    UI_Dialog* d = MakeDialog(closers);
    Pump();
    auto* group = static_cast<UI_VObjCollection*>(d->ChildWithId(GroupId));
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->ChildWithId(42), nullptr);
    const HWND blue = group->ChildWithId(42)->ViewHandle();
    const UI_DialogResult r = Run(d, {[&] { ClickAt(blue); }});
    EXPECT_EQ(r.id, GroupId);
    EXPECT_EQ(r.type, UIE_Command);
    // The run did not wait for another message after the group's command.
    EXPECT_EQ(extraWaits, 0);
    EXPECT_EQ(group->Model()->AsString(), CL_String("42"));
}

// More's command destroys the dialog in the middle of its own run. The run returns -1, the
// destructor has run, the pre-filter is gone, and clicks reach the main window's view again.
TEST_F(DialogTest, DialogDestroyedDuringItsRunEndsTheRun) {
    bool gone = false;
    UI_Dialog* d = MakeDialog(nullptr, &gone);
    Action destroy{[&] { app->DestroyView(d); }};
    d->ChildWithId(3)->AddEventClient(UIE_Command, UI_EventBinding1<Action>(&destroy, &Action::Do));
    const UI_DialogResult r = Run(d, {[&] { ClickAt(Child(d, 3)); }});
    EXPECT_TRUE(gone);
    EXPECT_EQ(r.id, -1);
    EXPECT_EQ(extraWaits, 0);
    EXPECT_EQ(Controller().PreFilter(), nullptr);
    Click(inside->ViewHandle(), 5, 5);
    EXPECT_EQ(ProbeLog::Get().Count("inside", UIE_Button1Down), 1);
}

// More's command runs a second dialog modally inside the outer run. The idle hook is global, so
// the second step runs while the inner run is waiting. Afterwards the pre-filter is expected to be
// the outer run's filter again.
TEST_F(DialogTest, NestedRunsRestoreTheOuterRun) {
    UI_Dialog* outer = MakeDialog();
    UI_DialogResult innerResult{0, 0};
    CL_Binding* filterDuringOuter = nullptr;
    CL_Binding* filterAfterInner = nullptr;
    Action openInner{[&] {
        filterDuringOuter = Controller().PreFilter();
        UI_Dialog* inner = MakeDialog(nullptr, nullptr, outer);
        innerResult = inner->ExecuteModal();
        filterAfterInner = Controller().PreFilter();
        app->DestroyView(inner);
    }};
    outer->ChildWithId(3)->AddEventClient(UIE_Command,
                                          UI_EventBinding1<Action>(&openInner, &Action::Do));
    // The inner dialog lies where the outer one is: its buttons are at the same places, so
    // each click reaches whichever dialog is on top.
    const UI_DialogResult r = Run(outer, {[&] { ClickAt(Child(outer, 3)); },
                                          [&] {
                                              // Inside the inner run: its Cancel.
                                              const HWND top = WinQueryActiveWindow(HWND_DESKTOP);
                                              // The inner dialog is found as the active window,
                                              // because Child(outer, 2) would give the outer
                                              // dialog's Cancel.
                                              HWND cancel = PlxFindWindow(top, "Cancel", WC_BUTTON);
                                              ClickAt(cancel);
                                          },
                                          [&] { ClickAt(Child(outer, 1)); }});
    EXPECT_EQ(innerResult.id, 2);
    EXPECT_NE(filterDuringOuter, nullptr);
    EXPECT_EQ(filterAfterInner, filterDuringOuter);
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(stepsRun, 3u);
}

// Button codes 0 to 3 select OK, OK/Cancel, Yes/No and Yes/No/Cancel. Icon codes 0 to 3 select
// asterisk, exclamation, hand and question. A code outside those ranges gives OK/Cancel with no
// icon. MB_MOVEABLE is set in every case. Each box is answered with MBID_OK, which comes back as
// 1.
TEST_F(DialogTest, MessageBoxStyleFromTheButtonsAndIconCodes) {
    struct Case {
        short buttons;
        short icon;
        ULONG style;
    };
    const Case cases[] = {
        {0, 0, MB_MOVEABLE | MB_OK | MB_ICONASTERISK},
        {1, 1, MB_MOVEABLE | MB_OKCANCEL | MB_ICONEXCLAMATION},
        {2, 2, MB_MOVEABLE | MB_YESNO | MB_ICONHAND},
        {3, 3, MB_MOVEABLE | MB_YESNOCANCEL | MB_ICONQUESTION},
        {7, 9, MB_MOVEABLE | MB_OKCANCEL},
        {-1, -1, MB_MOVEABLE | MB_OKCANCEL},
    };
    for (const Case& c : cases) {
        dlgs::ClearMessageBoxLog();
        dlgs::QueueMessageBoxAnswer(MBID_OK);
        EXPECT_EQ(UI_MessageBox("Some text", "Info", nullptr, c.buttons, c.icon), 1);
        ASSERT_EQ(dlgs::MessageBoxLog().size(), 1u);
        const dlgs::MessageBoxRecord& m = dlgs::MessageBoxLog()[0];
        EXPECT_EQ(m.style, c.style) << c.buttons << " " << c.icon;
        EXPECT_EQ(m.text, "Some text");
        EXPECT_EQ(m.caption, "Info");
        EXPECT_EQ(m.windowId, 0u);
    }
}

// OK, Cancel, Yes and No come back as 1 to 4. The other answers in this list are expected back as
// the numbers given with them.
TEST_F(DialogTest, MessageBoxAnswersAreMappedAndOthersPassedOn) {
    const std::pair<ULONG, long> cases[] = {
        {MBID_OK, 1},    {MBID_CANCEL, 2}, {MBID_YES, 3},        {MBID_NO, 4},
        {MBID_RETRY, 4}, {MBID_ENTER, 9},  {MBID_ERROR, 0xFFFF},
    };
    for (const auto& [answer, expected] : cases) {
        dlgs::QueueMessageBoxAnswer(answer);
        EXPECT_EQ(UI_MessageBox("Q", "", main, 3, 3), expected) << answer;
    }
}

// The hook does its work once, after a box is up. It records the box's text and button labels and
// clicks Cancel; the !labels.empty() test makes later waits return false. Buttons code 7 is
// expected to show OK and Cancel, and Cancel answers 2.
TEST_F(DialogTest, MessageBoxWithAnUnknownButtonsCodeShowsOkAndCancel) {
    std::vector<std::string> labels;
    std::string text;
    PlxSetIdleHook([&]() {
        if (dlgs::ActiveMessageBox() == 0 || !labels.empty())
            return false;
        text = dlgs::ActiveMessageBoxText();
        for (const auto& [button, label] : dlgs::ActiveMessageBoxButtons()) {
            labels.push_back(label);
            if (label == "Cancel")
                ClickAt(button);
        }
        return true;
    });
    const long answer = UI_MessageBox("Sorry, auxiliary set is empty", "Info", main, 7, 9);
    PlxSetIdleHook({});
    EXPECT_EQ(labels, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(text, "Sorry, auxiliary set is empty");
    EXPECT_EQ(answer, 2);
}

// A queued path is answered as given. An empty answer queued with true, or no queued answer at
// all, gives an empty string.
TEST_F(DialogTest, FileDialogAnswersThePathChosenOrNothing) {
    dlgs::QueueFileDialogAnswer("/tmp/chosen.txt");
    EXPECT_EQ(UI_FileDialog(main, "/tmp", "Open"), CL_String("/tmp/chosen.txt"));
    dlgs::QueueFileDialogAnswer("", true);
    EXPECT_EQ(UI_FileDialog(nullptr, "/tmp", "Open"), CL_String(""));
    // No answer queued and nothing to drive it: cancelled.
    EXPECT_EQ(UI_FileDialog(nullptr, "/tmp", "Open"), CL_String(""));

    // A directory that leaves no room for the pattern is refused without showing anything.
    dlgs::QueueFileDialogAnswer("/tmp/never.txt");
    // The directory is "/" plus CCHMAXPATH-4 characters, so its length is CCHMAXPATH-3. It is
    // refused before the queued answer is used, and that answer is then consumed by the next call.
    const std::string longDir = "/" + std::string(CCHMAXPATH - 4, 'd');
    EXPECT_EQ(UI_FileDialog(nullptr, longDir.c_str(), "Open"), CL_String(""));
    EXPECT_EQ(UI_FileDialog(nullptr, "/tmp", "Open"), CL_String("/tmp/never.txt"));
}

// Uses a real temporary directory holding one file. The hook reads the dialog's title and file
// list, types the name and presses OK. The directory is passed with a trailing "/", and the result
// is expected to be dir/notes.txt with no doubled separator.
TEST_F(DialogTest, FileDialogListsTheDirectoryGivenWithATrailingSeparator) {
    char dirTemplate[] = "/tmp/kova_dialog_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string file = dir + "/notes.txt";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    std::vector<std::string> files;
    std::string title;
    PlxSetIdleHook([&]() {
        const HWND frame = dlgs::ActiveFileDialog();
        if (frame == 0 || !files.empty())
            return false;
        char buffer[64] = {};
        WinQueryWindowText(frame, sizeof buffer, buffer);
        title = buffer;
        const HWND list =
            PlxFindWindow(frame, nullptr, WC_LISTBOX) != 0
                ? WinWindowFromID(WinWindowFromID(frame, FID_CLIENT), dlgs::kFileDlgFiles)
                : 0;
        const LONG n = LONGFROMMP(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0));
        for (LONG i = 0; i < n; i++) {
            char item[64] = {};
            WinSendMsg(list, LM_QUERYITEMTEXT, MP2(i, sizeof item), MPFROMP(item));
            files.push_back(item);
        }
        const HWND name =
            WinWindowFromID(WinWindowFromID(frame, FID_CLIENT), dlgs::kFileDlgNameField);
        WinSetWindowText(name, "notes.txt");
        ClickAt(PlxFindWindow(frame, "OK", WC_BUTTON));
        return true;
    });
    const CL_String chosen = UI_FileDialog(main, (dir + "/").c_str(), "Pick a file");
    PlxSetIdleHook({});
    // The file and the directory are removed as soon as the dialog returns, before the
    // expectations are checked.
    std::remove(file.c_str());
    rmdir(dir.c_str());
    EXPECT_EQ(title, "Pick a file");
    EXPECT_EQ(files, (std::vector<std::string>{"notes.txt"}));
    EXPECT_EQ(chosen, CL_String(file.c_str()));
}
