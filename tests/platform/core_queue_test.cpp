// The queue and the loop: message order, WM_QUIT, timers on the virtual clock, input routing,
// double clicks, WM_CHAR, key state, focus, capture and the pointer.

#include "core_fixture.h"

#include "platform/core/classes.h"
#include "platform/core/trace.h"
#include "platform/display/backend.h"

#include <unistd.h>

namespace {

using CoreQueueTest = CoreTest;

// Waits for the next message and returns it undispatched. WinGetMsg's result is ignored, so a
// WM_QUIT or an empty result shows only in msg of the zero-initialised QMSG.
QMSG Get(HAB hab) {
    QMSG m{};
    WinGetMsg(hab, &m, 0, 0, 0);
    return m;
}

TEST_F(CoreQueueTest, OrderIsPostedThenInputThenPaintThenTimers) {
    HWND w = Make(HWND_DESKTOP, 0, 0, 100, 100);
    // Timer 5 every 10 ms on w. The 50 ms advance makes it due before anything else is queued, yet
    // the expected order still puts it last.
    ASSERT_TRUE(WinStartTimer(hab, w, 5, 10));
    PlxAdvanceClock(50);
    PlxInjectPointerMove(10, 10);
    WinPostMsg(w, WM_USER, 1, 2);
    WinPostMsg(0, WM_USER + 1, 0, 0);
    std::vector<ULONG> order;
    for (int i = 0; i < 5; ++i)
        order.push_back(Get(hab).msg);
    // Posted messages come in post order (the one to hwnd 0 included), then the input, then one
    // WM_PAINT each for w and for the desktop.
    EXPECT_EQ(order, (std::vector<ULONG>{WM_USER, WM_USER + 1, WM_MOUSEMOVE, WM_PAINT, WM_PAINT}));
    // The paint was not validated (no dispatch), WinGetMsg hands it out again; validate it.
    WinValidateRect(w, nullptr, TRUE);
    // The desktop still has its first paint pending; without validating both, the next Get would
    // return a paint again instead of the timer.
    WinValidateRect(HWND_DESKTOP, nullptr, TRUE);
    QMSG t = Get(hab);
    EXPECT_EQ(t.msg, WM_TIMER);
    EXPECT_EQ(t.hwnd, w);
    // The timer id, 5, travels in the low word of mp1.
    EXPECT_EQ(t.mp1, MP2(5, 0));
}

TEST_F(CoreQueueTest, QuitEndsTheLoopAndNothingLeftEndsItToo) {
    WinPostMsg(0, WM_QUIT, 0, 0);
    QMSG m{};
    // WinGetMsg answers FALSE for WM_QUIT but still fills in the message.
    EXPECT_FALSE(WinGetMsg(hab, &m, 0, 0, 0));
    EXPECT_EQ(m.msg, WM_QUIT);
    Pump();
    // Nothing can ever arrive: the wait ends with WM_QUIT instead of hanging.
    EXPECT_FALSE(WinGetMsg(hab, &m, 0, 0, 0));
    EXPECT_EQ(m.msg, WM_QUIT);
    // The default close processing posts WM_QUIT.
    HWND w = Make(HWND_DESKTOP, 0, 0, 1, 1, 0);
    // Called directly rather than sent, so the only effect seen is the WM_QUIT it posts, with hwnd
    // 0.
    WinDefWindowProc(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WinPeekMsg(hab, &m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.msg, WM_QUIT);
    EXPECT_EQ(m.hwnd, 0u);
}

TEST_F(CoreQueueTest, WithoutAQueueTheLoopReturnsAtOnce) {
    WinDestroyMsgQueue(hmq);
    // Zeroed so TearDown does not destroy the queue a second time; the queue created below is the
    // one TearDown frees.
    hmq = 0;
    QMSG m{};
    EXPECT_FALSE(WinGetMsg(hab, &m, 0, 0, 0));
    EXPECT_FALSE(WinPostMsg(0, WM_USER, 0, 0));
    // Creating a window also fails while the thread has no queue.
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, 0, 0),
              0u);
    hmq = WinCreateMsgQueue(hab, 0);
    EXPECT_NE(hmq, 0u);
    EXPECT_EQ(WinCreateMsgQueue(hab, 0), 0u);
    // Severity in the high word, the error number in the low word.
    EXPECT_EQ(WinGetLastError(hab), (SEVERITY_ERROR << 16) | PMERR_QUEUE_EXISTS);
}

TEST_F(CoreQueueTest, TimersRunOnTheVirtualClock) {
    const ULONG start = PlxClock();
    // Timers without a window get ids handed out in order, 1 then 2, whatever id is asked for.
    const ULONG a = WinStartTimer(hab, 0, 999, 100);
    const ULONG b = WinStartTimer(hab, 0, 0, 5); // counts as 10 ms
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    Pump();            // the desktop's first paint
    QMSG m = Get(hab); // waits: the clock jumps to the 10 ms timer
    EXPECT_EQ(m.msg, WM_TIMER);
    EXPECT_EQ(m.hwnd, 0u);
    EXPECT_EQ(MPLO(m.mp1), b);
    // The clock moved exactly to the due time of the 10 ms timer, no further.
    EXPECT_EQ(PlxClock() - start, 10u);
    ASSERT_TRUE(WinStopTimer(hab, 0, b));
    // Stopping an already stopped timer fails.
    EXPECT_FALSE(WinStopTimer(hab, 0, b));
    m = Get(hab);
    EXPECT_EQ(MPLO(m.mp1), a);
    EXPECT_EQ(PlxClock() - start, 100u);
    // Missed periods are skipped: one message, next due on the period grid.
    PlxAdvanceClock(350);
    m = Get(hab);
    EXPECT_EQ(MPLO(m.mp1), a);
    QMSG none{};
    // Nothing else is due at 450, so the queue is empty until the clock moves on.
    EXPECT_FALSE(WinPeekMsg(hab, &none, 0, 0, 0, PM_NOREMOVE));
    m = Get(hab);
    EXPECT_EQ(PlxClock() - start, 500u);
    // Window-less timers: dispatching calls no procedure.
    EXPECT_EQ(WinDispatchMsg(hab, &m), 0u);
    // A window's timers die with it.
    HWND w = Make(HWND_DESKTOP, 0, 0, 1, 1, 0);
    // With a window the requested id, 7, is kept.
    EXPECT_EQ(WinStartTimer(hab, w, 7, 20), 7u);
    WinDestroyWindow(w);
    // Destroying w removed the timer, so stopping it fails.
    EXPECT_FALSE(WinStopTimer(hab, w, 7));
}

TEST_F(CoreQueueTest, MouseGoesToTheWindowUnderThePointerOrTheCapture) {
    HWND top = Make(HWND_DESKTOP, 100, 100, 200, 200);
    // On screen the child spans 110..160 in both directions. The label, on top of it, covers the
    // top window's 0..100.
    HWND child = Make(top, 10, 10, 50, 50);
    // A static over the child is transparent to the mouse.
    HWND label = WinCreateWindow(top, WC_STATIC, "label", WS_VISIBLE | SS_TEXT, 0, 0, 100, 100, top,
                                 HWND_TOP, 1, 0, 0);
    ASSERT_NE(label, 0u);
    WinSetFocus(HWND_DESKTOP, top); // activated already: the press sends no focus messages
    Pump();
    Take();
    // Screen (115, 120) is (5, 10) in the child. It reaches the child although the label lies
    // above, since statics take no mouse input.
    PlxInjectClick(115, 120, 1);
    Pump();
    auto log = Take();
    // Only the press and release are logged; the Recorder class leaves pointer moves and paints
    // out of the log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], (Logged{child, WM_BUTTON1DOWN, MP2(5, 10), MP2(HT_NORMAL, 0)}));
    EXPECT_EQ(log[1].msg, WM_BUTTON1UP);
    // Capture: positions in the capture window's coordinates, negative ones too.
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, child));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), child);
    // Shift is held, so the press below carries KC_SHIFT in mp2.
    PlxInjectKey(VK_SHIFT, nullptr, PLX_SHIFT, TRUE);
    // Trace: with the child at screen (110, 110), the press at (50, 60) becomes (-60, -50), packed
    // as 32-bit values.
    PlxInjectClick(50, 60, 2);
    Pump();
    log = Take(WM_BUTTON2DOWN);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (Logged{child, WM_BUTTON2DOWN, MP2(uint32_t(-60), uint32_t(-50)),
                              MP2(HT_NORMAL, KC_SHIFT)}));
    WinSetCapture(HWND_DESKTOP, 0);
    // Disabled windows (or with a disabled ancestor) get nothing.
    WinEnableWindow(top, FALSE);
    // Same place as the first click, but top is disabled, so neither it nor its child gets the
    // press.
    PlxInjectClick(115, 120, 1);
    Pump();
    EXPECT_TRUE(Take(WM_BUTTON1DOWN).empty());
    // Hiding the capture window releases the capture.
    WinEnableWindow(top, TRUE);
    WinSetCapture(HWND_DESKTOP, child);
    // The capture is dropped at once by the hide, with no pumping in between.
    WinShowWindow(child, FALSE);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(CoreQueueTest, DoubleClicksAndCoalescedMoves) {
    HWND w = Make(HWND_DESKTOP, 0, 0, 100, 100);
    WinSetFocus(HWND_DESKTOP, w);
    Pump();
    LogAll() = true;
    Take();
    // Three moves queued before any is taken merge into one that carries the last position.
    PlxInjectPointerMove(1, 1);
    PlxInjectPointerMove(2, 2);
    PlxInjectPointerMove(3, 3);
    Pump();
    auto moves = Take(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].mp1, MP2(3, 3));
    LogAll() = false;

    PlxInjectClick(10, 10, 1);
    PlxAdvanceClock(100);
    // The press 100 ms later and 2 px away becomes WM_BUTTON1DBLCLK in place of a second
    // WM_BUTTON1DOWN.
    PlxInjectClick(12, 11, 1);
    // Double clicks do not chain: a press right after a double click is reported as a plain press.
    PlxInjectClick(12, 11, 1); // a third press is a press again
    Pump();
    std::vector<ULONG> kinds;
    for (auto& l : Take())
        if (l.hwnd == w)
            kinds.push_back(l.msg);
    EXPECT_EQ(kinds, (std::vector<ULONG>{WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1DBLCLK,
                                         WM_BUTTON1UP, WM_BUTTON1DOWN, WM_BUTTON1UP}));
    // Too slow or too far: no double click.
    PlxAdvanceClock(600);
    // 600 ms after the last press it is too late to pair. The next press is 18 px away, too far to
    // pair with this one.
    PlxInjectClick(12, 11, 1);
    PlxInjectClick(30, 11, 1);
    Pump();
    EXPECT_TRUE(Take(WM_BUTTON1DBLCLK).empty());
}

TEST_F(CoreQueueTest, KeysBecomeCharMessagesForTheFocusWindow) {
    HWND w = Make(HWND_DESKTOP, 0, 0, 100, 100);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, w));
    Pump();
    Take();
    // The first four fields describe the injected key. Then come the expected flags (low word of
    // mp1), character (low word of mp2) and virtual key (high word of mp2).
    struct Case {
        ULONG vk;
        const char* text;
        ULONG mods;
        BOOL down;
        USHORT flags;
        USHORT ch;
        USHORT vkOut;
    } cases[] = {
        {0, "a", 0, TRUE, KC_CHAR, 'a', 0},
        {0, "\x82", 0, TRUE, KC_CHAR, 0x82, 0}, // code page 850 e acute
        {0, "a", 0, FALSE, KC_CHAR | KC_KEYUP, 'a', 0},
        {VK_TAB, nullptr, PLX_SHIFT, TRUE, KC_CHAR | KC_VIRTUALKEY | KC_SHIFT, 9, VK_BACKTAB},
        {VK_TAB, nullptr, 0, TRUE, KC_CHAR | KC_VIRTUALKEY, 9, VK_TAB},
        {VK_UP, nullptr, 0, TRUE, KC_VIRTUALKEY, VK_UP, VK_UP},
        {VK_DELETE, nullptr, 0, TRUE, KC_VIRTUALKEY, VK_DELETE, VK_DELETE},
        {VK_NEWLINE, nullptr, 0, TRUE, KC_CHAR | KC_VIRTUALKEY, 13, VK_NEWLINE},
        {VK_ESC, nullptr, 0, TRUE, KC_CHAR | KC_VIRTUALKEY, 27, VK_ESC},
        {VK_BACKSPACE, nullptr, 0, TRUE, KC_CHAR | KC_VIRTUALKEY, 8, VK_BACKSPACE},
        {VK_SPACE, " ", 0, TRUE, KC_CHAR | KC_VIRTUALKEY, 32, VK_SPACE},
        {0, "\x01", PLX_CTRL, TRUE, KC_CHAR | KC_CTRL, 'a', 0}, // never a control code
        {VK_F1, nullptr, 0, TRUE, KC_VIRTUALKEY, 0, VK_F1},
        {VK_F1, nullptr, PLX_ALT, TRUE, KC_VIRTUALKEY | KC_ALT, 0, VK_F1},
        {VK_ALT, nullptr, 0, TRUE, KC_VIRTUALKEY, 0, VK_ALT},
        {VK_ALT, nullptr, PLX_ALT, FALSE, KC_VIRTUALKEY | KC_ALT | KC_KEYUP | KC_LONEKEY, 0,
         VK_ALT},
        {VK_SHIFT, nullptr, 0, TRUE, KC_VIRTUALKEY, 0, VK_SHIFT},
        {0, "A", PLX_SHIFT, TRUE, KC_CHAR | KC_SHIFT, 'A', 0},
        {VK_SHIFT, nullptr, PLX_SHIFT, FALSE, KC_VIRTUALKEY | KC_SHIFT | KC_KEYUP, 0, VK_SHIFT},
    };
    // Each case is injected and pumped alone, so exactly one WM_CHAR belongs to it.
    for (const Case& c : cases) {
        PlxInjectKey(c.vk, c.text, c.mods, c.down);
        Pump();
        auto log = Take(WM_CHAR);
        ASSERT_EQ(log.size(), 1u) << c.vk;
        EXPECT_EQ(log[0].hwnd, w);
        EXPECT_EQ(MPLO(log[0].mp1), c.flags) << std::hex << c.vk << " " << (c.text ? c.text : "");
        EXPECT_EQ(MPLO(log[0].mp2), c.ch) << std::hex << c.vk;
        EXPECT_EQ(MPHI(log[0].mp2), c.vkOut) << std::hex << c.vk;
        EXPECT_EQ((log[0].mp1 >> 16) & 0xFF, 1u); // repeat count
    }
    // Without a focus window keys are dropped.
    WinSetFocus(HWND_DESKTOP, 0);
    // With focus 0 the key reaches no window at all.
    PlxInjectKey(0, "x", 0, TRUE);
    Pump();
    EXPECT_TRUE(Take(WM_CHAR).empty());
}

// Set by KeyStateProc to the Shift state read while the 'A' WM_CHAR is being handled.
LONG shiftSeen = 0;
MRESULT KeyStateProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR && MPLO(mp2) == 'A')
        shiftSeen = WinGetKeyState(HWND_DESKTOP, VK_SHIFT);
    return RecorderProc(hwnd, msg, mp1, mp2);
}

TEST_F(CoreQueueTest, KeyStateFollowsTheMessagesTaken) {
    ASSERT_TRUE(WinRegisterClass(hab, "KeyState", KeyStateProc, 0, 0));
    HWND w = WinCreateWindow(HWND_DESKTOP, "KeyState", "", WS_VISIBLE, 0, 0, 10, 10, 0, HWND_TOP, 0,
                             0, 0);
    WinSetFocus(HWND_DESKTOP, w);
    PlxInjectKey(VK_SHIFT, nullptr, 0, TRUE);
    PlxInjectKey(0, "A", PLX_SHIFT, TRUE);
    // All three key events sit in the queue before any is taken.
    PlxInjectKey(VK_SHIFT, nullptr, PLX_SHIFT, FALSE);
    // Nothing taken yet: the state is still up although all three events are queued.
    QMSG m{};
    // A non-removing peek does not advance the key state.
    WinPeekMsg(hab, &m, 0, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT), 0);
    Pump();
    // During 'A' Shift reads as down, a negative value. The state follows the press already taken,
    // not the release still waiting behind it.
    EXPECT_EQ(shiftSeen, LONG(0xFFFF8000u));
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_SHIFT), 0);
    // Lock keys toggle; buttons report their state.
    PlxInjectKey(VK_CAPSLOCK, nullptr, 0, TRUE);
    // A full press and release of Caps Lock leaves its toggle state at 1.
    PlxInjectKey(VK_CAPSLOCK, nullptr, 0, FALSE);
    PlxInjectPointerMove(5, 5);
    // The button goes down at (5, 5), inside w.
    PlxInjectButton(1, TRUE);
    Pump();
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_CAPSLOCK), 1);
    // Negative while the button is held.
    EXPECT_LT(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1), 0);
    PlxInjectButton(1, FALSE);
    Pump();
    EXPECT_EQ(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1), 0);
}

TEST_F(CoreQueueTest, FocusMessagesLosingWindowFirst) {
    HWND top = Make(HWND_DESKTOP, 0, 0, 100, 100);
    // a and b are siblings under top; a1 below is a child of a.
    HWND a = Make(top, 0, 0, 10, 10);
    HWND b = Make(top, 20, 0, 10, 10);
    HWND a1 = Make(a, 0, 0, 5, 5);
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, a));
    Take();
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, b));
    auto log = Take(WM_SETFOCUS);
    ASSERT_EQ(log.size(), 2u);
    // The losing window is told first. mp1 names the other window and mp2 holds FALSE for losing,
    // TRUE for gaining.
    EXPECT_EQ(log[0], (Logged{a, WM_SETFOCUS, b, MP2(FALSE, 0)}));
    EXPECT_EQ(log[1], (Logged{b, WM_SETFOCUS, a, MP2(TRUE, 0)}));
    EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, b)); // already: no message
    EXPECT_TRUE(Take(WM_SETFOCUS).empty());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), b);
    // Destroying the focus window moves the focus to its parent.
    WinSetFocus(HWND_DESKTOP, a1);
    Take();
    // Destroying a1 moves the focus to a, and a1 still receives its losing message before it goes.
    WinDestroyWindow(a1);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), a);
    log = Take(WM_SETFOCUS);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], (Logged{a1, WM_SETFOCUS, a, MP2(FALSE, 0)}));
    EXPECT_EQ(log[1], (Logged{a, WM_SETFOCUS, a1, MP2(TRUE, 0)}));
    // Hiding it does too; focus 0 sends only the losing message.
    WinShowWindow(a, FALSE);
    // Hiding a moves the focus on to a's parent.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), top);
    Take();
    WinSetFocus(HWND_DESKTOP, 0);
    log = Take(WM_SETFOCUS);
    ASSERT_EQ(log.size(), 1u);
    // With focus 0 only top is told, and mp1 is 0.
    EXPECT_EQ(log[0], (Logged{top, WM_SETFOCUS, 0, MP2(FALSE, 0)}));
}

// Sets the wait pointer on every pointer move, then leaves the rest to the default procedure.
MRESULT BusyPointerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_MOUSEMOVE)
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(CoreQueueTest, DefaultMouseMoveKeepsAPointerSetDuringTheMessage) {
    // Asking twice gives the same handle.
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE),
              WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
    // An unknown pointer id gives 0.
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 99, FALSE), 0u);
    HWND plain = Make(HWND_DESKTOP, 0, 0, 50, 50);
    ASSERT_TRUE(WinRegisterClass(hab, "Busy", BusyPointerProc, 0, 0));
    WinCreateWindow(HWND_DESKTOP, "Busy", "", WS_VISIBLE, 100, 0, 50, 50, 0, HWND_TOP, 0, 0, 0);
    (void)plain;
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
    PlxInjectPointerMove(10, 10);
    Pump();
    // Over the plain window, default move processing replaced the text pointer set just before
    // with the arrow.
    EXPECT_EQ(PlxPointerShape(), ULONG(SPTR_ARROW));
    PlxInjectPointerMove(110, 10);
    Pump();
    // Over Busy, x 100..150, the pointer set inside the message survives the default processing
    // that follows it.
    EXPECT_EQ(PlxPointerShape(), ULONG(SPTR_WAIT));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE));
}

TEST_F(CoreQueueTest, ProcessCallsWorkWithoutASession) {
    TIB* tib = nullptr;
    PIB* pib = nullptr;
    EXPECT_EQ(DosGetInfoBlocks(&tib, &pib), 0u);
    ASSERT_NE(pib, nullptr);
    EXPECT_EQ(pib->pib_ulpid, ULONG(getpid()));
    // Null output pointers are accepted.
    EXPECT_EQ(DosGetInfoBlocks(nullptr, nullptr), 0u);
    EXPECT_EQ(DosBeep(440, 110), 0u);
    // The rejected beep is not recorded: the count stays at 1.
    EXPECT_EQ(DosBeep(20, 10), ERROR_INVALID_FREQUENCY);
    ASSERT_EQ(PlxBeepCount(), 1);
    ULONG f = 0, d = 0;
    // Index 0 is the first beep recorded.
    ASSERT_TRUE(PlxQueryBeep(0, &f, &d));
    EXPECT_EQ(f, 440u);
    EXPECT_EQ(d, 110u);
    EXPECT_EQ(WinInitialize(0), hab); // a second call answers the same session
    // A null class name or a null procedure is refused.
    EXPECT_FALSE(WinRegisterClass(hab, nullptr, RecorderProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(hab, "x", nullptr, 0, 0));
}

TEST_F(CoreQueueTest, TraceChannelsWriteToStandardError) {
    // The variable names the channels, comma separated, and takes effect only once
    // ReloadTraceChannels reads it again.
    setenv("KOVA_TRACE", "queue,paint", 1);
    kova::pm::ReloadTraceChannels();
    EXPECT_TRUE(kova::pm::TraceEnabled("queue"));
    EXPECT_FALSE(kova::pm::TraceEnabled("input"));
    ::testing::internal::CaptureStderr();
    HWND w = Make(HWND_DESKTOP, 0, 0, 10, 10);
    WinPostMsg(w, WM_USER, 0, 0);
    Pump();
    const std::string out = ::testing::internal::GetCapturedStderr();
    // Cleared and reloaded before any check, so a failing check cannot leave tracing on for later
    // tests.
    unsetenv("KOVA_TRACE");
    kova::pm::ReloadTraceChannels();
    EXPECT_NE(out.find("[queue] post 1000"), std::string::npos) << out;
    EXPECT_NE(out.find("[paint] WM_PAINT"), std::string::npos) << out;
    EXPECT_EQ(out.find("[input]"), std::string::npos);
    EXPECT_FALSE(kova::pm::TraceEnabled("queue"));
}

// Written by the captureless lambdas below, which cannot reach test locals.
HWND wheelWindow = 0;
LONG wheelNotches = 0;
USHORT hookedVk = 0;

TEST_F(CoreQueueTest, HooksForMenusDialogsAndTheWheel) {
    HWND main = Make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND other = Make(HWND_DESKTOP, 200, 0, 100, 100);
    HWND list =
        WinCreateWindow(main, WC_LISTBOX, "", WS_VISIBLE, 10, 10, 50, 50, main, HWND_TOP, 3, 0, 0);
    ASSERT_NE(list, 0u);
    // Replaces the list box class entry with RecorderProc and a wheel callback. The empty entry at
    // the end restores it for other tests.
    kova::pm::PredefinedClass lb;
    lb.proc = RecorderProc;
    lb.wheel = [](HWND h, LONG n) {
        wheelWindow = h;
        wheelNotches = n;
    };
    kova::pm::RegisterPredefinedClass(PredefinedClassNumber(WC_LISTBOX), lb);
    WinSetFocus(HWND_DESKTOP, main);
    Pump();
    Take();
    // The wheel scrolls the control under the pointer, without a message.
    PlxInjectPointerMove(20, 20);
    kova::pm::display::Event e;
    e.type = kova::pm::display::EventType::Wheel;
    e.pos = POINTL{20, 20};
    // Two notches down, handed to the callback unchanged.
    e.wheel = -2;
    kova::pm::display::ActiveDisplay()->Inject(e);
    Pump();
    EXPECT_EQ(wheelWindow, list);
    EXPECT_EQ(wheelNotches, -2);
    // A keyboard grab takes the keys without moving the focus.
    kova::pm::SetKeyboardGrab(other);
    PlxInjectKey(0, "k", 0, TRUE);
    Pump();
    auto log = Take(WM_CHAR);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, other);
    // The grab sent the key to other, yet the focus stayed on main.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), main);
    kova::pm::SetKeyboardGrab(0);
    // A modal window: input elsewhere is discarded.
    kova::pm::SetModalWindow(other);
    // The press on main's list box and the key meant for main are both discarded. The press on
    // other, at (250, 50), is delivered.
    PlxInjectClick(50, 50, 1);
    PlxInjectKey(0, "k", 0, TRUE);
    PlxInjectClick(250, 50, 1);
    Pump();
    log = Take();
    ASSERT_FALSE(log.empty());
    for (const Logged& l : log) {
        if (l.msg != WM_SETFOCUS) { // the press on `other` activates it
            EXPECT_EQ(l.hwnd, other) << l;
        }
    }
    kova::pm::SetModalWindow(0);
    EXPECT_EQ(kova::pm::QueryModalWindow(), 0u);
    // Resets the list box class to an empty entry.
    kova::pm::RegisterPredefinedClass(PredefinedClassNumber(WC_LISTBOX), {});
}

TEST_F(CoreQueueTest, FrameKeyHookSeesKeysOfTheActiveFrameFirst) {
    ULONG fl = FCF_TITLEBAR | FCF_SYSMENU;
    HWND client = 0;
    // A frame with title bar and system menu whose client is a Recorder window, so its WM_CHAR
    // messages are logged.
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "Recorder", "", 0, 0, 1, &client);
    // SWP_ACTIVATE makes it the active frame, whose keys the hook sees.
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 100, 100, SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    // Records the virtual key of presses only. It returns true for F10 whether pressed or
    // released, so both F10 events are consumed and F2 goes on to the client.
    kova::pm::SetFrameKeyHook([](HWND, USHORT flags, USHORT, USHORT vk) {
        if (!(flags & KC_KEYUP))
            hookedVk = vk;
        return vk == VK_F10;
    });
    Pump();
    Take();
    PlxInjectKey(VK_F10, nullptr, 0, TRUE);
    PlxInjectKey(VK_F10, nullptr, 0, FALSE);
    PlxInjectKey(VK_F2, nullptr, 0, TRUE);
    Pump();
    auto log = Take(WM_CHAR);
    // Removed before the checks so a failure cannot leave it installed for later tests.
    kova::pm::SetFrameKeyHook(nullptr);
    ASSERT_EQ(log.size(), 1u); // F10 was used by the hook, its release too
    EXPECT_EQ(MPHI(log[0].mp2), VK_F2);
    EXPECT_EQ(hookedVk, VK_F2);
}

} // namespace
