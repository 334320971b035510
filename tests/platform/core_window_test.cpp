// Windows: creation and destruction sequences, relations, z-order, geometry, words, stale
// handles and error records.

#include "core_fixture.h"

#include <cstring>

namespace {

using CoreWindowTest = CoreTest;

// Three windows are made in order: parent, then a, then b. The log must hold them in that order.
// Each window with a nonzero size gets WM_CREATE followed by WM_SIZE. So parent and a give two
// entries each, and b, made 0 by 0, gives one: five in all.
TEST_F(CoreWindowTest, CreationSendsCreateThenSizeAndLinksBelowEarlierSiblings) {
    HWND parent = Make(HWND_DESKTOP, 10, 10, 200, 100);
    HWND a = Make(parent, 0, 0, 50, 20, WS_VISIBLE, 7);
    HWND b = Make(parent, 0, 0, 0, 0, 0, 7);
    ASSERT_TRUE(parent && a && b);
    auto log = Take();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].msg, WM_CREATE);
    // WM_SIZE carries the old size in mp1 and the new size in mp2, both packed with MP2. At
    // creation the old size is always 0 by 0.
    EXPECT_EQ(log[1], (Logged{parent, WM_SIZE, MP2(0, 0), MP2(200, 100)}));
    EXPECT_EQ(log[2].msg, WM_CREATE);
    EXPECT_EQ(log[3], (Logged{a, WM_SIZE, MP2(0, 0), MP2(50, 20)}));
    EXPECT_EQ(log[4].hwnd, b); // zero size: no WM_SIZE
    EXPECT_EQ(log[4].msg, WM_CREATE);

    // HWND_BOTTOM keeps creation order from top to bottom; ids find the topmost match.
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), a);
    EXPECT_EQ(WinQueryWindow(a, QW_NEXT), b);
    EXPECT_EQ(WinQueryWindow(b, QW_PREV), a);
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), b);
    EXPECT_EQ(WinWindowFromID(parent, 7), a);
    // 0x10007 differs from 7 only above bit 15. The lookup still finds a, so only the low word of
    // the id is compared.
    EXPECT_EQ(WinWindowFromID(parent, 0x10007), a); // low 16 bits
    EXPECT_EQ(WinQueryWindow(a, QW_PARENT), parent);
    EXPECT_EQ(WinQueryWindow(a, QW_OWNER), parent);
    // A top-level window reports the desktop as its parent. The desktop itself has no parent and
    // reports 0.
    EXPECT_EQ(WinQueryWindow(parent, QW_PARENT), WinQueryDesktopWindow(hab, 0));
    EXPECT_EQ(WinQueryWindow(WinQueryDesktopWindow(hab, 0), QW_PARENT), 0u);

    // HWND_TOP and a sibling handle.
    HWND c = WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 9, 0, 0);
    // Passing sibling a as the insert-behind handle places d directly below a, between a and b.
    HWND d = WinCreateWindow(parent, "Recorder", "", 0, 0, 0, 0, 0, 0, a, 9, 0, 0);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), c);
    EXPECT_EQ(WinQueryWindow(a, QW_NEXT), d);
    // c and d both carry id 9. The lookup returns c because it is the topmost window with that id.
    EXPECT_EQ(WinWindowFromID(parent, 9), c);
}

// Returning nonzero from WM_CREATE refuses creation, so WinCreateWindow for this class returns 0
// in CreationFailures.
MRESULT RefuseCreate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE)
        return 1;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(CoreWindowTest, CreationFailures) {
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, 0, 0),
              0u);
    // The error word has the severity in its high 16 bits and the PMERR code in its low 16 bits.
    EXPECT_EQ(WinGetLastError(hab), (SEVERITY_ERROR << 16) | PMERR_INVALID_CLASS);
    // 0xDEAD is not a handle any window was given, so the parent is rejected.
    EXPECT_EQ(WinCreateWindow(0xDEAD, "Recorder", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, 0, 0), 0u);
    EXPECT_EQ(WinGetLastError(hab), (SEVERITY_ERROR << 16) | PMERR_INVALID_HWND);
    ASSERT_TRUE(WinRegisterClass(hab, "Refuser", RefuseCreate, 0, 0));
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "Refuser", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, 0, 0),
              0u);
    // A null class name fails like an unknown one. No error code is checked for it.
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, nullptr, "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, 0, 0), 0u);
}

// The WM_DESTROY order top, a, a1, b shows that a parent hears it before its children, and that
// a's child a1 comes before a's sibling b.
TEST_F(CoreWindowTest, DestroySendsDestroyParentsFirstAndForgetsEveryHandle) {
    HWND top = Make(HWND_DESKTOP, 0, 0, 100, 100);
    HWND a = Make(top, 0, 0, 10, 10);
    HWND a1 = Make(a, 0, 0, 5, 5);
    HWND b = Make(top, 20, 0, 10, 10);
    // This window has the desktop as parent and top only as owner. It is not destroyed with top,
    // but its owner link is cleared to 0.
    HWND owned =
        WinCreateWindow(HWND_DESKTOP, "Recorder", "", 0, 0, 0, 5, 5, top, HWND_TOP, 0, 0, 0);
    Take();
    ASSERT_TRUE(WinDestroyWindow(top));
    // Only the WM_DESTROY entries of the log are kept.
    auto log = Take(WM_DESTROY);
    std::vector<HWND> order;
    for (auto& l : log)
        order.push_back(l.hwnd);
    EXPECT_EQ(order, (std::vector<HWND>{top, a, a1, b}));
    for (HWND h : {top, a, a1, b})
        EXPECT_FALSE(WinIsWindow(hab, h));
    EXPECT_TRUE(WinIsWindow(hab, owned)); // owned windows stay
    EXPECT_EQ(WinQueryWindow(owned, QW_OWNER), 0u);
    // Destroying again, 0 or the desktop fails cleanly with a record.
    EXPECT_FALSE(WinDestroyWindow(0));
    EXPECT_FALSE(WinDestroyWindow(HWND_DESKTOP));
    // Each failing call overwrites the error record. The record read below is the one from
    // destroying top a second time.
    EXPECT_FALSE(WinDestroyWindow(top)); // the last failure is the one recorded
    ERRINFO* info = WinGetErrorInfo(hab);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->idError, (SEVERITY_ERROR << 16) | PMERR_INVALID_HWND);
    // offaoffszMsg is a byte offset from the start of the record to an array of ULONG offsets.
    // Each of those is again relative to the record start and points to a NUL-terminated message,
    // so offsets[0] gives the first message.
    const ULONG* offsets =
        reinterpret_cast<const ULONG*>(reinterpret_cast<const char*>(info) + info->offaoffszMsg);
    EXPECT_STREQ(reinterpret_cast<const char*>(info) + offsets[0],
                 "WinDestroyWindow: invalid window handle");
    EXPECT_TRUE(WinFreeErrorInfo(info));
    // Reading the record with WinGetErrorInfo consumed it, so a second fetch finds nothing.
    EXPECT_EQ(WinGetErrorInfo(hab), nullptr); // fetching cleared it
}

// Set from inside WM_DESTROY, so the test can tell that the window heard its own destruction.
HWND selfDestroyed = 0;
MRESULT SelfDestroyProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The window destroys itself inside its own procedure. The 42 returned after that still
    // reaches the sender.
    if (msg == WM_USER) {
        WinDestroyWindow(hwnd);
        return 42;
    }
    if (msg == WM_DESTROY) {
        selfDestroyed = hwnd;
        // A second destroy while the first is in progress is refused.
        EXPECT_FALSE(WinDestroyWindow(hwnd));         // already being destroyed
        EXPECT_EQ(WinQueryWindowTextLength(hwnd), 4); // still readable during WM_DESTROY
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(CoreWindowTest, ProcedureMayDestroyItsOwnWindowDuringSendAndDispatch) {
    ASSERT_TRUE(WinRegisterClass(hab, "SelfDestroy", SelfDestroyProc, 0, 0));
    HWND w = WinCreateWindow(HWND_DESKTOP, "SelfDestroy", "text", WS_VISIBLE, 0, 0, 10, 10, 0,
                             HWND_TOP, 0, 0, 0);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(WinSendMsg(w, WM_USER, 0, 0), 42u);
    EXPECT_EQ(selfDestroyed, w);
    EXPECT_FALSE(WinIsWindow(hab, w));
    // Sending to the handle once it is gone returns 0 and calls no procedure.
    EXPECT_EQ(WinSendMsg(w, WM_USER, 0, 0), 0u);

    HWND v = WinCreateWindow(HWND_DESKTOP, "SelfDestroy", "text", WS_VISIBLE, 0, 0, 10, 10, 0,
                             HWND_TOP, 0, 0, 0);
    // The first posted WM_USER destroys v while Pump dispatches it. The second one is discarded
    // with the queue entries of v.
    WinPostMsg(v, WM_USER, 0, 0);
    WinPostMsg(v, WM_USER, 0, 0); // dropped with the window
    Pump();
    EXPECT_FALSE(WinIsWindow(hab, v));
}

TEST_F(CoreWindowTest, StaleAndForgedHandlesFailWithoutSideEffects) {
    HWND w = Make(HWND_DESKTOP, 0, 0, 10, 10);
    ASSERT_TRUE(WinDestroyWindow(w));
    // The handles tried are a destroyed handle, a forged value and 0.
    for (HWND bad : {w, HWND(0xFFFF0), HWND(0)}) {
        RECTL r{1, 2, 3, 4};
        SWP swp{};
        POINTL p{5, 5};
        char buf[8] = "x";
        EXPECT_FALSE(WinSetWindowPos(bad, HWND_TOP, 0, 0, 5, 5, SWP_SIZE | SWP_MOVE));
        EXPECT_FALSE(WinQueryWindowRect(bad, &r));
        EXPECT_FALSE(WinQueryWindowPos(bad, &swp));
        EXPECT_FALSE(WinMapWindowPoints(bad, HWND_DESKTOP, &p, 1));
        // The failed mapping leaves the caller's point untouched.
        EXPECT_EQ(p.x, 5);
        EXPECT_FALSE(WinSetWindowText(bad, "t"));
        EXPECT_EQ(WinQueryWindowText(bad, 8, buf), 0);
        EXPECT_FALSE(WinShowWindow(bad, TRUE));
        EXPECT_FALSE(WinEnableWindow(bad, TRUE));
        EXPECT_FALSE(WinInvalidateRect(bad, nullptr, TRUE));
        EXPECT_FALSE(WinUpdateWindow(bad));
        EXPECT_EQ(WinSubclassWindow(bad, RecorderProc), nullptr);
        EXPECT_EQ(WinSendMsg(bad, WM_USER, 0, 0), 0u);
        EXPECT_EQ(WinGetPS(bad), 0u);
        EXPECT_EQ(WinQueryWindow(bad, QW_PARENT), 0u);
        EXPECT_EQ(WinWindowFromID(bad, 1), 0u);
        // 0 is swapped for the forged handle in these two calls, because WinStartTimer accepts a
        // window of 0, as the queue test below shows.
        EXPECT_EQ(WinStartTimer(hab, bad == 0 ? 0xFFFF0 : bad, 1, 100), 0u);
        EXPECT_FALSE(WinSetCapture(HWND_DESKTOP, bad == 0 ? 0xFFFF0 : bad));
        // Every one of these failures leaves a nonzero error code.
        EXPECT_NE(WinGetLastError(hab), 0u);
    }
    // After the loop, posting to the destroyed handle fails. So do releasing and ending an unknown
    // presentation space handle.
    EXPECT_FALSE(WinPostMsg(w, WM_USER, 0, 0));
    EXPECT_FALSE(WinReleasePS(0xABCDEF));
    EXPECT_FALSE(WinEndPaint(0xABCDEF));
}

// top keeps its 100 by 100 size, so only WM_MOVE is logged: first for top, then for its child,
// whose desktop position moved with it.
TEST_F(CoreWindowTest, SetWindowPosSendsSizeAndDesktopMoves) {
    HWND top = Make(HWND_DESKTOP, 10, 10, 100, 100);
    HWND child = Make(top, 5, 5, 20, 20);
    Take();
    // Moving the parent moves the child on the desktop: both hear WM_MOVE (CS_MOVENOTIFY).
    ASSERT_TRUE(WinSetWindowPos(top, HWND_TOP, 30, 40, 100, 100, SWP_MOVE | SWP_SIZE));
    auto log = Take();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], (Logged{top, WM_MOVE, 0, 0}));
    EXPECT_EQ(log[1], (Logged{child, WM_MOVE, 0, 0}));
    // A size change: WM_SIZE with old and new sizes; HWND_TOP without SWP_ZORDER is ignored.
    HWND sibling = Make(HWND_DESKTOP, 0, 0, 5, 5);
    Take();
    // The height -3 is clamped to 0, so WM_SIZE reports 5,5 to 7,0. HWND_TOP is ignored because
    // SWP_ZORDER is not set.
    ASSERT_TRUE(WinSetWindowPos(sibling, HWND_TOP, 0, 0, 7, -3, SWP_SIZE));
    log = Take();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (Logged{sibling, WM_SIZE, MP2(5, 5), MP2(7, 0)}));
    EXPECT_NE(WinQueryWindow(HWND_DESKTOP, QW_TOP), sibling);
    ASSERT_TRUE(WinSetWindowPos(sibling, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER));
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), sibling);
    // Same size again: nothing.
    ASSERT_TRUE(WinSetWindowPos(sibling, 0, 0, 0, 7, 0, SWP_SIZE));
    EXPECT_TRUE(Take().empty());

    SWP swp{};
    ASSERT_TRUE(WinQueryWindowPos(child, &swp));
    // The position is read relative to the parent. The child's 5,5 stays as created, even though
    // the parent moved.
    EXPECT_EQ(swp.x, 5);
    EXPECT_EQ(swp.cy, 20);
    EXPECT_EQ(swp.hwndInsertBehind, HWND_TOP);
    EXPECT_TRUE(swp.fl & SWP_SHOW);
    RECTL r;
    ASSERT_TRUE(WinQueryWindowRect(HWND_DESKTOP, &r));
    // The desktop rectangle is 640 by 480 in this fixture.
    EXPECT_EQ(r.xRight, 640);
    EXPECT_EQ(r.yTop, 480);
    POINTL pts[2] = {{0, 0}, {20, 20}};
    ASSERT_TRUE(WinMapWindowPoints(child, HWND_DESKTOP, pts, 2));
    // top now sits at 30,40 and child at 5,5 inside it, so the child's origin maps to 35,45 and
    // its 20,20 maps to 55,65.
    EXPECT_EQ(pts[0].x, 35);
    EXPECT_EQ(pts[0].y, 45);
    EXPECT_EQ(pts[1].x, 55);
    // Mapping from the desktop back into child undoes the offset: 35 minus 35 gives 0.
    ASSERT_TRUE(WinMapWindowPoints(HWND_DESKTOP, child, pts, 1));
    EXPECT_EQ(pts[0].x, 0);
}

TEST_F(CoreWindowTest, TextStyleWordsAndPresentationParameters) {
    // The style carries extra low bits 0x12 next to WS_VISIBLE, and the window id is 77.
    HWND w = Make(HWND_DESKTOP, 0, 0, 10, 10, WS_VISIBLE | 0x12, 77);
    ASSERT_TRUE(WinSetWindowText(w, "Hello"));
    EXPECT_EQ(WinQueryWindowTextLength(w), 5);
    char buf[4];
    // A 4-byte buffer holds 3 characters plus the terminator. The call returns the 3 characters
    // copied.
    EXPECT_EQ(WinQueryWindowText(w, 4, buf), 3);
    EXPECT_STREQ(buf, "Hel");
    // Setting a null text empties the text.
    ASSERT_TRUE(WinSetWindowText(w, nullptr));
    EXPECT_EQ(WinQueryWindowTextLength(w), 0);
    EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE), WS_VISIBLE | 0x12);
    // Setting QWL_STYLE replaces the whole word; the old 0x12 bits are gone.
    ASSERT_TRUE(WinSetWindowULong(w, QWL_STYLE, WS_VISIBLE | 0x4101));
    EXPECT_EQ(WinQueryWindowULong(w, QWL_STYLE), WS_VISIBLE | 0x4101);
    EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 77);

    // A font presentation parameter must start with a positive size and a dot, followed by a face
    // name. Attribute words may follow, in any case. "0.Helv", "10.", "10.Bold", ".Helv", "Helv"
    // and the empty text are all refused.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"10.Helv", true},
        {"12.Times New Roman.Bold", true},
        {"8.System.Italic.Underscore", true},
        {"9.Helv.Bold.Strikeout.italic", true},
        {"Helv", false},
        {"0.Helv", false},
        {"10.", false},
        {"10.Bold", false},
        {".Helv", false},
        {"", false},
    };
    // A refused value does not replace the stored one. After the loop the window keeps the last
    // accepted value, "9.Helv.Bold.Strikeout.italic".
    for (const Case& c : cases)
        EXPECT_EQ(WinSetPresParam(w, PP_FONTNAMESIZE, ULONG(std::strlen(c.text) + 1), c.text) != 0,
                  c.ok)
            << c.text;
    HWND child = Make(w, 0, 0, 5, 5);
    char font[64];
    // With TRUE the lookup climbs to the parent, whose font the child inherits. With FALSE only
    // the child's own parameters count, and it has none, so the result is 0.
    EXPECT_GT(WinQueryPresParam(child, PP_FONTNAMESIZE, TRUE, sizeof font, font), 0u);
    EXPECT_STREQ(font, "9.Helv.Bold.Strikeout.italic");
    EXPECT_EQ(WinQueryPresParam(child, PP_FONTNAMESIZE, FALSE, sizeof font, font), 0u);
}

TEST_F(CoreWindowTest, ShowingEnablingAndSubclassing) {
    HWND top = Make(HWND_DESKTOP, 0, 0, 50, 50, 0);
    HWND child = Make(top, 0, 0, 10, 10);
    // top was made with style 0 and so is hidden. A child of a hidden window is reported as not
    // visible.
    EXPECT_FALSE(WinIsWindowVisible(child)); // parent hidden
    ASSERT_TRUE(WinShowWindow(top, TRUE));
    EXPECT_TRUE(WinIsWindowVisible(child));
    ASSERT_TRUE(WinEnableWindow(top, FALSE));
    EXPECT_FALSE(WinIsWindowEnabled(child));
    // Disabling the parent makes the child report disabled without setting WS_DISABLED in the
    // child's own style.
    EXPECT_EQ(WinQueryWindowULong(child, QWL_STYLE) & WS_DISABLED, 0u);
    ASSERT_TRUE(WinEnableWindow(top, TRUE));
    EXPECT_TRUE(WinIsWindowEnabled(child));

    // These are static so that a lambda with no captures can still reach them. Only a lambda with
    // no captures converts to the PFNWP function pointer.
    static std::vector<ULONG> seen;
    static PFNWP previous = nullptr;
    seen.clear();
    previous = WinSubclassWindow(child, [](HWND h, ULONG m, MPARAM a, MPARAM b) -> MRESULT {
        seen.push_back(m);
        return previous(h, m, a, b);
    });
    // WinSubclassWindow returns the procedure it replaced.
    EXPECT_EQ(previous, RecorderProc);
    Take();
    WinSendMsg(child, WM_USER + 1, 0, 0);
    EXPECT_EQ(seen, std::vector<ULONG>{WM_USER + 1});
    // The old procedure logged the message once, through the chain the new procedure calls.
    EXPECT_EQ(Take().size(), 1u); // the old procedure saw it through the chain
}

HWND bornInDestroy = 0;
// The window creates a child of itself while it is being destroyed.
MRESULT SpawnOnDestroy(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY)
        bornInDestroy = WinCreateWindow(hwnd, "Recorder", "", WS_VISIBLE, 0, 0, 5, 5, hwnd,
                                        HWND_BOTTOM, 0, 0, 0);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(CoreWindowTest, ChildrenCreatedDuringDestroyGoWithTheirParent) {
    ASSERT_TRUE(WinRegisterClass(hab, "Spawn", SpawnOnDestroy, 0, 0));
    HWND w =
        WinCreateWindow(HWND_DESKTOP, "Spawn", "", WS_VISIBLE, 0, 0, 20, 20, 0, HWND_TOP, 0, 0, 0);
    ASSERT_TRUE(WinDestroyWindow(w));
    // The child born during WM_DESTROY is destroyed along with its parent.
    EXPECT_FALSE(WinIsWindow(hab, bornInDestroy));
    EXPECT_FALSE(WinIsWindow(hab, w));
}

TEST_F(CoreWindowTest, EndingTheQueueAndTheSessionDestroysWhatIsLeft) {
    HWND top = Make(HWND_DESKTOP, 0, 0, 10, 10);
    HWND child = Make(top, 0, 0, 5, 5);
    // A timer with no window is running when the queue ends. The queue must still end without
    // error.
    ASSERT_NE(WinStartTimer(hab, 0, 0, 50), 0u);
    Take();
    // Destroying the queue destroys the windows left on it, parent before child.
    ASSERT_TRUE(WinDestroyMsgQueue(hmq));
    auto log = Take(WM_DESTROY);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].hwnd, top);
    EXPECT_EQ(log[1].hwnd, child);
    EXPECT_FALSE(WinDestroyMsgQueue(hmq));
    // The queue handle is cleared here because the queue no longer exists.
    hmq = 0;
    EXPECT_FALSE(WinIsWindow(hab, top));
    ASSERT_TRUE(WinTerminate(hab));
    // Terminating twice fails, and after termination no message queue can be made.
    EXPECT_FALSE(WinTerminate(hab));
    EXPECT_EQ(WinCreateMsgQueue(hab, 0), 0u);
    // With hab 0 the error record is still read. It holds NOT_INITIALIZED from the refused
    // WinCreateMsgQueue.
    ERRINFO* info = WinGetErrorInfo(0); // no session needed
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->idError, (SEVERITY_ERROR << 16) | PMERR_NOT_INITIALIZED);
    WinFreeErrorInfo(info);
    // Freeing a null record is refused.
    EXPECT_FALSE(WinFreeErrorInfo(nullptr));
    // A new session starts afresh, with new handles.
    ASSERT_TRUE(PlxOpenHeadless(320, 200));
    HAB again = WinInitialize(0);
    ASSERT_NE(again, 0u);
    // The new session is given a handle different from the ended one.
    EXPECT_NE(again, hab);
    hab = again;
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, 0u);
    RECTL r{};
    WinQueryWindowRect(HWND_DESKTOP, &r);
    // The desktop now takes its size from the newly opened 320 by 200 display.
    EXPECT_EQ(r.xRight, 320);
    EXPECT_FALSE(WinIsWindow(hab, top));
    // Classes belong to their session.
    EXPECT_EQ(Make(HWND_DESKTOP, 0, 0, 1, 1), 0u);
    ASSERT_TRUE(WinRegisterClass(hab, "Recorder", RecorderProc, 0, 0));
    EXPECT_NE(Make(HWND_DESKTOP, 0, 0, 1, 1), 0u);
}

} // namespace
