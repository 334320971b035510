#ifndef KOVA_CONTROLS_BUTTON_LOOK_H
#define KOVA_CONTROLS_BUTTON_LOOK_H

// The look shared by buttons, statics and the standard dialogs: the control's font, the classic
// colours, bevels, focus rectangles, texts with '~' mnemonics, and passing unused keys on to the
// owner. Everything draws through a presentation space, so it is clipped to the paint area.

#include "platform/pm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kova::pm::controls {

constexpr uint32_t kFaceColor = 0xC0C0C0;
constexpr uint32_t kLightColor = 0xFFFFFF;
constexpr uint32_t kShadowColor = 0x808080;
constexpr uint32_t kDarkColor = 0x404040;
constexpr uint32_t kBlackColor = 0x000000;
constexpr uint32_t kWindowColor = 0xFFFFFF;
constexpr uint32_t kDisabledTextColor = 0x808080;

// Switches the space to RGB colours and selects the control's font: PP_FONTNAMESIZE of the
// window or its nearest ancestor, else the system font.
void PrepareControlSpace(HPS hps, HWND hwnd);

struct FontExtent {
    LONG ascent = 11;
    LONG descent = 3;
    LONG Height() const { return ascent + descent; }
};
FontExtent QueryFontExtent(HPS hps);

// Advance width of text in the space's current font.
LONG TextWidth(HPS hps, const std::string& text);

// A button or menu text without its '~' marks: "~~" shows one '~'; the character after a single
// '~' is the mnemonic (underlined); `mnemonic` is its index in `shown`, -1 when there is none.
struct MnemonicText {
    std::string shown;
    int mnemonic = -1;
};
MnemonicText ParseMnemonic(const std::string& text);
// The mnemonic character, lower-cased (ASCII), or 0.
char MnemonicKey(const std::string& text);
char LowerAscii(char c);
std::string LowerAscii(std::string text);

// Draws `shown` with its baseline at y, underlining character `underline` (-1: none). Disabled
// text is drawn etched (grey with a white shadow). Transparent background.
void DrawLabel(HPS hps, LONG x, LONG baseline, const std::string& shown, int underline,
               uint32_t color, bool disabled);

void FillRectColor(HPS hps, const RECTL& r, uint32_t color);
// A 1-pixel outline on the outermost pixels of r.
void DrawOutline(HPS hps, const RECTL& r, uint32_t color);
// A 2-pixel raised edge (light top-left, dark bottom-right) or a sunken one.
void DrawBevel(HPS hps, const RECTL& r, bool sunken);
// A disc of `radius` pixels centred between pixels (cx, cy) and (cx + 1, cy + 1).
void FillCircle(HPS hps, LONG cx, LONG cy, LONG radius, uint32_t color);
// A dotted rectangle on the outermost pixels of r.
void DrawFocusRect(HPS hps, const RECTL& r);

// Lines of text broken at spaces (and at '\n') to fit `width`; a word longer than the width is
// broken at the width. Without wrapping, '\n' still ends a line.
std::vector<std::string> BreakLines(HPS hps, const std::string& text, LONG width, bool wrap);

// Sends the same WM_CHAR to the owner and answers the owner's result (0 without an owner).
MRESULT PassKeyToOwner(HWND hwnd, MPARAM mp1, MPARAM mp2);

// The window and its ancestors are enabled.
bool IsEnabledWithParents(HWND hwnd);

bool HasFocus(HWND hwnd);

} // namespace kova::pm::controls

#endif
