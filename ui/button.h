#ifndef KOVA_UI_BUTTON_H
#define KOVA_UI_BUTTON_H

// Buttons over the platform's button control, and button groups. A push button's command event
// travels up to its parent; a toggle (check box) or exclusive toggle (radio button) keeps its
// state in a CL_Integer model (0 off, 1 on) that follows the screen both ways. A group collects
// toggles in a framed box and turns a click on one of them into one command event from the
// group; its model (Selection) says which buttons are on.

#include "base/integer.h"
#include "base/set.h"
#include "ui/composite.h"
#include "ui/vobject.h"

/// A push button: a click sends a command event up to its parent.
class UI_PushButton : public UI_SimpleVObject {
public:
    /// A visible push button whose model is its title.
    UI_PushButton(UI_VisualObject* parent, const UI_Rectangle& shape, long id);
    ~UI_PushButton() override;

    const char* ClassName() const override { return "UI_PushButton"; }

    CLASS WindowClass() override;
    /// False: the command goes on to the button's bindings and its parent.
    bool Activate() override;
    bool CreateWindow() override;
    bool ModelChanged() override;
};

/// A check box.
class UI_ToggleButton : public UI_SimpleVObject {
public:
    /// A visible check box with an integer model of its own (0: off).
    UI_ToggleButton(UI_VisualObject* parent, const UI_Rectangle& shape, long id);
    ~UI_ToggleButton() override;

    const char* ClassName() const override { return "UI_ToggleButton"; }

    /// The state the window shows, read into the model first when the window exists.
    CL_Object* Model() override;
    CLASS WindowClass() override;
    bool ModelChanged() override;
    void CompleteCreation() override;
};

/// A radio button.
class UI_ExOrToggleButton : public UI_SimpleVObject {
public:
    /// A visible radio button with an integer model of its own (0: off).
    UI_ExOrToggleButton(UI_VisualObject* parent, const UI_Rectangle& shape, long id);
    ~UI_ExOrToggleButton() override;

    const char* ClassName() const override { return "UI_ExOrToggleButton"; }

    CL_Object* Model() override;
    CLASS WindowClass() override;
    bool ModelChanged() override;
    void CompleteCreation() override;
};

/// The framed box of a group; its buttons' windows are made beside it in the group's parent
/// window, so the window system groups them.
class UI_ButtonGroup : public UI_VObjCollection {
public:
    /// A visible group box; the arrow keys move the focus among its buttons.
    UI_ButtonGroup(UI_VisualObject* parent, const UI_Rectangle& shape, long id);
    ~UI_ButtonGroup() override;

    const char* ClassName() const override { return "UI_ButtonGroup"; }

    CLASS WindowClass() override;
    /// The first button takes the focus.
    void TakeFocus() override;

protected:
    /// Up and down move the focus among the group's buttons, wrapping at both ends.
    bool ArrowKey(UI_Event& e);
    /// The button with the identifier, or null.
    UI_VisualObject* Button(long id);
};

/// Check boxes; the model is the set of identifiers of the buttons that are on.
class UI_OrButtonGroup : public UI_ButtonGroup {
public:
    /// Buttons from a children table of type 4 records (null: none).
    UI_OrButtonGroup(UI_VisualObject* parent, const UI_Rectangle& shape, long id,
                     const UI_ChildRecord* buttons);
    ~UI_OrButtonGroup() override;

    CL_Object* Model() override;
    bool ModelChanged() override;
    bool ChildEvent(UI_Event& e) override;

    /// The identifiers of the buttons that are on, read from the buttons.
    virtual CL_IntegerSet& Selection();

private:
    CL_IntegerSet selection;
};

/// Radio buttons; the model is the identifier of the button that is on (0 at first).
class UI_ExOrButtonGroup : public UI_ButtonGroup {
public:
    /// Buttons from a children table of type 1 records (null: none).
    UI_ExOrButtonGroup(UI_VisualObject* parent, const UI_Rectangle& shape, long id,
                       const UI_ChildRecord* buttons);
    ~UI_ExOrButtonGroup() override;

    CL_Object* Model() override;
    bool ModelChanged() override;
    bool ChildEvent(UI_Event& e) override;

    /// The identifier of the first button that is on; unchanged when none is.
    virtual CL_Integer& Selection();

private:
    CL_Integer selection;
};

/// Children-table maker of push buttons (type 3).
UI_VisualObject* UI_MakePushButton(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                   const UI_ChildRecord& record);
/// Children-table maker of check boxes (type 4).
UI_VisualObject* UI_MakeToggleButton(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                     const UI_ChildRecord& record);
/// Children-table maker of radio buttons (type 1).
UI_VisualObject* UI_MakeExOrToggleButton(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                         const UI_ChildRecord& record);
/// Children-table maker of check-box groups (type 12).
UI_VisualObject* UI_MakeOrButtonGroup(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                      const UI_ChildRecord& record);
/// Children-table maker of radio-button groups (type 13).
UI_VisualObject* UI_MakeExOrButtonGroup(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                        const UI_ChildRecord& record);

#endif
