#ifndef KOVA_PLATFORM_CONTROLS_CONTROLS_H
#define KOVA_PLATFORM_CONTROLS_CONTROLS_H

// The standard controls plug into the window manager here. The session calls
// RegisterStandardControls once when it opens; each control module registers its window
// procedure with RegisterPredefinedClass (core/classes.h). Registration is an explicit call,
// not a static initialiser, because a static library's unreferenced objects are never linked.

namespace kova::pm::controls {

void RegisterStandardControls();

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEntryFieldClass();
void RegisterMleClass();
void RegisterListBoxClass();
void RegisterScrollBarClass();
void RegisterMenuClass();

} // namespace kova::pm::controls

#endif
