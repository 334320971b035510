#ifndef KOVA_CONTROLS_MENU_INTERNAL_H
#define KOVA_CONTROLS_MENU_INTERNAL_H

// What the menu module shares with WinPopupMenu and the script step: popping a menu up, and
// finding the items shown on the screen.

#include "platform/pm.h"

#include <string>
#include <vector>

namespace kova::pm::controls::menu {

// WinPopupMenu's work (arguments checked there).
BOOL PopupMenu(HWND parent, HWND owner, HWND menu, LONG x, LONG y, LONG item, ULONG flags);

// True while a menu bar or a popup menu tracks the mouse and the keyboard.
bool IsTracking();
// The menu that tracks: a menu bar or a popup menu (0 when none); `popup` tells which.
HWND TrackingMenu(bool* popup);
// Ends the tracking as Esc on every level would, without a choice.
void CancelTracking();

// An item of a menu that shows on the screen, found by its text ('~' markers ignored).
struct ShownItem {
    RECTL screen{}; // desktop coordinates, half-open
    HWND subMenu = 0;
    bool disabled = false;
};
// False with `error` set when the menu does not show or has no such item.
bool FindShownItem(HWND menu, const std::string& text, ShownItem& item, std::string& error);
// The texts of a menu's items as shown (markers removed, separators left out).
std::vector<std::string> ItemTexts(HWND menu);

void RegisterMenuScriptCommands();

} // namespace kova::pm::controls::menu

#endif
