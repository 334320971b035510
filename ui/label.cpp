/*
 * Creates the static-text window behind UI_Label and keeps its horizontal alignment in step with
 * the window's style bits, before and after the window exists.
 */
#include "ui/label.h"

#include <new>

#include "ui/composite.h"

namespace {

// The platform text flag of each alignment code.
constexpr unsigned long AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
// The bits cleared before a new alignment flag goes in.
constexpr unsigned long HorizontalBits = DT_CENTER | DT_RIGHT;

} // namespace

UI_Label::UI_Label(UI_VisualObject* p, const UI_Rectangle& r, long i)
    : UI_SimpleVObject(p, r, i, -1) {
    // The title is a member, not a separately owned model.
    model = &title;
    // The title is a member, so the base must not delete it as an owned model.
    ownsModel = false;
    tabStop = false;
    style = (visible ? WS_VISIBLE : 0UL) | SS_TEXT | DT_WORDBREAK | AlignmentFlags[AlignCentre];
}

UI_Label::UI_Label(UI_VisualObject* p, CL_Object* m, const UI_Rectangle& r, long i)
    : UI_SimpleVObject(p, m, i, r, -1) {
    tabStop = false;
    style = (visible ? WS_VISIBLE : 0UL) | SS_TEXT | AlignmentFlags[AlignCentre];
}

UI_Label::~UI_Label() {
    // Clearing the pointer keeps the base destructor off the member title.
    if (model == &title)
        model = nullptr;
}

CLASS UI_Label::WindowClass() {
    return WC_STATIC;
}

bool UI_Label::ApplyTitle() {
    if (handle != 0)
        WinSetWindowText(handle, title.Text());
    return true;
}

void UI_Label::CompleteCreation() {
    UI_SimpleVObject::CompleteCreation();
}

bool UI_Label::SetAlignment(signed char code) {
    if (code < AlignLeft || code > AlignCentre)
        return false;
    alignment = code;
    if (handle != 0)
        style = WinQueryWindowULong(handle, QWL_STYLE);
    style = (style & ~HorizontalBits) | AlignmentFlags[static_cast<int>(code)];
    if (handle != 0) {
        WinSetWindowULong(handle, QWL_STYLE, static_cast<ULONG>(style));
        if (visible) {
            // Hiding and showing again makes the control draw itself with the new style.
            WinShowWindow(handle, FALSE);
            WinShowWindow(handle, TRUE);
        }
    }
    return true;
}

signed char UI_Label::Alignment() {
    return alignment;
}

UI_VisualObject* UI_MakeLabel(UI_CompositeVObject* parent, const UI_Rectangle& r,
                              const UI_ChildRecord& record) {
    // Yields null instead of throwing when allocation fails.
    return new (std::nothrow) UI_Label(parent, r, record.id);
}
