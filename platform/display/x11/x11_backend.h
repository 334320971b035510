#ifndef KOVA_X11_X11_BACKEND_H
#define KOVA_X11_X11_BACKEND_H

// The display on an X server (Xlib): one X window per top-level surface. Frames are ordinary
// top-level windows that ask the window manager for no decorations (the layer draws its own);
// menus and popups are override-redirect windows. Present sends pixels with XShmPutImage when
// the server offers shared memory, else XPutImage. Nothing here needs a window manager.
//
// This header keeps Xlib out of its includers: X resources are held as plain integers.

#include "platform/display/backend.h"
#include "platform/display/x11/x11_input_method.h"

#include <bitset>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace kova::pm::display {

struct X11Options {
    // nullptr or empty: the DISPLAY environment variable.
    const char* displayName = nullptr;
    LONG dpi = 96;
    bool virtualClock = false;
    // Use the shared-memory extension when the server offers it.
    bool sharedMemory = true;
};

class X11Backend final : public Backend {
public:
    // nullptr with `error` set when the server cannot be reached.
    static std::unique_ptr<X11Backend> Open(const X11Options& options, std::string* error);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    const char* Name() const override { return "x11"; }
    SIZEL ScreenSize() const override { return screen_; }
    LONG Resolution() const override { return dpi_; }

    SurfaceId CreateSurface(SurfaceKind kind, const RECTL& rect) override;
    void DestroySurface(SurfaceId id) override;
    void ShowSurface(SurfaceId id) override;
    void HideSurface(SurfaceId id) override;
    void MoveSurface(SurfaceId id, LONG x, LONG y) override;
    void ResizeSurface(SurfaceId id, LONG cx, LONG cy) override;
    void RaiseSurface(SurfaceId id) override;
    void LowerSurface(SurfaceId id) override;
    void Present(SurfaceId id, const WindowSurface& picture, const RECTL& area) override;
    void SetTitle(SurfaceId id, const char* title) override;
    WindowSurface SurfacePicture(SurfaceId id) override;
    bool ShowsDesktop() const override { return false; } // the root window stands in

    void SetPointerShape(ULONG sptr) override;
    ULONG PointerShape() const override { return pointerShape_; }

    void Beep(ULONG frequency, ULONG duration) override;

    uint64_t Now() const override;
    bool IsVirtualClock() const override { return virtualClock_; }

    bool PollEvent(Event& event) override;
    WaitResult WaitEvent(Event& event, uint64_t deadline) override;
    void Inject(const Event& event) override;
    bool AdvanceClock(uint64_t ms) override;

    // The root window read back through the server (what the screen shows).
    bool CaptureScreen(Picture& picture) const override;
    const std::vector<BeepRecord>& BeepLog() const override { return beeps_; }

    // The CLIPBOARD selection: owned by this program after SetClipboardText (offered as
    // UTF8_STRING, STRING and TEXT, see x11_clipboard.h for the size limit); ClipboardText asks
    // the owner, waiting at most a second, when another program owns it (texts sent in pieces
    // included, five seconds at most). Characters code page 850 lacks arrive as '?', with the
    // refusal beep.
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override;

    // Inspection for tests and benchmarks.
    _XDisplay* XDisplay() const { return dpy_; }
    // The X window of a surface, 0 when unknown, the desktop (which has none) or destroyed by
    // another program and not made anew yet.
    unsigned long XWindowOf(SurfaceId id) const;
    bool UsesSharedMemory() const { return shm_; }
    // Whether keys go through an input method (dead keys and compose sequences work); opens the
    // method now if no key has done so yet.
    bool ComposesKeys() { return inputMethod_.EnsureOpen(); }
    // Whether the input method was opened (or tried) yet: it waits for the first key.
    bool InputMethodTried() const { return inputMethod_.Tried(); }
    // X protocol errors seen by this process since it started (they are traced, never fatal).
    static unsigned long ErrorCount();
    // Reads a surface's pixels back from its X window (row 0 at the top); false when unknown.
    bool CaptureSurface(SurfaceId id, Picture& picture) const;

private:
    struct Surface;
    X11Backend() = default;
    bool Init(const X11Options& options, std::string* error);
    Surface* Find(SurfaceId id);
    Surface* FindWindow(unsigned long window);
    // The surface's X window with its fixed properties (not mapped, title not set).
    void MakeWindow(Surface& s);
    void ApplyTitle(Surface& s);
    // Gives surfaces whose window another program destroyed a new one (see DestroyNotify);
    // false when none had lost it.
    bool RestoreLostWindows();
    // The next event that needs no sleep, lost windows made anew once none is left; false when
    // sleeping is all that is left to do.
    bool TakeReadyEvent(Event& event);
    // Sleeps until the server may have said something or `timeoutMs` passed (-1: no limit);
    // true at once when events came in since the caller last looked. False on a failed poll.
    bool SleepOnConnection(int timeoutMs);
    void ApplyGeometry(Surface& s);
    void SetFocusTo(Surface& s);
    void HandFocusOn();
    void ReleaseImage(Surface& s);
    bool EnsureImage(Surface& s);
    void FinishShm();
    // Converts X events until one means something to the layer; false when none is queued.
    bool Translate();
    bool TranslateOne(void* xevent);
    void AnswerSelectionRequest(void* xevent);
    bool ReadInPieces(unsigned long property, std::string& bytes);
    void Stamp(Event& event) const;
    unsigned long Cursor(ULONG sptr);
    // The cursor of a shape if it was made already, else 0.
    unsigned long MadeCursor(ULONG sptr) const;
    unsigned long HourglassCursor();

    _XDisplay* dpy_ = nullptr;
    int screenNumber_ = 0;
    unsigned long root_ = 0;
    unsigned long helper_ = 0; // unmapped window that owns and receives selections
    void* gc_ = nullptr;
    void* visual_ = nullptr;
    int depth_ = 0;
    bool directPixels_ = false; // the visual is 0x00RRGGBB in 32-bit host order
    bool shm_ = false;
    bool shmPending_ = false; // an XShmPutImage the server may still be reading
    int shmEventBase_ = 0;
    SIZEL screen_{};
    LONG dpi_ = 96;
    bool virtualClock_ = false;
    uint64_t virtualNow_ = 0;
    uint64_t startMs_ = 0;
    std::vector<std::unique_ptr<Surface>> surfaces_;
    SurfaceId nextId_ = 1;
    std::deque<Event> events_;
    std::vector<BeepRecord> beeps_;
    ULONG pointerShape_ = 1;
    unsigned long cursors_[9] = {};
    unsigned long blankCursor_ = 0;
    bool cursorPending_ = false; // windows made without their pointer shape
    unsigned long focused_ = 0;  // our X window that has the input focus, 0 when none
    uint64_t raiseCount_ = 0;
    unsigned long lastTime_ = 0; // server time of the last input event
    bool ended_ = false;
    std::bitset<256> keysDown_; // keycodes held, to tell auto-repeat from a new press
    x11::InputMethod inputMethod_;
    std::string clipboard_;
    bool ownsClipboard_ = false;
    unsigned long clipboardSince_ = 0; // server time the clipboard was taken
    std::string className_;
    std::string instanceName_;
    // Atoms.
    unsigned long aProtocols_ = 0, aDelete_ = 0, aPing_ = 0, aNetName_ = 0, aUtf8_ = 0, aMotif_ = 0,
                  aClipboard_ = 0, aTargets_ = 0, aString_ = 0, aText_ = 0, aProperty_ = 0,
                  aPid_ = 0, aType_ = 0, aTypeNormal_ = 0, aTypeMenu_ = 0, aIncr_ = 0,
                  aTimestamp_ = 0;
};

} // namespace kova::pm::display

#endif
