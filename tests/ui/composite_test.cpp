// Composites: frames placed from the client shape, children tables with the
// model map and the Tab order, Tab and Shift+Tab with real keys, focus on
// click, nested frameless composites, tracking limits, minimise and restore,
// menu bar attachment, and the collection's passing on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/string.h"
#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/event.h"

namespace {

// A library window that takes part in the Tab order.
class Field : public UI_VisualObject {
public:
    // Created visible with the library's own window class, so each Field joins its composite's Tab
    // order like a table-made child and receives the focus from Tab, Shift+Tab and clicks.
    Field(UI_VisualObject* parent, const UI_Rectangle& r, long id)
        : UI_VisualObject(parent, r, id, static_cast<long>(WS_VISIBLE)) {}
    CLASS WindowClass() override { return UI_WindowClassName; }
};

// Stand-ins for the widget classes a children table makes.
class Control : public UI_SimpleVObject {
public:
    // Only an editor passes withModel, so only the editor owns a model. The composite's model map
    // then holds a string for the editor's id and null for the label's and button's ids.
    Control(UI_VisualObject* parent, const UI_Rectangle& r, long id, CLASS c, bool withModel)
        : UI_SimpleVObject(parent, r, id, static_cast<long>(WS_VISIBLE)), cls(c) {
        if (withModel)
            model = new CL_String;
    }
    CLASS WindowClass() override { return cls; }
    CLASS cls;
};

// Each maker turns one table record into a Control with the matching platform class, taking only
// the record's id.
UI_VisualObject* MakeLabel(UI_CompositeVObject* p, const UI_Rectangle& r, const UI_ChildRecord& c) {
    return new Control(p, r, c.id, WC_STATIC, false);
}
UI_VisualObject* MakeEditor(UI_CompositeVObject* p, const UI_Rectangle& r,
                            const UI_ChildRecord& c) {
    return new Control(p, r, c.id, WC_ENTRYFIELD, true);
}
UI_VisualObject* MakeButton(UI_CompositeVObject* p, const UI_Rectangle& r,
                            const UI_ChildRecord& c) {
    return new Control(p, r, c.id, WC_BUTTON, false);
}

class CompositeTest : public UiTest {
protected:
    // Each SetChildMaker call returns the maker it replaces. SetUp keeps those in saved so
    // TearDown can put them back and later tests see the original makers.
    void SetUp() override {
        UiTest::SetUp();
        saved[0] = UI_CompositeVObject::SetChildMaker(UI_ChildLabel, MakeLabel);
        saved[1] = UI_CompositeVObject::SetChildMaker(UI_ChildStringEditor, MakeEditor);
        saved[2] = UI_CompositeVObject::SetChildMaker(UI_ChildPushButton, MakeButton);
    }
    // The makers are restored before the base fixture tears down, in the same slots that SetUp
    // filled.
    void TearDown() override {
        UI_CompositeVObject::SetChildMaker(UI_ChildLabel, saved[0]);
        UI_CompositeVObject::SetChildMaker(UI_ChildStringEditor, saved[1]);
        UI_CompositeVObject::SetChildMaker(UI_ChildPushButton, saved[2]);
        UiTest::TearDown();
    }

    // This is a framed top-level composite (frameless flag false) at left 40, top 50, width 300,
    // height 200, with id 1. It is registered as the application's main window, which makes it the
    // controller's root.
    UI_CompositeVObject* MainWindow(const UI_ChildRecord* table = nullptr) {
        auto* m = new UI_CompositeVObject(nullptr, table, false, UI_Rectangle(40, 50, 300, 200), 1);
        app->SetMainWindow(m);
        return m;
    }
    // TabOrder is reached through a const composite, so the cast only lets operator[] be used on
    // it; each entry is a child visual object.
    static UI_VisualObject* At(const UI_CompositeVObject* c, long i) {
        return static_cast<UI_VisualObject*>(const_cast<CL_ObjectSequence&>(c->TabOrder())[i]);
    }
    // Returns the children's ids in Tab order, which lets a test compare the whole order with one
    // vector.
    static std::vector<long> TabIds(const UI_CompositeVObject* c) {
        std::vector<long> ids;
        for (long i = 0; i < c->TabOrder().Length(); i++)
            ids.push_back(At(c, i)->Id());
        return ids;
    }
    // Returns the window the platform reports as focused on the desktop, independent of the
    // library's own focus index.
    static HWND Focus() { return WinQueryFocus(HWND_DESKTOP); }
    // A Tab press and release with Shift held, pumped so that the composite has handled both keys
    // before the caller checks the focus.
    void ShiftTab() {
        PlxInjectKey(VK_TAB, "\t", PLX_SHIFT, TRUE);
        PlxInjectKey(VK_TAB, "\t", PLX_SHIFT, FALSE);
        Pump();
    }

    // Zero-initialised so that TearDown restores null makers if SetUp never replaced them. The
    // slots follow the label, editor, push-button order used in SetUp.
    UI_ChildMaker saved[3] = {};
};

} // namespace

TEST_F(CompositeTest, FramedClientGetsTheShapeOnTheDesktop) {
    UI_CompositeVObject* m = MainWindow();
    Pump();
    ASSERT_NE(m->FrameHandle(), 0u);
    ASSERT_NE(m->ViewHandle(), 0u);
    // The client (view) window is a child of the frame window.
    EXPECT_EQ(WinQueryWindow(m->ViewHandle(), QW_PARENT), m->FrameHandle());
    EXPECT_TRUE(WinIsWindowVisible(m->FrameHandle()));
    POINTL origin{0, 0};
    WinMapWindowPoints(m->ViewHandle(), HWND_DESKTOP, &origin, 1);
    SWP client{};
    WinQueryWindowPos(m->ViewHandle(), &client);
    // Desktop y counts upwards, so a rectangle's top must be turned around against the screen's
    // rows, H.
    const LONG H = ScreenHeight + 1;
    // The frame is sized one pixel more than the rectangle's differences: one row
    // more.
    EXPECT_EQ(origin.x, 40);
    // Top 50 and height 200 put the client's bottom row at H - 50 - 200. Its top row, origin.y +
    // cy - 1, then comes out at H - 50.
    EXPECT_EQ(origin.y, H - 50 - 200);
    EXPECT_EQ(client.cx, 300);
    EXPECT_EQ(client.cy, 201);

    // Re-placing through the shape keeps the frame's borders around the client;
    // this path gives the client exactly the shape's height, its top row where
    // creation put it.
    m->Shape() = UI_Rectangle(60, 70, 250, 150);
    origin = POINTL{0, 0};
    WinMapWindowPoints(m->ViewHandle(), HWND_DESKTOP, &origin, 1);
    WinQueryWindowPos(m->ViewHandle(), &client);
    EXPECT_EQ(origin.x, 60);
    EXPECT_EQ(client.cx, 250);
    EXPECT_EQ(client.cy, 150);
    // The top row is origin.y + cy - 1 = (H - 219) + 149 = H - 70. This is the same H - top rule
    // that creation gave, H - 250 + 200 = H - 50, even though the height differs by one.
    EXPECT_EQ(origin.y, H - 70 - 150 + 1);
}

TEST_F(CompositeTest, TableBuildsChildrenModelMapAndTabOrder) {
    // The seventh record field is varied per case. When it is 0 the label is left out of the Tab
    // order; when it is 1 the label leads the order.
    struct Case {
        unsigned char labelTab;
        std::vector<long> order;
    } cases[] = {{0, {11, 12}}, {1, {10, 11, 12}}};
    for (const Case& c : cases) {
        // The ChildEnd record closes the table. Children are made in record order and added to the
        // Tab order in that order.
        const UI_ChildRecord table[] = {
            {UI_ChildLabel, 10, 5, 5, 60, 20, c.labelTab, "Name:", nullptr},
            {UI_ChildStringEditor, 11, 70, 5, 100, 20, 1, "initial", nullptr},
            {UI_ChildPushButton, 12, 70, 40, 60, 24, 1, "OK", nullptr},
            {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
        };
        UI_CompositeVObject* m = MainWindow(table);
        Pump();
        UI_VisualObject* label = m->ChildWithId(10);
        UI_VisualObject* editor = m->ChildWithId(11);
        UI_VisualObject* button = m->ChildWithId(12);
        ASSERT_TRUE(label && editor && button);
        EXPECT_STREQ(label->Title().Text(), "Name:");
        EXPECT_STREQ(button->Title().Text(), "OK");
        EXPECT_STREQ(static_cast<CL_String*>(editor->Model())->Text(), "initial");
        EXPECT_EQ(TabIds(m), c.order);
        // After creation the composite's focus index is 0, and the platform focus sits on the
        // first child in the Tab order: the editor when the label is skipped, the label otherwise.
        EXPECT_EQ(m->FocusIndex(), 0);
        EXPECT_EQ(Focus(), m->ChildWithId(c.order[0])->ViewHandle());

        // The model map is keyed by child id and has one entry per child. A child without a model
        // still gets an entry, and that entry is null.
        auto* map = static_cast<CL_IntPtrMap*>(m->Model());
        EXPECT_EQ(map->Size(), 3);
        EXPECT_EQ((*map)[11], editor->Model());
        EXPECT_EQ((*map)[10], nullptr);
        // The window is removed before the next case, because that case makes another main window
        // and the controller refuses a second root while one exists.
        Controller().RemoveView(m);
    }
}

TEST_F(CompositeTest, DuplicateIdInTableWarnsAndEndsTheTable) {
    const UI_ChildRecord table[] = {
        {UI_ChildPushButton, 5, 0, 0, 10, 10, 1, "a", nullptr},
        {UI_ChildPushButton, 5, 20, 0, 10, 10, 1, "b", nullptr},
        {UI_ChildPushButton, 6, 40, 0, 10, 10, 1, "c", nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    };
    // The second record repeats id 5. Its child is not kept, and no record after it is read.
    UI_CompositeVObject* m = MainWindow(table);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"KOVA: Duplicate child id 5 for composite"});
    // The first child with id 5 ("a") stays, and the record for id 6 is never made.
    EXPECT_STREQ(m->ChildWithId(5)->Title().Text(), "a");
    EXPECT_EQ(m->ChildWithId(6), nullptr);
    Pump(); // the windows exist, so the controller destroys them with the root
}

TEST_F(CompositeTest, TypesWithoutAMakerMakeNothingAndEndTheTable) {
    // Record type 2 has no maker installed by this fixture. Table building stops there, so id 5
    // exists but id 7 does not.
    const UI_ChildRecord table[] = {
        {UI_ChildPushButton, 5, 0, 0, 10, 10, 1, "a", nullptr},
        {2, 6, 0, 0, 10, 10, 1, nullptr, nullptr},
        {UI_ChildPushButton, 7, 40, 0, 10, 10, 1, "c", nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    };
    UI_CompositeVObject* m = MainWindow(table);
    EXPECT_NE(m->ChildWithId(5), nullptr);
    EXPECT_EQ(m->ChildWithId(7), nullptr);
    // SetChildMaker returns the maker it replaces, and no maker is installed for composite
    // records.
    EXPECT_EQ(UI_CompositeVObject::SetChildMaker(UI_ChildComposite, MakeButton), nullptr)
        << "nested composites are always the composite's own";
    Pump(); // the windows exist, so the controller destroys them with the root
}

TEST_F(CompositeTest, TabAndShiftTabCycleAndSkipDisabled) {
    UI_CompositeVObject* m = MainWindow();
    Field* f[3];
    for (int i = 0; i < 3; i++)
        f[i] = new Field(m, UI_Rectangle(10 + 50 * i, 10, 40, 20), 20 + i);
    Pump();
    ASSERT_EQ(TabIds(m), (std::vector<long>{20, 21, 22}));
    ASSERT_EQ(Focus(), f[0]->ViewHandle());
    // From index 0 with three fields, Tab goes 1, 2, then wraps to 0, then 1.
    const int forward[] = {1, 2, 0, 1};
    for (int expected : forward) {
        Type("\t");
        EXPECT_EQ(m->FocusIndex(), expected);
        EXPECT_EQ(Focus(), f[expected]->ViewHandle());
    }
    ShiftTab();
    EXPECT_EQ(m->FocusIndex(), 0);
    // After the first Shift+Tab the index is 0, so this one wraps backwards to the last child,
    // index 2.
    ShiftTab();
    EXPECT_EQ(m->FocusIndex(), 2);
    f[0]->Disable();
    // From index 2, Tab would wrap to 0, but f[0] is disabled, so the focus moves on to 1.
    Type("\t");
    EXPECT_EQ(m->FocusIndex(), 1) << "the disabled first child is skipped";
    EXPECT_EQ(Focus(), f[1]->ViewHandle());
    f[2]->Hide();
    f[0]->Enable();
    // From index 1, f[2] is hidden, so Tab wraps past it to the now enabled f[0].
    Type("\t");
    EXPECT_EQ(m->FocusIndex(), 0) << "the hidden child is skipped";
}

TEST_F(CompositeTest, ClickMovesTheFocusToATabStopChild) {
    UI_CompositeVObject* m = MainWindow();
    Field* f[3];
    for (int i = 0; i < 3; i++)
        f[i] = new Field(m, UI_Rectangle(10 + 50 * i, 10, 40, 20), 20 + i);
    // This is done before Pump, so f[1] never enters the Tab order. The order is {20, 22}, which
    // puts f[2] at index 1.
    f[1]->SetTabStop(false);
    Pump();
    ASSERT_EQ(TabIds(m), (std::vector<long>{20, 22}));
    Click(f[2]->ViewHandle(), 5, 5);
    EXPECT_EQ(m->FocusIndex(), 1);
    EXPECT_EQ(Focus(), f[2]->ViewHandle());
    Click(f[1]->ViewHandle(), 5, 5);
    EXPECT_EQ(m->FocusIndex(), 1) << "a child outside the Tab order is left alone";
    Click(f[0]->ViewHandle(), 5, 5);
    EXPECT_EQ(m->FocusIndex(), 0);
    EXPECT_EQ(Focus(), f[0]->ViewHandle());
}

TEST_F(CompositeTest, TabOffTheEndOfAFramelessCompositeGoesToTheEnclosingWindow) {
    UI_CompositeVObject* m = MainWindow();
    Field* a = new Field(m, UI_Rectangle(10, 10, 40, 20), 1);
    // A frameless nested composite with id 2. It takes one place in the outer Tab order, between
    // ids 1 and 3, while its own children form a separate order.
    auto* nested = new UI_CompositeVObject(m, nullptr, true, UI_Rectangle(10, 40, 200, 60), 2);
    Field* b = new Field(nested, UI_Rectangle(5, 5, 40, 20), 21);
    Field* c = new Field(nested, UI_Rectangle(60, 5, 40, 20), 22);
    Field* d = new Field(m, UI_Rectangle(10, 120, 40, 20), 3);
    Pump();
    EXPECT_TRUE(nested->TabStop());
    ASSERT_EQ(TabIds(m), (std::vector<long>{1, 2, 3}));
    ASSERT_EQ(TabIds(nested), (std::vector<long>{21, 22}));

    Click(c->ViewHandle(), 5, 5);
    EXPECT_EQ(nested->FocusIndex(), 1);
    EXPECT_EQ(Focus(), c->ViewHandle());
    // The outer index is captured before Tab, because the click inside the nested composite may
    // already have set it.
    const short outer = m->FocusIndex();
    Type("\t");
    EXPECT_EQ(nested->FocusIndex(), 1) << "no wrapping inside a frameless composite";
    // Leaving the last nested child moves the outer composite forward by one, wrapping after its
    // three entries.
    EXPECT_EQ(m->FocusIndex(), outer + 1 == 3 ? 0 : outer + 1);

    // Inside the nested composite Tab moves forward while there is a child to go
    // to.
    Click(b->ViewHandle(), 5, 5);
    Type("\t");
    EXPECT_EQ(nested->FocusIndex(), 1);
    EXPECT_EQ(Focus(), c->ViewHandle());
    (void)a;
    (void)d;
}

// Without Pump no window exists yet, yet ChildWithId and the model map already reflect the
// constructed children.
TEST_F(CompositeTest, IdentifierZeroChildIsNotFoundAndHasNoModelEntry) {
    UI_CompositeVObject* m = MainWindow();
    auto* zero = new Control(m, UI_Rectangle(0, 0, 10, 10), 0, WC_ENTRYFIELD, true);
    auto* first = new Control(m, UI_Rectangle(0, 0, 10, 10), 4, WC_ENTRYFIELD, true);
    auto* again = new Control(m, UI_Rectangle(0, 0, 10, 10), 4, WC_ENTRYFIELD, true);
    // An id of 0 is not registered in the lookup or in the model map.
    EXPECT_EQ(m->ChildWithId(0), nullptr);
    EXPECT_EQ(m->ChildWithId(4), first) << "a repeated identifier keeps its first child";
    auto* map = static_cast<CL_IntPtrMap*>(m->Model());
    // Only the first child with id 4 adds a model entry; id 0 and the repeated id 4 add none.
    EXPECT_EQ(map->Size(), 1);
    EXPECT_EQ((*map)[4], first->Model());
    // Destroying the second child of identifier 4 must leave the first one found.
    Pump();
    // RemoveView needs the windows that Pump made, and it reports success for the second child
    // with id 4.
    EXPECT_TRUE(Controller().RemoveView(again));
    EXPECT_EQ(m->ChildWithId(4), first);
    (void)zero;
}

TEST_F(CompositeTest, TrackingLimitsBoundTheFrameWhileDragging) {
    UI_CompositeVObject* m = MainWindow();
    m->SetMinWidth(250);
    m->SetMinHeight(180);
    m->SetMaxWidth(500);
    m->SetMaxHeight(400);
    Pump();
    TRACKINFO info{};
    // The frame answers the track query with the limits set before its window was made.
    ASSERT_TRUE(WinSendMsg(m->FrameHandle(), WM_QUERYTRACKINFO, 0, MPFROMP(&info)));
    EXPECT_EQ(info.ptlMinTrackSize.x, 250);
    EXPECT_EQ(info.ptlMinTrackSize.y, 180);
    EXPECT_EQ(info.ptlMaxTrackSize.x, 500);
    EXPECT_EQ(info.ptlMaxTrackSize.y, 400);

    // Drag the bottom-right corner far up and left: the frame stops at the
    // minimum size.
    SWP f{};
    WinQueryWindowPos(m->FrameHandle(), &f);
    // The frame's position has y at its bottom edge, so this point is 2 pixels in from the right
    // and 1 pixel up from the bottom: the bottom-right corner.
    PlxInjectPointerMove(f.x + f.cx - 2, f.y + 1);
    PlxInjectButton(1, TRUE);
    Pump();
    // Moving up toward the frame's top-left would shrink the frame well below 250x180, so the
    // tracking limits stop it.
    PlxInjectPointerMove(f.x + 10, f.y + f.cy - 10);
    Pump();
    PlxInjectButton(1, FALSE);
    Pump();
    SWP after{};
    WinQueryWindowPos(m->FrameHandle(), &after);
    EXPECT_EQ(after.cx, 250);
    EXPECT_EQ(after.cy, 180);
    SWP client{};
    WinQueryWindowPos(m->ViewHandle(), &client);
    EXPECT_EQ(m->Shape().Width(), client.cx) << "the shape follows the dragged frame";
}

TEST_F(CompositeTest, MinimiseAndRestoreSetIconified) {
    UI_CompositeVObject* m = MainWindow();
    Field* f = new Field(m, UI_Rectangle(10, 10, 40, 20), 20);
    Pump();
    EXPECT_FALSE(m->IsIconified());
    // This minimises the frame through the platform directly, not through the library, and the
    // composite learns of it from the window messages.
    WinSetWindowPos(m->FrameHandle(), 0, 0, 0, 0, 0, SWP_MINIMIZE);
    Pump();
    EXPECT_TRUE(m->IsIconified());
    EXPECT_TRUE(f->IsIconified()) << "a child answers with its parent";
    WinSetWindowPos(m->FrameHandle(), 0, 0, 0, 0, 0, SWP_RESTORE);
    Pump();
    EXPECT_FALSE(m->IsIconified());
}

TEST_F(CompositeTest, SecondMenuBarIsRefused) {
    UI_CompositeVObject* m = MainWindow();
    // The title is set so that the warning below can name it together with id 1.
    m->Title() = "Main";
    auto* first = reinterpret_cast<UI_MenuBar*>(0x1000);
    auto* second = reinterpret_cast<UI_MenuBar*>(0x2000);
    // Only the two addresses are compared. The first call succeeds, and the second is refused
    // while the first menu bar stays attached.
    EXPECT_TRUE(m->UseMenuBar(first));
    EXPECT_FALSE(m->UseMenuBar(second));
    EXPECT_EQ(m->MenuBar(), first);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"CompositeVObject::UseMenuBar: id 1 title "
                                                   "'Main': but I already HAVE a menu bar!"});
    Pump(); // the windows exist, so the controller destroys them with the root
}

TEST_F(CompositeTest, CollectionPassesStateToChildrenAndHidesTheFrame) {
    UI_CompositeVObject* m = MainWindow();
    Field* f[2] = {new Field(m, UI_Rectangle(10, 10, 40, 20), 20),
                   new Field(m, UI_Rectangle(60, 10, 40, 20), 21)};
    Pump();
    // Disabling the composite disables each child's platform window. Enabling is checked through
    // the library state instead.
    m->Disable();
    for (Field* x : f)
        EXPECT_FALSE(WinIsWindowEnabled(x->ViewHandle()));
    m->Enable();
    for (Field* x : f)
        EXPECT_TRUE(x->IsEnabled());
    // Hiding a framed composite hides its frame window, and each child reports itself not visible.
    m->Hide();
    EXPECT_FALSE(WinIsWindowVisible(m->FrameHandle()));
    for (Field* x : f)
        EXPECT_FALSE(x->IsVisible());
    m->Show();
    EXPECT_TRUE(WinIsWindowVisible(m->FrameHandle()));
    for (Field* x : f)
        EXPECT_TRUE(WinIsWindowVisible(x->ViewHandle()));
}

TEST_F(CompositeTest, HiddenCompositeIsCreatedHidden) {
    UI_CompositeVObject* m = MainWindow();
    auto* nested = new UI_CompositeVObject(m, nullptr, true, UI_Rectangle(10, 40, 100, 60), 2);
    // Hidden before Pump, so the nested composite's window is made invisible from the start while
    // its parent's window is shown.
    nested->Hide();
    Pump();
    EXPECT_FALSE(WinIsWindowVisible(nested->ViewHandle()));
    EXPECT_TRUE(WinIsWindowVisible(m->ViewHandle()));
}

TEST_F(CompositeTest, NestedFramelessCompositeRemovedAloneTakesItsWindow) {
    UI_CompositeVObject* m = MainWindow();
    auto* nested = new UI_CompositeVObject(m, nullptr, true, UI_Rectangle(10, 40, 100, 60), 2);
    Field* inner = new Field(nested, UI_Rectangle(5, 5, 20, 20), 21);
    Pump();
    const HWND h = nested->ViewHandle();
    const HWND ih = inner->ViewHandle();
    // Both windows exist after Pump, and the nested composite's window is a child of the main
    // client window.
    ASSERT_TRUE(WinIsWindow(Controller().AnchorBlock(), h));
    EXPECT_EQ(WinQueryWindow(h, QW_PARENT), m->ViewHandle());
    // Removing only the nested composite destroys its window and its child's window, drops id 2
    // from the lookup and empties the main Tab order, where it was the only entry.
    EXPECT_TRUE(Controller().RemoveView(nested));
    EXPECT_FALSE(WinIsWindow(Controller().AnchorBlock(), h));
    EXPECT_FALSE(WinIsWindow(Controller().AnchorBlock(), ih));
    EXPECT_EQ(m->ChildWithId(2), nullptr);
    EXPECT_EQ(TabIds(m), std::vector<long>{});
}
