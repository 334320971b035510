#ifndef KOVA_PLATFORM_CORE_WM_H
#define KOVA_PLATFORM_CORE_WM_H

// The window manager's own state, shared by the core's sources (not part of the public API).
// Windows live in one table keyed by handle; everything else refers to windows by handle and
// looks them up again after every call into a window procedure, because a procedure may destroy
// any window.

#include "platform/core/rect.h"
#include "platform/display/backend.h"
#include "platform/pm.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kova::pm::core {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDesktopColor = 0x3A6E8C; // the screen behind every window
// Pixels of a transparent window that nothing has drawn on yet: the composition shows what lies
// beneath. Drawing writes 0x00RRGGBB, which clears the marker.
constexpr uint32_t kTransparent = 0xFF000000u;
constexpr size_t kMaxBufferPixels = size_t(1) << 26; // larger windows keep no pixels

struct ClassInfo {
    std::string name;
    ULONG predefined = 0; // WC_* number, 0 for a registered class
    PFNWP proc = nullptr;
    ULONG style = 0;
};

struct FrameState {
    ULONG fcf = 0;
    bool maximized = false;
    bool minimized = false;
    RECTL restore{}; // parent coordinates, half-open
    HWND focusMemory = 0;
    // Tracking (moving and sizing by dragging or keys).
    bool tracking = false;
    bool keyboardTracking = false;
    ULONG trackFlags = 0;
    TRACKINFO info{};
    POINTL trackStart{};
    RECTL trackStartRect{}; // desktop coordinates
    // A frame button held down (SC_* of the button), 0 when none.
    ULONG pressedButton = 0;
    bool buttonInside = false;
    bool decorDirty = true;
};

struct Window {
    HWND hwnd = 0;
    HWND parent = 0;
    HWND owner = 0;
    USHORT id = 0;
    ClassInfo cls;
    PFNWP proc = nullptr;
    ULONG style = 0;
    std::string text;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    std::vector<HWND> children; // z-order, top first
    std::vector<RECTL> update;  // update region as a list of rectangles
    bool paintPeeked = false;
    int inPaint = 0;
    bool needErase = false;
    std::map<ULONG, std::string> presParams;
    // The desktop's picture, or a top-level's buffer where the backend offers no picture of its
    // surface: cx * cy, row 0 = top row. Child windows draw into their top-level's buffer.
    std::vector<uint32_t> pixels;
    bool destroying = false;
    bool isDesktop = false;
    bool transparent = false; // shows what lies beneath where it has not drawn
    RECTL ink{};              // a transparent child: where it has drawn over what lies beneath
    bool hitTransparent = false;
    std::unique_ptr<FrameState> frame;
    // Top-level windows: the backend surface and the damaged area still to present.
    display::SurfaceId surface = 0;
    bool surfaceShown = false;
    bool damaged = false;
    RECTL damage{};
    bool pictureReady = false;      // the backend's picture holds what was drawn
    std::vector<uint32_t> composed; // a transparent top-level as shown (undrawn = white)
};

struct InputMsg {
    QMSG msg{};
    uint8_t modsAfter = 0; // kMod* state once this message is taken
    USHORT vk = 0;         // key or button whose state this message changes (0 none)
    bool down = false;
};

struct Timer {
    HWND hwnd = 0;
    ULONG id = 0;
    ULONG interval = 0;
    uint64_t due = 0;
};

struct Session {
    bool initialized = false;
    HAB hab = 0;
    HMQ hmq = 0;
    display::Backend* backend = nullptr;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    HWND desktop = 0;
    std::map<std::string, ClassInfo> classes;
    std::deque<QMSG> posted;
    std::deque<InputMsg> input;
    std::vector<Timer> timers;
    HWND focus = 0;
    HWND capture = 0;
    HWND active = 0; // active top-level window
    // Key state as of the last input message taken (indexed by VK_*), toggles for lock keys.
    uint8_t keyDown[256] = {};
    uint8_t keyToggled[256] = {};
    uint8_t modifiers = 0; // display::kMod* of the backend, as of the latest event
    POINTL pointer{};
    HPOINTER pointerShape = 0;
    uint64_t setPointerCount = 0;
    std::vector<uint64_t> mouseMoveMarks; // setPointerCount at each WM_MOUSEMOVE delivery
    POINTL msgPos{};                      // pointer position of the message being processed
    // Double clicks.
    LONG lastPressButton = 0;
    HWND lastPressTarget = 0;
    uint64_t lastPressTime = 0;
    POINTL lastPressPos{};
    bool lastPressWasDouble = false;
    // The paint space handed out by WinBeginPaint for each window in WM_PAINT.
    std::unordered_map<HPS, HWND> paintSpaces;
    std::vector<std::pair<HPS, HWND>> getSpaces; // spaces of WinGetPS, for Terminate
    LONG (*menuBarHeight)(HWND menu, LONG width) = nullptr;
    bool inTerminate = false;
    // The last two windows looked up (messages mostly go to the same window many times in a row,
    // and drawing asks for a window and its parent in turn); cleared whenever a window is removed.
    struct Recent {
        HWND hwnd = 0;
        Window* window = nullptr;
    };
    Recent recent[2];
    void ForgetRecent() { recent[0] = recent[1] = Recent{}; }
    bool flushNeeded = false;
    HWND keyboardGrab = 0;
    bool (*frameKeyHook)(HWND, USHORT, USHORT, USHORT) = nullptr;
    HWND modal = 0; // some surface is damaged or some frame must redraw its parts
};

Session& S();

// Lookup: the live window for a handle (HWND_DESKTOP = the desktop), or nullptr.
Window* Find(HWND hwnd);
// Same, recording PMERR_INVALID_HWND with the call's name on failure.
Window* FindOrFail(HWND hwnd, const char* call);
HWND Resolve(HWND hwnd); // HWND_DESKTOP -> the desktop's real handle
bool HasQueue();

// Geometry.
POINTL DesktopOrigin(const Window* w);
RECTL DesktopRect(const Window* w);
bool IsShowing(const Window* w);
bool IsEnabledChain(const Window* w);
Window* TopLevelOf(Window* w); // the desktop child containing w (w itself), nullptr for desktop
bool IsDescendant(const Window* w, HWND ancestor); // w is ancestor or inside it
bool IsFrame(const Window* w);

// Windows (window.cpp).
void ResizeBuffer(Window* w);
void SetGeometry(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, bool move, bool size);
void DestroyAllWindows();
void SyncSurfaceOrder();
HWND HitTestDesktop(LONG x, LONG y);
void (*PredefinedWheel(ULONG number))(HWND, LONG);
void UpdateSurfaceVisibility(Window* top);

// Messages (queue.cpp).
MRESULT Send(HWND hwnd, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0);
bool Post(HWND hwnd, ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0);
void DropMessagesFor(HWND hwnd);
void DropTimersFor(HWND hwnd);
void ProcessBackendEvent(const display::Event& e);
uint64_t Now();
void Activate(HWND top, bool giveFocus);
void FocusLeaving(Window* w); // hwnd is hidden or destroyed: move focus and capture out
void SetFocusInternal(HWND hwnd);

// The one buffer of each top-level window (buffer.cpp).
void SubtractRect(const RECTL& r, const RECTL& cut, std::vector<RECTL>& out);
WindowSurface TopPicture(Window* top); // the desktop's or a top-level's pixels, may be empty
void ResetTopPicture(Window* top);     // its pixels were lost: they read white again
// What of w can be seen (w coordinates): inside every ancestor, not under a showing opaque
// sibling above w or above an ancestor and, with clipChildren, not under w's opaque children.
void VisibleRegion(Window* w, bool clipChildren, std::vector<RECTL>& out);
// w's part of its top-level's buffer (w's size, stride of the buffer); false without pixels.
bool WindowView(Window* w, WindowSurface& view);
void FillVisible(Window* w, const RECTL& r, uint32_t color, bool clipChildren = true);
// r of w lost its pixels: they read white and w and its windows there are painted again.
void ExposeArea(Window* w, const RECTL& r);
void ExposeInParent(Window* w, const RECTL& rectInParent);

// Painting and presenting (paint.cpp).
void InvalidateWindow(Window* w, const RECTL* r, bool descendants, bool syncPaint = true);
void ValidateAll(Window* w);
void DamageWindow(Window* w, const RECTL& area); // window coordinates
void DamageWhole(Window* w);
void FlushDisplay();
HWND NextPaintWindow(bool forPeek);
void PaintSync(HWND hwnd);
MRESULT DeliverPaint(HWND hwnd); // WM_PAINT through the current procedure, erase first
void ComposeWindow(Window* w, std::vector<uint32_t>& out); // w's size, w and descendants

// Frames (frame.cpp).
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void LayoutFrame(HWND frame); // geometry, then WM_SIZE/WM_MOVE to what changed, then repaint
void LayoutFrameGeometry(Window* frame, std::vector<std::pair<HWND, SIZEL>>& sizeChanges);
void PaintFrameDecor(Window* frame);
void FrameActivationChanged(HWND frame);
bool FrameSystemKey(const display::Event& e);
bool FrameTrackKey(const display::Event& e);
void FrameMinMax(HWND frame, ULONG swpFlag);
void FrameClose(HWND frame);
LONG FrameBorder(const FrameState& f);

// The frame's system menu (sysmenu.cpp).
HWND OpenSystemMenu(HWND frame, const RECTL& buttonInDesktop);
HWND SystemMenuWindow();
void CloseSystemMenuOf(HWND frame);
bool NeverActivates(const Window* w); // menus and the system menu

} // namespace kova::pm::core

#endif
