// Buttons and button groups driven through the window system: clicks and keys go in as input,
// the platform buttons' check states and the models are read back.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"
#include "ui/button.h"
#include "ui/composite.h"
#include "ui/event.h"

namespace {

// A main window that records the identifiers of the command events its children send up.
class Owner : public UI_CompositeVObject {
public:
    explicit Owner(const UI_ChildRecord* table)
        : UI_CompositeVObject(nullptr, table, false, UI_Rectangle(40, 50, 400, 300), 1) {}
    // This records the id of every command that has an origin, then hands the event to the base
    // class so its usual handling still takes place.
    bool ChildEvent(UI_Event& e) override {
        if (e.Type() == UIE_Command && e.Origin() != nullptr)
            commands.push_back(e.Origin()->Id());
        return UI_CompositeVObject::ChildEvent(e);
    }
    std::vector<long> commands;
};

class ButtonTest : public UiTest {
protected:
    // Each call makes a new Owner and installs it as the application's main window, so a test that
    // needs a fresh one must first destroy the old one.
    Owner* MainWindow(const UI_ChildRecord* table = nullptr) {
        auto* m = new Owner(table);
        app->SetMainWindow(m);
        return m;
    }
    void ClickOn(UI_VisualObject* v) {
        // The handle is nonzero only after Pump has created the window, which is why the tests
        // pump before clicking.
        ASSERT_NE(v->Handle(), 0u);
        // The click lands 5 pixels in from the left edge, halfway up the button.
        Click(v->Handle(), 5, v->Shape().Height() / 2);
    }
    static long Shown(UI_VisualObject* v) {
        // This reads the platform button's own check state, not the model, so the tests can see
        // whether a model change reached the window.
        return static_cast<long>(WinSendMsg(v->Handle(), BM_QUERYCHECK, 0, 0));
    }
    // The cast holds only for buttons whose model is an integer, that is, the toggles.
    static long State(UI_VisualObject* v) { return static_cast<CL_Integer*>(v->Model())->Value(); }
    static HWND Focus() { return WinQueryFocus(HWND_DESKTOP); }
};

} // namespace

TEST_F(ButtonTest, PushButtonCommandGoesUpAndItsTitleIsItsModel) {
    const UI_ChildRecord table[] = {{UI_ChildPushButton, 20, 10, 10, 80, 24, 1, "Go", nullptr},
                                    {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    Owner* m = MainWindow(table);
    Pump();
    // The child exists only once the table has been turned into children and the window has been
    // pumped.
    UI_VisualObject* b = m->ChildWithId(20);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->ClassName(), "UI_PushButton");
    // A push button's model is its title string, so assigning the title later changes the window
    // text at once.
    EXPECT_EQ(b->Model(), &b->Title());
    EXPECT_EQ(WindowText(b->Handle()), "Go");

    ClickOn(b);
    // One click sends one command carrying the button's id up to the owner.
    EXPECT_EQ(m->commands, std::vector<long>{20});
    // The first tab stop has the focus: Enter presses it too.
    EXPECT_EQ(Focus(), b->Handle());
    // Enter presses the focused button again, adding a second command.
    Key(VK_NEWLINE);
    EXPECT_EQ(m->commands, (std::vector<long>{20, 20}));

    b->Title() = "Stop";
    EXPECT_EQ(WindowText(b->Handle()), "Stop");
}

TEST_F(ButtonTest, TogglesFollowTheirModelBothWays) {
    struct Case {
        const char* className;
        std::function<UI_VisualObject*(UI_VisualObject*, const UI_Rectangle&, long)> make;
        // Both cases start with the model set to 1, so a toggle goes 0 then 1 while the radio
        // button stays at 1.
        std::vector<long> afterClicks; // the state after each of two clicks
    } cases[] = {
        {"UI_ToggleButton",
         [](UI_VisualObject* p, const UI_Rectangle& r, long id) {
             return new UI_ToggleButton(p, r, id);
         },
         {0, 1}},
        // A radio button stays on when clicked again.
        {"UI_ExOrToggleButton",
         [](UI_VisualObject* p, const UI_Rectangle& r, long id) {
             return new UI_ExOrToggleButton(p, r, id);
         },
         {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        Owner* m = MainWindow();
        // The button is created with the owner as its parent, and its window is made on the next
        // Pump.
        UI_VisualObject* b = c.make(m, UI_Rectangle(10, 10, 120, 20), 21);
        b->Title() = "Option";
        EXPECT_STREQ(b->ClassName(), c.className);
        // Set before the window exists: shown as soon as it is made.
        *static_cast<CL_Integer*>(b->Model()) = 1L;
        Pump();
        // A model value set before creation is shown as soon as the window is made.
        EXPECT_EQ(Shown(b), 1);

        for (long expected : c.afterClicks) {
            ClickOn(b);
            // The click updates the model and the platform check state together.
            EXPECT_EQ(State(b), expected);
            EXPECT_EQ(Shown(b), expected);
        }
        // A click is a command that reaches the owner.
        EXPECT_EQ(m->commands, (std::vector<long>{21, 21}));

        *static_cast<CL_Integer*>(b->Model()) = 0L;
        // Changes to the model reach the window at once, without pumping.
        EXPECT_EQ(Shown(b), 0);
        *static_cast<CL_Integer*>(b->Model()) = 7L;
        EXPECT_EQ(Shown(b), 1) << "any positive value is on";

        // Each case builds a new main window, so this one is destroyed and pumped away before the
        // next case starts.
        app->DestroyView(m);
        Pump();
    }
}

TEST_F(ButtonTest, OrGroupSelectionSwitchesItsButtonsAndClicksComeFromTheGroup) {
    const UI_ChildRecord buttons[] = {
        {UI_ChildToggleButton, 2, 10, 20, 100, 20, 0, "Two", nullptr},
        {UI_ChildToggleButton, 3, 10, 45, 100, 20, 0, "Three", nullptr},
        {UI_ChildToggleButton, 5, 10, 70, 100, 20, 0, "Five", nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    const UI_ChildRecord table[] = {
        {UI_ChildOrButtonGroup, 30, 20, 20, 200, 110, 1, "Flags", buttons},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    Owner* m = MainWindow(table);
    Pump();
    auto* g = dynamic_cast<UI_OrButtonGroup*>(m->ChildWithId(30));
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->ClassName(), "UI_ButtonGroup");
    EXPECT_EQ(WindowText(g->Handle()), "Flags");
    EXPECT_EQ(WindowText(g->ChildWithId(3)->Handle()), "Three");
    // The selection is a set of button ids, and it starts empty.
    EXPECT_EQ(g->Selection().Size(), 0);
    // The owner's model maps each child id to that child's model, so id 30 leads to the group's
    // selection set.
    EXPECT_EQ(static_cast<CL_IntPtrMap*>(m->Model())->operator[](30), &g->Selection());

    CL_IntegerSet wanted;
    wanted.Add(2);
    wanted.Add(5);
    // Assigning a set checks exactly its members and unchecks every other button in the group.
    g->Selection() = wanted;
    EXPECT_EQ(Shown(g->ChildWithId(2)), 1);
    EXPECT_EQ(Shown(g->ChildWithId(3)), 0);
    EXPECT_EQ(Shown(g->ChildWithId(5)), 1);

    CL_IntegerSet others;
    others.Add(3);
    // Assigning {3} turns off 2 and 5, so an assignment replaces the selection rather than adding
    // to it.
    g->Selection() = others;
    EXPECT_EQ(Shown(g->ChildWithId(2)), 0);
    EXPECT_EQ(Shown(g->ChildWithId(3)), 1);
    EXPECT_EQ(Shown(g->ChildWithId(5)), 0);

    // A click: one command from the group, none from the button; the model says what is on.
    ClickOn(g->ChildWithId(5));
    EXPECT_EQ(m->commands, std::vector<long>{30});
    // The selection was {3}, and clicking 5 adds it, giving {3, 5}.
    EXPECT_EQ(g->Selection().Size(), 2);
    EXPECT_TRUE(g->Selection().Includes(3));
    EXPECT_TRUE(g->Selection().Includes(5));
    ClickOn(g->ChildWithId(3));
    EXPECT_EQ(m->commands, (std::vector<long>{30, 30}));
    // Clicking 3 again removes it, leaving {5}.
    EXPECT_EQ(g->Selection().Size(), 1);
    EXPECT_TRUE(g->Selection().Includes(5));
}

TEST_F(ButtonTest, ExOrGroupHoldsTheIdOfTheButtonThatIsOn) {
    const UI_ChildRecord buttons[] = {
        {UI_ChildExOrToggleButton, 2, 10, 20, 100, 20, 0, "Red", nullptr},
        {UI_ChildExOrToggleButton, 3, 10, 45, 100, 20, 0, "Green", nullptr},
        {UI_ChildExOrToggleButton, 4, 10, 70, 100, 20, 0, "Blue", nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    const UI_ChildRecord table[] = {
        {UI_ChildExOrButtonGroup, 40, 20, 20, 200, 110, 1, "Colour", buttons},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    Owner* m = MainWindow(table);
    Pump();
    auto* g = dynamic_cast<UI_ExOrButtonGroup*>(m->ChildWithId(40));
    ASSERT_NE(g, nullptr);
    // The selection is a single id, and it is 0 while no button is on.
    EXPECT_EQ(g->Selection().Value(), 0);

    ClickOn(g->ChildWithId(3));
    EXPECT_EQ(m->commands, std::vector<long>{40});
    // Clicking a button makes its id the selection.
    EXPECT_EQ(g->Selection().Value(), 3);
    ClickOn(g->ChildWithId(4));
    EXPECT_EQ(g->Selection().Value(), 4);
    // Turning on 4 turns off the button that was on before.
    EXPECT_EQ(Shown(g->ChildWithId(3)), 0);

    // Assigning an id checks that one button and unchecks the others.
    g->Selection() = 2L;
    EXPECT_EQ(Shown(g->ChildWithId(2)), 1);
    EXPECT_EQ(Shown(g->ChildWithId(3)), 0);
    EXPECT_EQ(Shown(g->ChildWithId(4)), 0);

    // An id that is no button of the group turns them all off; with none on, the selection
    // keeps its value when read.
    g->Selection() = 99L;
    for (long id : {2, 3, 4})
        EXPECT_EQ(Shown(g->ChildWithId(id)), 0) << id;
    EXPECT_EQ(g->Selection().Value(), 99);
    // Only the two clicks sent commands; assigning the selection sends none.
    EXPECT_EQ(m->commands, (std::vector<long>{40, 40}));
}

TEST_F(ButtonTest, ArrowKeysMoveTheFocusAroundTheGroup) {
    const UI_ChildRecord buttons[] = {
        {UI_ChildExOrToggleButton, 4, 10, 20, 100, 20, 0, "Red", nullptr},
        {UI_ChildExOrToggleButton, 2, 10, 45, 100, 20, 0, "Green", nullptr},
        {UI_ChildExOrToggleButton, 3, 10, 70, 100, 20, 0, "Blue", nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    const UI_ChildRecord table[] = {
        {UI_ChildExOrButtonGroup, 40, 20, 20, 200, 110, 1, "Colour", buttons},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    Owner* m = MainWindow(table);
    // The buttons are made in table order, so red, green and blue come first, second and third
    // even though their ids are 4, 2 and 3.
    Pump();
    auto* g = dynamic_cast<UI_ExOrButtonGroup*>(m->ChildWithId(40));
    ASSERT_NE(g, nullptr);
    // Made in table order, whatever their ids.
    const HWND red = g->ChildWithId(4)->Handle(), green = g->ChildWithId(2)->Handle(),
               blue = g->ChildWithId(3)->Handle();
    EXPECT_EQ(Focus(), red) << "the group passes the focus to its first button";

    struct Step {
        ULONG key;
        HWND focus;
    } steps[] = {{VK_DOWN, green}, {VK_DOWN, blue}, {VK_DOWN, red},
                 {VK_UP, blue},    {VK_UP, green},  {VK_LEFT, green}};
    // Down steps forward and wraps from blue to red, Up steps backward and wraps from red to blue,
    // and Left leaves the focus on green.
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_EQ(Focus(), s.focus) << "key " << s.key;
    }
    // Moving the focus with the arrows does not check any button.
    EXPECT_TRUE(m->commands.empty()) << "moving the focus checks nothing";
}

TEST_F(ButtonTest, WrongButtonTypeEndsTheTableWithAWarning) {
    const UI_ChildRecord orButtons[] = {{UI_ChildToggleButton, 2, 10, 20, 100, 20, 0, "a", nullptr},
                                        {UI_ChildPushButton, 3, 10, 45, 100, 20, 0, "b", nullptr},
                                        {UI_ChildToggleButton, 4, 10, 70, 100, 20, 0, "c", nullptr},
                                        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    const UI_ChildRecord exOrButtons[] = {
        {UI_ChildExOrToggleButton, 2, 10, 20, 100, 20, 0, "a", nullptr},
        {UI_ChildExOrToggleButton, 3, 10, 45, 100, 20, 0, "b", nullptr},
        {UI_ChildToggleButton, 4, 10, 70, 100, 20, 0, "c", nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    const UI_ChildRecord table[] = {
        {UI_ChildOrButtonGroup, 30, 10, 10, 150, 110, 1, "Or", orButtons},
        {UI_ChildExOrButtonGroup, 40, 200, 10, 150, 110, 1, "ExOr", exOrButtons},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    Owner* m = MainWindow(table);
    Pump();
    // Each warning gives the type value of the bad record and its index in the nested table;
    // building stops at that record.
    EXPECT_EQ(Warnings(), (std::vector<std::string>{
                              "UI_OrButtonGroup constructor: invalid type 3 at index 1",
                              "UI_ExOrButtonGroup constructor: invalid type 4 at index 2"}));
    // The cast is to the collection type, so the test can count the children each group kept.
    auto* g1 = static_cast<UI_VObjCollection*>(m->ChildWithId(30));
    auto* g2 = static_cast<UI_VObjCollection*>(m->ChildWithId(40));
    // Only "a" comes before the push button at index 1, so the or-group keeps one child.
    EXPECT_EQ(g1->Children().Size(), 1);
    // "a" and "b" come before the plain toggle at index 2, so the exclusive group keeps two
    // children.
    EXPECT_EQ(g2->Children().Size(), 2);
    EXPECT_NE(g2->ChildWithId(3)->Handle(), 0u) << "the buttons made so far stay";
}

TEST_F(ButtonTest, GroupWithoutParentWarnsAndGoesOn) {
    auto* g = new UI_ExOrButtonGroup(nullptr, UI_Rectangle(0, 0, 100, 100), 7, nullptr);
    // The warning names the group's id.
    EXPECT_EQ(Warnings(), std::vector<std::string>{"ButtonGroup constructor: id 7: NULL parent!"});
    // Construction goes on after the warning and leaves the selection at 0.
    EXPECT_EQ(g->Selection().Value(), 0);
    // It has no parent, so the test deletes it itself.
    delete g;
}
