/*
 * Scroll bars whose position is the low end of an interval model, with limits kept in a separate
 * range interval. A range change reaches the platform bar through a binding registered in the
 * constructor. Scroll events move the model by track, line or page within the range, keep the
 * model's width, and then call the scroll clients. The horizontal and vertical kinds differ only
 * in style and orientation flag, and the factory functions make them from a child record.
 */
#include "ui/scrollbar.h"

#include <new>

#include "base/memory.h"
#include "ui/event.h"

namespace {

typedef CL_Binding0<UI_ScrollBar> BarBinding;

// Builds the binding from this bar and ShowRange; the constructor adds it and the destructor
// removes it.
BarBinding RangeClient(UI_ScrollBar* b) {
    return BarBinding(b, &UI_ScrollBar::ShowRange);
}

// The upper bound is applied first, so when low exceeds high the result is low: Clamp(5, 10, 3)
// gives 10.
long Clamp(long v, long low, long high) {
    if (v > high)
        v = high;
    if (v < low)
        v = low;
    return v;
}

} // namespace

UI_ScrollBar::UI_ScrollBar(UI_VisualObject* p, const UI_Rectangle& r, long i, long s)
    : UI_SimpleVObject(p, r, i, s), range(0, 100) {
    // The position starts as a zero-width interval at 0.
    model = new CL_Interval(0, 0);
    range.AddClient(RangeClient(this));
}

UI_ScrollBar::~UI_ScrollBar() {
    // The binding is rebuilt from the same object and method to remove the one the constructor
    // added.
    range.RemoveClient(RangeClient(this));
}

CLASS UI_ScrollBar::WindowClass() {
    return WC_SCROLLBAR;
}

long UI_ScrollBar::Position() const {
    const auto* span = static_cast<const CL_Interval*>(model);
    return span != nullptr ? span->Low() : 0;
}

bool UI_ScrollBar::ShowRange() {
    // Without a window nothing is sent; CompleteCreation sends the values once the window exists.
    if (handle != 0)
        WinSendMsg(handle, SBM_SETSCROLLBAR, MP2(static_cast<uint32_t>(Position()), 0),
                   MP2(static_cast<uint32_t>(range.Low()), static_cast<uint32_t>(range.High())));
    return true;
}

bool UI_ScrollBar::ModelChanged() {
    return ShowRange();
}

void UI_ScrollBar::CompleteCreation() {
    UI_SimpleVObject::CompleteCreation();
    ShowRange();
    ModelChanged();
}

bool UI_ScrollBar::HandleEvent(UI_Event& e) {
    const unsigned char type = e.Type();
    if (type < UIE_ScrollTrack || type > UIE_ScrollToPosition)
        return UI_SimpleVObject::HandleEvent(e);
    auto* span = static_cast<CL_Interval*>(model);
    if (span == nullptr)
        return false;
    const long p = span->Low();
    const long low = range.Low();
    const long high = range.High();
    // The platform's positions are signed 16-bit; the event carries the field unsigned.
    const long tracked = Clamp(static_cast<SHORT>(e.ScrollPosition() & 0xFFFF), low, high);
    long next = p;
    switch (type) {
    case UIE_ScrollTrack:
    case UIE_ScrollToPosition:
        next = tracked;
        break;
    case UIE_ScrollEnd:
        next = p;
        break;
    case 13: // to the start
        next = low;
        break;
    case 14: // to the end
        next = high;
        break;
    case UIE_ScrollLineForward:
        // Steps stop at the range ends: at position 95, with a line amount of 10 and high 100,
        // next is 100.
        next = p + lineAmount < high ? p + lineAmount : high;
        break;
    case UIE_ScrollLineBack:
        next = p - lineAmount > low ? p - lineAmount : low;
        break;
    case UIE_ScrollPageForward:
        next = p + pageAmount < high ? p + pageAmount : high;
        break;
    case UIE_ScrollPageBack:
        next = p - pageAmount > low ? p - pageAmount : low;
        break;
    default:
        return UI_SimpleVObject::HandleEvent(e);
    }
    // The bar is told the position even when it did not move.
    if (handle != 0)
        WinSendMsg(handle, SBM_SETPOS, MP2(static_cast<uint32_t>(next), 0), 0);
    // The model keeps its width: at (20, 30), moving to 40 gives (40, 50).
    if (next != p)
        SetModelValue(CL_Interval(next, next + (span->High() - span->Low())));
    // Without scroll clients the event counts as not handled.
    if (scrollClients.Size() == 0)
        return false;
    // Tracking reaches the clients only when continuous is set; every other scroll event reaches
    // them.
    if (type != UIE_ScrollTrack || continuous)
        scrollClients.InvokeAll(*this);
    return true;
}

UI_HScrollBar::UI_HScrollBar(UI_VisualObject* p, const UI_Rectangle& r, long i, long)
    : UI_ScrollBar(p, r, i, -1) {
    // The style argument is ignored; the orientation decides the style.
    style = WS_VISIBLE | SBS_HORZ;
    vertical = false;
}

UI_HScrollBar::~UI_HScrollBar() = default;

UI_VScrollBar::UI_VScrollBar(UI_VisualObject* p, const UI_Rectangle& r, long i, long)
    : UI_ScrollBar(p, r, i, -1) {
    style = WS_VISIBLE | SBS_VERT;
    vertical = true;
}

UI_VScrollBar::~UI_VScrollBar() = default;

UI_VisualObject* UI_MakeHScrollBar(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                   const UI_ChildRecord& record) {
    // Only the record's id is used; a failed allocation gives null.
    return new (std::nothrow) UI_HScrollBar(parent, r, record.id, -1);
}

UI_VisualObject* UI_MakeVScrollBar(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                   const UI_ChildRecord& record) {
    return new (std::nothrow) UI_VScrollBar(parent, r, record.id, -1);
}
