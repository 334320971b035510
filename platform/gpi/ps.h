#ifndef KOVA_PLATFORM_GPI_PS_H
#define KOVA_PLATFORM_GPI_PS_H

// The presentation-space record behind an HPS. Text (fonts) reads and writes the text attributes
// here as plain fields; GpiSavePS/GpiRestorePS cover everything in PSAttributes.

#include "platform/pm_base.h"
#include "platform/pm_gpi.h"

#include <array>
#include <vector>

namespace kova::pm {

// Everything GpiSavePS pushes.
struct PSAttributes {
    bool rgbMode = false;                  // LCOLF_RGB: colours are 0x00RRGGBB
    std::array<uint32_t, 16> colorTable{}; // index mode colours 0..15 (set from the default)
    LONG color = CLR_DEFAULT;              // foreground, as set (resolve with ForegroundRGB)
    LONG backColor = CLR_BACKGROUND;       // background, as set (resolve with BackgroundRGB)
    LONG mix = FM_OVERPAINT;               // as set; FM_DEFAULT draws as overpaint
    LONG backMix = BM_LEAVEALONE;          // as set; BM_DEFAULT leaves alone
    LONG lineType = LINETYPE_SOLID;
    FIXED lineWidth = LINEWIDTH_NORMAL;
    POINTL currentPosition{0, 0};
    ARCPARAMS arcParams{1, 1, 0, 0};
    LONG charSet = 0;        // current logical font id; 0 = the system font
    SIZEF charBox{0, 0};     // meaningful only when charBoxSet
    bool charBoxSet = false; // false: the current font's default box
    HRGN clipRegion = 0;     // selected clip region, 0 = none
};

// One figure of an open area: its points in order (the first is where it started).
struct AreaFigure {
    std::vector<POINTL> points;
};

struct PresentationSpace {
    HPS handle = 0;
    HWND hwnd = 0;
    bool hasPaintClip = false;    // a WinBeginPaint space: also clipped to paintClip
    std::vector<RECTL> paintClip; // disjoint, window coordinates
    PSAttributes attrs;
    std::vector<PSAttributes> saved;

    // Drawing state outside the saved attributes.
    bool joinPending = false;  // the last visible line/arc ended at currentPosition (not moved)
    uint32_t dashPosition = 0; // pixels into the line-type pattern since the last move
    bool areaOpen = false;
    ULONG areaFlags = 0;
    std::vector<AreaFigure> area;
};

// The live space behind hps, or nullptr (stale, forged, 0).
PresentationSpace* LookupPS(HPS hps);

// The 0x00RRGGBB a colour value draws in this space (CLR_DEFAULT: black as foreground, white as
// background). Index values outside the table draw black (foreground) or white (background).
uint32_t ResolveColor(const PresentationSpace& ps, LONG color, bool background);
inline uint32_t ForegroundRGB(const PresentationSpace& ps) {
    return ResolveColor(ps, ps.attrs.color, false);
}
inline uint32_t BackgroundRGB(const PresentationSpace& ps) {
    return ResolveColor(ps, ps.attrs.backColor, true);
}
// The mix to draw with: FM_DEFAULT becomes FM_OVERPAINT.
LONG EffectiveMix(const PresentationSpace& ps);
// True when text cells are filled with the background colour first.
inline bool BackMixOverpaints(const PresentationSpace& ps) {
    return ps.attrs.backMix == BM_OVERPAINT;
}

// The device resolution in dots per inch (KOVA_DPI, default 96).
LONG DeviceDpi();

} // namespace kova::pm

#endif
