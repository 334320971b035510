// WinPopupMenu. Placeholder until the menu control lands: fails cleanly.

#include "platform/core/handles.h"
#include "platform/pm.h"

using namespace kova::pm;

BOOL WinPopupMenu(HWND, HWND, HWND, LONG, LONG, LONG, ULONG) {
    return Fail(FALSE, PMERR_INVALID_PARAMETER, "WinPopupMenu: menus are not available yet");
}
