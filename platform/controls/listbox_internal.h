#ifndef KOVA_CONTROLS_LISTBOX_INTERNAL_H
#define KOVA_CONTROLS_LISTBOX_INTERNAL_H

// What the list box module shares with its script steps and the file dialog (not public API).

#include "platform/pm.h"

#include <string>

namespace kova::pm::controls {

bool IsListBox(HWND hwnd);

// Any item's text (LM_QUERYITEMTEXT packs the index into 16 bits).
bool ListBoxItemText(HWND hwnd, LONG index, std::string& text);

// The rectangle (window coordinates) of a wholly shown item; false when it is not wholly shown
// or hwnd is no list box.
bool ListBoxRowRect(HWND hwnd, LONG index, RECTL& rect);

// "check list" and "select-item" (listbox_script.cpp).
void RegisterListBoxScriptCommands();

} // namespace kova::pm::controls

#endif
