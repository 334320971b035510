#ifndef KOVA_UI_LABEL_H
#define KOVA_UI_LABEL_H

// A line of static text: headings, prompts and status lines. The text is the label's title, so
// assigning to Title() changes what the label shows. Labels never take the keyboard focus; their
// text is aligned left, right or centred (centred to begin with).

#include "ui/vobject.h"

class UI_CompositeVObject;
struct UI_ChildRecord;

/// A line of static text whose title is what it shows.
class UI_Label : public UI_SimpleVObject {
public:
    /// Text at the left edge.
    static constexpr signed char AlignLeft = 0;
    /// Text at the right edge.
    static constexpr signed char AlignRight = 1;
    /// Text centred (the default).
    static constexpr signed char AlignCentre = 2;

    /// The label's model is its own title string; the text wraps at word breaks.
    UI_Label(UI_VisualObject* parent, const UI_Rectangle& r, long id);
    /// With a model owned by somebody else; the text does not wrap.
    UI_Label(UI_VisualObject* parent, CL_Object* model, const UI_Rectangle& r, long id);
    ~UI_Label() override;

    const char* ClassName() const override { return "UI_Label"; }

    CLASS WindowClass() override;
    bool ApplyTitle() override;
    void CompleteCreation() override;

    /// 0 left, 1 right, 2 centred; any other code is refused (false) and changes nothing.
    virtual bool SetAlignment(signed char code); // 67
    /// The alignment code.
    virtual signed char Alignment(); // 68

private:
    signed char alignment = AlignCentre;
};

/// Children-table maker of labels (type 7).
UI_VisualObject* UI_MakeLabel(UI_CompositeVObject* parent, const UI_Rectangle& r,
                              const UI_ChildRecord& record);

#endif
