#ifndef KOVA_UI_SCROLLBAR_H
#define KOVA_UI_SCROLLBAR_H

// Scroll bars over the platform's scroll bar control. The range is a CL_Interval of thumb
// positions; the model is a second CL_Interval, the visible span, whose low end is the thumb
// position. The bar moves its own thumb in answer to the user's scroll actions (by the line and
// page amounts, within the range) and then tells its scroll clients.

#include "base/binding.h"
#include "base/clntset.h"
#include "base/interval.h"
#include "ui/composite.h"
#include "ui/vobject.h"

/// A scroll bar: a range, a visible span as its model, and scroll clients.
class UI_ScrollBar : public UI_SimpleVObject {
public:
    /// A bar of range 0 .. 100 whose model is the span 0 .. 0.
    UI_ScrollBar(UI_VisualObject* parent, const UI_Rectangle& shape, long id, long style);
    ~UI_ScrollBar() override;

    const char* ClassName() const override { return "UI_ScrollBar"; }

    CLASS WindowClass() override;
    /// Scroll actions (types 11 to 19) move the thumb and tell the scroll clients; false when
    /// there are none, so the event goes on to the parent.
    bool HandleEvent(UI_Event& e) override;
    bool ModelChanged() override;
    void CompleteCreation() override;

    /// Range and model -> the platform bar.
    virtual bool ShowRange(); // 67

    /// Lowest and highest thumb position; assigning to it moves the bar's bounds at once.
    CL_Interval& Range() { return range; }
    /// Bindings run with the bar after each scroll action.
    CL_ClientSet& ScrollClients() { return scrollClients; }
    /// Adds a scroll client; false when already there.
    bool AddScrollClient(const CL_Binding& b) { return scrollClients.Add(b); }
    /// Removes a scroll client; false when not there.
    bool RemoveScrollClient(const CL_Binding& b) { return scrollClients.Remove(b); }
    /// How far a line step moves the thumb (1 by default).
    long LineAmount() const { return lineAmount; }
    /// Sets the line step.
    void SetLineAmount(long n) { lineAmount = n; }
    /// How far a page step moves the thumb (10 by default).
    long PageAmount() const { return pageAmount; }
    /// Sets the page step.
    void SetPageAmount(long n) { pageAmount = n; }
    /// Whether clients are told while the thumb is being dragged.
    bool IsContinuous() const { return continuous; }
    /// Sets whether clients are told while dragging.
    void SetContinuous(bool b) { continuous = b; }
    /// Whether the bar is vertical.
    bool IsVertical() const { return vertical; }
    /// The thumb position: the model's low end.
    long Position() const;

protected:
    CL_Interval range;
    CL_ClientSet scrollClients;
    long lineAmount = 1;
    long pageAmount = 10;
    bool continuous = true;
    bool vertical = false;
};

/// A horizontal scroll bar.
class UI_HScrollBar : public UI_ScrollBar {
public:
    /// The style argument is replaced by the horizontal bar's style.
    UI_HScrollBar(UI_VisualObject* parent, const UI_Rectangle& shape, long id, long style = -1);
    ~UI_HScrollBar() override;

    const char* ClassName() const override { return "UI_HScrollBar"; }
};

/// A vertical scroll bar.
class UI_VScrollBar : public UI_ScrollBar {
public:
    /// The style argument is replaced by the vertical bar's style.
    UI_VScrollBar(UI_VisualObject* parent, const UI_Rectangle& shape, long id, long style = -1);
    ~UI_VScrollBar() override;

    const char* ClassName() const override { return "UI_VScrollBar"; }
};

/// Children-table maker of horizontal scroll bars (type 14).
UI_VisualObject* UI_MakeHScrollBar(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                   const UI_ChildRecord& record);
/// Children-table maker of vertical scroll bars (type 15).
UI_VisualObject* UI_MakeVScrollBar(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                   const UI_ChildRecord& record);

#endif
