#ifndef KOVA_PLATFORM_CORE_CLASSES_H
#define KOVA_PLATFORM_CORE_CLASSES_H

// How the predefined window classes (controls, menus) plug into the window manager. A control
// module registers its procedure once (for example from a static initialiser or on first use);
// a predefined class without a registered procedure behaves as a plain window with the default
// procedure. Class state must not depend on the procedure seeing WM_DESTROY (a subclass may hand
// it to WinDefWindowProc instead), so the window manager calls `destroyState` itself when the
// window is removed.

#include "platform/pm_base.h"

namespace kova::pm {

struct PredefinedClass {
    PFNWP proc = nullptr;
    ULONG classStyle = 0;
    void (*destroyState)(HWND hwnd) = nullptr; // after WM_DESTROY, before the window is freed
};

// `number` is the WC_* number (1..0xFFFF). Replaces an earlier registration.
void RegisterPredefinedClass(ULONG number, const PredefinedClass& cls);

// The frame asks how high its menu bar (child FID_MENU) is at a given width; the menu module
// installs this. Without it a menu bar is 20 pixels high.
void SetMenuBarHeightQuery(LONG (*query)(HWND menu, LONG width));

} // namespace kova::pm

#endif
