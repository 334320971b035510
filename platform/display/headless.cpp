/*
 * Keeps a display entirely in memory. Each surface holds a Picture of what was presented and a
 * separate drawing buffer from SurfacePicture; only Present copies drawing into that Picture, and
 * CaptureScreen composites the presented pictures. surfaces_ runs bottom to top, with desktops
 * forming a prefix that CreateSurface, RaiseSurface and LowerSurface preserve. Events arrive only
 * through Inject and leave through PollEvent or WaitEvent. When the queue is empty, WaitEvent asks
 * the idle hook, then sleeps until the deadline or, with a virtual clock, moves virtualNow_ to it.
 */
#include "platform/display/headless.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace kova::pm::display {

namespace {

LONG Clamp0(LONG v) {
    return v > 0 ? v : 0;
}

// Copies the pixels of window coordinates [0, cx) x [0, cy) that both pictures hold, keeping
// the bottom-left corner in place.
void CopyBottomLeft(const Picture& from, Picture& to) {
    // Both pictures are indexed from their bottom row. When ResizeSurface grows 2x2 to 3x4, the
    // old pixels stay in window rows 0..1 and columns 0..1, and the rest stays zero.
    const LONG cx = std::min(from.width, to.width);
    const LONG cy = std::min(from.height, to.height);
    for (LONG y = 0; y < cy; ++y) {
        const uint32_t* src = &from.pixels[static_cast<size_t>(from.height - 1 - y) *
                                           static_cast<size_t>(from.width)];
        uint32_t* dst =
            &to.pixels[static_cast<size_t>(to.height - 1 - y) * static_cast<size_t>(to.width)];
        std::memcpy(dst, src, static_cast<size_t>(cx) * sizeof(uint32_t));
    }
}

} // namespace

// pointer_ reads screen_, which is already clamped because it is declared before pointer_ in the
// class; reordering those members would break this.
HeadlessBackend::HeadlessBackend(SIZEL screen, LONG dpi, bool virtualClock)
    : screen_{Clamp0(screen.cx), Clamp0(screen.cy)}, dpi_(dpi), virtualClock_(virtualClock),
      start_(std::chrono::steady_clock::now()), pointer_{screen_.cx / 2, screen_.cy / 2} {}

// A linear search. The returned pointer is valid only until surfaces_ is changed by an insert,
// erase or rotate.
HeadlessBackend::SurfaceState* HeadlessBackend::Find(SurfaceId id) {
    for (auto& s : surfaces_)
        if (s.id == id)
            return &s;
    return nullptr;
}

const HeadlessBackend::SurfaceState* HeadlessBackend::FindSurface(SurfaceId id) const {
    for (const auto& s : surfaces_)
        if (s.id == id)
            return &s;
    return nullptr;
}

std::vector<SurfaceId> HeadlessBackend::StackingOrder() const {
    std::vector<SurfaceId> order;
    order.reserve(surfaces_.size());
    for (const auto& s : surfaces_)
        order.push_back(s.id);
    return order;
}

// Ids count up from 1 and are never reused. A negative extent clamps to zero: {10,20,5,30} becomes
// {10,20,10,30}, which is 0 wide and 10 high. New surfaces start hidden with a zero-filled
// picture.
SurfaceId HeadlessBackend::CreateSurface(SurfaceKind kind, const RECTL& rect) {
    SurfaceState s;
    s.id = nextId_++;
    s.kind = kind;
    s.rect = {rect.xLeft, rect.yBottom, rect.xLeft + Clamp0(rect.xRight - rect.xLeft),
              rect.yBottom + Clamp0(rect.yTop - rect.yBottom)};
    s.picture.Reset(s.rect.xRight - s.rect.xLeft, s.rect.yTop - s.rect.yBottom);
    const SurfaceId id = s.id;
    if (kind == SurfaceKind::Desktop) {
        // Desktops stay below every other surface.
        auto it = std::find_if(surfaces_.begin(), surfaces_.end(), [](const SurfaceState& o) {
            return o.kind != SurfaceKind::Desktop;
        });
        // Goes before the first non-desktop, or at the end if there is none, so a new desktop sits
        // above older desktops.
        surfaces_.insert(it, std::move(s));
    } else {
        surfaces_.push_back(std::move(s));
    }
    return id;
}

void HeadlessBackend::DestroySurface(SurfaceId id) {
    // An unknown id is ignored.
    std::erase_if(surfaces_, [id](const SurfaceState& s) { return s.id == id; });
}

void HeadlessBackend::ShowSurface(SurfaceId id) {
    if (SurfaceState* s = Find(id))
        s->visible = true;
}

void HeadlessBackend::HideSurface(SurfaceId id) {
    if (SurfaceState* s = Find(id))
        s->visible = false;
}

void HeadlessBackend::MoveSurface(SurfaceId id, LONG x, LONG y) {
    if (SurfaceState* s = Find(id)) {
        const LONG cx = s->rect.xRight - s->rect.xLeft;
        const LONG cy = s->rect.yTop - s->rect.yBottom;
        // (x, y) becomes the new bottom-left corner; the size and pixels are unchanged.
        s->rect = {x, y, x + cx, y + cy};
    }
}

// The bottom-left corner and the overlapping pixels are kept. The drawing buffer is not touched
// here; its stored size no longer matches, so the next SurfacePicture call reallocates it.
void HeadlessBackend::ResizeSurface(SurfaceId id, LONG cx, LONG cy) {
    SurfaceState* s = Find(id);
    if (!s)
        return;
    cx = Clamp0(cx);
    cy = Clamp0(cy);
    // Leaves the picture alone when the size is unchanged, so no content is lost.
    if (cx == s->picture.width && cy == s->picture.height)
        return;
    Picture resized;
    resized.Reset(cx, cy);
    CopyBottomLeft(s->picture, resized);
    s->picture = std::move(resized);
    s->rect.xRight = s->rect.xLeft + cx;
    s->rect.yTop = s->rect.yBottom + cy;
}

void HeadlessBackend::RaiseSurface(SurfaceId id) {
    auto it = std::find_if(surfaces_.begin(), surfaces_.end(),
                           [id](const SurfaceState& s) { return s.id == id; });
    if (it == surfaces_.end() || it->kind == SurfaceKind::Desktop)
        return;
    // rotate moves the surface to the top while the others keep their relative order. Desktops
    // never move, which keeps them the bottom prefix.
    std::rotate(it, it + 1, surfaces_.end());
}

void HeadlessBackend::LowerSurface(SurfaceId id) {
    auto it = std::find_if(surfaces_.begin(), surfaces_.end(),
                           [id](const SurfaceState& s) { return s.id == id; });
    if (it == surfaces_.end() || it->kind == SurfaceKind::Desktop)
        return;
    auto firstOther = std::find_if(surfaces_.begin(), surfaces_.end(), [](const SurfaceState& s) {
        return s.kind != SurfaceKind::Desktop;
    });
    // Places the surface just above the desktops: [D, A, B, C] with C lowered becomes [D, C, A,
    // B]. Since the surface is not a desktop, firstOther is at or before it, so the range is
    // valid.
    std::rotate(firstOther, it, it + 1);
}

void HeadlessBackend::Present(SurfaceId id, const WindowSurface& picture, const RECTL& area) {
    SurfaceState* s = Find(id);
    if (!s || !picture.pixels)
        return;
    Picture& dst = s->picture;
    // area is in window coordinates with a bottom-left origin, clipped to both pictures. On a
    // 40x30 surface, {-5, 0, 100, 50} becomes x 0..40 and y 0..30.
    const LONG x0 = std::max<LONG>(area.xLeft, 0);
    const LONG y0 = std::max<LONG>(area.yBottom, 0);
    const LONG x1 = std::min({area.xRight, dst.width, picture.width});
    const LONG y1 = std::min({area.yTop, dst.height, picture.height});
    if (x0 >= x1 || y0 >= y1)
        return;
    for (LONG y = y0; y < y1; ++y) {
        const uint32_t* src =
            picture.pixels + static_cast<ptrdiff_t>(picture.height - 1 - y) * picture.stride + x0;
        uint32_t* out =
            &dst.pixels[static_cast<size_t>(dst.height - 1 - y) * static_cast<size_t>(dst.width) +
                        static_cast<size_t>(x0)];
        for (LONG x = x0; x < x1; ++x)
            *out++ = *src++ & 0x00FFFFFFu;
    }
}

WindowSurface HeadlessBackend::SurfacePicture(SurfaceId id) {
    // A picture of its own: what is drawn shows on the screen only once it is presented.
    SurfaceState* s = Find(id);
    // Desktops and zero-sized surfaces get an empty WindowSurface.
    if (!s || s->kind == SurfaceKind::Desktop || s->picture.pixels.empty())
        return {};
    const LONG width = s->picture.width, height = s->picture.height, stride = BufferStride(width);
    // The buffer survives between calls, so unpresented drawing persists. It is zeroed only when
    // the size changes, and its pointer stays valid until then or until the surface is destroyed.
    if (s->drawingWidth != width || s->drawingHeight != height) {
        s->drawing.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
        s->drawingWidth = width;
        s->drawingHeight = height;
    }
    return WindowSurface{s->drawing.data(), width, height, stride};
}

void HeadlessBackend::SetTitle(SurfaceId id, const char* title) {
    if (SurfaceState* s = Find(id))
        s->title = title ? title : "";
}

void HeadlessBackend::Beep(ULONG frequency, ULONG duration) {
    // Only recorded for BeepLog; nothing is played.
    beeps_.push_back({frequency, duration});
}

// The virtual clock starts at 0; the real one counts milliseconds since construction. WaitEvent
// measures deadlines on the same base.
uint64_t HeadlessBackend::Now() const {
    if (virtualClock_)
        return virtualNow_;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start_)
                                     .count());
}

bool HeadlessBackend::PollEvent(Event& event) {
    if (events_.empty())
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

// Checks run in order: a queued event, then an ended hook, then a passed deadline, then the hook.
// After the hook answers End it is never asked again, and waits with an empty queue return Idle.
// Acted with no event returns Wakeup so the caller rechecks its timers.
WaitResult HeadlessBackend::WaitEvent(Event& event, uint64_t deadline) {
    if (PollEvent(event))
        return WaitResult::Event;
    if (ended_)
        return WaitResult::Idle;
    if (deadline != kNoDeadline && Now() >= deadline)
        return WaitResult::Wakeup;
    switch (RunIdleHook(deadline)) {
    case IdleAnswer::End:
        ended_ = true;
        return PollEvent(event) ? WaitResult::Event : WaitResult::Idle;
    case IdleAnswer::Acted:
        return PollEvent(event) ? WaitResult::Event : WaitResult::Wakeup;
    case IdleAnswer::Nothing:
        break;
    }
    // Nothing can arrive on this display but what the hook injects.
    if (deadline == kNoDeadline)
        return WaitResult::Idle;
    if (virtualClock_)
        virtualNow_ = std::max(virtualNow_, deadline);
    else
        std::this_thread::sleep_until(start_ + std::chrono::milliseconds(deadline));
    return WaitResult::Wakeup;
}

void HeadlessBackend::Inject(const Event& event) {
    Event e = event;
    // The caller's time is replaced by the current clock. The last byte of text is forced to NUL
    // so the string is always terminated.
    e.time = Now();
    e.text[sizeof(e.text) - 1] = '\0';
    switch (e.type) {
    case EventType::PointerMoved:
    case EventType::ButtonPressed:
    case EventType::ButtonReleased:
    case EventType::Wheel:
        pointer_ = e.pos;
        break;
    default:
        break;
    }
    events_.push_back(e);
}

bool HeadlessBackend::AdvanceClock(uint64_t ms) {
    // With a real clock, nothing changes and false is returned.
    if (!virtualClock_)
        return false;
    virtualNow_ += ms;
    return true;
}

bool HeadlessBackend::CaptureScreen(Picture& picture) const {
    // Surfaces are copied bottom to top over the background, so higher surfaces overwrite lower
    // ones with no blending. Columns are clipped once per surface and rows one by one.
    picture.Reset(screen_.cx, screen_.cy, kBackground);
    for (const SurfaceState& s : surfaces_) {
        if (!s.visible)
            continue;
        const Picture& src = s.picture;
        // Surface column sx sits at screen x = rect.xLeft + sx; its row r (from the top) at
        // screen row screenHeight - 1 - (rect.yBottom + height - 1 - r).
        const LONG x0 = std::max<LONG>(0, s.rect.xLeft);
        const LONG x1 = std::min<LONG>(screen_.cx, s.rect.xLeft + src.width);
        if (x0 >= x1)
            continue;
        for (LONG r = 0; r < src.height; ++r) {
            // With yBottom 10 and height 20 on a 100-high screen, r = 0 (the top row) gives
            // screenY 29 and screenRow 70.
            const LONG screenY = s.rect.yBottom + src.height - 1 - r;
            if (screenY < 0 || screenY >= screen_.cy)
                continue;
            const LONG screenRow = screen_.cy - 1 - screenY;
            std::memcpy(
                &picture.pixels[static_cast<size_t>(screenRow) * static_cast<size_t>(screen_.cx) +
                                static_cast<size_t>(x0)],
                &src.pixels[static_cast<size_t>(r) * static_cast<size_t>(src.width) +
                            static_cast<size_t>(x0 - s.rect.xLeft)],
                static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
        }
    }
    return true;
}

} // namespace kova::pm::display
