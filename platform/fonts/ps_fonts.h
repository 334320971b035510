#ifndef KOVA_PLATFORM_FONTS_PS_FONTS_H
#define KOVA_PLATFORM_FONTS_PS_FONTS_H

// Font state kept per presentation space (the logical fonts 1..254 it defined).

#include "platform/pm_base.h"

namespace kova::pm {

// Drops every logical font defined in the space; called when the space is destroyed.
void ReleasePSFonts(HPS hps);

} // namespace kova::pm

#endif
