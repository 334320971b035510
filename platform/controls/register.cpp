/*
 * Registers each standard control class by calling its registration function in turn.
 */
#include "platform/controls/controls.h"

namespace kova::pm::controls {

void RegisterStandardControls() {
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEntryFieldClass();
    RegisterMleClass();
    RegisterListBoxClass();
    RegisterScrollBarClass();
    RegisterMenuClass();
}

} // namespace kova::pm::controls
