#ifndef KOVA_DISPLAY_HEADLESS_H
#define KOVA_DISPLAY_HEADLESS_H

// The display that lives in memory: surfaces are kept as pixel copies and composited in z-order
// into a screen picture on request, events come only from Inject, and the clock may be virtual,
// jumping to the next deadline instead of sleeping.

#include "platform/display/backend.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace kova::pm::display {

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend(SIZEL screen, LONG dpi, bool virtualClock);

    const char* Name() const override { return "headless"; }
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

    void SetPointerShape(ULONG sptr) override { pointerShape_ = sptr; }
    ULONG PointerShape() const override { return pointerShape_; }

    void Beep(ULONG frequency, ULONG duration) override;

    uint64_t Now() const override;
    bool IsVirtualClock() const override { return virtualClock_; }

    bool PollEvent(Event& event) override;
    WaitResult WaitEvent(Event& event, uint64_t deadline) override;
    void Inject(const Event& event) override;
    bool AdvanceClock(uint64_t ms) override;

    bool CaptureScreen(Picture& picture) const override;
    const std::vector<BeepRecord>& BeepLog() const override { return beeps_; }

    // Inspection for tests and scripts.
    struct SurfaceState {
        SurfaceId id = 0;
        SurfaceKind kind = SurfaceKind::Frame;
        RECTL rect{}; // screen coordinates, half-open
        bool visible = false;
        std::string title;
        Picture picture; // what was presented so far
        // What the core draws into (SurfacePicture) until it presents it: the picture's size,
        // rows BufferStride(width) pixels apart.
        std::vector<uint32_t> drawing;
        LONG drawingWidth = 0, drawingHeight = 0;
    };
    // nullptr for an unknown id.
    const SurfaceState* FindSurface(SurfaceId id) const;
    // Bottom to top, the desktop surfaces first.
    std::vector<SurfaceId> StackingOrder() const;
    size_t PendingEvents() const { return events_.size(); }
    // The last pointer position injected (screen coordinates); starts at the screen's centre.
    POINTL PointerPosition() const { return pointer_; }
    void ClearBeepLog() { beeps_.clear(); }

    // Colour shown where no surface covers the screen.
    static constexpr uint32_t kBackground = 0x00008080;

private:
    SurfaceState* Find(SurfaceId id);

    SIZEL screen_;
    LONG dpi_;
    bool virtualClock_;
    uint64_t virtualNow_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::vector<SurfaceState> surfaces_; // bottom to top
    SurfaceId nextId_ = 1;
    std::deque<Event> events_;
    std::vector<BeepRecord> beeps_;
    ULONG pointerShape_ = 1;
    POINTL pointer_{};
    bool ended_ = false;
};

} // namespace kova::pm::display

#endif
