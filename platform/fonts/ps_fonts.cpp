#include "platform/fonts/ps_fonts.h"

namespace kova::pm {

void ReleasePSFonts(HPS) {}

} // namespace kova::pm
