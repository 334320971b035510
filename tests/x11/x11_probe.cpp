// The program the X11 end-to-end tests drive: one frame window "KOVA probe" whose client draws
// shapes and text, toggles a coloured box on a left click, echoes the characters typed and
// reports what it hears on standard output (one line per event, flushed at once). With
// KOVA_PROBE_SNAPSHOT=FILE it writes a PNG of the frame when its loop ends; with
// KOVA_PROBE_MENU it has a menu bar: "File" with "Red" (201), "Blue" (202) and "Exit" (203);
// with KOVA_PROBE_KEEP it refuses to close (a close still says "close").

#include "platform/display/png.h"
#include "platform/pm.h"
#include "platform/testing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Kept global so main can still capture the frame after the message loop ends.
HWND gFrame = 0;
bool gToggled = false;
bool gKeep = false;
std::string gTyped;

// Every format takes up to two longs; the flush lets a test reading the pipe see each line as soon
// as it is said.
void Say(const char* format, long a = 0, long b = 0) {
    std::printf(format, a, b);
    std::printf("\n");
    std::fflush(stdout);
}

// The box's corner (119, 79) is inclusive, matching the click test 20 <= x < 120, 20 <= y < 80
// below; typed text, once any, is drawn on a second line.
void Paint(HWND hwnd) {
    RECTL r{};
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    RECTL all{};
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, CLR_WHITE);
    // The box a left click toggles: (20, 20)-(120, 80), client coordinates.
    GpiSetColor(hps, gToggled ? CLR_RED : CLR_BLUE);
    POINTL p{20, 20};
    GpiMove(hps, &p);
    POINTL corner{119, 79};
    GpiBox(hps, DRO_OUTLINEFILL, &corner, 0, 0);
    GpiSetColor(hps, CLR_DARKGREEN);
    POINTL a{140, 20};
    GpiMove(hps, &a);
    POINTL b{240, 80};
    GpiLine(hps, &b);
    GpiSetColor(hps, CLR_BLACK);
    const char* label = "Probe \x84\x94\x81"; // a few code page 850 letters
    POINTL t{20, 100};
    GpiCharStringAt(hps, &t, static_cast<LONG>(std::string(label).size()), label);
    if (!gTyped.empty()) {
        POINTL u{20, 130};
        GpiCharStringAt(hps, &u, static_cast<LONG>(gTyped.size()), gTyped.c_str());
    }
    WinEndPaint(hps);
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_BUTTON1DOWN: {
        // Cast to SHORT so coordinates outside the window stay negative.
        const auto x = static_cast<SHORT>(MPLO(mp1));
        const auto y = static_cast<SHORT>(MPHI(mp1));
        Say("button 1 at %ld %ld", x, y);
        // A click inside the box flips its colour and repaints; every click still goes on to the
        // default procedure.
        if (x >= 20 && x < 120 && y >= 20 && y < 80) {
            gToggled = !gToggled;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON2DOWN:
        Say("button 2 at %ld %ld", static_cast<SHORT>(MPLO(mp1)), static_cast<SHORT>(MPHI(mp1)));
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON3DOWN:
        Say("button 3 at %ld %ld", static_cast<SHORT>(MPLO(mp1)), static_cast<SHORT>(MPHI(mp1)));
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_CHAR: {
        const USHORT flags = MPLO(mp1);
        const USHORT ch = MPLO(mp2);
        const USHORT vk = MPHI(mp2);
        // Key releases are ignored; each press says one "key flags" line, plus a "vk" line when a
        // virtual key is set.
        if (!(flags & KC_KEYUP)) {
            Say("key flags %ld char %ld", flags, ch);
            if (vk)
                Say("vk %ld", vk, 0);
            // Only characters typed without Ctrl or Alt and at least a space join the echoed text,
            // so Ctrl+C is reported but not shown.
            if ((flags & KC_CHAR) && !(flags & (KC_CTRL | KC_ALT)) && ch >= 0x20) {
                gTyped += static_cast<char>(ch);
                WinInvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return TRUE;
    }
    case WM_COMMAND: {
        const USHORT id = MPLO(mp1);
        Say("command %ld", id);
        // 201 makes the box red, 202 blue; 203 posts WM_QUIT, which ends the loop in main and so
        // writes any snapshot.
        if (id == 201 || id == 202) {
            gToggled = id == 201;
            WinInvalidateRect(hwnd, nullptr, FALSE);
        } else if (id == 203) {
            WinPostMsg(hwnd, WM_QUIT, 0, 0);
        }
        return 0;
    }
    // A close is always said; under KOVA_PROBE_KEEP the loop keeps running.
    case WM_CLOSE:
        Say("close");
        if (!gKeep)
            WinPostMsg(hwnd, WM_QUIT, 0, 0);
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// Appends at the end of menu; with a sub window the item opens that pull-down.
void Insert(HWND menu, USHORT id, const char* text, HWND sub = 0) {
    MENUITEM mi{MIT_END, static_cast<USHORT>(sub ? MIS_TEXT | MIS_SUBMENU : MIS_TEXT), 0, id, sub,
                0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}

// The action bar becomes the frame's FID_MENU, the File pull-down a child of the bar;
// WM_UPDATEFRAME makes the frame lay itself out around the new bar.
void AddMenuBar(HWND frame) {
    HWND bar = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0, frame,
                               HWND_TOP, FID_MENU, nullptr, nullptr);
    HWND file = WinCreateWindow(bar, WC_MENU, "~File", WS_VISIBLE, 0, 0, 0, 0, bar, HWND_BOTTOM,
                                FID_MENU, nullptr, nullptr);
    Insert(bar, 1, "~File", file);
    Insert(file, 201, "~Red");
    Insert(file, 202, "~Blue");
    Insert(file, 203, "E~xit");
    WinSendMsg(frame, WM_UPDATEFRAME, 0, 0);
}

} // namespace

int main() {
    HAB hab = WinInitialize(0);
    // Status 3 when neither the session nor, below, the frame can be made.
    if (!hab)
        return 3;
    HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "ProbeClient", ClientProc, 0, 0);
    ULONG flags =
        FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_TASKLIST;
    HWND client = 0;
    gFrame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "ProbeClient", "KOVA probe", 0, 0, 1, &client);
    if (!gFrame)
        return 3;
    WinSetWindowPos(gFrame, HWND_TOP, 100, 200, 400, 300,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    if (const char* menu = std::getenv("KOVA_PROBE_MENU"); menu && *menu)
        AddMenuBar(gFrame);
    const char* keep = std::getenv("KOVA_PROBE_KEEP");
    gKeep = keep && *keep;
    // Said only after the frame is shown and any menu added, so a test waiting for it can start
    // sending input.
    Say("ready");
    QMSG m{};
    // WinGetMsg answers false on WM_QUIT, from Exit or a close without KOVA_PROBE_KEEP.
    while (WinGetMsg(hab, &m, 0, 0, 0))
        WinDispatchMsg(hab, &m);
    int status = 0;
    // Captured before the frame is destroyed below; status 4 when capture or PNG writing fails.
    if (const char* out = std::getenv("KOVA_PROBE_SNAPSHOT"); out && *out) {
        kova::pm::display::Picture pic;
        if (!PlxCaptureWindow(gFrame, &pic) || !kova::pm::display::WritePng(out, pic))
            status = 4;
    }
    Say("end");
    WinDestroyWindow(gFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return status;
}
