/*
 * Provides a display backend over Xlib. Each layer surface, in bottom-up screen coordinates, gets
 * its own top-level X window. Pictures reach a window in one of three ways: through a
 * shared-memory image, through an XImage header laid over the caller's pixels, or by converting
 * each pixel. X events are translated into the layer's Event queue. Open runs Init, which opens
 * the display, checks whether the visual stores 0x00RRGGBB words as they are, and interns the
 * atoms every later call relies on. WaitEvent drives input: it sets a pending pointer shape, hands
 * out translated events, runs the idle hook, sleeps on the connection and remakes windows that
 * other programs destroyed. The clipboard is served and read through a hidden input-only helper
 * window, and an optional virtual clock replaces real time for stamps and deadlines.
 */
#include "platform/display/x11/x11_backend.h"

#include "platform/core/trace.h"
#include "platform/display/x11/x11_clipboard.h"
#include "platform/display/x11/x11_text.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

// Xlib's event names collide with the layer's event types.
constexpr int kXFocusIn = FocusIn;
constexpr int kXFocusOut = FocusOut;
#undef FocusIn
#undef FocusOut

namespace kova::pm::display {

namespace {

// Counts every X protocol error in the process. EnsureImage compares the count before and after a
// round trip to learn whether one request failed.
std::atomic<unsigned long> gErrors{0};

// Returning rather than exiting keeps Xlib running after a protocol error. The error text is
// looked up only when the "x11" trace is on.
int OnXError(Display* dpy, XErrorEvent* e) {
    ++gErrors;
    if (TraceEnabled("x11")) {
        char text[256] = {};
        XGetErrorText(dpy, e->error_code, text, sizeof text);
        Trace("x11", "X error: %s (request %u.%u, resource 0x%lx, serial %lu)", text,
              unsigned(e->request_code), unsigned(e->minor_code), e->resourceid, e->serial);
    }
    return 0; // recorded, never fatal
}

int OnXIOError(Display*) {
    // Xlib ends the process after this handler; say why in the program's own words.
    std::fprintf(stderr, "KOVA: the connection to the X11 display was lost\n");
    return 0;
}

// Milliseconds from CLOCK_MONOTONIC, which changes to the wall clock do not move. It serves the
// timeouts and the real clock's origin.
uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

LONG Clamp0(LONG v) {
    return v > 0 ? v : 0;
}

// X windows cannot be empty; a surface of size 0 keeps a 1x1 window that is never mapped.
// Sizes travel as 16 bits.
unsigned XSize(LONG v) {
    // For example, 0 or -5 gives 1 and 40000 gives 32767.
    return v > 0 ? static_cast<unsigned>(std::min<LONG>(v, 32767)) : 1u;
}

// Only Shift, Control and Mod1 reach the layer, with Mod1 taken as Alt; lock and other modifier
// bits are dropped.
ULONG Modifiers(unsigned state) {
    ULONG m = 0;
    if (state & ShiftMask)
        m |= kModShift;
    if (state & ControlMask)
        m |= kModCtrl;
    if (state & Mod1Mask)
        m |= kModAlt;
    return m;
}

// Counts the trailing zero bits: 0xFF00 gives 8, and a zero mask gives 0.
int ShiftOf(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Counts the set bits: 0xFF00 gives 8 and 0xF800 gives 5.
int BitsOf(unsigned long mask) {
    int n = 0;
    for (; mask; mask >>= 1)
        n += static_cast<int>(mask & 1);
    return n;
}

// 8-bit channel value placed into a visual's channel mask.
unsigned long Channel(uint32_t v8, unsigned long mask) {
    // Scales by shifting. For the 5-bit mask 0xF800, v8 200 becomes 200>>3 = 25 and then 25<<11 =
    // 0xC800. A mask wider than 8 bits gets the value in its top bits, with zeros below.
    const int bits = BitsOf(mask);
    if (bits == 0)
        return 0;
    const unsigned long v = bits >= 8 ? (static_cast<unsigned long>(v8) << (bits - 8))
                                      : (static_cast<unsigned long>(v8) >> (8 - bits));
    return (v << ShiftOf(mask)) & mask;
}

// Reverses Channel. Wide channels keep their top 8 bits, and narrow ones are stretched to 0..255:
// in 5 bits, 31 gives 255 and 16 gives 16*255/31 = 131.
uint32_t Channel8(unsigned long pixel, unsigned long mask) {
    const int bits = BitsOf(mask);
    if (bits == 0)
        return 0;
    const unsigned long v = (pixel & mask) >> ShiftOf(mask);
    if (bits >= 8)
        return static_cast<uint32_t>(v >> (bits - 8));
    return static_cast<uint32_t>(v * 255u / ((1u << bits) - 1u));
}

// An XImage header over pixels in 0x00RRGGBB words (no copy).
void DescribeDirect(XImage& img, uint32_t* pixels, LONG width, LONG height, LONG stride,
                    int depth) {
    // Nothing is copied: data points at the caller's buffer. The stride is counted in pixels, so
    // bytes_per_line is stride*4. XInitImage sets up the image's access routines from these
    // fields, which describe the 0x00RRGGBB layout that Init checked the server shares.
    img = XImage{};
    img.width = static_cast<int>(width);
    img.height = static_cast<int>(height);
    img.format = ZPixmap;
    img.data = reinterpret_cast<char*>(pixels);
    img.byte_order = LSBFirst;
    img.bitmap_unit = 32;
    img.bitmap_bit_order = LSBFirst;
    img.bitmap_pad = 32;
    img.depth = depth;
    img.bytes_per_line = static_cast<int>(stride * 4);
    img.bits_per_pixel = 32;
    img.red_mask = 0xFF0000;
    img.green_mask = 0x00FF00;
    img.blue_mask = 0x0000FF;
    XInitImage(&img);
}

// The first byte in memory of the number 1 is 1 only when the low byte is stored first.
bool HostIsLittleEndian() {
    const uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

} // namespace

// One per layer surface. The desktop surface never gets a window, and any other surface has win 0
// after another program destroyed its window. rect grows upward, so the X top edge of a window is
// screen height minus yTop.
struct X11Backend::Surface {
    SurfaceId id = 0;
    SurfaceKind kind = SurfaceKind::Frame;
    ::Window win = 0;
    ::Window parent = 0;
    RECTL rect{}; // layer screen coordinates, half-open
    bool visible = false;
    // Follows MapNotify and UnmapNotify from the server, whereas visible is what the layer asked
    // for. Focus is set directly only on a mapped window.
    bool mapped = false;
    // Set when a frame should take the keyboard as soon as its MapNotify arrives, because the
    // server refuses focus on a window that is not viewable.
    bool wantFocus = false;
    unsigned long configureSerial = 0; // serial of our last geometry request
    uint64_t raised = 0;               // when last raised or shown (for handing the focus on)
    XImage* image = nullptr;           // shared-memory image of the surface's size
    unsigned long wholePutSerial = 0;  // serial of the last put that covered the whole window
    XShmSegmentInfo shm{};
    std::string title; // code page 850, kept for a window made anew
    LONG Width() const { return rect.xRight - rect.xLeft; }
    LONG Height() const { return rect.yTop - rect.yBottom; }
    // Another program destroyed its window; it gets a new one at the next wait (see WaitEvent).
    bool Lost() const { return kind != SurfaceKind::Desktop && win == 0; }
};

// Returns null when Init fails, with the reason in `error`. Init fails only before the display is
// open, so the destructor of the half-made backend frees nothing.
std::unique_ptr<X11Backend> X11Backend::Open(const X11Options& options, std::string* error) {
    std::unique_ptr<X11Backend> b(new X11Backend());
    if (!b->Init(options, error))
        return nullptr;
    return b;
}

unsigned long X11Backend::ErrorCount() {
    return gErrors.load();
}

bool X11Backend::Init(const X11Options& options, std::string* error) {
    // Xlib's error handlers belong to the whole process, so they are installed once for every
    // backend. The display name comes from the option when it is non-empty, and otherwise from
    // DISPLAY.
    static bool handlersInstalled = false;
    if (!handlersInstalled) {
        XSetErrorHandler(OnXError);
        XSetIOErrorHandler(OnXIOError);
        handlersInstalled = true;
    }
    const char* name =
        options.displayName && *options.displayName ? options.displayName : std::getenv("DISPLAY");
    if (!name || !*name) {
        if (error)
            *error = "KOVA: cannot open the X11 display (DISPLAY is not set); set "
                     "KOVA_DISPLAY=headless to run without a display";
        return false;
    }
    dpy_ = XOpenDisplay(name);
    if (!dpy_) {
        if (error)
            *error = std::string("KOVA: cannot open the X11 display \"") + name +
                     "\"; set KOVA_DISPLAY=headless to run without a display";
        return false;
    }
    // Only the default screen is used. screen_.cy is the height behind every flip between the
    // layer's bottom-up and X's top-down coordinates.
    screenNumber_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screenNumber_);
    screen_ = {DisplayWidth(dpy_, screenNumber_), DisplayHeight(dpy_, screenNumber_)};
    dpi_ = options.dpi;
    virtualClock_ = options.virtualClock;
    startMs_ = MonotonicMs();

    Visual* visual = DefaultVisual(dpy_, screenNumber_);
    visual_ = visual;
    depth_ = DefaultDepth(dpy_, screenNumber_);
    int bpp = 0;
    int count = 0;
    // bpp ends as the bits per pixel the server stores for pixmaps of the default depth, and stays
    // 0 if no format lists that depth.
    if (XPixmapFormatValues* formats = XListPixmapFormats(dpy_, &count)) {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == depth_)
                bpp = formats[i].bits_per_pixel;
        XFree(formats);
    }
    // Direct pixels mean the layer's 0x00RRGGBB words can go to the server unchanged. This needs a
    // TrueColor visual of depth 24 or 32, stored in 32-bit units, with exactly these masks, and a
    // server byte order equal to the host's so that the bytes in memory line up. Otherwise Present
    // converts each pixel.
    directPixels_ = visual->c_class == TrueColor && (depth_ == 24 || depth_ == 32) && bpp == 32 &&
                    visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                    visual->blue_mask == 0xFF &&
                    (ImageByteOrder(dpy_) == LSBFirst) == HostIsLittleEndian();
    // Shared memory is offered only with direct pixels, because the shared image is drawn into as
    // it is. Any failure in EnsureImage can still turn it off later.
    shm_ = options.sharedMemory && directPixels_ && XShmQueryExtension(dpy_);
    // shmEventBase_ + ShmCompletion is the event type the server sends once it has finished
    // reading a shared put.
    shmEventBase_ = shm_ ? XShmGetEventBase(dpy_) : 0;

    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_NET_WM_PING",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_MOTIF_WM_HINTS",
                           "CLIPBOARD",
                           "TARGETS",
                           "STRING",
                           "TEXT",
                           "KOVA_SELECTION",
                           "_NET_WM_PID",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                           "INCR",
                           "TIMESTAMP"};
    // All in one round trip.
    Atom atoms[std::size(names)] = {};
    // With only_if_exists False, every name gets an atom, created if the server lacks it. The
    // slots must follow the names one by one; the static_assert checks only that their counts
    // agree.
    XInternAtoms(dpy_, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
    unsigned long* slots[] = {&aProtocols_, &aDelete_,    &aPing_,    &aNetName_,    &aUtf8_,
                              &aMotif_,     &aClipboard_, &aTargets_, &aString_,     &aText_,
                              &aProperty_,  &aPid_,       &aType_,    &aTypeNormal_, &aTypeMenu_,
                              &aIncr_,      &aTimestamp_};
    static_assert(std::size(slots) == std::size(names));
    for (size_t i = 0; i < std::size(names); ++i)
        *slots[i] = atoms[i];

    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    attrs.override_redirect = True;
    // The helper is an off-screen, input-only, override-redirect window that is never mapped. It
    // owns the clipboard and receives conversions, and PropertyChangeMask lets ReadInPieces see
    // each piece arrive.
    helper_ = XCreateWindow(dpy_, root_, -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWEventMask | CWOverrideRedirect, &attrs);
    // One GC made on the root serves every put, which fits windows of the default screen and
    // depth.
    gc_ = XCreateGC(dpy_, root_, 0, nullptr);

    // program_invocation_short_name is the GNU program name without directories. The class name is
    // the same with its first letter upper-cased, so "editor" gives "Editor".
    const char* program = program_invocation_short_name;
    instanceName_ = program && *program ? program : "kova";
    className_ = instanceName_;
    className_[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className_[0])));

    // Repeated keys come as presses only, so the layer sees one release per key.
    Bool supported = False;
    // `supported` is not checked. Where detectable auto-repeat is missing, repeats still arrive as
    // release and press pairs.
    XkbSetDetectableAutoRepeat(dpy_, True, &supported);
    inputMethod_.Prepare(dpy_); // opened by the first key: see x11_input_method.h
    // The flush sends the helper window and the keyboard setting before the first wait.
    XFlush(dpy_);
    Trace("x11", "opened \"%s\": screen %ldx%ld depth %d, %s pixels, shared memory %s", name,
          (long)screen_.cx, (long)screen_.cy, depth_, directPixels_ ? "direct" : "converted",
          shm_ ? "offered" : "not used");
    return true;
}

// Teardown order matters. The input method closes first, any shared put is waited out, and each
// image is released before its window is destroyed. The cursors, GC and helper go next, and the
// display is closed last because every earlier call needs it.
X11Backend::~X11Backend() {
    if (!dpy_)
        return;
    inputMethod_.Close();
    FinishShm();
    for (auto& s : surfaces_) {
        ReleaseImage(*s);
        if (s->win)
            XDestroyWindow(dpy_, s->win);
    }
    for (unsigned long c : cursors_)
        if (c)
            XFreeCursor(dpy_, c);
    if (blankCursor_)
        XFreeCursor(dpy_, blankCursor_);
    if (gc_)
        XFreeGC(dpy_, static_cast<GC>(gc_));
    if (helper_)
        XDestroyWindow(dpy_, helper_);
    XCloseDisplay(dpy_);
}

// A linear search. Ids come from nextId_, which this code only increases.
X11Backend::Surface* X11Backend::Find(SurfaceId id) {
    for (auto& s : surfaces_)
        if (s->id == id)
            return s.get();
    return nullptr;
}

// Window 0 is refused up front because lost surfaces hold win 0 and must never match an event.
X11Backend::Surface* X11Backend::FindWindow(unsigned long window) {
    if (!window)
        return nullptr;
    for (auto& s : surfaces_)
        if (s->win == window)
            return s.get();
    return nullptr;
}

// Returns 0 for an unknown id, for the desktop, and for a lost surface.
unsigned long X11Backend::XWindowOf(SurfaceId id) const {
    for (const auto& s : surfaces_)
        if (s->id == id)
            return s->win;
    return 0;
}

SurfaceId X11Backend::CreateSurface(SurfaceKind kind, const RECTL& rect) {
    auto s = std::make_unique<Surface>();
    s->id = nextId_++;
    s->kind = kind;
    // Negative extents are clamped to 0, so rect is never inverted: a rect from (10,10) to (5,20)
    // keeps its left and bottom edges and becomes 0 wide and 10 high.
    s->rect = {rect.xLeft, rect.yBottom, rect.xLeft + Clamp0(rect.xRight - rect.xLeft),
               rect.yBottom + Clamp0(rect.yTop - rect.yBottom)};
    const SurfaceId id = s->id;
    // The desktop is the server's own root window; the layer's desktop picture stays unshown.
    if (kind != SurfaceKind::Desktop)
        MakeWindow(*s);
    surfaces_.push_back(std::move(s));
    return id;
}

// Serves both new surfaces and RestoreLostWindows. It neither maps the window, sets its title nor
// restacks it; callers do that. Each call replaces s.win and resets the parent to the root.
void X11Backend::MakeWindow(Surface& s) {
    const SurfaceKind kind = s.kind;
    s.parent = root_;
    XSetWindowAttributes a{};
    // Without a background the server clears nothing on exposure, so old contents stay until the
    // layer presents again.
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.bit_gravity = SouthWestGravity; // a resize keeps the bottom-left pixels, as the layer does
    // Override-redirect takes unmanaged surfaces past the window manager: they are neither moved
    // nor decorated by it.
    a.override_redirect = kind == SurfaceKind::Unmanaged ? True : False;
    a.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask;
    // Making the first pointer shape loads the cursor theme (a library and its files), which the
    // first frame need not wait for: a window made before that gets its shape once the program
    // first waits for input (see WaitEvent).
    a.cursor = MadeCursor(pointerShape_);
    if (!a.cursor)
        cursorPending_ = true;
    // Converts to top-down: a surface whose yTop is 700 sits at X y 68 on a 768-high screen.
    const LONG x = s.rect.xLeft;
    const LONG y = screen_.cy - s.rect.yTop;
    // Taking NextRequest before the create lets TranslateOne drop ConfigureNotify events older
    // than this geometry.
    s.configureSerial = NextRequest(dpy_);
    s.win = XCreateWindow(dpy_, root_, static_cast<int>(x), static_cast<int>(y), XSize(s.Width()),
                          XSize(s.Height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect |
                              CWEventMask | (a.cursor ? CWCursor : 0),
                          &a);

    XClassHint cls{};
    cls.res_name = instanceName_.data();
    cls.res_class = className_.data();
    XSetClassHint(dpy_, s.win, &cls);
    // TranslateOne answers both protocols: delete becomes CloseRequested, and ping is sent back to
    // the root.
    Atom protocols[] = {aDelete_, aPing_};
    XSetWMProtocols(dpy_, s.win, protocols, 2);
    const long pid = static_cast<long>(getpid());
    XChangeProperty(dpy_, s.win, aPid_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // Every kind other than Frame, which here means Unmanaged, is typed as a popup menu.
    const Atom type = kind == SurfaceKind::Frame ? aTypeNormal_ : aTypeMenu_;
    XChangeProperty(dpy_, s.win, aType_, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (kind == SurfaceKind::Frame) {
        // flags = decorations given, decorations = none: the frame draws its own.
        const long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(dpy_, s.win, aMotif_, aMotif_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
        XSizeHints size{};
        // Position and size are flagged as user-given so that a window manager keeps them rather
        // than placing the window itself.
        size.flags = USPosition | USSize | PPosition | PSize;
        size.x = static_cast<int>(x);
        size.y = static_cast<int>(y);
        size.width = static_cast<int>(XSize(s.Width()));
        size.height = static_cast<int>(XSize(s.Height()));
        XSetWMNormalHints(dpy_, s.win, &size);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(dpy_, s.win, &hints);
    }
    Trace("x11", "surface %u: window 0x%lx (%s) at (%ld,%ld) %ldx%ld", s.id, s.win,
          kind == SurfaceKind::Frame ? "frame" : "unmanaged", (long)s.rect.xLeft,
          (long)s.rect.yBottom, (long)s.Width(), (long)s.Height());
}

// Unknown ids are ignored. The image is released while the window still exists, and the flush
// sends the destroy before the surface, and with it the window id, is forgotten. Focus moves on
// only if this window held it.
void X11Backend::DestroySurface(SurfaceId id) {
    auto it = std::find_if(surfaces_.begin(), surfaces_.end(),
                           [id](const std::unique_ptr<Surface>& s) { return s->id == id; });
    if (it == surfaces_.end())
        return;
    Surface& s = **it;
    ReleaseImage(s);
    const bool hadFocus = s.win && focused_ == s.win;
    if (s.win) {
        XDestroyWindow(dpy_, s.win);
        XFlush(dpy_);
    }
    surfaces_.erase(it);
    if (hadFocus)
        HandFocusOn();
}

void X11Backend::HandFocusOn() {
    // The server would give the keyboard to the root window: the frame raised last takes it.
    focused_ = 0;
    Surface* best = nullptr;
    for (auto& o : surfaces_)
        if (o->kind == SurfaceKind::Frame && o->visible && o->Width() > 0 && o->Height() > 0 &&
            (!best || o->raised > best->raised))
            best = o.get();
    if (best)
        SetFocusTo(*best);
    XFlush(dpy_);
}

// The raise count grows here, so a newly shown surface counts as the topmost for focus and
// restacking. A surface shown while empty becomes visible but stays unmapped until ApplyGeometry
// gives it a size.
void X11Backend::ShowSurface(SurfaceId id) {
    Surface* s = Find(id);
    if (!s || s->kind == SurfaceKind::Desktop || s->visible)
        return;
    s->visible = true;
    s->raised = ++raiseCount_;
    if (s->Lost())
        return; // mapped when its window is made anew
    if (s->Width() > 0 && s->Height() > 0) {
        XMapWindow(dpy_, s->win);
        // Without a window manager nobody else gives a frame the keyboard.
        if (s->kind == SurfaceKind::Frame && !focused_)
            s->wantFocus = true;
    }
    XFlush(dpy_);
}

void X11Backend::HideSurface(SurfaceId id) {
    Surface* s = Find(id);
    if (!s || s->kind == SurfaceKind::Desktop || !s->visible)
        return;
    s->visible = false;
    s->wantFocus = false;
    if (s->Lost())
        return;
    // Withdrawing a frame also tells a window manager to forget it; unmanaged windows are only
    // unmapped.
    if (s->kind == SurfaceKind::Frame)
        XWithdrawWindow(dpy_, s->win, screenNumber_);
    else
        XUnmapWindow(dpy_, s->win);
    if (focused_ == s->win)
        HandFocusOn();
    XFlush(dpy_);
}

// Lost surfaces are skipped, and their next window takes rect when it is made. The serial recorded
// first lets TranslateOne drop the server's notices of earlier geometry.
void X11Backend::ApplyGeometry(Surface& s) {
    if (!s.win)
        return;
    s.configureSerial = NextRequest(dpy_);
    XMoveResizeWindow(dpy_, s.win, static_cast<int>(s.rect.xLeft),
                      static_cast<int>(screen_.cy - s.rect.yTop), XSize(s.Width()),
                      XSize(s.Height()));
    // A surface that became empty is unmapped; one that stopped being empty comes back.
    if (s.visible) {
        if (s.Width() > 0 && s.Height() > 0)
            XMapWindow(dpy_, s.win);
        else
            XUnmapWindow(dpy_, s.win);
    }
    XFlush(dpy_);
}

// Keeps the size. An unchanged position returns before any request, so configureSerial is left
// alone.
void X11Backend::MoveSurface(SurfaceId id, LONG x, LONG y) {
    Surface* s = Find(id);
    if (!s || (s->rect.xLeft == x && s->rect.yBottom == y))
        return;
    const LONG cx = s->Width();
    const LONG cy = s->Height();
    s->rect = {x, y, x + cx, y + cy};
    ApplyGeometry(*s);
}

// Keeps the left and bottom edges. The shared image no longer fits, so it is released, and
// EnsureImage makes one of the new size at the next put.
void X11Backend::ResizeSurface(SurfaceId id, LONG cx, LONG cy) {
    Surface* s = Find(id);
    if (!s)
        return;
    cx = Clamp0(cx);
    cy = Clamp0(cy);
    if (cx == s->Width() && cy == s->Height())
        return;
    s->rect.xRight = s->rect.xLeft + cx;
    s->rect.yTop = s->rect.yBottom + cy;
    ReleaseImage(*s);
    ApplyGeometry(*s);
}

// Raising a visible frame also gives it the keyboard; unmanaged surfaces are only restacked. The
// raised order is recorded even for lost surfaces.
void X11Backend::RaiseSurface(SurfaceId id) {
    Surface* s = Find(id);
    if (!s || s->kind == SurfaceKind::Desktop)
        return;
    s->raised = ++raiseCount_;
    if (s->Lost())
        return; // stacked by this order when its window is made anew
    XRaiseWindow(dpy_, s->win);
    if (s->kind == SurfaceKind::Frame && s->visible)
        SetFocusTo(*s);
    XFlush(dpy_);
}

// raised is left as it was, so HandFocusOn and RestoreLostWindows still rank a lowered surface by
// when it was last raised or shown.
void X11Backend::LowerSurface(SurfaceId id) {
    Surface* s = Find(id);
    if (!s || !s->win)
        return;
    XLowerWindow(dpy_, s->win);
    XFlush(dpy_);
}

// The server refuses focus on an unmapped window, so the request waits in wantFocus until
// MapNotify. focused_ itself changes only when FocusIn arrives.
void X11Backend::SetFocusTo(Surface& s) {
    if (focused_ == s.win)
        return;
    if (s.mapped)
        XSetInputFocus(dpy_, s.win, RevertToParent, CurrentTime);
    else
        s.wantFocus = true;
}

// Order matters. A put still reading the segment is waited out, and the server detaches with XSync
// confirming it before shmdt unmaps the segment here. data is cleared so that XDestroyImage frees
// only the header.
void X11Backend::ReleaseImage(Surface& s) {
    if (!s.image)
        return;
    FinishShm();
    XShmDetach(dpy_, &s.shm);
    XSync(dpy_, False);
    shmdt(s.shm.shmaddr);
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
    s.shm = XShmSegmentInfo{};
}

bool X11Backend::EnsureImage(Surface& s) {
    // The image is as wide as the core's drawing buffers' rows (puts take the window's part).
    const LONG w = BufferStride(s.Width());
    const LONG h = s.Height();
    if (s.image && s.image->width == w && s.image->height == h)
        return true;
    ReleaseImage(s);
    XImage* img =
        XShmCreateImage(dpy_, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap,
                        nullptr, &s.shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!img) {
        shm_ = false;
        return false;
    }
    const size_t bytes = static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(h);
    s.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s.shm.shmid < 0) {
        Trace("x11", "shared memory unavailable (%s): sending pixels through the socket",
              std::strerror(errno));
        XDestroyImage(img);
        s.shm = XShmSegmentInfo{};
        shm_ = false;
        return false;
    }
    s.shm.shmaddr = static_cast<char*>(shmat(s.shm.shmid, nullptr, 0));
    // shmat reports failure as (void*)-1, not as null.
    if (s.shm.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(s.shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(img);
        s.shm = XShmSegmentInfo{};
        shm_ = false;
        return false;
    }
    img->data = s.shm.shmaddr;
    s.shm.readOnly = False;
    // Attach errors arrive asynchronously. XSync forces them in, and a change in the error count
    // shows that the attach failed.
    const unsigned long before = ErrorCount();
    XShmAttach(dpy_, &s.shm);
    XSync(dpy_, False);
    // Marked for removal now, so the segment goes with the last detach even after a crash.
    shmctl(s.shm.shmid, IPC_RMID, nullptr);
    if (ErrorCount() != before) {
        // A server on another machine cannot attach: fall back for good.
        Trace("x11", "the server refused the shared segment: sending pixels through the socket");
        shmdt(s.shm.shmaddr);
        img->data = nullptr;
        XDestroyImage(img);
        s.shm = XShmSegmentInfo{};
        shm_ = false;
        return false;
    }
    s.image = img;
    return true;
}

void X11Backend::FinishShm() {
    // The server says when it has read the segment; only a put that failed (its window went
    // away) sends no word, and then a round trip settles it.
    const int completion = shmEventBase_ + ShmCompletion;
    // Waits at most 250 ms. Sleeping on the connection lets an arriving completion end the wait
    // early.
    const uint64_t until = MonotonicMs() + 250;
    while (shmPending_) {
        XEvent ev;
        if (XCheckTypedEvent(dpy_, completion, &ev)) {
            shmPending_ = false;
            break;
        }
        const uint64_t now = MonotonicMs();
        if (now >= until) {
            XSync(dpy_, False);
            shmPending_ = false;
            break;
        }
        SleepOnConnection(static_cast<int>(until - now));
    }
}

// Returns an empty WindowSurface whenever the layer must draw into its own buffer instead. The
// stride is in pixels, bytes_per_line / 4, and the image can be wider than the surface.
WindowSurface X11Backend::SurfacePicture(SurfaceId id) {
    // Only the shared image of the server's own pixel layout can be drawn into as it is.
    Surface* s = Find(id);
    if (!s || !s->win || !shm_ || !directPixels_ || s->Width() <= 0 || s->Height() <= 0 ||
        !EnsureImage(*s) || s->image->bits_per_pixel != 32 || s->image->bytes_per_line % 4 != 0)
        return {};
    FinishShm(); // the server may still be reading the previous put
    return WindowSurface{reinterpret_cast<uint32_t*>(s->image->data), s->Width(), s->Height(),
                         s->image->bytes_per_line / 4};
}

// `area` counts rows from the bottom and is clipped to both the window and the picture. Example:
// with window and picture both 200x100 and area (10,20)-(50,60), w = h = 40 and srcRow = dstRow =
// 100 - 60 = 40, so X rows 40..79 are put.
void X11Backend::Present(SurfaceId id, const WindowSurface& picture, const RECTL& area) {
    Surface* s = Find(id);
    if (!s || !s->win || !picture.pixels)
        return;
    const LONG sw = s->Width();
    const LONG sh = s->Height();
    const LONG x0 = std::max<LONG>(area.xLeft, 0);
    const LONG y0 = std::max<LONG>(area.yBottom, 0);
    const LONG x1 = std::min({area.xRight, sw, picture.width});
    const LONG y1 = std::min({area.yTop, sh, picture.height});
    if (x0 >= x1 || y0 >= y1)
        return;
    const LONG w = x1 - x0;
    const LONG h = y1 - y0;
    // Top rows of the area in the picture and in the window (both count rows from the top).
    const LONG srcRow = picture.height - y1;
    const LONG dstRow = sh - y1;
    GC gc = static_cast<GC>(gc_);
    // A put covering the whole window records its serial, so Expose events the server made before
    // it are dropped.
    if (w == sw && h == sh)
        s->wholePutSerial = NextRequest(dpy_);
    if (shm_ && EnsureImage(*s)) {
        FinishShm();
        // When the layer drew straight into the shared image, obtained through SurfacePicture, the
        // pixels are already in place and nothing is copied.
        const bool own = reinterpret_cast<const char*>(picture.pixels) == s->image->data;
        for (LONG r = 0; r < h && !own; ++r)
            std::memcpy(s->image->data +
                            static_cast<size_t>(dstRow + r) *
                                static_cast<size_t>(s->image->bytes_per_line) +
                            static_cast<size_t>(x0) * 4u,
                        picture.pixels + static_cast<ptrdiff_t>(srcRow + r) * picture.stride + x0,
                        static_cast<size_t>(w) * 4u);
        // send_event True asks for a ShmCompletion, which FinishShm waits for before the segment
        // is written or freed again.
        XShmPutImage(dpy_, s->win, gc, s->image, static_cast<int>(x0), static_cast<int>(dstRow),
                     static_cast<int>(x0), static_cast<int>(dstRow), static_cast<unsigned>(w),
                     static_cast<unsigned>(h), True);
        shmPending_ = true;
    } else if (directPixels_) {
        // The header covers the whole picture, and XPutImage picks the area through its source
        // offsets, so nothing is copied here.
        XImage img;
        DescribeDirect(img, picture.pixels, picture.width, picture.height, picture.stride, depth_);
        XPutImage(dpy_, s->win, gc, &img, static_cast<int>(x0), static_cast<int>(srcRow),
                  static_cast<int>(x0), static_cast<int>(dstRow), static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
    } else {
        // A temporary image of just the area is filled pixel by pixel, with each channel scaled
        // into the visual's masks. XDestroyImage frees its malloc'd data along with the header.
        auto* visual = static_cast<Visual*>(visual_);
        XImage* img = XCreateImage(dpy_, visual, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        if (!img)
            return;
        img->data = static_cast<char*>(
            std::malloc(static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(h)));
        if (!img->data) {
            XDestroyImage(img);
            return;
        }
        for (LONG r = 0; r < h; ++r) {
            const uint32_t* src =
                picture.pixels + static_cast<ptrdiff_t>(srcRow + r) * picture.stride + x0;
            for (LONG c = 0; c < w; ++c) {
                const uint32_t p = src[c];
                XPutPixel(img, static_cast<int>(c), static_cast<int>(r),
                          Channel((p >> 16) & 0xFF, visual->red_mask) |
                              Channel((p >> 8) & 0xFF, visual->green_mask) |
                              Channel(p & 0xFF, visual->blue_mask));
            }
        }
        XPutImage(dpy_, s->win, gc, img, 0, 0, static_cast<int>(x0), static_cast<int>(dstRow),
                  static_cast<unsigned>(w), static_cast<unsigned>(h));
        XDestroyImage(img);
    }
    XFlush(dpy_);
}

void X11Backend::SetTitle(SurfaceId id, const char* title) {
    Surface* s = Find(id);
    if (!s)
        return;
    // The title is kept even while the window is lost, so that RestoreLostWindows can set it
    // again. A null title becomes empty.
    s->title = title ? title : "";
    ApplyTitle(*s);
}

void X11Backend::ApplyTitle(Surface& s) {
    if (!s.win)
        return;
    // Both WM_NAME (Latin-1 STRING) and _NET_WM_NAME (UTF-8) are set, so window managers reading
    // either one show the same text.
    const std::string latin1 = x11::Cp850ToLatin1(s.title);
    const std::string utf8 = x11::Cp850ToUtf8(s.title);
    XChangeProperty(dpy_, s.win, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
    XChangeProperty(dpy_, s.win, aNetName_, aUtf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    XFlush(dpy_);
}

unsigned long X11Backend::MadeCursor(ULONG sptr) const {
    // Only looks at cursors already made and never creates one, so it may return 0. MakeWindow
    // then leaves the cursor out and sets cursorPending_. Unknown shapes fall back to 1, the
    // arrow.
    if (sptr == 0)
        return blankCursor_;
    return cursors_[sptr < std::size(cursors_) ? sptr : 1];
}

unsigned long X11Backend::Cursor(ULONG sptr) {
    // Shape 0 is a blank cursor: a 1x1 zero bitmap used as its own mask, so no pixel shows.
    if (sptr == 0) {
        if (!blankCursor_) {
            const char bits[1] = {0};
            Pixmap p = XCreateBitmapFromData(dpy_, root_, bits, 1, 1);
            XColor black{};
            blankCursor_ = XCreatePixmapCursor(dpy_, p, p, &black, &black, 0, 0);
            XFreePixmap(dpy_, p);
        }
        return blankCursor_;
    }
    // Out-of-range shapes become 1 here too. Each shape is created on first use and cached in
    // cursors_ until the destructor frees it.
    if (sptr >= std::size(cursors_))
        sptr = 1;
    static constexpr unsigned kShapes[9] = {
        XC_left_ptr,            // (unused)
        XC_left_ptr,            // arrow
        XC_xterm,               // text I-beam
        XC_watch,               // wait (drawn here instead)
        XC_fleur,               // move
        XC_bottom_right_corner, // north-west / south-east
        XC_bottom_left_corner,  // north-east / south-west
        XC_sb_h_double_arrow,   // west-east
        XC_sb_v_double_arrow,   // north-south
    };
    if (!cursors_[sptr]) {
        if (sptr == 3)
            cursors_[sptr] = HourglassCursor(); // the font's watch shows blank on some servers
        else
            cursors_[sptr] = XCreateFontCursor(dpy_, kShapes[sptr]);
    }
    return cursors_[sptr];
}

unsigned long X11Backend::HourglassCursor() {
    // 16x16, least significant bit leftmost: the glass in black on a white outline.
    static const unsigned char kGlass[32] = {0x00, 0x00, 0xfe, 0x7f, 0x04, 0x20, 0x08, 0x10,
                                             0x10, 0x08, 0xa0, 0x05, 0xc0, 0x03, 0x80, 0x01,
                                             0x80, 0x01, 0x40, 0x02, 0x20, 0x04, 0x90, 0x09,
                                             0xc8, 0x13, 0xe4, 0x27, 0xfe, 0x7f, 0x00, 0x00};
    static const unsigned char kMask[32] = {0xff, 0xff, 0xff, 0xff, 0xfe, 0x7f, 0xfc, 0x3f,
                                            0xf8, 0x1f, 0xf0, 0x0f, 0xe0, 0x07, 0xc0, 0x03,
                                            0xc0, 0x03, 0xe0, 0x07, 0xf0, 0x0f, 0xf8, 0x1f,
                                            0xfc, 0x3f, 0xfe, 0x7f, 0xff, 0xff, 0xff, 0xff};
    // The hotspot (8,8) is the centre of the 16x16 picture. Where kMask has a bit the cursor is
    // drawn, black where kGlass has a bit and white where it has none.
    Pixmap glass =
        XCreateBitmapFromData(dpy_, root_, reinterpret_cast<const char*>(kGlass), 16, 16);
    Pixmap mask = XCreateBitmapFromData(dpy_, root_, reinterpret_cast<const char*>(kMask), 16, 16);
    XColor black{}, white{};
    white.red = white.green = white.blue = 0xFFFF;
    const ::Cursor c = XCreatePixmapCursor(dpy_, glass, mask, &black, &white, 8, 8);
    XFreePixmap(dpy_, glass);
    XFreePixmap(dpy_, mask);
    return c;
}

void X11Backend::SetPointerShape(ULONG sptr) {
    // Clears cursorPending_ because every existing window gets the shape here. Lost windows are
    // skipped and take the shape from MakeWindow when they are remade.
    pointerShape_ = sptr;
    cursorPending_ = false;
    const ::Cursor c = Cursor(sptr);
    for (auto& s : surfaces_)
        if (s->win)
            XDefineCursor(dpy_, s->win, c);
    XFlush(dpy_);
}

void X11Backend::Beep(ULONG frequency, ULONG duration) {
    // Every beep is recorded in beeps_ before it sounds. Pitch and duration above 32767 are sent
    // as 32767.
    beeps_.push_back({frequency, duration});
    XKeyboardState old{};
    XGetKeyboardControl(dpy_, &old);
    XKeyboardControl kc{};
    kc.bell_pitch = static_cast<int>(std::min<ULONG>(frequency, 32767));
    kc.bell_duration = static_cast<int>(std::min<ULONG>(duration, 32767));
    XChangeKeyboardControl(dpy_, KBBellPitch | KBBellDuration, &kc);
    XBell(dpy_, 0);
    // The bell's settings belong to the whole server: put them back.
    kc.bell_pitch = static_cast<int>(old.bell_pitch);
    kc.bell_duration = static_cast<int>(old.bell_duration);
    XChangeKeyboardControl(dpy_, KBBellPitch | KBBellDuration, &kc);
    XFlush(dpy_);
}

uint64_t X11Backend::Now() const {
    // Milliseconds since Init. Under the virtual clock it is a counter moved only by AdvanceClock
    // and by WaitEvent jumping to deadlines.
    if (virtualClock_)
        return virtualNow_;
    return MonotonicMs() - startMs_;
}

bool X11Backend::AdvanceClock(uint64_t ms) {
    // false tells the caller that the real clock cannot be moved.
    if (!virtualClock_)
        return false;
    virtualNow_ += ms;
    return true;
}

void X11Backend::Stamp(Event& event) const {
    event.time = Now();
}

void X11Backend::Inject(const Event& event) {
    // Injected events get the current time and queue behind those already translated. The last
    // text byte is forced to 0 so that a full buffer stays a C string.
    Event e = event;
    Stamp(e);
    e.text[sizeof(e.text) - 1] = '\0';
    events_.push_back(e);
}

bool X11Backend::PollEvent(Event& event) {
    // New X events are translated only when the queue is empty, so queued events always go out
    // first, in order.
    if (events_.empty())
        Translate();
    if (events_.empty())
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

bool X11Backend::Translate() {
    // Stops as soon as an X event has produced a layer event, so a burst is translated lazily. The
    // input method looks first, and events it filters produce nothing here.
    while (events_.empty() && XPending(dpy_) > 0) {
        XEvent xe;
        XNextEvent(dpy_, &xe);
        if (!inputMethod_.Filter(xe))
            TranslateOne(&xe);
    }
    return !events_.empty();
}

WaitResult X11Backend::WaitEvent(Event& event, uint64_t deadline) {
    // The first frame is on its way to the server: now the windows get their pointer shape, at
    // the program's first wait whether or not events are already waiting (a window another
    // program destroys later must not be sent the shape then).
    if (cursorPending_)
        SetPointerShape(pointerShape_);
    if (TakeReadyEvent(event))
        return WaitResult::Event;
    // Once the idle hook has answered End, only events already available are handed out. Otherwise
    // the answer is Idle, and the hook is not called again.
    if (ended_)
        return WaitResult::Idle;
    if (deadline != kNoDeadline && Now() >= deadline)
        return WaitResult::Wakeup;
    switch (RunIdleHook(deadline)) {
    case IdleAnswer::End:
        ended_ = true;
        return TakeReadyEvent(event) ? WaitResult::Event : WaitResult::Idle;
    case IdleAnswer::Acted:
        return TakeReadyEvent(event) ? WaitResult::Event : WaitResult::Wakeup;
    case IdleAnswer::Nothing:
        break;
    }
    // Under the virtual clock nothing sleeps: time jumps to the deadline, never backwards, and the
    // wait reports Wakeup unless an event is ready.
    if (virtualClock_ && deadline != kNoDeadline) {
        virtualNow_ = std::max(virtualNow_, deadline);
        return TakeReadyEvent(event) ? WaitResult::Event : WaitResult::Wakeup;
    }
    // Sleep until the server says something or the deadline comes. The idle hook may have
    // talked to the server, and so read events in (a destroyed window's notice among them):
    // they are taken, and lost windows made anew, before any sleep.
    for (;;) {
        if (TakeReadyEvent(event))
            return WaitResult::Event;
        int timeout = -1;
        if (deadline != kNoDeadline && !virtualClock_) {
            const uint64_t now = Now();
            if (now >= deadline)
                return WaitResult::Wakeup;
            // Capped at INT_MAX because poll takes an int number of milliseconds.
            timeout = static_cast<int>(std::min<uint64_t>(deadline - now, INT_MAX));
        }
        // A false return means poll failed with something other than EINTR. The wait then ends as
        // a Wakeup rather than spinning.
        if (!SleepOnConnection(timeout))
            return WaitResult::Wakeup;
    }
}

bool X11Backend::TakeReadyEvent(Event& event) {
    // A window made anew sends requests, and sending may read events in: look again until
    // neither finds anything more to do.
    for (;;) {
        // Returns false only when no event is queued and no window needed remaking.
        if (PollEvent(event))
            return true;
        if (!RestoreLostWindows())
            return false;
    }
}

bool X11Backend::SleepOnConnection(int timeoutMs) {
    // Xlib reads ahead: a flush or a round trip takes in whatever the server has sent by then,
    // and poll() sees only what is still in the socket. Whatever came in since the caller last
    // looked is news, so the caller looks again instead of sleeping on it.
    const int looked = XEventsQueued(dpy_, QueuedAlready);
    if (XEventsQueued(dpy_, QueuedAfterFlush) > looked)
        return true;
    // A timeout of -1 sleeps until the socket becomes readable.
    pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
    const int r = poll(&p, 1, timeoutMs);
    // An interrupted poll counts as a reason to look again; any other failure returns false.
    if (r < 0)
        return errno == EINTR;
    if (r > 0 && (p.revents & (POLLHUP | POLLERR)) && XPending(dpy_) == 0)
        XSync(dpy_, False); // lets Xlib notice a dead connection
    return true;
}

bool X11Backend::RestoreLostWindows() {
    // Called only when every event queued so far has been taken and handled, close requests
    // included: a surface still here after another program destroyed its window was kept (the
    // program refused the close, or it is a menu), so it gets a window like the old one.
    Surface* lowest = nullptr; // of those made anew
    // Each lost surface gets a new window and its title, and a map if it is visible and non-empty.
    // The one raised earliest is remembered as the floor for restacking.
    for (auto& s : surfaces_) {
        if (!s->Lost())
            continue;
        if (!lowest || s->raised < lowest->raised)
            lowest = s.get();
        MakeWindow(*s);
        ApplyTitle(*s);
        // Mapping exposes the whole window, and the layer presents its picture again.
        if (s->visible && s->Width() > 0 && s->Height() > 0) {
            XMapWindow(dpy_, s->win);
            if (s->kind == SurfaceKind::Frame && !focused_)
                s->wantFocus = true;
        }
        Trace("x11", "surface %u kept: its window is made anew", s->id);
    }
    if (!lowest)
        return false;
    // A new window starts on top: those shown or raised after a kept one go back above it (a
    // question the program asks about the close stays in front).
    std::vector<Surface*> above;
    for (auto& s : surfaces_)
        if (s->win && s->raised > lowest->raised)
            above.push_back(s.get());
    // Raising in increasing raised order leaves the most recent on top. Example: with the kept
    // surface at 3 and others at 5 and 4, 4 is raised and then 5, ending 5 over 4 over 3.
    std::sort(above.begin(), above.end(),
              [](const Surface* a, const Surface* b) { return a->raised < b->raised; });
    for (Surface* s : above)
        XRaiseWindow(dpy_, s->win);
    XFlush(dpy_);
    return true;
}

bool X11Backend::TranslateOne(void* raw) {
    // Returns true when a layer event was queued. s is null for windows that are not surfaces,
    // such as the helper.
    XEvent& xe = *static_cast<XEvent*>(raw);
    Surface* s = FindWindow(xe.xany.window);
    Event e;
    auto push = [&](Event ev) {
        Stamp(ev);
        events_.push_back(ev);
    };
    // Flips root coordinates to bottom-up: on a 768-high screen, X row 0 becomes y 767.
    auto pointerPos = [&](int xr, int yr) { return POINTL{xr, screen_.cy - 1 - yr}; };
    switch (xe.type) {
    case MotionNotify: {
        // Only the latest of a run of motions matters.
        if (XEventsQueued(dpy_, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(dpy_, &next);
            if (next.type == MotionNotify && next.xmotion.window == xe.xmotion.window &&
                next.xmotion.state == xe.xmotion.state)
                return false;
        }
        // The server time of the latest input is kept, and it serves as the timestamp for
        // clipboard requests.
        lastTime_ = xe.xmotion.time;
        e.type = EventType::PointerMoved;
        e.surface = s ? s->id : 0;
        e.pos = pointerPos(xe.xmotion.x_root, xe.xmotion.y_root);
        e.modifiers = Modifiers(xe.xmotion.state);
        push(e);
        return true;
    }
    case ButtonPress:
    case ButtonRelease: {
        lastTime_ = xe.xbutton.time;
        const bool down = xe.type == ButtonPress;
        e.surface = s ? s->id : 0;
        e.pos = pointerPos(xe.xbutton.x_root, xe.xbutton.y_root);
        e.modifiers = Modifiers(xe.xbutton.state);
        // The layer's numbering swaps X's: X button 2 (middle) becomes 3, and X button 3 (right)
        // becomes 2.
        switch (xe.xbutton.button) {
        case Button1:
            e.button = 1;
            break;
        case Button2:
            e.button = 3; // middle
            break;
        case Button3:
            e.button = 2; // right
            break;
        case Button4:
        case Button5:
            // Each wheel step arrives as a press and a release of button 4 or 5, and only the
            // press counts.
            if (!down)
                return false;
            e.type = EventType::Wheel;
            e.wheel = xe.xbutton.button == Button4 ? 1 : -1;
            push(e);
            return true;
        default:
            return false;
        }
        e.type = down ? EventType::ButtonPressed : EventType::ButtonReleased;
        push(e);
        return true;
    }
    case KeyPress:
    case KeyRelease: {
        lastTime_ = xe.xkey.time;
        const bool press = xe.type == KeyPress;
        // The input method decides: a refused key beeps, and a key it holds back gives no event.
        const x11::KeyInput in = inputMethod_.Lookup(xe);
        if (in.refused)
            Beep(x11::kRefusalBeepHz, x11::kRefusalBeepMs);
        if (!in.deliver)
            return false;
        const unsigned code = in.keycode;
        const x11::KeyMeaning& m = in.meaning;
        e.type = press ? EventType::KeyPressed : EventType::KeyReleased;
        e.surface = s ? s->id : 0;
        e.key = m.vk;
        std::strncpy(e.text, m.text.c_str(), sizeof(e.text) - 1);
        e.modifiers = Modifiers(xe.xkey.state);
        // X keycodes start at 8, so scan is the keycode minus 8; codes of 8 and below give 0.
        e.scan = code > 8 ? code - 8 : 0;
        // keysDown_ remembers pressed keycodes. With detectable auto-repeat, a second press
        // without a release in between marks a repeat.
        e.repeat = press && keysDown_.test(code);
        keysDown_.set(code, press);
        push(e);
        return true;
    }
    case kXFocusIn:
    case kXFocusOut: {
        // Focus changes from grabs, NotifyPointer details and moves among inner windows are
        // ignored, leaving real gains and losses of the keyboard.
        if (!s || xe.xfocus.mode == NotifyGrab || xe.xfocus.mode == NotifyUngrab ||
            xe.xfocus.detail == NotifyPointer || xe.xfocus.detail == NotifyInferior)
            return false;
        if (xe.type == kXFocusIn) {
            focused_ = s->win;
            s->wantFocus = false;
        } else if (focused_ == s->win) {
            focused_ = 0;
        }
        e.type = xe.type == kXFocusIn ? EventType::FocusIn : EventType::FocusOut;
        e.surface = s->id;
        push(e);
        return true;
    }
    case Expose: {
        if (!s)
            return false;
        // The server made this before it took a put of the whole window: nothing to redraw.
        if (xe.xexpose.serial < s->wholePutSerial)
            return false;
        const LONG h = s->Height();
        const XExposeEvent& x = xe.xexpose;
        e.type = EventType::Exposed;
        e.surface = s->id;
        // Converts to bottom-up rows: in a 100-high window, an X area at y 10 with height 20 gives
        // yBottom 70 and yTop 90.
        e.area = RECTL{x.x, h - (x.y + x.height), x.x + x.width, h - x.y};
        push(e);
        return true;
    }
    case ConfigureNotify: {
        if (!s)
            return false;
        const XConfigureEvent& c = xe.xconfigure;
        // A later request of ours is still on its way: this state is already superseded.
        if (!c.send_event && c.serial < s->configureSerial)
            return false;
        int rx = c.x;
        int ry = c.y;
        // A real notice for a window that a window manager has reparented gives coordinates
        // relative to the new parent, so they are translated to the root. Synthetic notices
        // already carry root coordinates.
        if (!c.send_event && s->parent != root_) {
            ::Window child = 0;
            XTranslateCoordinates(dpy_, s->win, root_, 0, 0, &rx, &ry, &child);
        }
        LONG cx = c.width;
        LONG cy = c.height;
        // A 1x1 window may stand for an empty surface.
        if (cx == 1 && s->Width() == 0)
            cx = 0;
        if (cy == 1 && s->Height() == 0)
            cy = 0;
        const RECTL now{rx, screen_.cy - (ry + cy), rx + cx, screen_.cy - ry};
        const bool moved = now.xLeft != s->rect.xLeft || now.yBottom != s->rect.yBottom;
        const bool resized = cx != s->Width() || cy != s->Height();
        if (!moved && !resized)
            return false;
        s->rect = now;
        // A resize drops the shared image. When both changed, SurfaceMoved is queued before
        // SurfaceResized.
        if (resized)
            ReleaseImage(*s);
        Trace("x11", "surface %u moved or sized by the system to (%ld,%ld) %ldx%ld", s->id,
              (long)now.xLeft, (long)now.yBottom, (long)cx, (long)cy);
        if (moved) {
            e.type = EventType::SurfaceMoved;
            e.surface = s->id;
            e.pos = POINTL{now.xLeft, now.yBottom};
            push(e);
        }
        if (resized) {
            Event r;
            r.type = EventType::SurfaceResized;
            r.surface = s->id;
            r.size = SIZEL{cx, cy};
            push(r);
        }
        return true;
    }
    case ReparentNotify:
        // The parent is tracked only so that ConfigureNotify knows whether to translate
        // coordinates.
        if (s)
            s->parent = xe.xreparent.parent;
        return false;
    case MapNotify:
        if (s) {
            s->mapped = true;
            // This is where a focus request deferred by SetFocusTo or ShowSurface is finally sent.
            if (s->wantFocus && s->visible) {
                s->wantFocus = false;
                XSetInputFocus(dpy_, s->win, RevertToParent, CurrentTime);
            }
        }
        return false;
    case UnmapNotify:
        if (s)
            s->mapped = false;
        return false;
    case DestroyNotify: {
        // Our own windows go with their surfaces, so another program destroyed this one
        // (xdotool windowclose, a window killer). Its id is dead: never use it again, or X
        // errors follow. A shown frame is closed as by its close box; the layer's answer decides
        // whether it comes back (RestoreLostWindows).
        if (!s || xe.xdestroywindow.window != s->win)
            return false;
        Trace("x11", "surface %u: window 0x%lx destroyed by another program", s->id, s->win);
        if (focused_ == s->win)
            focused_ = 0;
        s->win = 0;
        s->mapped = false;
        s->wantFocus = false;
        // Only shown frames become CloseRequested. Other lost surfaces wait silently for
        // RestoreLostWindows to remake them.
        if (s->kind != SurfaceKind::Frame || !s->visible)
            return false;
        e.type = EventType::CloseRequested;
        e.surface = s->id;
        push(e);
        return true;
    }
    case ClientMessage: {
        const XClientMessageEvent& m = xe.xclient;
        if (!s || m.message_type != aProtocols_ || m.format != 32)
            return false;
        const auto what = static_cast<Atom>(m.data.l[0]);
        if (what == aDelete_) {
            e.type = EventType::CloseRequested;
            e.surface = s->id;
            push(e);
            return true;
        }
        if (what == aPing_) {
            // The ping goes back to the root with its contents unchanged, which tells the window
            // manager the program still answers.
            XEvent reply = xe;
            reply.xclient.window = root_;
            XSendEvent(dpy_, root_, False, SubstructureNotifyMask | SubstructureRedirectMask,
                       &reply);
            XFlush(dpy_);
        }
        return false;
    }
    case SelectionRequest:
        AnswerSelectionRequest(&xe);
        return false;
    case SelectionClear:
        if (xe.xselectionclear.selection == aClipboard_) {
            ownsClipboard_ = false;
            Trace("x11", "another program took the clipboard");
        }
        return false;
    case MappingNotify:
        // Xlib's keyboard mapping is reloaded after the server reports a change.
        XRefreshKeyboardMapping(&xe.xmapping);
        return false;
    default:
        // Any completion clears the pending flag, just as FinishShm does.
        if (shm_ && xe.type == shmEventBase_ + ShmCompletion)
            shmPending_ = false;
        return false;
    }
}

void X11Backend::AnswerSelectionRequest(void* raw) {
    // A SelectionNotify is always sent back. Its property stays None, meaning refused, unless this
    // backend owns the CLIPBOARD and the target is one it serves.
    const XSelectionRequestEvent& r = static_cast<XEvent*>(raw)->xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy_;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = None;
    const Atom property = r.property != None ? r.property : r.target; // old clients send None
    // Longest request in bytes (the units are 4-byte words).
    const long words =
        XExtendedMaxRequestSize(dpy_) ? XExtendedMaxRequestSize(dpy_) : XMaxRequestSize(dpy_);
    const size_t maxRequest = static_cast<size_t>(words) * 4u;
    if (r.selection == aClipboard_ && ownsClipboard_) {
        std::string data;
        if (r.target == aTargets_) {
            const Atom targets[] = {aTargets_, aTimestamp_, aUtf8_, aString_, aText_};
            XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets),
                            static_cast<int>(std::size(targets)));
            reply.xselection.property = property;
        } else if (r.target == aTimestamp_) {
            // TIMESTAMP is answered with the input time recorded when the text was set.
            const long since = static_cast<long>(clipboardSince_);
            XChangeProperty(dpy_, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&since), 1);
            reply.xselection.property = property;
        } else if ((r.target == aUtf8_ || r.target == aText_ || r.target == aString_) &&
                   x11::ServedClipboardBytes(clipboard_, r.target == aString_, maxRequest, data)) {
            const bool latin1 = r.target == aString_;
            XChangeProperty(dpy_, r.requestor, property, latin1 ? aString_ : aUtf8_, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
            reply.xselection.property = property;
        }
    }
    Trace("x11", "clipboard asked for %s by 0x%lx: %s", r.target == aTargets_ ? "TARGETS" : "text",
          r.requestor, reply.xselection.property != None ? "given" : "refused");
    XSendEvent(dpy_, r.requestor, False, 0, &reply);
    XFlush(dpy_);
}

void X11Backend::SetClipboardText(const std::string& text) {
    clipboard_ = text;
    clipboardSince_ = lastTime_;
    // Ownership is claimed with the time of the last input, or CurrentTime if there was none, and
    // then read back. The server ignores a claim older than the current owner's.
    XSetSelectionOwner(dpy_, aClipboard_, helper_, lastTime_ ? lastTime_ : CurrentTime);
    ownsClipboard_ = XGetSelectionOwner(dpy_, aClipboard_) == helper_;
    if (!ownsClipboard_)
        Trace("x11", "could not take the clipboard");
}

std::string X11Backend::ClipboardText() {
    const ::Window owner = XGetSelectionOwner(dpy_, aClipboard_);
    // The backend's own text is returned without a round trip. Otherwise UTF8_STRING is asked for
    // first, then STRING, each converted into aProperty_ on the helper, with at most one second of
    // waiting for each.
    if (owner == helper_ && ownsClipboard_)
        return clipboard_;
    if (owner == None)
        return {};
    const Atom targets[] = {aUtf8_, aString_};
    for (Atom target : targets) {
        // Deleting the property first keeps leftovers of an earlier conversion from being read as
        // this answer.
        XDeleteProperty(dpy_, helper_, aProperty_);
        XConvertSelection(dpy_, aClipboard_, target, aProperty_, helper_,
                          lastTime_ ? lastTime_ : CurrentTime);
        XFlush(dpy_);
        // A program that does not answer within a second is not waited for any longer.
        const uint64_t until = MonotonicMs() + 1000;
        XEvent ev{};
        bool answered = false;
        while (!answered) {
            if (XCheckTypedWindowEvent(dpy_, helper_, SelectionNotify, &ev)) {
                answered = true;
                break;
            }
            const uint64_t now = MonotonicMs();
            if (now >= until)
                break;
            SleepOnConnection(static_cast<int>(until - now));
        }
        if (!answered) {
            Trace("x11", "the clipboard's owner did not answer");
            return {};
        }
        if (ev.xselection.property == None)
            continue; // that form is not offered: try the next
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Reading with delete True removes the property; for an INCR answer that deletion is what
        // asks the owner for its first piece.
        if (XGetWindowProperty(dpy_, helper_, ev.xselection.property, 0, LONG_MAX / 4, True,
                               AnyPropertyType, &type, &format, &items, &after, &data) != Success) {
            return {};
        }
        std::string bytes;
        if (data && format == 8)
            bytes.assign(reinterpret_cast<const char*>(data), items);
        if (data)
            XFree(data);
        if (type == aIncr_ && !ReadInPieces(ev.xselection.property, bytes))
            return {};
        if (bytes.size() > x11::kClipboardReadLimit) {
            Trace("x11", "the clipboard's text is too large to take");
            return {};
        }
        size_t replaced = 0;
        // If any characters were replaced, one beep sounds, as for a refused key.
        std::string text = x11::PastedClipboardText(bytes, target == aUtf8_, replaced);
        if (replaced)
            Beep(x11::kRefusalBeepHz, x11::kRefusalBeepMs);
        return text;
    }
    return {};
}

bool X11Backend::ReadInPieces(unsigned long property, std::string& bytes) {
    // The owner writes a piece each time the last one was deleted; an empty piece ends it.
    bytes.clear();
    // Five seconds bound the whole transfer, not each piece.
    const uint64_t until = MonotonicMs() + 5000;
    for (;;) {
        XEvent ev;
        if (XCheckTypedWindowEvent(dpy_, helper_, PropertyNotify, &ev)) {
            // Only new values of this property count. Deletions and other properties are skipped
            // without ending the wait.
            if (ev.xproperty.atom != property || ev.xproperty.state != PropertyNewValue)
                continue;
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy_, helper_, property, 0, LONG_MAX / 4, True, AnyPropertyType,
                                   &type, &format, &items, &after, &data) != Success)
                return false;
            const size_t n = data && format == 8 ? items : 0;
            if (n)
                bytes.append(reinterpret_cast<const char*>(data), n);
            if (data)
                XFree(data);
            if (bytes.size() > x11::kClipboardReadLimit) {
                Trace("x11", "the clipboard's text is too large to take");
                return false;
            }
            // A notice of a property already gone (the announcement's) is stale; an existing
            // empty piece is the end.
            if (n == 0 && type != None)
                return true;
            continue;
        }
        const uint64_t now = MonotonicMs();
        if (now >= until) {
            Trace("x11", "the clipboard's owner stopped sending its pieces");
            return false;
        }
        SleepOnConnection(static_cast<int>(until - now));
    }
}

// Reads back from the server what the window shows now, converting each pixel through the visual's
// masks into 0x00RRGGBB, rows top first as XGetImage gives them. Lost or empty surfaces give
// false.
bool X11Backend::CaptureSurface(SurfaceId id, Picture& picture) const {
    const Surface* found = nullptr;
    for (const auto& s : surfaces_)
        if (s->id == id)
            found = s.get();
    if (!found || !found->win || found->Width() <= 0 || found->Height() <= 0)
        return false;
    XImage* img = XGetImage(dpy_, found->win, 0, 0, static_cast<unsigned>(found->Width()),
                            static_cast<unsigned>(found->Height()), AllPlanes, ZPixmap);
    if (!img)
        return false;
    auto* visual = static_cast<Visual*>(visual_);
    picture.Reset(img->width, img->height);
    for (int r = 0; r < img->height; ++r)
        for (int c = 0; c < img->width; ++c) {
            const unsigned long p = XGetPixel(img, c, r);
            picture.pixels[static_cast<size_t>(r) * static_cast<size_t>(img->width) +
                           static_cast<size_t>(c)] = (Channel8(p, visual->red_mask) << 16) |
                                                     (Channel8(p, visual->green_mask) << 8) |
                                                     Channel8(p, visual->blue_mask);
        }
    XDestroyImage(img);
    return true;
}

bool X11Backend::CaptureScreen(Picture& picture) const {
    // Reads the whole root window at the screen size taken in Init, with the same per-pixel
    // conversion as CaptureSurface.
    XImage* img = XGetImage(dpy_, root_, 0, 0, static_cast<unsigned>(screen_.cx),
                            static_cast<unsigned>(screen_.cy), AllPlanes, ZPixmap);
    if (!img)
        return false;
    auto* visual = static_cast<Visual*>(visual_);
    picture.Reset(img->width, img->height);
    for (int r = 0; r < img->height; ++r)
        for (int c = 0; c < img->width; ++c) {
            const unsigned long p = XGetPixel(img, c, r);
            picture.pixels[static_cast<size_t>(r) * static_cast<size_t>(img->width) +
                           static_cast<size_t>(c)] = (Channel8(p, visual->red_mask) << 16) |
                                                     (Channel8(p, visual->green_mask) << 8) |
                                                     Channel8(p, visual->blue_mask);
        }
    XDestroyImage(img);
    return true;
}

} // namespace kova::pm::display
