// Visual objects and their windows: painting through the object's own surface, repainting,
// simple objects (subclassed windows showing the object's pointer, models they own) and the font
// parameter a window receives.

#include <gtest/gtest.h>

#include <string>

#include "platform/display/picture.h"
#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"
#include "ui/color.h"
#include "ui/composite.h"
#include "ui/controller.h"
#include "ui/font.h"
#include "ui/surface.h"
#include "ui/vobject.h"

namespace {

// Paints its whole drawing area red through its display surface.
class RedPanel : public UI_VisualObject {
public:
    // WS_VISIBLE makes the window show when it is made, so the first Pump already delivers a
    // paint.
    RedPanel(UI_VisualObject* parent, const UI_Rectangle& r, long id)
        : UI_VisualObject(parent, r, id, static_cast<long>(WS_VISIBLE)) {}
    CLASS WindowClass() override { return UI_WindowClassName; }
    // Each call counts itself and then fills from (0, 0) to the shape's width and height, so the
    // tests can tell from the count whether Repaint ran Paint directly.
    bool Paint() override {
        paints++;
        DrawingSurface().ColorRectangle(UI_Rectangle(0, 0, shape.Width(), shape.Height()),
                                        UI_Color(static_cast<long>(UI_Red)));
        return true;
    }
    int paints = 0;
};

// A simple object over a platform control, owning a string model.
class Simple : public UI_SimpleVObject {
public:
    Simple(UI_VisualObject* parent, const UI_Rectangle& r, long id, CLASS c)
        : UI_SimpleVObject(parent, r, id, static_cast<long>(WS_VISIBLE)), cls(c) {
        // The model is made with new here; the tests below expect OwnsModel to report true for it.
        model = new CL_String("start");
    }
    // WindowClass returns the class given at construction, so one type stands for static, button
    // and combination box windows.
    CLASS WindowClass() override { return cls; }
    bool Paint() override {
        paints++;
        return true;
    }
    CLASS cls;
    int paints = 0;
};

class VObjWindowTest : public UiTest {
protected:
    UI_CompositeVObject* MainWindow() {
        auto* m = new UI_CompositeVObject(nullptr, UI_Rectangle(40, 50, 300, 200), 1);
        app->SetMainWindow(m);
        return m;
    }
    // The buffer starts zeroed, so the string built from it always ends at a terminator, even when
    // the call writes fewer than 96 bytes.
    static std::string FontParameter(HWND h) {
        char value[96] = {};
        WinQueryPresParam(h, PP_FONTNAMESIZE, FALSE, sizeof value, value);
        return value;
    }
};

} // namespace

TEST_F(VObjWindowTest, PaintEventDrawsThroughTheObjectsSurface) {
    UI_CompositeVObject* m = MainWindow();
    RedPanel* p = new RedPanel(m, UI_Rectangle(10, 10, 40, 30), 7);
    Pump();
    EXPECT_GE(p->paints, 1);
    ASSERT_NE(p->CurrentSurface(), nullptr);
    kova::pm::display::Picture picture;
    ASSERT_TRUE(PlxCaptureWindow(p->ViewHandle(), &picture));
    // The point (20, 15) lies inside the 40 by 30 panel, so it must show the red fill.
    EXPECT_EQ(picture.At(20, 15), 0xFF0000u);

    // Repaint paints again at once, without the queue.
    const int before = p->paints;
    p->Repaint();
    EXPECT_EQ(p->paints, before + 1);

    // Releasing drops the surface; the Repaint after it must make a new one.
    p->ReleaseDrawingSurface();
    EXPECT_EQ(p->CurrentSurface(), nullptr);
    p->Repaint();
    EXPECT_NE(p->CurrentSurface(), nullptr) << "made again on demand";
}

TEST_F(VObjWindowTest, SurfaceTakesTheObjectsFont) {
    UI_CompositeVObject* m = MainWindow();
    RedPanel* p = new RedPanel(m, UI_Rectangle(10, 10, 40, 30), 7);
    Pump();
    UI_DrawingSurface& s = p->DrawingSurface();
    UI_Font& own = p->Font();
    // The check compares pointers: the surface must hold the object's own font object, not a copy
    // of it.
    EXPECT_EQ(s.Font(), &own) << "a private font made later reaches the surface";
}

TEST_F(VObjWindowTest, FontParameterNamesEveryStyleInItsOrder) {
    UI_CompositeVObject* m = MainWindow();
    RedPanel* p = new RedPanel(m, UI_Rectangle(10, 10, 40, 30), 7);
    Pump();
    UI_Font& f = p->Font();
    f.SetItalic(true);
    f.SetStrikeOut(true);
    f.SetUnderline(true);
    f.SetBold(true);
    // The styles are set as Italic, StrikeOut, Underline, Bold, but the parameter lists them as
    // Bold, Underscore, Strikeout, Italic, after the size and face. For example, a 10-point face
    // gives "10.<face>.Bold.Underscore.Strikeout.Italic".
    const std::string expected = std::to_string(f.PointSize()) + "." +
                                 std::string(f.TypeFace().Text()) +
                                 ".Bold.Underscore.Strikeout.Italic";
    EXPECT_EQ(FontParameter(p->ViewHandle()), expected);
}

TEST_F(VObjWindowTest, ChildrenFollowAFontSetOnTheirCollection) {
    UI_CompositeVObject* m = MainWindow();
    Simple* a = new Simple(m, UI_Rectangle(10, 10, 60, 20), 7, WC_STATIC);
    Simple* b = new Simple(m, UI_Rectangle(10, 40, 60, 20), 8, WC_STATIC);
    Pump();
    UI_Font shared("Courier", 12, 0);
    m->UseFont(&shared);
    for (Simple* s : {a, b}) {
        EXPECT_EQ(s->CurrentFont(), &shared);
        // rfind(prefix, 0) returns 0 only when the parameter starts with the point size and a dot.
        EXPECT_EQ(FontParameter(s->ViewHandle()).rfind(std::to_string(shared.PointSize()) + ".", 0),
                  0u);
    }
    shared.SetPointSize(20);
    EXPECT_EQ(FontParameter(a->ViewHandle()).rfind(std::to_string(shared.PointSize()) + ".", 0), 0u)
        << "a change of the shared font reaches every window that uses it";
    // The font goes before the windows that use it: take it off them first.
    m->UseFont(nullptr);
    shared.SetPointSize(24);
}

TEST_F(VObjWindowTest, SimpleObjectShowsItsPointerAndFollowsItsModel) {
    UI_CompositeVObject* m = MainWindow();
    Simple* s = new Simple(m, UI_Rectangle(10, 10, 60, 20), 7, WC_BUTTON);
    Simple* combo = new Simple(m, UI_Rectangle(10, 40, 60, 20), 8, WC_COMBOBOX);
    s->Cursor().SetShape(UI_CursorText);
    Pump();
    // A non-null old procedure means the object subclassed its window; the combination box is left
    // with its own procedure.
    EXPECT_NE(s->OldWindowProc(), nullptr);
    EXPECT_EQ(combo->OldWindowProc(), nullptr) << "combination boxes keep their own procedure";
    MoveTo(s->ViewHandle(), 5, 5);
    // The cursor shape was set before Pump, so moving the pointer over the button must show the
    // text pointer.
    EXPECT_EQ(PlxPointerShape(), static_cast<ULONG>(SPTR_TEXT));

    const int before = s->paints;
    *static_cast<CL_String*>(s->Model()) = "changed";
    EXPECT_EQ(s->paints, before + 1) << "a model change repaints a simple object";
    s->SetModelValue(CL_String("quiet"));
    EXPECT_EQ(s->paints, before + 1);
    EXPECT_TRUE(s->OwnsModel());
}

TEST_F(VObjWindowTest, SimpleObjectWithoutParentWarns) {
    CL_String model;
    class Orphan : public UI_SimpleVObject {
    public:
        explicit Orphan(CL_Object* m)
            : UI_SimpleVObject(nullptr, m, 5, UI_Rectangle(0, 0, 10, 10), 0) {}
        const char* ClassName() const override { return "Orphan"; }
    };
    Orphan* o = new Orphan(&model);
    ASSERT_FALSE(Warnings().empty());
    EXPECT_EQ(Warnings().front(), "SimpleVObject constructor: class 'UI_SimpleVObject' id 5: NULL "
                                  "parent!");
    EXPECT_FALSE(o->OwnsModel());
    app->SetMainWindow(o);
    Pump();
    // The controller stops watching o here, while the local model it watches still exists.
    EXPECT_TRUE(Controller().RemoveView(o)); // before the model it watches goes
}
