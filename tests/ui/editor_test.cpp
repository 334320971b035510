// Text editors driven through the window system: typed text reaches the model, the model reaches
// the field, selections and text limits go both ways.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"
#include "ui/composite.h"
#include "ui/editor.h"

namespace {

// MainWindow makes a composite, optionally from a children table, and installs it as the main
// window. Text reads the model as a CL_String. Focus gives a view the input focus and pumps, so
// the keys that follow go to it.
class EditorTest : public UiTest {
protected:
    UI_CompositeVObject* MainWindow(const UI_ChildRecord* table = nullptr) {
        auto* m = new UI_CompositeVObject(nullptr, table, false, UI_Rectangle(40, 50, 400, 300), 1);
        app->SetMainWindow(m);
        return m;
    }
    static std::string Text(UI_VisualObject* v) {
        return static_cast<CL_String*>(v->Model())->Text();
    }
    void Focus(UI_VisualObject* v) {
        WinSetFocus(HWND_DESKTOP, v->Handle());
        Pump();
    }
};

} // namespace

// Both editor classes are tested. A model set before the window exists appears once Pump makes the
// window. Text typed after End is appended to the model. Assigning the model updates the field.
TEST_F(EditorTest, TypedTextReachesTheModelAndTheModelReachesTheField) {
    struct Case {
        const char* className;
        bool multiLine;
    } cases[] = {{"UI_StringEditor", false}, {"UI_TextEditor", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        UI_CompositeVObject* m = MainWindow();
        UI_StringEditor* e = c.multiLine
                                 ? new UI_TextEditor(m, UI_Rectangle(10, 10, 200, 80), 11)
                                 : new UI_StringEditor(m, UI_Rectangle(10, 10, 200, 24), 11);
        EXPECT_STREQ(e->ClassName(), c.className);
        // Set before the window exists: shown once it is made.
        *static_cast<CL_String*>(e->Model()) = "apple";
        EXPECT_EQ(Text(e), "apple") << "no window yet: the model keeps its text";
        Pump();
        ASSERT_NE(e->Handle(), 0u);
        EXPECT_EQ(WindowText(e->Handle()), "apple");

        Focus(e);
        Key(VK_END);
        Type("pie");
        EXPECT_EQ(Text(e), "applepie");

        *static_cast<CL_String*>(e->Model()) = "pear";
        EXPECT_EQ(WindowText(e->Handle()), "pear");
        // An empty text leaves the field as it is.
        *static_cast<CL_String*>(e->Model()) = "";
        EXPECT_EQ(WindowText(e->Handle()), "pear");
        // The model keeps "pear" too, so the empty assignment is dropped on both sides.
        EXPECT_EQ(Text(e), "pear");

        // The title is not shown.
        e->Title() = "ignored";
        EXPECT_EQ(WindowText(e->Handle()), "pear");

        app->DestroyView(m);
        Pump();
    }
}

// An editor built on the caller's string uses that string as its model without owning it. Typed
// text lands in the caller's string, and destroying the view leaves it intact.
TEST_F(EditorTest, CallersModelIsShownAndKept) {
    UI_CompositeVObject* m = MainWindow();
    CL_String text("shared");
    auto* e = new UI_StringEditor(m, &text, 12, UI_Rectangle(10, 10, 200, 24));
    Pump();
    EXPECT_EQ(e->Model(), &text);
    EXPECT_FALSE(e->OwnsModel());
    EXPECT_EQ(WindowText(e->Handle()), "shared");
    Focus(e);
    Key(VK_HOME);
    Type("x");
    e->Model();
    EXPECT_STREQ(text.Text(), "xshared");
    app->DestroyView(m);
    Pump();
    EXPECT_STREQ(text.Text(), "xshared") << "the caller's string outlives the editor";
}

// Selection is an inclusive CL_Interval, and an empty selection has Low equal to High+1. The
// window is sent an end one past High: (2,4) goes to the window as 2 and 5. Shift+Right moves High
// to 5, so typing "Z" replaces c to f, giving "abZg".
TEST_F(EditorTest, SelectionGoesBothWays) {
    struct Case {
        const char* name;
        bool multiLine;
    } cases[] = {{"string", false}, {"text", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UI_CompositeVObject* m = MainWindow();
        UI_StringEditor* e = c.multiLine
                                 ? new UI_TextEditor(m, UI_Rectangle(10, 10, 200, 80), 11)
                                 : new UI_StringEditor(m, UI_Rectangle(10, 10, 200, 24), 11);
        *static_cast<CL_String*>(e->Model()) = "abcdefg";
        Pump();
        EXPECT_EQ(e->Selection().Low(), e->Selection().High() + 1) << "nothing selected";

        e->Selection() = CL_Interval(2, 4);
        const MRESULT sel = WinSendMsg(e->Handle(), c.multiLine ? MLM_QUERYSEL : EM_QUERYSEL, 0, 0);
        EXPECT_EQ(MPLO(sel), 2);
        EXPECT_EQ(MPHI(sel), 5) << "characters 2, 3 and 4";

        // The user extends the selection by one character.
        Focus(e);
        // The selection is set again after focusing, so the extension starts from 2..4.
        e->Selection() = CL_Interval(2, 4);
        Key(VK_RIGHT, nullptr, PLX_SHIFT);
        EXPECT_EQ(e->Selection().Low(), 2);
        EXPECT_EQ(e->Selection().High(), 5);
        // Typing replaces the selected characters.
        Type("Z");
        EXPECT_EQ(Text(e), "abZg");

        app->DestroyView(m);
        Pump();
    }
}

// The text is 70000 characters long, so a selection near its end must round-trip without being cut
// to 16 bits.
TEST_F(EditorTest, TextEditorSelectionBeyondSixteenBits) {
    UI_CompositeVObject* m = MainWindow();
    auto* t = new UI_TextEditor(m, UI_Rectangle(10, 10, 200, 80), 12);
    *static_cast<CL_String*>(t->Model()) = std::string(70000, 'x').c_str();
    Pump();
    t->Selection() = CL_Interval(69990, 69994);
    EXPECT_EQ(t->Selection().Low(), 69990);
    EXPECT_EQ(t->Selection().High(), 69994);
}

// The single-line editor accepts limits from 1 to 32767. A refused call keeps the previous limit,
// so 100 is left. The multi-line editor starts at -1 and records any value. A limit of 4 cuts
// "abcdef" to "abcd", and a limit of 3 cuts "xyzw" to "xyz".
TEST_F(EditorTest, MaxLengthLimitsTheText) {
    UI_CompositeVObject* m = MainWindow();
    auto* e = new UI_StringEditor(m, UI_Rectangle(10, 10, 200, 24), 11);
    auto* t = new UI_TextEditor(m, UI_Rectangle(10, 50, 200, 80), 12);
    struct Case {
        long n;
        bool accepted;
    } cases[] = {{0, false},     {-3, false},   {40000, false},
                 {32768, false}, {32767, true}, {100, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(e->SetMaxLength(c.n), c.accepted) << c.n;
    }
    EXPECT_EQ(e->MaxLength(), 100);
    EXPECT_EQ(t->MaxLength(), -1);
    EXPECT_TRUE(t->SetMaxLength(-5)) << "the multi-line editor records any value";
    EXPECT_EQ(t->MaxLength(), -5);

    // A limit set before the window exists holds once it is made.
    EXPECT_TRUE(e->SetMaxLength(4));
    Pump();
    Focus(e);
    Type("abcdef");
    EXPECT_EQ(Text(e), "abcd");

    EXPECT_TRUE(t->SetMaxLength(3));
    Focus(t);
    Type("xyzw");
    EXPECT_EQ(Text(t), "xyz");
}

// Table records create editors of the named classes with their text shown and their styles set.
// The composite's model is a CL_IntPtrMap keyed by child id, and its entries are the editors' own
// models, so typed text appears in it.
TEST_F(EditorTest, ChildrenTableGivesEditorsTheirText) {
    const UI_ChildRecord table[] = {
        {UI_ChildStringEditor, 11, 10, 10, 200, 24, 1, "one line", nullptr},
        {UI_ChildTextEditor, 8, 10, 50, 200, 80, 1, "two\nlines", nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    UI_CompositeVObject* m = MainWindow(table);
    Pump();
    UI_VisualObject* e = m->ChildWithId(11);
    UI_VisualObject* t = m->ChildWithId(8);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(e->ClassName(), "UI_StringEditor");
    EXPECT_STREQ(t->ClassName(), "UI_TextEditor");
    EXPECT_EQ(WindowText(e->Handle()), "one line");
    EXPECT_EQ(WindowText(t->Handle()), "two\nlines");
    EXPECT_EQ(e->Style(), WS_VISIBLE | ES_MARGIN);
    EXPECT_EQ(t->Style(), WS_VISIBLE | MLS_WORDWRAP | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL);

    // The composite's model map holds the editors' models: what the user typed is there.
    EXPECT_EQ(Text(e), "one line");
    Key(VK_END);
    Type("!");
    auto* map = static_cast<CL_IntPtrMap*>(m->Model());
    EXPECT_STREQ(static_cast<CL_String*>((*map)[11])->Text(), "one line!");
}
