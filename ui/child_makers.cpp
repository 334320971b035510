// The library's widgets as makers of the composite's children-table types.
#include "ui/button.h"
#include "ui/composite.h"
#include "ui/editor.h"
#include "ui/label.h"
#include "ui/scrollbar.h"
#include "ui/strview.h"

namespace {

// Sets a maker unless a program has already put its own in place.
void Offer(unsigned char type, UI_ChildMaker maker) {
    UI_ChildMaker previous = UI_CompositeVObject::SetChildMaker(type, maker);
    if (previous != nullptr)
        UI_CompositeVObject::SetChildMaker(type, previous);
}

} // namespace

void UI_RegisterStandardChildMakers() {
    // One line per widget module: Offer(UI_ChildXxx, &MakerFunction);
    (void)&Offer;
    Offer(UI_ChildExOrToggleButton, &UI_MakeExOrToggleButton);
    Offer(UI_ChildPushButton, &UI_MakePushButton);
    Offer(UI_ChildToggleButton, &UI_MakeToggleButton);
    Offer(UI_ChildOrButtonGroup, &UI_MakeOrButtonGroup);
    Offer(UI_ChildExOrButtonGroup, &UI_MakeExOrButtonGroup);
    Offer(UI_ChildTextEditor, &UI_MakeTextEditor);
    Offer(UI_ChildStringEditor, &UI_MakeStringEditor);
    Offer(UI_ChildHScrollBar, &UI_MakeHScrollBar);
    Offer(UI_ChildVScrollBar, &UI_MakeVScrollBar);
    Offer(UI_ChildSingleSelectView, &UI_MakeExOrStringView);
    Offer(UI_ChildMultipleSelectView, &UI_MakeOrStringView);
    Offer(UI_ChildLabel, &UI_MakeLabel);
}
