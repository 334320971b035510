#ifndef KOVA_PLATFORM_FONTS_PS_FONTS_H
#define KOVA_PLATFORM_FONTS_PS_FONTS_H

// Font state kept per presentation space (the logical fonts 1..254 it defined), and the layer's
// own way to draw in a presentation-parameter font.

#include "platform/pm_base.h"

namespace kova::pm {

// Drops every logical font defined in the space; called when the space is destroyed.
void ReleasePSFonts(HPS hps);

// The id under which SelectPresParamFont defines its font: outside 1..254, so it never clashes
// with a program's logical fonts.
constexpr LONG kPresParamLcid = 1000;

// Makes the font a PP_FONTNAMESIZE value names ("<points>.<face>[.<attribute>]...", attributes
// Bold, Italic, Underscore, Strikeout in any case and order, e.g. "12.Times New Roman.Bold")
// current in the space, at that size, for the layer's own drawing (controls, dialogs). False,
// leaving the space unchanged, for a bad space or a malformed value.
bool SelectPresParamFont(HPS hps, const char* fontNameSize);

} // namespace kova::pm

#endif
