#ifndef KOVA_DIALOGS_DIALOG_UTIL_H
#define KOVA_DIALOGS_DIALOG_UTIL_H

// What the layer's modal dialogs (message box, file dialog) share: placing a dialog frame on its
// owner, laying out a row of buttons, and running a modal loop while the rest of the program
// takes no input.

#include "platform/pm.h"

#include <vector>

namespace kova::pm::dialogs {

// Whether a dialog can be shown at all: a display is open, and it is not a headless display
// that nothing drives (no idle hook that could feed it input). Otherwise a dialog answers its
// default without showing.
bool CanShowDialog();

// The bottom-left corner (desktop coordinates) of a cx x cy dialog centred on `owner` (a window
// other than the desktop) or else on the desktop, moved back onto the desktop when it sticks out.
POINTL CenterDialog(HWND owner, LONG cx, LONG cy);

// The left edges of `count` buttons of `buttonWidth` separated by `gap`, centred in `width`.
std::vector<LONG> CenteredButtonRow(LONG width, int count, LONG buttonWidth, LONG gap);

// While it lives: input for every window outside `dialog` is discarded (SetModalWindow, nesting
// restores the outer dialog), the owner's top-level window is disabled, and the dialog is
// activated. On the way out the owner is enabled again (if this disabled it) and the previously
// active window and its focus window get the focus back.
class ModalScope {
public:
    ModalScope(HWND dialog, HWND owner);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    HWND previousModal_ = 0;
    HWND disabledOwner_ = 0;
    HWND previousFocus_ = 0;
    HWND previousActive_ = 0;
};

enum class ModalEnd {
    Done, // `done` became true
    Quit, // a WM_QUIT was taken: it is posted again for the program's own loop
    Idle, // nothing can ever arrive (a headless display nothing drives, or its script ended)
};

// Takes and dispatches messages until `done` is true.
ModalEnd RunModalLoop(const bool& done);

} // namespace kova::pm::dialogs

#endif
