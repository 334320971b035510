// Events, event bindings and the translation of window-system messages into events.

#include "base/clntset.h"
#include "ui/evbinding.h"
#include "ui/event.h"

#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace {

// Distinct pointer values used as origin and target; the tests below only store and compare them.
UI_VisualObject* const A = reinterpret_cast<UI_VisualObject*>(0x1000);
UI_VisualObject* const B = reinterpret_cast<UI_VisualObject*>(0x2000);

// A two-argument event takes its origin as its target too. It starts with an empty rectangle, no
// key, no modifiers, no scroll position and no message. Given a message, the event holds it and
// exposes it through rawMessage.
TEST(EventTest, NullTargetMeansOriginAndTheEventOwnsItsMessage) {
    UI_Event e(UIE_Command, A);
    EXPECT_EQ(e.origin, A);
    EXPECT_EQ(e.target, A);
    EXPECT_EQ(e.rect, UI_Rectangle(0, 0, 0, 0));
    EXPECT_EQ(e.key, 0);
    EXPECT_EQ(e.scrollPosition, 0);
    EXPECT_FALSE(e.shiftDown || e.altDown || e.ctrlDown);
    EXPECT_EQ(e.rawMessage, nullptr);
    EXPECT_STREQ(e.ClassName(), "CL_Object");
    EXPECT_EQ(e.ClassId(), 1);

    UI_Event f(UIE_Paint, A, B, new QMSG{7, WM_PAINT, 1, 2, 3, {4, 5}, 0});
    EXPECT_EQ(f.target, B);
    ASSERT_NE(f.rawMessage, nullptr);
    EXPECT_EQ(f.rawMessage->hwnd, 7u);
}

// A copy puts the raw message into a new block: the pointer differs but hwnd is still 9. It keeps
// type, origin, target, rectangle and key, but resets shift, alt, ctrl and the scroll position to
// their defaults.
TEST(EventTest, ACopyTakesTheMessageButNotTheModifiersOrTheScrollPosition) {
    UI_Event e(UIE_KeyTyped, A, B, new QMSG{9, WM_CHAR, 1, 2, 3, {4, 5}, 0});
    e.rect = UI_Rectangle(1, 2, 3, 4);
    e.key = 'q';
    e.shiftDown = e.altDown = e.ctrlDown = true;
    e.scrollPosition = 40;

    UI_Event copy(e);
    EXPECT_EQ(copy.type, UIE_KeyTyped);
    EXPECT_EQ(copy.origin, A);
    EXPECT_EQ(copy.target, B);
    EXPECT_EQ(copy.rect, UI_Rectangle(1, 2, 3, 4));
    EXPECT_EQ(copy.key, 'q');
    EXPECT_FALSE(copy.shiftDown || copy.altDown || copy.ctrlDown);
    EXPECT_EQ(copy.scrollPosition, 0);
    ASSERT_NE(copy.rawMessage, nullptr);
    EXPECT_NE(copy.rawMessage, e.rawMessage);
    EXPECT_EQ(copy.rawMessage->hwnd, 9u);

    UI_Event assigned(UIE_Paint, B);
    assigned.scrollPosition = 7;
    // Assigning through the base-class reference copies the type and the message but keeps the
    // destination's own scroll position, so 7 stays instead of becoming 40.
    static_cast<CL_Object&>(assigned) = e;
    EXPECT_EQ(assigned.type, UIE_KeyTyped);
    EXPECT_EQ(assigned.scrollPosition, 7);
    ASSERT_NE(assigned.rawMessage, nullptr);
    EXPECT_EQ(assigned.rawMessage->msg, WM_CHAR);

    // Anything but an event leaves the event alone.
    CL_Object other;
    assigned = other;
    EXPECT_EQ(assigned.type, UIE_KeyTyped);
}

// Each method records its call as a string and returns answer. Tests can then see which bindings
// ran, in what order, with which event type and bound value, and can make a binding refuse.
struct Target : CL_Object {
    std::vector<std::string> calls;
    bool answer = true;
    bool None() {
        calls.push_back("none");
        return answer;
    }
    bool One(UI_Event& e) {
        calls.push_back("one:" + std::to_string(e.type));
        return answer;
    }
    bool Two(UI_Event& e, long v) {
        calls.push_back("two:" + std::to_string(e.type) + ":" + std::to_string(v));
        return answer;
    }
    bool Other(UI_Event&) {
        calls.push_back("other");
        return answer;
    }
};

// InvokeOnEvent and Invoke both reach the bound method. UIE_Button1Down prints as type 2, and the
// two-argument binding passes its stored value 42 after the event.
TEST(EventBindingTest, ClassesNamesAndCalls) {
    Target t;
    UI_Event e(UIE_Button1Down, A);
    UI_EventBinding0<Target> b0(&t, &Target::None);
    UI_EventBinding1<Target> b1(&t, &Target::One);
    UI_EventBinding2<Target> b2(&t, &Target::Two, 42);
    EXPECT_STREQ(b0.ClassName(), "UI_EventBinding0");
    EXPECT_STREQ(b1.ClassName(), "UI_EventBinding1");
    EXPECT_STREQ(b2.ClassName(), "UI_EventBinding2");
    EXPECT_EQ(b0.ClassId(), 201);
    EXPECT_EQ(b1.ClassId(), 202);
    EXPECT_EQ(b2.ClassId(), 203);
    EXPECT_TRUE(b0.InvokeOnEvent(e));
    EXPECT_TRUE(b1.Invoke(e));
    EXPECT_TRUE(b2.Invoke(e));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"none", "one:2", "two:2:42"}));

    // Unbound bindings call nothing and refuse.
    UI_EventBinding1<Target> unbound;
    EXPECT_FALSE(unbound.IsBound());
    EXPECT_FALSE(unbound.Invoke(e));
    // A binding whose method pointer is null refuses, just as a default-constructed one does.
    EXPECT_FALSE(UI_EventBinding1<Target>(&t, nullptr).InvokeOnEvent(e));
    // An event binding run for something that is not an event refuses without calling.
    CL_Object notAnEvent;
    EXPECT_FALSE(b1.Invoke(notAnEvent));
    // Still three calls: neither the refusals nor the invocation with a non-event reached Target.
    EXPECT_EQ(t.calls.size(), 3u);

    // Clone returns a new binding of the same class, owned here by the unique_ptr, and the clone
    // keeps the bound value.
    std::unique_ptr<CL_Object> clone(b2.Clone());
    auto* c = dynamic_cast<UI_EventBinding2<Target>*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Value(), 42);
}

// Equality looks only at the target and the binding class, not at the method or the bound value.
// So a second one-argument binding on t and a second Two binding on t are refused, the same method
// on u is accepted, and three entries remain.
TEST(EventBindingTest, EqualByTargetSoAClientSetKeepsOnePerTargetAndClass) {
    Target t, u;
    CL_ClientSet set;
    EXPECT_TRUE(set.Add(UI_EventBinding1<Target>(&t, &Target::One)));
    EXPECT_FALSE(set.Add(UI_EventBinding1<Target>(&t, &Target::Other)));
    EXPECT_TRUE(set.Add(UI_EventBinding2<Target>(&t, &Target::Two, 1)));
    EXPECT_FALSE(set.Add(UI_EventBinding2<Target>(&t, &Target::Two, 2)));
    EXPECT_TRUE(set.Add(UI_EventBinding1<Target>(&u, &Target::One)));
    EXPECT_EQ(set.Size(), 3);

    // Newest first; the first refusal ends the walk.
    UI_Event e(UIE_KeyTyped, A);
    // AllApprove starts from the most recently added binding, which is u's. That binding refuses,
    // so t's two bindings are never called; UIE_KeyTyped prints as 20.
    u.answer = false;
    EXPECT_FALSE(set.AllApprove(e));
    EXPECT_EQ(u.calls, (std::vector<std::string>{"one:20"}));
    EXPECT_TRUE(t.calls.empty());
    u.answer = true;
    EXPECT_TRUE(set.AllApprove(e));
    // With u approving, the walk goes on to t's Two binding (added second) and then t's One
    // binding (added first). Both receive type 20, and Two also receives its value 1.
    EXPECT_EQ(t.calls, (std::vector<std::string>{"two:20:1", "one:20"}));

    // Remove also matches by target and class, so a binding with a null method removes t's One
    // entry.
    EXPECT_TRUE(set.Remove(UI_EventBinding1<Target>(&t, nullptr)));
    EXPECT_FALSE(set.Includes(UI_EventBinding1<Target>(&t, &Target::One)));
}

// Translation of messages that belong to no registered window: the type is still worked out,
// but nothing is delivered.
class TranslateTest : public UiTest {};

// One row per message: its two parameters and the event type Translate must produce.
struct TranslateCase {
    ULONG msg;
    MPARAM mp1;
    MPARAM mp2;
    int type;
};

// Rows that share a type show how messages are grouped. Key releases and virtual keys fall in with
// WM_USER and WM_CREATE, WM_MOVE with WM_SIZE, and WM_MENUSELECT with WM_SETFOCUS. A WM_CONTROL
// notification code of 2 matches WM_BUTTON1DBLCLK.
TEST_F(TranslateTest, MessageTableAndSpecialCases) {
    const TranslateCase cases[] = {
        {WM_BUTTON1DOWN, 0, 0, 2},
        {WM_BUTTON2DOWN, 0, 0, 3},
        {WM_BUTTON3DOWN, 0, 0, 4},
        {WM_BUTTON1UP, 0, 0, 5},
        {WM_BUTTON2UP, 0, 0, 6},
        {WM_BUTTON3UP, 0, 0, 7},
        {WM_BUTTON1DBLCLK, 0, 0, 8},
        {WM_BUTTON2DBLCLK, 0, 0, 9},
        {WM_BUTTON3DBLCLK, 0, 0, 10},
        {WM_CHAR, MP2(KC_CHAR, 0), MP2('a', 0), 20},
        {WM_CHAR, MP2(KC_CHAR | KC_KEYUP, 0), MP2('a', 0), 38},
        {WM_CHAR, MP2(KC_VIRTUALKEY, 0), MP2(0, VK_F1), 38},
        {WM_CLOSE, 0, 0, 34},
        {WM_DESTROY, 0, 0, 36},
        {WM_MENUEND, 0, 0, 24},
        {WM_MENUSELECT, MP2(20, 0), 0, 23},
        {WM_MOVE, 0, 0, 27},
        {WM_SIZE, 0, 0, 27},
        {WM_MOUSEMOVE, MP2(3, 4), 0, 1},
        {WM_PAINT, 0, 0, 25},
        {WM_SETFOCUS, 0, 0, 23},
        {WM_COMMAND, MP2(5, 0), MP2(CMDSRC_MENU, 0), 37},
        {WM_CONTROL, MP2(5, 1), 0, 37},
        {WM_CONTROL, MP2(5, 2), 0, 8},
        {WM_VSCROLL, MP2(5, 0), MP2(0, SB_LINEUP), 16},
        {WM_VSCROLL, MP2(5, 0), MP2(0, SB_LINEDOWN), 15},
        {WM_HSCROLL, MP2(5, 0), MP2(0, SB_PAGELEFT), 18},
        {WM_HSCROLL, MP2(5, 0), MP2(0, SB_PAGERIGHT), 17},
        {WM_VSCROLL, MP2(5, 0), MP2(0, SB_SLIDERTRACK), 11},
        {WM_VSCROLL, MP2(5, 0), MP2(40, SB_SLIDERPOSITION), 19},
        {WM_VSCROLL, MP2(5, 0), MP2(0, SB_ENDSCROLL), 12},
        {WM_VSCROLL, MP2(5, 0), MP2(0, 9), 38},
        {WM_MINMAXFRAME, 0, 0, 38},
        {WM_TIMER, MP2(999, 0), 0, 38},
        {WM_USER, 0, 0, 38},
        {WM_CREATE, 0, 0, 38},
    };
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << c.msg);
        // The window handle is 0, so no registered window matches. Translate returns false and
        // leaves origin null, yet it still fills in the type and keeps a copy of the message.
        QMSG m{0, c.msg, c.mp1, c.mp2, 0, {11, 12}, 0};
        UI_Event e;
        EXPECT_FALSE(Controller().Translate(m, e));
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.origin, nullptr);
        ASSERT_NE(e.rawMessage, nullptr);
        EXPECT_EQ(e.rawMessage->msg, c.msg);
    }
}

TEST_F(TranslateTest, PositionsKeysAndScrollValues) {
    UI_Event e;
    // The character parameter 0x1E1 has bits above the low byte; the key drops them and keeps
    // 0xE1.
    QMSG key{0, WM_CHAR, MP2(KC_CHAR, 0), MP2(0x1E1, 0), 0, {0, 0}, 0};
    Controller().Translate(key, e);
    EXPECT_EQ(e.key, static_cast<char>(0xE1)); // the low eight bits of the character

    // 65000 lies above the signed 16-bit range, where it would read as 65000 - 65536 = -536. The
    // expected value therefore shows that the position is read unsigned.
    QMSG scroll{0, WM_VSCROLL, MP2(5, 0), MP2(65000, SB_SLIDERPOSITION), 0, {0, 0}, 0};
    Controller().Translate(scroll, e);
    EXPECT_EQ(e.scrollPosition, 65000); // taken unsigned

    // A mouse move without an object keeps its window position, taken signed.
    QMSG move{0, WM_MOUSEMOVE, MP2(static_cast<USHORT>(-3), 7), 0, 0, {0, 0}, 0};
    // The x half holds the unsigned 16-bit pattern of -3 (65533). Read back signed, it gives a
    // left edge of -3, with zero width and height.
    Controller().Translate(move, e);
    EXPECT_EQ(e.rect, UI_Rectangle(-3, 7, 0, 0));

    // Other messages carry the pointer position as recorded.
    QMSG other{0, WM_USER, 0, 0, 0, {31, 32}, 0};
    // WM_USER carries no position of its own, so the rectangle's origin comes from the message's
    // pointer field {31, 32}.
    Controller().Translate(other, e);
    EXPECT_EQ(e.rect.Origin(), UI_Point(31, 32));
}

TEST_F(TranslateTest, ModifierFlagsFollowTheKeyState) {
    // Shift goes down first, then ctrl with both flags set. Pump lets the injected keys reach the
    // key state that Translate reads for the modifier flags.
    PlxInjectKey(VK_SHIFT, nullptr, PLX_SHIFT, TRUE);
    PlxInjectKey(VK_CTRL, nullptr, PLX_SHIFT | PLX_CTRL, TRUE);
    Pump();
    UI_Event e;
    QMSG m{0, WM_USER, 0, 0, 0, {0, 0}, 0};
    Controller().Translate(m, e);
    EXPECT_TRUE(e.shiftDown);
    EXPECT_TRUE(e.ctrlDown);
    EXPECT_FALSE(e.altDown);
    // The keys are released in reverse order, each with the flags still held after it, so no
    // modifiers remain.
    PlxInjectKey(VK_CTRL, nullptr, PLX_SHIFT, FALSE);
    PlxInjectKey(VK_SHIFT, nullptr, 0, FALSE);
    Pump();
    Controller().Translate(m, e);
    EXPECT_FALSE(e.shiftDown || e.ctrlDown || e.altDown);
}

} // namespace
