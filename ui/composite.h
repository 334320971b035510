#ifndef KOVA_UI_COMPOSITE_H
#define KOVA_UI_COMPOSITE_H

// Visual objects that hold others. A collection knows its children by identifier and passes
// enabling, disabling, showing, hiding and font changes on to them. A composite makes real
// windows: a main window or dialog with a frame, or a frameless child area inside another
// window; it keeps a model map (child identifier -> the child's model), a Tab order among its
// children, limits for interactive resizing, an optional menu bar, and it can build its
// children from a static children table.

#include <cstdint>

#include "base/map.h"
#include "base/sequence.h"
#include "ui/vobject.h"

class UI_CompositeVObject;
class UI_Event;
class UI_MenuBar;

/// A visual object that knows its children by identifier and passes state changes on.
class UI_VObjCollection : public UI_VisualObject {
public:
    /// A collection without children yet.
    UI_VObjCollection(UI_VisualObject* parent, const UI_Rectangle& shape, long id);
    ~UI_VObjCollection() override;

    const char* ClassName() const override { return "UI_VObjCollection"; }

    /// Itself first: a refusal stops before the children.
    bool Enable() override;
    bool Disable() override;
    /// The children first, then itself.
    void Hide() override;
    void Show() override;
    CLASS WindowClass() override;
    bool CreateWindow() override;
    /// The window goes with its parent's window.
    bool DestroyWindow() override;
    bool ModelChanged() override;
    void CompleteCreation() override;
    bool UseFont(UI_Font* f) override;

    /// The child kept under id; null for none.
    virtual UI_VisualObject* ChildWithId(long id); // 67
    /// Offered every event a child did not handle; false lets it go on to the ancestors.
    virtual bool ChildEvent(UI_Event& e); // 68
    /// Children with identifier 0 or below are not kept; a present identifier keeps its first
    /// child.
    virtual void AddChild(UI_VisualObject* v); // 69
    /// Forgets v if it is the child kept under its identifier.
    virtual void RemoveChild(UI_VisualObject* v); // 70

    /// The children kept, by identifier.
    const CL_IntPtrMap& Children() const { return children; }

protected:
    CL_IntPtrMap children;
};

/// One record of a children table; a record of type 0 ends the table.
struct UI_ChildRecord {
    unsigned char type;          ///< A UI_ChildType; 0 ends the table.
    int32_t id;                  ///< The child's identifier.
    int32_t x;                   ///< Left edge in the parent.
    int32_t y;                   ///< Top edge in the parent.
    int32_t width;               ///< Width.
    int32_t height;              ///< Height.
    unsigned char tabStop;       ///< The child is a tab stop.
    const char* text;            ///< The title of buttons, groups and labels; may be null.
    const UI_ChildRecord* table; ///< A nested composite's own children table.
};

/// Child types of a children table.
enum UI_ChildType : unsigned char {
    UI_ChildEnd = 0,
    UI_ChildExOrToggleButton = 1,
    UI_ChildPushButton = 3,
    UI_ChildToggleButton = 4,
    UI_ChildSingleSelectView = 5,
    UI_ChildMultipleSelectView = 6,
    UI_ChildLabel = 7,
    UI_ChildTextEditor = 8,
    UI_ChildComposite = 10,
    UI_ChildStringEditor = 11,
    UI_ChildOrButtonGroup = 12,
    UI_ChildExOrButtonGroup = 13,
    UI_ChildHScrollBar = 14,
    UI_ChildVScrollBar = 15
};

/// Makes the child of one table type (the widget classes register theirs): parent, rectangle
/// and the record; null when nothing could be made.
typedef UI_VisualObject* (*UI_ChildMaker)(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                          const UI_ChildRecord& record);

/// Registers the library's widgets as the makers of their children-table types (only where no
/// maker is set yet); the composite calls it before the first table is read.
void UI_RegisterStandardChildMakers();

/// A window holding others: model map, Tab order, resizing limits, menu bar, children table.
class UI_CompositeVObject : public UI_VObjCollection {
public:
    /// One record of a children table.
    typedef UI_ChildRecord ChildRecord;

    /// A composite with a frame.
    UI_CompositeVObject(UI_VisualObject* parent, const UI_Rectangle& shape, long id);
    /// Built from a children table; frameless makes a plain child window inside the parent.
    UI_CompositeVObject(UI_VisualObject* parent, const ChildRecord* table, bool frameless,
                        const UI_Rectangle& shape, long id);
    ~UI_CompositeVObject() override;

    const char* ClassName() const override { return "UI_CompositeVObject"; }

    /// The model map, with every child's current model stored under its identifier.
    CL_Object* Model() override;
    void Hide() override;
    void Show() override;
    bool IsIconified() override;
    CLASS WindowClass() override;
    bool CreateWindow() override;
    bool DestroyWindow() override;
    bool ApplyShape() override;
    bool ApplyTitle() override;
    void CompleteCreation() override;
    /// The child that has the Tab focus takes it; the composite's own window does not.
    void TakeFocus() override;
    bool ChildEvent(UI_Event& e) override;
    void AddChild(UI_VisualObject* v) override;
    void RemoveChild(UI_VisualObject* v) override;

    /// Does nothing; keeps its place among the virtual operations.
    virtual void ReservedHook1(); // 71
    /// Does nothing; keeps its place among the virtual operations.
    virtual void ReservedHook2(); // 72
    /// False for a frameless composite; otherwise a flag that is false unless a derived class
    /// sets it.
    virtual bool ReservedQuery(); // 73
    /// The smallest width the user can size the frame to.
    virtual void SetMinWidth(short w); // 74
    /// The smallest height the user can size the frame to.
    virtual void SetMinHeight(short h); // 75
    /// The largest width the user can size the frame to.
    virtual void SetMaxWidth(short w); // 76
    /// The largest height the user can size the frame to.
    virtual void SetMaxHeight(short h); // 77
    /// Makes the child a children-table record describes; null for a repeated identifier or
    /// a type without a maker.
    virtual UI_VisualObject* MakeChild(const ChildRecord& r); // 78
    /// Gives the focus to v if it is in the Tab order and visible, enabled and a tab stop.
    virtual void FocusChild(UI_VisualObject* v); // 79
    /// Moves the focus to the next (1) or previous (-1) child in the Tab order that can take
    /// it; a frame wraps around. False when nothing could take it.
    virtual bool MoveFocus(int direction); // 80

    /// The menu bar calls it when it is built; a second one is refused with a warning.
    bool UseMenuBar(UI_MenuBar* m);
    /// The menu bar; null for none.
    UI_MenuBar* MenuBar() const { return menuBar; }

    /// A plain child window without a frame.
    bool IsFrameless() const { return frameless; }
    /// The frame window; 0 for none.
    HWND FrameHandle() const { return frameHandle; }
    /// The frame's window procedure before the composite subclassed it; null if none.
    PFNWP OldFrameProc() const { return oldFrameProc; }
    /// The position in TabOrder() of the child with the focus; -1 for none.
    short FocusIndex() const { return focusIndex; }
    /// The tab-stop children in the order Tab visits them.
    const CL_ObjectSequence& TabOrder() const { return tabOrder; }
    /// See SetMinWidth().
    short MinWidth() const { return minWidth; }
    /// See SetMinHeight().
    short MinHeight() const { return minHeight; }
    /// See SetMaxWidth().
    short MaxWidth() const { return maxWidth; }
    /// See SetMaxHeight().
    short MaxHeight() const { return maxHeight; }

    /// Registers the maker of one children-table type (1 to 15 except 10, which the composite
    /// makes itself); answers the previous one. A type without a maker makes nothing.
    static UI_ChildMaker SetChildMaker(unsigned char type, UI_ChildMaker maker);

protected:
    /// The composite's own event client for button-1 release (focus on click), Tab, minimise,
    /// restore and window-created events; true lets the event go on, false consumes it.
    bool OwnEventClient(UI_Event& e);

    PFNWP oldFrameProc = nullptr;
    UI_MenuBar* menuBar = nullptr;
    bool frameless;
    short focusIndex = -1;
    CL_ObjectSequence tabOrder;
    bool iconified = false;
    short minWidth = 0;
    short minHeight = 0;
    short maxWidth = 32767;
    short maxHeight = 32767;
    HWND frameHandle = 0;

private:
    void SetUp();
    long TabPosition(UI_VisualObject* v) const;
    bool CanTakeTab(long i) const;
    static MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    /// Operation 73 answers it; nothing in the library sets it.
    bool reservedFlag = false;
};

#endif
