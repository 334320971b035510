// Mouse cursors: shape codes, the pointer cache, equality, and the pointer shown.

#include "ui/cursor.h"

#include "ui_fixture.h"

#include <gtest/gtest.h>

namespace {

struct ShapeCase {
    signed char shape;
    LONG pointer;
};

// Codes 0, 1, 3, 5 and -1 are all expected to resolve to the arrow, 2 to the wait pointer and 4 to
// the text pointer. Every cursor made from a code alone is expected to have a non-zero handle and
// an empty name.
TEST(CursorTest, ShapeCodesMapToSystemPointers) {
    const ShapeCase cases[] = {
        {0, SPTR_ARROW}, {1, SPTR_ARROW}, {2, SPTR_WAIT},   {3, SPTR_ARROW},
        {4, SPTR_TEXT},  {5, SPTR_ARROW}, {-1, SPTR_ARROW},
    };
    for (const ShapeCase& c : cases) {
        // The code is cast to int so a failing case prints as a number rather than as a character.
        SCOPED_TRACE(static_cast<int>(c.shape));
        UI_Cursor cursor(c.shape);
        EXPECT_EQ(cursor.Shape(), c.shape);
        EXPECT_EQ(cursor.Handle(), WinQuerySysPointer(HWND_DESKTOP, c.pointer, FALSE));
        EXPECT_NE(cursor.Handle(), 0u);
        EXPECT_EQ(cursor.Name().Length(), 0);
    }
    // Two cursors of one shape are expected to share a handle, and SetShape is expected to replace
    // the handle with the one PointerFor gives for the new shape.
    UI_Cursor a(UI_CursorBusy), b(UI_CursorBusy);
    EXPECT_EQ(a.Handle(), b.Handle());
    a.SetShape(UI_CursorText);
    EXPECT_EQ(a.Handle(), UI_Cursor::PointerFor(UI_CursorText));
}

// A cursor's name decides equality only when its shape is 0. For any other shape, two cursors of
// that shape are equal whatever their names. A plain CL_Object is never equal to a cursor.
TEST(CursorTest, EqualityUsesNamesOnlyForShapeZero) {
    EXPECT_FALSE(UI_Cursor(0, "a") == UI_Cursor(0, "b"));
    EXPECT_TRUE(UI_Cursor(0, "a") == UI_Cursor(0, "a"));
    EXPECT_TRUE(UI_Cursor(1, "a") == UI_Cursor(1, "b"));
    EXPECT_FALSE(UI_Cursor(1) == UI_Cursor(2));
    const CL_Object& other = CL_Object();
    EXPECT_FALSE(UI_Cursor(1) == other);
}

TEST(CursorTest, AssignmentFromAnObjectOrANameIsReported) {
    std::vector<std::string> warnings;
    // The hook lambda captures nothing, so it reaches the test's vector through this static
    // pointer.
    static std::vector<std::string>* sink;
    sink = &warnings;
    CL_ReportHook old = SetWarningHook([](const char* m) {
        sink->push_back(m);
        return true;
    });
    UI_Cursor c(UI_CursorBusy);
    c = static_cast<const CL_Object&>(UI_Cursor(UI_CursorText));
    c = "hand";
    // The old hook is put back before the assertions, so a failing ASSERT_EQ cannot return with
    // the hook still pointing at this finished test's vector.
    SetWarningHook(old);
    EXPECT_EQ(c.Shape(), UI_CursorBusy);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("op = (CL_Object&)"), std::string::npos);
    EXPECT_EQ(warnings[1], "Cursor::op= ('hand'): not yet implemented");

    // Only assignment from another UI_Cursor is expected to take effect, copying both the shape
    // and the handle.
    UI_Cursor d(UI_CursorText);
    c = d;
    EXPECT_EQ(c.Shape(), UI_CursorText);
    EXPECT_EQ(c.Handle(), d.Handle());
}

class CursorShowTest : public UiTest {};

// Showing UI_CursorNone leaves the text pointer in place. While busy, the wait pointer wins over
// any cursor shown. EndBusy sets the controller's cursor to the arrow and shows it.
TEST_F(CursorShowTest, ShowPointerUsesTheWaitPointerWhileBusy) {
    UI_Cursor text(UI_CursorText);
    Controller().ShowPointer(text);
    EXPECT_EQ(PlxPointerShape(), static_cast<ULONG>(SPTR_TEXT));
    UI_Cursor none(UI_CursorNone);
    Controller().ShowPointer(none);
    EXPECT_EQ(PlxPointerShape(), static_cast<ULONG>(SPTR_TEXT));
    Controller().BeginBusy();
    EXPECT_EQ(Controller().Cursor().Shape(), UI_CursorBusy);
    EXPECT_EQ(PlxPointerShape(), static_cast<ULONG>(SPTR_WAIT));
    Controller().ShowPointer(text);
    EXPECT_EQ(PlxPointerShape(), static_cast<ULONG>(SPTR_WAIT));
    Controller().EndBusy();
    EXPECT_EQ(Controller().Cursor().Shape(), UI_CursorArrow);
    EXPECT_EQ(PlxPointerShape(), static_cast<ULONG>(SPTR_ARROW));
}

} // namespace
