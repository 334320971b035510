#ifndef KOVA_PLATFORM_FONTS_LOGICAL_H
#define KOVA_PLATFORM_FONTS_LOGICAL_H

// Logical fonts per presentation space (keyed by HPS in this module's own table) and the font a
// space currently draws with.

#include "platform/fonts/catalogue.h"
#include "platform/fonts/glyphs.h"
#include "platform/pm_font.h"

namespace kova::pm {
struct PresentationSpace;
}

namespace kova::pm::fonts {

struct LogicalFont {
    FATTRS attrs{};
    ResolvedFace face;
};

// The logical font lcid of the space, or nullptr.
const LogicalFont* FindLogicalFont(HPS hps, LONG lcid);
// Defines (or replaces) lcid in the space.
void DefineLogicalFont(HPS hps, LONG lcid, const LogicalFont& font);
// False when lcid was not defined there. LCID_ALL removes every definition.
bool RemoveLogicalFont(HPS hps, LONG lcid);

// The system font's em square at the device resolution (10 points, divisor 72.24).
int SystemEmWidth();
int SystemEmHeight();

// What a space draws text with right now.
struct CurrentFont {
    const ResolvedFace* face = nullptr;
    USHORT requested = 0; // FATTR_SEL_* asked for by the logical font
    int emWidth = 0;
    int emHeight = 0;
    RealisedFont* realised = nullptr; // nullptr only when no scalable font is installed
};
CurrentFont CurrentFontOf(const PresentationSpace& ps);

// The em box lcid uses when the space has no character box of its own.
SIZEF DefaultCharBox(const PresentationSpace& ps);

// Fills a metrics record for a realisation of face requested with `requested` selection bits.
void FillMetrics(const ResolvedFace& face, USHORT requested, RealisedFont* realised, int emWidth,
                 int emHeight, SHORT nominalPointSize, FONTMETRICS& out);

} // namespace kova::pm::fonts

#endif
