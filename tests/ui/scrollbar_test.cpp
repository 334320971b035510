// Scroll bars: the scroll actions' arithmetic, then clicks, drags and keys on the platform bar,
// with the thumb position read back from the platform and the scroll clients' calls logged.

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "platform/testing.h"
#include "tests/ui/ui_fixture.h"
#include "ui/composite.h"
#include "ui/event.h"
#include "ui/scrollbar.h"

namespace {

// A scroll client that logs the thumb position of the bar it is run for.
class PositionLog : public CL_Binding {
public:
    // Keeps only the pointer: every copy made by Clone writes to the same vector, which the test
    // owns.
    explicit PositionLog(std::vector<long>* l) : log(l) {}
    const char* ClassName() const override { return "PositionLog"; }
    // With std::nothrow a failed allocation yields a null pointer instead of throwing.
    CL_Object* Clone() const override { return new (std::nothrow) PositionLog(*this); }
    // Two loggers are equal exactly when they write to the same vector, whatever their other
    // state.
    bool operator==(const CL_Object& o) const override {
        const auto* p = dynamic_cast<const PositionLog*>(&o);
        return p != nullptr && p->log == log;
    }
    // Appends the bar's position after the change; a sender that is not a scroll bar logs -999, so
    // such a call shows up as a mismatch in the expected vectors.
    bool Invoke(CL_Object& changed) const override {
        auto* bar = dynamic_cast<UI_ScrollBar*>(&changed);
        log->push_back(bar != nullptr ? bar->Position() : -999);
        return true;
    }
    // A logger built with a null vector counts as unbound.
    bool IsBound() const override { return log != nullptr; }

private:
    std::vector<long>* log;
};

// Records the scroll events its children leave unhandled.
class Holder : public UI_CompositeVObject {
public:
    explicit Holder(const UI_ChildRecord* table)
        : UI_CompositeVObject(nullptr, table, false, UI_Rectangle(40, 50, 400, 300), 1) {}
    // Only event types from UIE_ScrollTrack through UIE_ScrollToPosition are recorded, which
    // relies on the scroll types being contiguous in the enumeration. The event still goes on to
    // the base class, so normal child handling is unchanged.
    bool ChildEvent(UI_Event& e) override {
        if (e.Type() >= UIE_ScrollTrack && e.Type() <= UIE_ScrollToPosition)
            scrolls.push_back(e.Type());
        return UI_CompositeVObject::ChildEvent(e);
    }
    std::vector<int> scrolls;
};

class ScrollBarTest : public UiTest {
protected:
    // The optional table lets a test build its children from records instead of by hand.
    Holder* MainWindow(const UI_ChildRecord* table = nullptr) {
        auto* m = new Holder(table);
        app->SetMainWindow(m);
        return m;
    }
    // Asks the platform window itself, so a test can check that the C++ object and the native bar
    // agree.
    static long ShownPosition(UI_ScrollBar* b) {
        return LONGFROMMP(WinSendMsg(b->Handle(), SBM_QUERYPOS, 0, 0));
    }
    // The bar's model is taken to be a CL_Interval; its low end is the thumb position and its
    // length the visible span.
    static CL_Interval& Span(UI_ScrollBar* b) { return *static_cast<CL_Interval*>(b->Model()); }
    // Pointer input at a pixel of the bar (row counted from the top).
    void Press(UI_ScrollBar* b, LONG x, LONG y) {
        // Converts a pixel of the bar into desktop coordinates, which is what the injected pointer
        // moves use.
        const POINTL p = DesktopPoint(b->Handle(), x, y);
        PlxInjectPointerMove(p.x, p.y);
        PlxInjectButton(1, TRUE);
        // Injected input is only delivered once the message queue is pumped, so state must be read
        // after this.
        Pump();
    }
    // Moves the pointer with the button still held, so the platform treats the move as a drag.
    void DragTo(UI_ScrollBar* b, LONG x, LONG y) {
        const POINTL p = DesktopPoint(b->Handle(), x, y);
        PlxInjectPointerMove(p.x, p.y);
        Pump();
    }
    void Release() {
        PlxInjectButton(1, FALSE);
        Pump();
    }
};

} // namespace

TEST_F(ScrollBarTest, ScrollActionsMoveTheThumbWithinTheRange) {
    Holder* m = MainWindow();
    // Default range is 0 to 100, line amount 1 and page amount 10. Each case clamps to that range;
    // for example, a page forward from 95 gives 105, which becomes 100.
    auto* b = new UI_HScrollBar(m, UI_Rectangle(10, 10, 200, 16), 14);
    Pump();
    std::vector<long> log;
    b->AddScrollClient(PositionLog(&log));
    struct Case {
        unsigned char type;
        long start;
        long eventPosition;
        long expected;
    } cases[] = {
        {UIE_ScrollLineForward, 50, 0, 51},
        {UIE_ScrollLineForward, 100, 0, 100},
        {UIE_ScrollLineBack, 50, 0, 49},
        {UIE_ScrollLineBack, 0, 0, 0},
        {UIE_ScrollPageForward, 50, 0, 60},
        {UIE_ScrollPageForward, 95, 0, 100},
        {UIE_ScrollPageBack, 50, 0, 40},
        {UIE_ScrollPageBack, 5, 0, 0},
        {UIE_ScrollTrack, 50, 30, 30},
        {UIE_ScrollToPosition, 50, 70, 70},
        {UIE_ScrollEnd, 50, 7, 50},
        {13, 50, 0, 0},
        {14, 50, 0, 100},
        {UIE_ScrollToPosition, 50, 500, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " from " << c.start);
        // Resetting the span before every case makes each case start from its own position. The
        // next check shows that the assignment reaches the native bar at once.
        Span(b) = CL_Interval(c.start, c.start + 5);
        EXPECT_EQ(ShownPosition(b), c.start);
        log.clear();
        UI_Event e(c.type, b);
        // Only track and to-position read this field; the end case passes 7 and the position stays
        // 50.
        e.scrollPosition = c.eventPosition;
        EXPECT_TRUE(Controller().DispatchEvent(e));
        EXPECT_EQ(b->Position(), c.expected);
        EXPECT_EQ(Span(b).High(), c.expected + 5) << "the visible span keeps its length";
        EXPECT_EQ(ShownPosition(b), c.expected);
        // Exactly one client call per action, even for the end action, which leaves the position
        // unchanged.
        EXPECT_EQ(log, std::vector<long>{c.expected});
    }
    // A bar with a client handles its events itself, so none reach the holder.
    EXPECT_TRUE(m->scrolls.empty()) << "handled by the bar";
}

TEST_F(ScrollBarTest, ClicksAndKeysOnThePlatformBarReachTheClients) {
    Holder* m = MainWindow();
    auto* h = new UI_HScrollBar(m, UI_Rectangle(10, 10, 200, 16), 14);
    auto* v = new UI_VScrollBar(m, UI_Rectangle(300, 10, 16, 200), 15);
    Pump();
    EXPECT_FALSE(h->IsVertical());
    EXPECT_TRUE(v->IsVertical());
    std::vector<long> log;
    h->AddScrollClient(PositionLog(&log));
    v->AddScrollClient(PositionLog(&log));
    // Only the line amount changes. A forward-arrow click goes from 0 to 3, the shaft click adds
    // the default page of 10 (3 to 13), and the back arrow returns to 10.
    h->SetLineAmount(3);

    Click(h->Handle(), 195, 8); // the forward arrow
    EXPECT_EQ(h->Position(), 3);
    Click(h->Handle(), 190 - 8, 8); // the shaft beyond the thumb
    EXPECT_EQ(h->Position(), 13);
    Click(h->Handle(), 4, 8); // the back arrow
    EXPECT_EQ(h->Position(), 10);
    EXPECT_EQ(ShownPosition(h), 10);
    // Each click also ends with an end-of-scrolling action, which the clients hear as well.
    EXPECT_EQ(log, (std::vector<long>{3, 3, 13, 13, 10, 10}));

    log.clear();
    // The focus must be on the vertical bar for the injected key to reach it; its line amount is
    // still the default of 1.
    WinSetFocus(HWND_DESKTOP, v->Handle());
    PlxInjectKey(VK_DOWN, nullptr, 0, TRUE);
    PlxInjectKey(VK_DOWN, nullptr, 0, FALSE);
    Pump();
    EXPECT_EQ(v->Position(), 1);
    EXPECT_EQ(ShownPosition(v), 1);
    EXPECT_EQ(log, (std::vector<long>{1, 1}));
    EXPECT_TRUE(m->scrolls.empty());
}

TEST_F(ScrollBarTest, DragTellsClientsOnlyOnReleaseWhenNotContinuous) {
    struct Case {
        bool continuous;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.continuous ? "continuous" : "on release");
        Holder* m = MainWindow();
        auto* b = new UI_HScrollBar(m, UI_Rectangle(10, 10, 200, 16), 14);
        Pump();
        std::vector<long> log;
        b->AddScrollClient(PositionLog(&log));
        // When not continuous, drag moves update the thumb but no client hears of them until the
        // button is released.
        b->SetContinuous(c.continuous);

        Press(b, 20, 8); // on the thumb at the start of the shaft
        DragTo(b, 60, 8);
        // The exact value depends on the pixel-to-position mapping, so only its sign and its
        // agreement with the native bar are checked.
        const long dragged = b->Position();
        EXPECT_GT(dragged, 0) << "the thumb follows the drag";
        EXPECT_EQ(ShownPosition(b), dragged);
        if (c.continuous) {
            EXPECT_EQ(log, std::vector<long>{dragged});
        } else {
            EXPECT_TRUE(log.empty());
        }
        DragTo(b, 100, 8);
        Release();
        const long released = b->Position();
        EXPECT_GT(released, dragged);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), released) << "the release is always told";
        if (!c.continuous) {
            // The first logged call equals the final position, so nothing was logged before the
            // release.
            EXPECT_EQ(log.front(), released);
        }

        // Each case builds its own main window, so the old one is destroyed before the next case
        // runs.
        app->DestroyView(m);
        Pump();
    }
}

TEST_F(ScrollBarTest, BarWithoutClientsMovesAndLetsTheEventGoOn) {
    // The table ends with a UI_ChildEnd record; neither bar gets a scroll client.
    const UI_ChildRecord table[] = {{UI_ChildHScrollBar, 14, 10, 10, 200, 16, 1, nullptr, nullptr},
                                    {UI_ChildVScrollBar, 15, 300, 10, 16, 200, 1, nullptr, nullptr},
                                    {UI_ChildEnd, 0, 0, 0, 0, 0, 0, nullptr, nullptr}};
    Holder* m = MainWindow(table);
    Pump();
    auto* h = dynamic_cast<UI_HScrollBar*>(m->ChildWithId(14));
    auto* v = dynamic_cast<UI_VScrollBar*>(m->ChildWithId(15));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(h->ClassName(), "UI_HScrollBar");
    EXPECT_STREQ(v->ClassName(), "UI_VScrollBar");
    EXPECT_EQ(v->Style(), WS_VISIBLE | SBS_VERT);
    EXPECT_EQ(h->Range().Low(), 0);
    EXPECT_EQ(h->Range().High(), 100);
    EXPECT_EQ(h->LineAmount(), 1);
    EXPECT_EQ(h->PageAmount(), 10);
    EXPECT_TRUE(h->IsContinuous());

    Click(v->Handle(), 8, 195); // the down arrow
    EXPECT_EQ(v->Position(), 1);
    // With no client to handle them, both the line action and the closing end action reach the
    // parent, while the bar still moves.
    EXPECT_EQ(m->scrolls, (std::vector<int>{UIE_ScrollLineForward, UIE_ScrollEnd}));
}

TEST_F(ScrollBarTest, RangeAndModelReachThePlatformBarAtOnce) {
    Holder* m = MainWindow();
    auto* b = new UI_VScrollBar(m, UI_Rectangle(10, 10, 16, 200), 15);
    // Set before the window exists: applied when it is made.
    b->Range() = CL_Interval(-20, 20);
    // The span is set before creation too, and appears as the native position -5 once Pump creates
    // the window.
    Span(b) = CL_Interval(-5, 0);
    Pump();
    MRESULT r = WinSendMsg(b->Handle(), SBM_QUERYRANGE, 0, 0);
    EXPECT_EQ(MPSLO(r), -20);
    EXPECT_EQ(MPSHI(r), 20);
    EXPECT_EQ(ShownPosition(b), -5);

    // Once the window exists, a range change is sent immediately, without pumping.
    b->Range() = CL_Interval(10, 500);
    r = WinSendMsg(b->Handle(), SBM_QUERYRANGE, 0, 0);
    EXPECT_EQ(MPSLO(r), 10);
    EXPECT_EQ(MPSHI(r), 500);
    Span(b) = CL_Interval(250, 260);
    EXPECT_EQ(ShownPosition(b), 250);

    // Negative positions survive the trip through the event's unsigned field.
    b->Range() = CL_Interval(-50, 50);
    UI_Event e(UIE_ScrollToPosition, b);
    // -30 stored as unsigned short is 65506; the bar reads it back as -30, so it treats the field
    // as a signed 16-bit value.
    e.scrollPosition = static_cast<unsigned short>(-30);
    Controller().DispatchEvent(e);
    EXPECT_EQ(b->Position(), -30);
}
