#ifndef KOVA_DISPLAY_BACKEND_H
#define KOVA_DISPLAY_BACKEND_H

// The display backend: the only place where the window system meets a real or simulated screen.
// The core keeps the window tree, composes each top-level window's tree into one picture and
// hands that picture to the backend as a surface; the backend shows surfaces, delivers input
// events, keeps the clock, sets the pointer shape and rings the bell.
//
// Coordinates: everything crossing this interface uses the window system's own convention,
// origin at the bottom-left pixel of the screen (or of a surface), y upwards, rectangles
// half-open. A backend with top-left coordinates converts on its side.

#include "platform/core/surface.h"
#include "platform/display/picture.h"
#include "platform/pm_base.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kova::pm::display {

// A backend's handle of a surface; 0 is "none". Never reused by one backend.
using SurfaceId = uint32_t;

enum class SurfaceKind : uint8_t {
    Desktop,   // the desktop window's own picture, always below everything (headless shows it;
               // a windowed backend may ignore it)
    Frame,     // a normal top-level window the system may decorate, move and close
    Unmanaged, // menus, popups and tips: never decorated, never moved by the system
};

// Modifier bits of Event::modifiers.
constexpr ULONG kModShift = 0x1;
constexpr ULONG kModCtrl = 0x2;
constexpr ULONG kModAlt = 0x4;

enum class EventType : uint8_t {
    PointerMoved,   // pos
    ButtonPressed,  // pos, button
    ButtonReleased, // pos, button
    Wheel,          // pos, wheel
    KeyPressed,     // key, text, modifiers, scan, repeat
    KeyReleased,    // key, text, modifiers, scan
    CloseRequested, // surface
    SurfaceMoved,   // surface, pos = new bottom-left corner in screen coordinates
    SurfaceResized, // surface, size
    Exposed,        // surface, area (surface coordinates)
    FocusIn,        // surface
    FocusOut,       // surface
};

struct Event {
    EventType type = EventType::PointerMoved;
    SurfaceId surface = 0; // the surface concerned, 0 when the backend does not know one
    POINTL pos{};          // pointer events: the pointer in screen coordinates (y upwards)
    SIZEL size{};
    RECTL area{};
    LONG button = 0; // 1 left, 2 right, 3 middle
    LONG wheel = 0;  // +1 per notch away from the user, -1 towards
    // Keys: the virtual-key code (VK_* of pm_win.h, 0 when the key only types a character),
    // the characters typed (code page 850 bytes, NUL-terminated, empty for none), the modifier
    // keys held down before this event (kMod*), a hardware scan code (0 if unknown) and whether
    // the press is an auto-repeat. The key code names the key, not its shifted meaning:
    // Shift+Tab is VK_TAB with kModShift and text "\t"; Enter is VK_NEWLINE with "\r".
    // Modifier keys themselves arrive as VK_SHIFT, VK_CTRL, VK_ALT presses and releases.
    ULONG key = 0;
    char text[8] = {};
    ULONG modifiers = 0;
    ULONG scan = 0;
    bool repeat = false;
    uint64_t time = 0; // the backend's clock (ms) when the event arrived
};

// A DosBeep as heard by the backend.
struct BeepRecord {
    ULONG frequency = 0;
    ULONG duration = 0;
};

enum class WaitResult : uint8_t {
    Event,  // `event` holds the next event
    Wakeup, // the deadline was reached, or the idle hook acted: re-examine the queues
    Idle,   // nothing can ever arrive: no deadline on headless with nothing injected and an idle
            // hook that did nothing, or the hook said End. The caller ends its loop (WM_QUIT)
            // rather than hang.
};

constexpr uint64_t kNoDeadline = UINT64_MAX;

// What an idle hook did (see IdleHook).
enum class IdleAnswer : uint8_t {
    Nothing, // nothing to do now: the backend waits as usual (a virtual clock jumps to the
             // deadline)
    Acted,   // injected events, posted messages or moved the clock: the caller re-examines
    End,     // no more input will ever come: the wait answers Idle, now and at every later wait
};

// Called when the backend is about to wait because no event is queued and the deadline has not
// come: the script runner and the test hooks feed input (or run checks) here, each time the
// program waits for input. `deadline` is the wait's deadline (kNoDeadline: none).
using IdleHook = std::function<IdleAnswer(uint64_t deadline)>;

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* Name() const = 0;

    // Screen size in pixels and resolution in dots per inch (both axes).
    virtual SIZEL ScreenSize() const = 0;
    virtual LONG Resolution() const = 0;

    // Surfaces start hidden, at `rect` (screen coordinates). Sizes are clamped to at least 0.
    virtual SurfaceId CreateSurface(SurfaceKind kind, const RECTL& rect) = 0;
    // Unknown ids are ignored by every surface call.
    virtual void DestroySurface(SurfaceId id) = 0;
    virtual void ShowSurface(SurfaceId id) = 0;
    virtual void HideSurface(SurfaceId id) = 0;
    // Moves the bottom-left corner to (x, y), screen coordinates.
    virtual void MoveSurface(SurfaceId id, LONG x, LONG y) = 0;
    // Keeps the bottom-left corner; the surface's pixels are kept where they still fit and the
    // rest reads as black until presented.
    virtual void ResizeSurface(SurfaceId id, LONG cx, LONG cy) = 0;
    // Above every other surface (below none), resp. directly above the desktop.
    virtual void RaiseSurface(SurfaceId id) = 0;
    virtual void LowerSurface(SurfaceId id) = 0;
    // Shows the half-open rectangle `area` (surface coordinates) of `picture`, the surface's
    // composed pixels (core/surface.h layout). The backend copies what it needs before
    // returning; `picture` may be any size (only the overlap with the surface counts).
    virtual void Present(SurfaceId id, const WindowSurface& picture, const RECTL& area) = 0;
    // Pixels kept for the surface (its size, core/surface.h layout) for the core to draw the
    // top-level window's tree straight into, and to present with Present(id, that picture,
    // area): the window then needs no buffer of its own. What is drawn is kept from call to
    // call while the surface keeps its size, and shows only once presented. The pointer is
    // valid until the next call on this backend. An empty picture when the backend keeps none
    // it can offer.
    virtual WindowSurface SurfacePicture(SurfaceId) { return {}; }
    // Window title in code page 850.
    virtual void SetTitle(SurfaceId id, const char* title) = 0;
    // Whether the desktop surface is shown at all. A windowed backend whose root window stands
    // in for the desktop answers false, and the core then keeps no desktop picture.
    virtual bool ShowsDesktop() const { return true; }

    // SPTR_* id of pm_win.h (1 arrow, 2 text, 3 wait, 4 move, 5..8 sizing), 0 hides the pointer.
    // Takes effect before the call returns.
    virtual void SetPointerShape(ULONG sptr) = 0;
    virtual ULONG PointerShape() const = 0;

    // Returns at once; headless keeps a log.
    virtual void Beep(ULONG frequency, ULONG duration) = 0;

    // Milliseconds of a monotonic clock (real or virtual), starting near 0 at Open.
    virtual uint64_t Now() const = 0;
    virtual bool IsVirtualClock() const = 0;

    // Takes the next event without waiting; false when none is queued.
    virtual bool PollEvent(Event& event) = 0;
    // Waits for the next event until the clock reaches `deadline` (kNoDeadline: no limit).
    // With no event queued it first calls the idle hook; a virtual clock then jumps straight to
    // the deadline instead of sleeping.
    virtual WaitResult WaitEvent(Event& event, uint64_t deadline) = 0;

    // Queues an event as if the system had sent it (test hooks and scripts, every backend).
    // The time stamp is set by the backend.
    virtual void Inject(const Event& event) = 0;

    // Moves a virtual clock forward by `ms` (false on a real clock).
    virtual bool AdvanceClock(uint64_t ms) = 0;

    // The whole screen as shown (surfaces composited in z-order); false if the backend cannot
    // read its screen back.
    virtual bool CaptureScreen(Picture& picture) const = 0;

    virtual const std::vector<BeepRecord>& BeepLog() const = 0;

    // The clipboard's text, code page 850. Kept in memory here (headless); a windowed backend
    // shares it with the other programs of the screen.
    virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }
    virtual std::string ClipboardText() { return clipboard_; }

    void SetIdleHook(IdleHook hook) { idleHook_ = std::move(hook); }
    bool HasIdleHook() const { return static_cast<bool>(idleHook_); }

protected:
    IdleAnswer RunIdleHook(uint64_t deadline) {
        if (!idleHook_)
            return IdleAnswer::Nothing;
        IdleHook hook = idleHook_; // the hook may replace or remove itself
        return hook(deadline);
    }

private:
    IdleHook idleHook_;
    std::string clipboard_;
};

// The process's display, chosen by KOVA_DISPLAY (headless | x11; default x11), sized by
// KOVA_SCREEN=WxH (default 1024x768), KOVA_DPI (default 96), with KOVA_CLOCK=virtual for a
// virtual clock on headless. Opens it on the first call and answers the same one afterwards.
// When it cannot be opened: nullptr, `error` (if given) gets a message naming
// KOVA_DISPLAY=headless, and the same message is written to standard error once. When
// KOVA_SCRIPT names a file, the script runner is attached to the display opened here.
Backend* OpenDisplay(std::string* error = nullptr);

// The open display, or nullptr.
Backend* ActiveDisplay();

// Closes and forgets the open display (a later OpenDisplay opens a new one).
void CloseDisplay();

// Opens a specific backend regardless of the environment (tests). Replaces any open display.
struct DisplayOptions {
    std::string kind = "headless";
    SIZEL screen{1024, 768};
    LONG dpi = 96;
    bool virtualClock = true;
};
Backend* OpenDisplayWith(const DisplayOptions& options, std::string* error = nullptr);

// Reads the environment into options; false with `error` set for a malformed value.
bool DisplayOptionsFromEnvironment(DisplayOptions& options, std::string* error);

// KOVA_DPI as dots per inch (10 to 2400) into `dpi`, which stays as it is when the variable is
// unset or empty; false with `error` set (and `dpi` unchanged) for any other value.
bool DpiFromEnvironment(LONG& dpi, std::string* error);

} // namespace kova::pm::display

#endif
