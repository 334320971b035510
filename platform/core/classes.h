#ifndef KOVA_PLATFORM_CORE_CLASSES_H
#define KOVA_PLATFORM_CORE_CLASSES_H

// How the predefined window classes (controls, menus) plug into the window manager. A control
// module registers its procedure once (for example from a static initialiser or on first use);
// a predefined class without a registered procedure behaves as a plain window with the default
// procedure. Class state must not depend on the procedure seeing WM_DESTROY (a subclass may hand
// it to WinDefWindowProc instead), so the window manager calls `destroyState` itself when the
// window is removed.

#include "platform/pm_base.h"

#include <string>
#include <string_view>

namespace kova::pm {

struct PredefinedClass {
    PFNWP proc = nullptr;
    ULONG classStyle = 0;
    void (*destroyState)(HWND hwnd) = nullptr; // after WM_DESTROY, before the window is freed
    // The mouse wheel is no message: the window under the pointer, or its nearest ancestor whose
    // class has this, scrolls itself (`notches` > 0 away from the user).
    void (*wheel)(HWND hwnd, LONG notches) = nullptr;
    // WinSetWindowText on a window of the class, before the text is stored: the class may adjust
    // it (an entry field cuts it to its limit) and reset its own state (caret, selection).
    void (*setText)(HWND hwnd, std::string& text) = nullptr;
    // A class that keeps a window's text itself (a long editor text, edited in place) answers it
    // here in two pieces, head then tail, valid until the next call into the class; false when
    // the window keeps it. Such a class may empty the text `setText` is given.
    bool (*queryText)(HWND hwnd, std::string_view& head, std::string_view& tail) = nullptr;
};

// `number` is the WC_* number (1..0xFFFF). Replaces an earlier registration.
void RegisterPredefinedClass(ULONG number, const PredefinedClass& cls);

// The frame asks how high its menu bar (child FID_MENU) is at a given width; the menu module
// installs this. Without it a menu bar is 20 pixels high.
void SetMenuBarHeightQuery(LONG (*query)(HWND menu, LONG width));

// Keys seen before they are queued, for the active frame's system keys that belong to menus
// (F10, Alt alone, Alt+letter). Presses and releases alike: `flags` are the KC_* flags of the
// WM_CHAR that would be queued (KC_KEYUP for a release, KC_LONEKEY for a modifier released
// alone), `ch` and `vk` its character and virtual key. Answers true when it used the key (it is
// then not queued). Installed by the menu module.
using FrameKeyHook = bool (*)(HWND activeFrame, USHORT flags, USHORT ch, USHORT vk);
void SetFrameKeyHook(FrameKeyHook hook);

// While set, keyboard input goes to this window instead of the focus window (a tracking menu
// takes the keys without taking the focus). 0 ends it. The window must stay alive; destroying it
// ends the grab.
void SetKeyboardGrab(HWND hwnd);
HWND QueryKeyboardGrab();

// While set, mouse and keyboard input for windows outside this window's tree is discarded (a
// modal dialog of the layer). 0 ends it; nested dialogs save and restore the previous value.
void SetModalWindow(HWND hwnd);
HWND QueryModalWindow();

} // namespace kova::pm

#endif
