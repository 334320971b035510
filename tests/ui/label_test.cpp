// Labels: the style each constructor gives, alignment before and after the window exists (read
// back from the window's style and from where the text is drawn), refused codes, the title on
// screen, the Tab key passing labels by, and labels made by children tables.

#include <gtest/gtest.h>

#include <string>

#include "platform/display/picture.h"
#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"
#include "ui/composite.h"
#include "ui/label.h"

namespace {

class LabelTest : public UiTest {
protected:
    // Creates the main window at (40, 40), 400 by 200, with id 1, optionally filled from a
    // children table, and makes it the application's main window. Every test calls it before
    // making labels so the labels have a parent.
    UI_CompositeVObject* MainWindow(const UI_ChildRecord* table = nullptr) {
        main = new UI_CompositeVObject(nullptr, table, false, UI_Rectangle(40, 40, 400, 200), 1);
        app->SetMainWindow(main);
        return main;
    }

    // The first and last columns of a label's window where the text left dark pixels; -1, -1
    // for no text.
    static std::pair<LONG, LONG> InkColumns(HWND h) {
        kova::pm::display::Picture picture;
        // A failed capture reports the same pair as a label with no text.
        if (!PlxCaptureWindow(h, &picture))
            return {-1, -1};
        // Any pixel that differs from the corner pixel counts as ink. Each column's scan stops at
        // its first such pixel, so first ends as the leftmost inked column and last as the
        // rightmost.
        const uint32_t background = picture.At(0, 0);
        LONG first = -1;
        LONG last = -1;
        for (LONG x = 0; x < picture.width; x++) {
            for (LONG y = 0; y < picture.height; y++) {
                if (picture.At(x, y) != background) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }
    static std::string Text(HWND h) {
        // Zero-filled so the returned string ends inside the buffer even if the query writes
        // nothing.
        char buffer[256] = {};
        WinQueryWindowText(h, sizeof buffer, buffer);
        return buffer;
    }

    // Null until MainWindow sets it.
    UI_CompositeVObject* main = nullptr;
};

} // namespace

TEST_F(LabelTest, ConstructorsGiveCentredStylesWithAndWithoutWordBreaks) {
    MainWindow();
    // This label uses its own title as its model; the label on the next line shows an external
    // string instead.
    auto* own = new UI_Label(main, UI_Rectangle(10, 10, 200, 20), 310);
    CL_String external("outside");
    auto* over = new UI_Label(main, &external, UI_Rectangle(10, 40, 200, 20), 311);
    EXPECT_STREQ(own->ClassName(), "UI_Label");
    // The two constructors' styles differ only in the 0x4000 bit: 0x4101 with the label's own
    // title, 0x101 with an external model.
    EXPECT_EQ(own->Style(), WS_VISIBLE | 0x4101u);
    EXPECT_EQ(over->Style(), WS_VISIBLE | 0x101u);
    EXPECT_EQ(own->Alignment(), 2);
    EXPECT_FALSE(own->TabStop());
    EXPECT_FALSE(over->TabStop());
    // The model is the title member itself. Neither form owns its model, so destroying a label
    // frees nothing it was given.
    EXPECT_EQ(own->Model(), &own->Title()) << "the label's model is its title";
    EXPECT_FALSE(own->OwnsModel());
    EXPECT_EQ(over->Model(), &external);
    EXPECT_FALSE(over->OwnsModel());
    // Handles exist only after Pump. The low 16 bits of the platform style must then match what
    // Style() reported before creation.
    Pump();
    ASSERT_NE(own->Handle(), 0u);
    EXPECT_EQ(WinQueryWindowULong(own->Handle(), QWL_STYLE) & 0xFFFFu, 0x4101u);
    EXPECT_EQ(WinQueryWindowULong(over->Handle(), QWL_STYLE) & 0xFFFFu, 0x101u);
    // The external model is left to its owner (its last user is the label, gone first).
    app->DestroyView(over);
    Pump();
}

TEST_F(LabelTest, AlignmentSetBeforeTheWindowExistsIsHowItAppears) {
    MainWindow();
    auto* label = new UI_Label(main, UI_Rectangle(10, 10, 300, 20), 310);
    label->Title() = "Selection: 3";
    // Before the window exists this changes only the stored style; the window is later created
    // with it.
    EXPECT_TRUE(label->SetAlignment(0));
    // Left alignment means neither DT_CENTER nor DT_RIGHT is set, so the masked style compares
    // equal to DT_LEFT.
    EXPECT_EQ(label->Style() & (DT_CENTER | DT_RIGHT), DT_LEFT);
    Pump();
    ASSERT_NE(label->Handle(), 0u);
    EXPECT_EQ(WinQueryWindowULong(label->Handle(), QWL_STYLE) & (DT_CENTER | DT_RIGHT), DT_LEFT);
    const auto ink = InkColumns(label->Handle());
    ASSERT_GE(ink.first, 0);
    EXPECT_LT(ink.first, 10) << "left-aligned text starts at the left edge";
    EXPECT_EQ(Text(label->Handle()), "Selection: 3");
}

TEST_F(LabelTest, AlignmentOfAShownLabelMovesItsText) {
    MainWindow();
    auto* label = new UI_Label(main, UI_Rectangle(10, 10, 300, 20), 310);
    label->Title() = "Middle";
    Pump();
    const auto centred = InkColumns(label->Handle());
    ASSERT_GE(centred.first, 0);
    // The default is centred: "Middle" in a 300-pixel label must stay well inside 60..240. The
    // centred case below then compares against these exact columns.
    EXPECT_GT(centred.first, 60);
    EXPECT_LT(centred.second, 240);

    struct Case {
        signed char code;
        ULONG flag;
    };
    // Codes are 0 left, 1 right and 2 centre. The final left case checks a change coming from
    // centred, not only from the default.
    const Case cases[] = {{0, DT_LEFT}, {1, DT_RIGHT}, {2, DT_CENTER}, {0, DT_LEFT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        ASSERT_TRUE(label->SetAlignment(c.code));
        Pump();
        EXPECT_EQ(label->Alignment(), c.code);
        // The style is read from the live window, so it proves the change reached the platform and
        // did not stay only in the object.
        const ULONG style = WinQueryWindowULong(label->Handle(), QWL_STYLE);
        EXPECT_EQ(style & (DT_CENTER | DT_RIGHT), c.flag);
        EXPECT_EQ(style & (SS_TEXT | DT_WORDBREAK), SS_TEXT | DT_WORDBREAK) << "other bits kept";
        // Changing a shown label's alignment must keep it visible; the ink check confirms the text
        // was redrawn in its new place.
        EXPECT_TRUE(WinIsWindowVisible(label->Handle()));
        const auto ink = InkColumns(label->Handle());
        ASSERT_GE(ink.first, 0);
        if (c.code == 0)
            EXPECT_LT(ink.first, 10);
        else if (c.code == 1)
            EXPECT_GT(ink.second, 290);
        else
            EXPECT_EQ(ink, centred);
    }
}

TEST_F(LabelTest, UnknownAlignmentCodesAreRefused) {
    MainWindow();
    auto* label = new UI_Label(main, UI_Rectangle(10, 10, 300, 20), 310);
    Pump();
    const ULONG before = WinQueryWindowULong(label->Handle(), QWL_STYLE);
    // Every code outside 0..2 returns false and leaves both the stored alignment (still the
    // default 2) and the window style untouched.
    for (signed char code : {3, -1, 100}) {
        EXPECT_FALSE(label->SetAlignment(code)) << static_cast<int>(code);
        EXPECT_EQ(label->Alignment(), 2);
        EXPECT_EQ(WinQueryWindowULong(label->Handle(), QWL_STYLE), before);
    }
}

TEST_F(LabelTest, AssigningTheTitleChangesTheTextOnScreen) {
    MainWindow();
    auto* label = new UI_Label(main, UI_Rectangle(10, 10, 300, 20), 310);
    label->Title() = "first";
    Pump();
    EXPECT_EQ(Text(label->Handle()), "first");
    const auto before = InkColumns(label->Handle());
    label->Title() = "a much longer second text";
    Pump();
    EXPECT_EQ(Text(label->Handle()), "a much longer second text");
    const auto after = InkColumns(label->Handle());
    // In the default centred label, the longer text extends past the shorter one on both sides.
    EXPECT_LT(after.first, before.first);
    EXPECT_GT(after.second, before.second);
    // An empty title leaves no ink, so InkColumns reports -1.
    label->Title() = "";
    Pump();
    EXPECT_EQ(InkColumns(label->Handle()).first, -1);
}

TEST_F(LabelTest, TheTabKeyPassesLabelsBy) {
    // Each record gives kind, id, x, y, width, height, a value that is 0 for the labels and 1 for
    // the views, a title and a pointer. A null-kind record with UI_ChildEnd closes the table.
    const UI_ChildRecord table[] = {
        {UI_ChildLabel, 31, 10, 10, 70, 30, 0, "String:", nullptr},
        {UI_ChildSingleSelectView, 32, 80, 10, 100, 60, 1, nullptr, nullptr},
        {UI_ChildLabel, 33, 10, 80, 70, 30, 0, "Other:", nullptr},
        {UI_ChildMultipleSelectView, 34, 80, 80, 100, 60, 1, nullptr, nullptr},
        {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr},
    };
    MainWindow(table);
    Pump();
    auto* label = dynamic_cast<UI_Label*>(main->ChildWithId(31));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Title(), CL_String("String:"));
    EXPECT_EQ(Text(label->Handle()), "String:");
    // Initial focus goes to view 32, not to label 31, which comes before it.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), main->ChildWithId(32)->Handle());
    // Each Tab press and release moves focus from 32 to 34 and, wrapping around, back to 32. Over
    // four presses neither label 31 nor label 33 is ever focused.
    for (int i = 0; i < 4; i++) {
        PlxInjectKey(VK_TAB, "\t", 0, TRUE);
        PlxInjectKey(VK_TAB, "\t", 0, FALSE);
        Pump();
        const HWND focus = WinQueryFocus(HWND_DESKTOP);
        EXPECT_NE(focus, label->Handle());
        EXPECT_NE(focus, main->ChildWithId(33)->Handle());
        EXPECT_EQ(focus, main->ChildWithId(i % 2 == 0 ? 34 : 32)->Handle()) << i;
    }
}
