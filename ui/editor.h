#ifndef KOVA_UI_EDITOR_H
#define KOVA_UI_EDITOR_H

// Text entry: a one-line field (UI_StringEditor) and a multi-line editor (UI_TextEditor). The
// text is a CL_String model: assigning to it changes the field, reading it fetches what the user
// typed. The selected span is a CL_Interval kept in step the same way.

#include "base/interval.h"
#include "base/string.h"
#include "ui/composite.h"
#include "ui/vobject.h"

/// A one-line text entry field over a CL_String model.
class UI_StringEditor : public UI_SimpleVObject {
public:
    /// With an empty model of its own; the style argument is replaced by the editor's style.
    UI_StringEditor(UI_VisualObject* parent, const UI_Rectangle& shape, long id, long style = -1);
    /// Showing the caller's string, which the caller keeps.
    UI_StringEditor(UI_VisualObject* parent, CL_String* model, long id, const UI_Rectangle& shape,
                    long style = -1);
    ~UI_StringEditor() override;

    const char* ClassName() const override { return "UI_StringEditor"; }

    /// The model, first filled with the window's text when the window exists.
    CL_Object* Model() override;
    CLASS WindowClass() override;
    /// An editor's title is not shown.
    bool ApplyTitle() override;
    bool ModelChanged() override;
    void CompleteCreation() override;

    /// The selected characters, first read from the window (first and last position).
    virtual CL_Interval& Selection(); // 67
    /// False for n outside 1..32767.
    virtual bool SetMaxLength(long n); // 68
    /// The limit last set; -1 when none was.
    virtual long MaxLength(); // 69
    /// The selection interval -> the window.
    virtual bool ShowSelection(); // 70

protected:
    /// Assigns to the selection without the editor's own client hearing of it.
    void SetSelectionQuietly(long first, long last);

    CL_Interval selection;
    long maxLength = -1;
};

/// A multi-line text editor over a CL_String model.
class UI_TextEditor : public UI_StringEditor {
public:
    /// A visible, bordered, word-wrapping editor with scroll bars and an empty model of its own.
    UI_TextEditor(UI_VisualObject* parent, const UI_Rectangle& shape, long id);
    ~UI_TextEditor() override;

    const char* ClassName() const override { return "UI_TextEditor"; }

    CLASS WindowClass() override;
    CL_Interval& Selection() override;
    /// Any limit is recorded (no range check); the window gets it when it exists.
    bool SetMaxLength(long n) override;
    bool ShowSelection() override;
};

/// Children-table maker of one-line fields (type 11).
UI_VisualObject* UI_MakeStringEditor(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                     const UI_ChildRecord& record);
/// Children-table maker of multi-line editors (type 8).
UI_VisualObject* UI_MakeTextEditor(UI_CompositeVObject* parent, const UI_Rectangle& r,
                                   const UI_ChildRecord& record);

#endif
