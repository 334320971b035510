// WinPopupMenu: shows a vertical menu with its top-left corner at a point of the parent window
// and tracks it through the program's own loop (no nested loop).

#include "platform/controls/menu_internal.h"
#include "platform/core/handles.h"
#include "platform/pm.h"

using namespace kova::pm;

BOOL WinPopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG item, ULONG flags) {
    if (!parent || !menu || !WinIsWindow(0, menu))
        return Fail(FALSE, PMERR_INVALID_HWND, "WinPopupMenu: invalid window handle");
    return controls::menu::PopupMenu(parent, owner, menu, x, y, item, flags);
}
