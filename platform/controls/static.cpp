// Placeholder: the control's window procedure lands here and registers itself below.

#include "platform/controls/controls.h"

namespace kova::pm::controls {

void RegisterStaticClass() {}

} // namespace kova::pm::controls
