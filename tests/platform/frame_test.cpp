// Frame windows: creation, layout, WinCalcFrameRect, tracking with WM_QUERYTRACKINFO limits,
// minimise/maximise/restore, close and activation.

#include "core_fixture.h"

#include "platform/display/png.h"

namespace {

using kova::pm::display::Picture;

// Style flags for a full main window: title, system menu, sizing border, both size buttons and a
// task-list entry. The layout figures below assume this set.
constexpr ULONG kMainFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;

// Holds the frame procedure returned by WinSubclassWindow, so LibraryFrameProc can chain to it.
// The dragging test also calls it directly to see the frame's defaults.
PFNWP oldFrameProc = nullptr;
// Limits that LibraryFrameProc writes into every WM_QUERYTRACKINFO reply. They are globals shared
// by the file, so the dragging test puts them back at its end.
POINTL minTrack{0, 0}, maxTrack{32767, 32767};

// As the library's frame procedure: passes everything on, then overwrites the limits.
MRESULT LibraryFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The saved procedure runs first and fills TRACKINFO's defaults, so only the two size limits
    // differ from the frame's own answer.
    MRESULT r = oldFrameProc(hwnd, msg, mp1, mp2);
    if (msg == WM_QUERYTRACKINFO) {
        auto* ti = PVOIDFROMMP<TRACKINFO>(mp2);
        ti->ptlMinTrackSize = minTrack;
        ti->ptlMaxTrackSize = maxTrack;
    }
    return r;
}

class FrameTest : public CoreTest {
protected:
    // Creates a standard frame with frame id 42 and a Recorder client, whose messages the tests
    // read back with Take. The flags are copied because WinCreateStdWindow takes them by pointer.
    HWND MakeFrame(ULONG flags, HWND* client, const char* title = "Main") {
        ULONG f = flags;
        return WinCreateStdWindow(HWND_DESKTOP, 0, &f, "Recorder", title, 0, 0, 42, client);
    }
    SWP Pos(HWND h) {
        SWP swp{};
        WinQueryWindowPos(h, &swp);
        return swp;
    }
};

TEST_F(FrameTest, NewFrameIsInvisibleAtTheOriginWithAVisibleEmptyClient) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    ASSERT_TRUE(frame && client);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
    EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
    EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 42);
    EXPECT_FALSE(WinQueryWindowULong(frame, QWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(WinQueryWindowULong(client, QWL_STYLE) & WS_VISIBLE);
    const SWP f = Pos(frame), c = Pos(client);
    // Right after creation the frame is hidden with zero width, while the client already has
    // WS_VISIBLE but an empty rectangle at (0, 0).
    EXPECT_EQ(f.cx, 0);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.cx, 0);
    EXPECT_EQ(c.cy, 0);
    // Mapping from the client to the desktop is the identity right after creation.
    POINTL p[2] = {{10, 20}, {30, 40}};
    WinMapWindowPoints(client, HWND_DESKTOP, p, 2);
    EXPECT_EQ(p[0].x, 10);
    EXPECT_EQ(p[1].y, 40);
    auto log = Take();
    ASSERT_FALSE(log.empty());
    // The first logged message must be the client's WM_CREATE. Its parameters are copied from the
    // log itself, so only the window and the message are compared.
    EXPECT_EQ(log[0], (Logged{client, WM_CREATE, log[0].mp1, log[0].mp2}));
    // A bad client class fails the whole call.
    HWND none = 1;
    ULONG fl = kMainFlags;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &fl, "Nope", "", 0, 0, 0, &none), 0u);
    // On failure the call writes zero to the client handle, overwriting the 1 it held before.
    EXPECT_EQ(none, 0u);
}

TEST_F(FrameTest, LayoutPlacesTheClientInsideBorderTitleAndMenuBar) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    // Discards the creation messages, so the log below holds only what the positioning caused.
    Take();
    ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 100, 50, 300, 200,
                                SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE));
    SWP c = Pos(client);
    // A 4-pixel border and a 20-pixel title give a client at (4, 4) that is 300 − 8 = 292 wide and
    // 200 − 8 − 20 = 172 high.
    EXPECT_EQ(c.x, 4);
    EXPECT_EQ(c.y, 4);
    EXPECT_EQ(c.cx, 292);
    EXPECT_EQ(c.cy, 200 - 8 - 20);
    auto log = Take();
    // The size comes before the move, then focus reaches the client as the frame activates.
    // WM_SIZE carries the old size (0, 0) and the new size (292, 172).
    std::vector<Logged> expected{
        {client, WM_SIZE, MP2(0, 0), MP2(292, 172)},
        {client, WM_MOVE, 0, 0},
        {client, WM_SETFOCUS, 0, MP2(TRUE, 0)},
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);

    // A menu bar takes 20 pixels below the title; WM_UPDATEFRAME and its creation re-lay out.
    HWND menu = WinCreateWindow(frame, "Recorder", "", WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP,
                                FID_MENU, 0, 0);
    ASSERT_NE(menu, 0u);
    // The menu bar takes 20 more pixels from the client, so 172 − 20 = 152.
    EXPECT_EQ(Pos(client).cy, 152);
    SWP m = Pos(menu);
    // The menu sits right under the title, so its bottom is 200 − 4 − 20 − 20 = 156.
    EXPECT_EQ(m.y, 200 - 4 - 20 - 20);
    EXPECT_EQ(m.cx, 292);
    EXPECT_EQ(m.cy, 20);
    // The first WM_UPDATEFRAME may still cause messages, so they are flushed. The second one finds
    // the layout unchanged.
    EXPECT_TRUE(WinSendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0));
    Take();
    EXPECT_TRUE(WinSendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0));
    EXPECT_TRUE(Take(WM_SIZE).empty()); // nothing changed: no WM_SIZE
    RECTL r{10, 10, 110, 60};
    // FALSE turns a client rectangle into a frame rectangle: 4 pixels are added on the left, right
    // and bottom, and 4 + 20 + 20 on top, so (10, 10, 110, 60) becomes (6, 6, 114, 104).
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, FALSE));
    EXPECT_EQ(r.xLeft, 6);
    EXPECT_EQ(r.yBottom, 6);
    EXPECT_EQ(r.xRight, 114);
    EXPECT_EQ(r.yTop, 60 + 4 + 20 + 20);
    // TRUE converts the frame rectangle back, recovering the original client rectangle.
    ASSERT_TRUE(WinCalcFrameRect(frame, &r, TRUE));
    EXPECT_EQ(r.xLeft, 10);
    EXPECT_EQ(r.yTop, 60);
    WinDestroyWindow(menu);
    // Destroying the menu bar lays the client out again at its full 172 height.
    EXPECT_EQ(Pos(client).cy, 172);

    // Dialog borders are 3 pixels; too small a frame leaves the client empty at (0, 0).
    HWND dc = 0;
    HWND dialog = MakeFrame(FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, &dc);
    WinSetWindowPos(dialog, 0, 0, 0, 100, 100, SWP_SIZE);
    // With a 3-pixel dialog border the client starts at x 3 and is 100 − 6 − 20 = 74 high.
    EXPECT_EQ(Pos(dc).x, 3);
    EXPECT_EQ(Pos(dc).cy, 100 - 6 - 20);
    // A 10 by 10 frame cannot hold the borders and the title, so the client collapses to an empty
    // rectangle at the origin.
    WinSetWindowPos(dialog, 0, 0, 0, 10, 10, SWP_SIZE);
    EXPECT_EQ(Pos(dc).x, 0);
    EXPECT_EQ(Pos(dc).cx, 0);
    // The call fails for a window that is not a frame, such as the client.
    EXPECT_FALSE(WinCalcFrameRect(client, &r, FALSE));
}

TEST_F(FrameTest, DraggingTracksWithinTheLimitsOfQueryTrackInfo) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    // With the subclass in place, WM_QUERYTRACKINFO passes through LibraryFrameProc, so the
    // 200×150 to 400×300 limits apply to the drags below.
    oldFrameProc = WinSubclassWindow(frame, LibraryFrameProc);
    minTrack = POINTL{200, 150};
    maxTrack = POINTL{400, 300};
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
    // The frame's defaults, as the frame procedure fills them.
    TRACKINFO ti{};
    // Calling the saved procedure directly bypasses the subclass and shows the frame's own answer.
    // The track rectangle starts at the frame's x of 100, and the boundary reaches the desktop's
    // right edge at 640.
    ASSERT_TRUE(oldFrameProc(frame, WM_QUERYTRACKINFO, MP2(TF_MOVE, 0), MPFROMP(&ti)));
    EXPECT_EQ(ti.cxBorder, 4);
    EXPECT_EQ(ti.ptlMinTrackSize.x, 68);
    EXPECT_EQ(ti.ptlMinTrackSize.y, 28);
    EXPECT_EQ(ti.ptlMaxTrackSize.x, 32767);
    EXPECT_EQ(ti.rclTrack.xLeft, 100);
    EXPECT_EQ(ti.rclBoundary.xRight, 640);

    // Drag the bottom-right corner (frame pixel (299, 0) = desktop (399, 100)) far inwards.
    PlxInjectPointerMove(399, 100);
    PlxInjectButton(1, TRUE);
    // The pointer moves 149 left and 150 up, which asks for 151 by 50. Both values clamp to the
    // 200 by 150 minimum, and the top edge stays fixed.
    PlxInjectPointerMove(250, 250);
    Pump();
    SWP f = Pos(frame);
    EXPECT_EQ(f.cx, 200); // stops at the minimum
    EXPECT_EQ(f.cy, 150);
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.y + f.cy, 300); // the top edge stays
    // The frame holds the capture for the whole drag and releases it with the button.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), frame);
    // From the original press this asks for about 501 by 300, so the width stops at the 400
    // maximum.
    PlxInjectPointerMove(600, 0);
    PlxInjectButton(1, FALSE);
    Pump();
    f = Pos(frame);
    EXPECT_EQ(f.cx, 400); // and at the maximum
    EXPECT_EQ(f.cy, 300);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    auto sizes = Take(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().hwnd, client);
    // The client's last WM_SIZE carries 400 − 8 = 392 by 300 − 8 − 20 = 272.
    EXPECT_EQ(sizes.back().mp2, MP2(392, 272));

    // Title drag moves without resizing; the client hears WM_MOVE.
    f = Pos(frame);
    // Fourteen pixels below the frame's top lies inside the 20-pixel title bar, and x + 100 is
    // away from its buttons.
    const LONG titleY = f.y + f.cy - 4 - 10;
    PlxInjectPointerMove(f.x + 100, titleY);
    PlxInjectButton(1, TRUE);
    PlxInjectPointerMove(f.x + 90, titleY - 30);
    PlxInjectButton(1, FALSE);
    Pump();
    SWP g = Pos(frame);
    // The frame follows the pointer by (−10, −30) and keeps its size.
    EXPECT_EQ(g.x, f.x - 10);
    EXPECT_EQ(g.y, f.y - 30);
    EXPECT_EQ(g.cx, f.cx);
    EXPECT_FALSE(Take(WM_MOVE).empty());

    // Puts the shared limits back to their starting values for any later test that subclasses with
    // LibraryFrameProc.
    minTrack = POINTL{0, 0};
    maxTrack = POINTL{32767, 32767};
}

TEST_F(FrameTest, MinimiseMaximiseRestoreNotifyTheClient) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    WinSetWindowPos(frame, HWND_TOP, 10, 20, 300, 200,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
    Take();
    // Minimising sends the client one WM_MINMAXFRAME carrying an SWP, hides the client and removes
    // the focus. The client keeps its 292 width for the restore.
    ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_MINIMIZE));
    auto log = Take(WM_MINMAXFRAME);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, client);
    EXPECT_TRUE(PVOIDFROMMP<SWP>(log[0].mp1) != nullptr);
    EXPECT_FALSE(WinIsWindowVisible(client));
    EXPECT_TRUE(Pos(frame).fl & SWP_MINIMIZE);
    EXPECT_TRUE(WinQueryWindowULong(frame, QWL_STYLE) & WS_MINIMIZED);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), 0u);
    EXPECT_EQ(Pos(client).cx, 292); // the client keeps its size
    ASSERT_TRUE(WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE));
    EXPECT_TRUE(WinIsWindowVisible(client));
    // Restore puts the frame back at its position from before the minimise and returns the focus
    // to the client.
    EXPECT_EQ(Pos(frame).x, 10);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    Take();
    // Maximise through the max button: the frame covers the desktop.
    SWP f = Pos(frame);
    // The click lands 5 pixels inside the top-right corner of the border, on the max button.
    PlxInjectClick(f.x + f.cx - 4 - 5, f.y + f.cy - 4 - 5, 1);
    Pump();
    f = Pos(frame);
    // Maximised, the frame covers the 640 by 480 desktop. The client's WM_SIZE therefore goes from
    // 292×172 to 640 − 8 by 480 − 28, which is 632×452.
    EXPECT_EQ(f.x, 0);
    EXPECT_EQ(f.cx, 640);
    EXPECT_EQ(f.cy, 480);
    EXPECT_TRUE(f.fl & SWP_MAXIMIZE);
    log = Take();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].msg, WM_MINMAXFRAME);
    EXPECT_EQ(log[1], (Logged{client, WM_SIZE, MP2(292, 172), MP2(632, 452)}));
    // Alt+F5 restores to the saved rectangle.
    PlxInjectKey(VK_F5, nullptr, PLX_ALT, TRUE);
    Pump();
    f = Pos(frame);
    EXPECT_EQ(f.x, 10);
    EXPECT_EQ(f.cx, 300);
}

TEST_F(FrameTest, CloseRequestsBecomeAPostedCloseForTheClient) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 200, 100, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
    Take();
    // Pumps the queue, then requires exactly one WM_CLOSE at the client. Take removes it, so each
    // request is counted on its own.
    auto closes = [&] {
        Pump();
        auto log = Take(WM_CLOSE);
        return log.size() == 1 && log[0].hwnd == client;
    };
    PlxInjectKey(VK_F4, nullptr, PLX_ALT, TRUE);
    EXPECT_TRUE(closes());
    // A close command from the menu and a WM_CLOSE sent straight to the frame each become a single
    // WM_CLOSE for the client.
    WinSendMsg(frame, WM_SYSCOMMAND, MP2(SC_CLOSE, 0), MP2(CMDSRC_MENU, FALSE));
    EXPECT_TRUE(closes());
    WinSendMsg(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(closes());
    // A double click on the system-menu button (frame pixel (14, 90)).
    PlxInjectClick(14, 90, 1);
    PlxInjectClick(14, 90, 1);
    EXPECT_TRUE(closes());
    EXPECT_TRUE(WinIsWindow(hab, frame)); // the layer never destroys a frame itself
}

TEST_F(FrameTest, ActiveTitleBarStandsOutAndPressesActivate) {
    HWND c1 = 0, c2 = 0;
    HWND f1 = MakeFrame(kMainFlags, &c1, "One");
    HWND f2 = MakeFrame(kMainFlags, &c2, "Two");
    WinSetWindowPos(f1, HWND_TOP, 0, 0, 200, 100, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    // f2 is activated last, so f1 starts out as the inactive frame.
    WinSetWindowPos(f2, HWND_TOP, 300, 0, 200, 100, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
    Picture one, two;
    ASSERT_TRUE(PlxCaptureWindow(f1, &one));
    ASSERT_TRUE(PlxCaptureWindow(f2, &two));
    // Title bar at rows 76..95, right of the system-menu button: pixel (30, 78) is plain title.
    EXPECT_EQ(one.At(30, 78), 0x808080u);
    // The same title pixel differs between the inactive f1 and the active f2.
    EXPECT_EQ(two.At(30, 78), 0x000080u);
    EXPECT_EQ(one.At(0, 50), 0xFFFFFFu); // raised border: light outer edge on the left
    // The right edge is the dark side of the raised border.
    EXPECT_EQ(one.At(199, 50), 0x404040u);
    // A press in the inactive frame's client activates it first, focus to its client.
    PlxInjectClick(100, 30, 1);
    Pump();
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f1);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c1);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), f1);
    ASSERT_TRUE(PlxCaptureWindow(f1, &one));
    EXPECT_EQ(one.At(30, 78), 0x000080u);
    // Destroying the active frame activates the next one.
    WinDestroyWindow(f1);
    // Destroying the active frame passes activation to the remaining frame and focus to its
    // client.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), f2);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), c2);
    // The frame's text is its title; the desktop picture shows the frame.
    char title[8];
    WinQueryWindowText(f2, sizeof title, title);
    EXPECT_STREQ(title, "Two");
    Picture desk;
    ASSERT_TRUE(PlxCaptureDesktop(&desk));
    // Desktop x 330 is f2's x of 300 plus the 30 used for the title pixel above.
    EXPECT_EQ(desk.At(330, 78), 0x000080u);
}

TEST_F(FrameTest, ShowingAFrameErasesItsClientBeforeThePaint) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 200, 100, SWP_SIZE | SWP_MOVE);
    // Logging of every message is turned on so erase and paint are recorded, and it is switched
    // off again at the end.
    LogAll() = true;
    Take();
    WinShowWindow(frame, TRUE);
    Pump();
    std::vector<ULONG> seen;
    for (auto& l : Take())
        if (l.hwnd == client && (l.msg == WM_ERASEBACKGROUND || l.msg == WM_PAINT))
            seen.push_back(l.msg);
    // The client must be erased before it is painted, and each of the two must happen exactly
    // once.
    EXPECT_EQ(seen, (std::vector<ULONG>{WM_ERASEBACKGROUND, WM_PAINT}));
    LogAll() = false;
}

TEST_F(FrameTest, KeyboardMoveAndSizeStepByEightAndEscapeRestores) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 200, 100,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
    // SC_MOVE starts keyboard tracking, and each arrow moves the frame 8 pixels. Two rights and an
    // up give (116, 108), and Enter ends the tracking.
    WinSendMsg(frame, WM_SYSCOMMAND, MP2(SC_MOVE, 0), 0);
    PlxInjectKey(VK_RIGHT, nullptr, 0, TRUE);
    PlxInjectKey(VK_RIGHT, nullptr, 0, TRUE);
    PlxInjectKey(VK_UP, nullptr, 0, TRUE);
    PlxInjectKey(VK_NEWLINE, nullptr, 0, TRUE);
    Pump();
    EXPECT_EQ(Pos(frame).x, 116);
    EXPECT_EQ(Pos(frame).y, 108);
    EXPECT_TRUE(Take(WM_CHAR).empty()); // tracking keys never reach the program
    // SC_SIZE then grows the width by 8 to 208. Escape undoes that size but keeps the earlier
    // move.
    WinSendMsg(frame, WM_SYSCOMMAND, MP2(SC_SIZE, 0), 0);
    PlxInjectKey(VK_RIGHT, nullptr, 0, TRUE);
    Pump();
    EXPECT_EQ(Pos(frame).cx, 208);
    PlxInjectKey(VK_ESC, nullptr, 0, TRUE);
    Pump();
    EXPECT_EQ(Pos(frame).cx, 200);
    EXPECT_EQ(Pos(frame).x, 116);
}

// Folds each pixel's four bytes, lowest first, into the hash in FNV-1a fashion, xoring in the byte
// and then multiplying. Any pixel change in the capture is therefore very likely to change the
// sum.
uint64_t Fnv(const Picture& p) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t px : p.pixels)
        for (int i = 0; i < 4; ++i) {
            h ^= (px >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

// The frame's own drawing (no title text, so no font takes part) against its reviewed checksum;
// a mismatch leaves the actual picture in the working folder for review.
TEST_F(FrameTest, FramePartsMatchTheirReviewedPicture) {
    struct Case {
        ULONG flags;
        bool active;
        uint64_t sum;
    } cases[] = {
        {kMainFlags, true, 0x139bb61031c90b23ull},
        {kMainFlags, false, 0xc8b9719af4b4aa23ull},
        {FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, true, 0x7a287f72a8a4c853ull},
    };
    int n = 0;
    for (const Case& c : cases) {
        HWND client = 0;
        // An empty title keeps fonts out of the picture, so the sums depend only on how the frame
        // draws itself.
        HWND frame = MakeFrame(c.flags, &client, "");
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 120, 80,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW | (c.active ? SWP_ACTIVATE : 0));
        Pump();
        Picture pic;
        ASSERT_TRUE(PlxCaptureWindow(frame, &pic));
        const uint64_t sum = Fnv(pic);
        // A mismatch writes frame_parts_<n>.png and records a failure but does not stop, so every
        // case is checked and each one gets its own file.
        if (sum != c.sum) {
            const std::string name = "frame_parts_" + std::to_string(n) + ".png";
            kova::pm::display::WritePng(name, pic);
            ADD_FAILURE() << "case " << n << ": checksum " << std::hex << sum << ", picture in "
                          << name;
        }
        WinDestroyWindow(frame);
        ++n;
    }
}

TEST_F(FrameTest, SystemMenuSendsSystemCommandsToTheFrame) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    WinSetWindowPos(frame, HWND_TOP, 0, 100, 200, 100,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
    Take();
    // A click on the button opens the menu below it, holding the capture but not the focus.
    PlxInjectClick(14, 190, 1);
    Pump();
    const HWND popup = WinQueryCapture(HWND_DESKTOP);
    ASSERT_NE(popup, 0u);
    EXPECT_NE(popup, frame);
    // Opening the menu moves only the capture to the popup, while the frame stays active and the
    // client keeps the focus.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame);
    SWP m = Pos(popup);
    // The popup opens at the client's left edge, x 4, with its top right under the title at 200 −
    // 4 − 20 = 176.
    EXPECT_EQ(m.x, 4);
    EXPECT_EQ(m.y + m.cy, 200 - 4 - 20);
    // Items from the top, 20 pixels each: Restore, Move, Size, Minimize, ...
    PlxInjectClick(m.x + 30, m.y + m.cy - 2 - 3 * 20 - 10, 1);
    Pump();
    // Choosing an item destroys the popup, releases the capture and minimises the frame, and the
    // program hears no WM_COMMAND.
    EXPECT_FALSE(WinIsWindow(hab, popup));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_TRUE(Pos(frame).fl & SWP_MINIMIZE);
    EXPECT_TRUE(Take(WM_COMMAND).empty()); // no menu notification reaches the program
    WinSetWindowPos(frame, 0, 0, 0, 0, 0, SWP_RESTORE);
    // Keyboard: Alt+Space opens, arrows skip disabled entries, Enter chooses, Esc closes.
    PlxInjectKey(VK_SPACE, " ", PLX_ALT, TRUE);
    Pump();
    ASSERT_NE(WinQueryCapture(HWND_DESKTOP), 0u);
    PlxInjectKey(VK_ESC, nullptr, 0, TRUE);
    Pump();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    PlxInjectKey(VK_SPACE, " ", PLX_ALT, TRUE);
    PlxInjectKey(VK_UP, nullptr, 0, TRUE); // from nothing upwards: Close, the last entry
    PlxInjectKey(VK_NEWLINE, nullptr, 0, TRUE);
    Pump();
    auto log = Take(WM_CLOSE);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].hwnd, client);
    // Keys used inside the menu are consumed and never reach the client as WM_CHAR.
    EXPECT_TRUE(Take(WM_CHAR).empty());
    // A press outside closes it without a command; destroying the frame closes it too.
    PlxInjectClick(14, 190, 1);
    // Advancing the clock keeps the later press on the same button from forming a double click
    // with this one, which would close the frame.
    PlxAdvanceClock(1000);
    PlxInjectClick(400, 400, 1);
    Pump();
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
    EXPECT_TRUE(Take(WM_CLOSE).empty());
    PlxInjectClick(14, 190, 1);
    Pump();
    const HWND again = WinQueryCapture(HWND_DESKTOP);
    ASSERT_NE(again, 0u);
    WinDestroyWindow(frame);
    // Destroying the frame also destroys its open system menu and releases the capture.
    EXPECT_FALSE(WinIsWindow(hab, again));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), 0u);
}

TEST_F(FrameTest, TitleDoubleClickMaximisesAndBordersShowSizingPointers) {
    HWND client = 0;
    HWND frame = MakeFrame(kMainFlags, &client);
    WinSetWindowPos(frame, HWND_TOP, 50, 50, 200, 100,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    Pump();
    // Probes in desktop coordinates for the frame at (50, 50), 200 by 100. In order: left edge,
    // bottom edge, bottom-left corner, top-right corner, top-left corner, and the inside of the
    // title bar.
    const struct {
        LONG x, y;
        ULONG shape;
    } probes[] = {
        {50, 100, SPTR_SIZEWE},    {150, 50, SPTR_SIZENS},   {50, 50, SPTR_SIZENESW},
        {249, 149, SPTR_SIZENESW}, {50, 149, SPTR_SIZENWSE}, {150, 140, SPTR_ARROW},
    };
    for (const auto& p : probes) {
        PlxInjectPointerMove(p.x, p.y);
        Pump();
        EXPECT_EQ(PlxPointerShape(), p.shape) << p.x << "," << p.y;
    }
    // Two quick clicks on the title maximise the frame to the full 640 width.
    PlxInjectClick(150, 140, 1);
    PlxInjectClick(150, 140, 1);
    Pump();
    EXPECT_TRUE(Pos(frame).fl & SWP_MAXIMIZE);
    EXPECT_EQ(Pos(frame).cx, 640);
    // The clock advance separates the two double clicks, so the next pair is not taken as
    // continuing the first.
    PlxAdvanceClock(1000);
    // The maximised title bar lies 4 + 10 below the desktop's 480-pixel top.
    const LONG titleY = 480 - 4 - 10;
    PlxInjectClick(300, titleY, 1);
    PlxInjectClick(300, titleY, 1);
    Pump();
    // A second double click on the title restores the saved rectangle, 200 wide at x 50.
    EXPECT_FALSE(Pos(frame).fl & SWP_MAXIMIZE);
    EXPECT_EQ(Pos(frame).x, 50);
    EXPECT_EQ(Pos(frame).cx, 200);
}

} // namespace
