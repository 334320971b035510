/*
 * Draws the pieces that controls share, all through a presentation space prepared by
 * PrepareControlSpace, whose RGB table and font must be in place first because TextWidth,
 * QueryFontExtent and BreakLines measure in the current font. Rectangles include their left and
 * bottom edges and exclude right and top, and FillRectColor drops empty ones, so bevels, outlines
 * and discs can emit degenerate pieces without checks. ParseMnemonic strips the '~' marks and
 * yields the index that DrawLabel underlines. The window helpers pass keys on and query enabling
 * and focus.
 */
#include "platform/controls/button_look.h"

#include "platform/fonts/ps_fonts.h"

#include <algorithm>

namespace kova::pm::controls {

void PrepareControlSpace(HPS hps, HWND hwnd) {
    // LCOLF_RGB makes every colour passed later a 0xRRGGBB value rather than a palette index.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    char font[128] = {};
    // TRUE lets the query inherit from ancestors. Passing one byte less than the buffer keeps a
    // terminating zero. Without a font the space keeps its current one.
    if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, TRUE, sizeof font - 1, font) > 0)
        SelectPresParamFont(hps, font);
}

FontExtent QueryFontExtent(HPS hps) {
    // When the metrics query fails, the defaults of 11 and 3 stand.
    FontExtent e;
    FONTMETRICS fm{};
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm)) {
        e.ascent = fm.lMaxAscender;
        e.descent = fm.lMaxDescender;
    }
    return e;
}

LONG TextWidth(HPS hps, const std::string& text) {
    if (text.empty())
        return 0;
    POINTL box[TXTBOX_COUNT] = {};
    if (!GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.data(), TXTBOX_COUNT, box))
        return 0;
    // The concatenation point is where a following character would start, which is the advance
    // width. An empty text or a failed query gives 0.
    return box[TXTBOX_CONCAT].x;
}

// Only the first single '~' that has a following character sets the mnemonic. Later single marks
// and a trailing one are dropped. Example: "~~~x" gives shown "~x" with mnemonic 1, and "A~b~c"
// gives "Abc" with mnemonic 1.
MnemonicText ParseMnemonic(const std::string& text) {
    MnemonicText out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '~') {
            out.shown += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '~') {
            out.shown += '~';
            ++i;
            continue;
        }
        if (i + 1 < text.size() && out.mnemonic < 0)
            out.mnemonic = static_cast<int>(out.shown.size());
    }
    return out;
}

// Only 'A' to 'Z' change; every other byte, non-ASCII included, is returned as is.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = LowerAscii(c);
    return text;
}

char MnemonicKey(const std::string& text) {
    const MnemonicText m = ParseMnemonic(text);
    // The index is always inside shown, because a mnemonic is set only before a non-'~' character
    // that is then appended.
    return m.mnemonic >= 0 ? LowerAscii(m.shown[static_cast<size_t>(m.mnemonic)]) : 0;
}

namespace {

// BM_LEAVEALONE leaves the background unpainted. The underline is one pixel high, two below the
// baseline, spanning the character's advance and at least one pixel wide. An index outside the
// text draws none.
void DrawPlain(HPS hps, LONG x, LONG baseline, const std::string& shown, int underline,
               uint32_t color) {
    GpiSetColor(hps, static_cast<LONG>(color));
    GpiSetBackMix(hps, BM_LEAVEALONE);
    if (!shown.empty()) {
        POINTL at{x, baseline};
        GpiCharStringAt(hps, &at, static_cast<LONG>(shown.size()), shown.data());
    }
    if (underline >= 0 && static_cast<size_t>(underline) < shown.size()) {
        const LONG from = x + TextWidth(hps, shown.substr(0, static_cast<size_t>(underline)));
        const LONG to = x + TextWidth(hps, shown.substr(0, static_cast<size_t>(underline) + 1));
        FillRectColor(hps, RECTL{from, baseline - 2, std::max(to, from + 1), baseline - 1}, color);
    }
}

} // namespace

void DrawLabel(HPS hps, LONG x, LONG baseline, const std::string& shown, int underline,
               uint32_t color, bool disabled) {
    if (disabled) {
        // The white copy goes one pixel right and down first, so the grey text painted over it
        // leaves the etched edge.
        DrawPlain(hps, x + 1, baseline - 1, shown, underline, kLightColor);
        DrawPlain(hps, x, baseline, shown, underline, kDisabledTextColor);
        return;
    }
    DrawPlain(hps, x, baseline, shown, underline, color);
}

void FillRectColor(HPS hps, const RECTL& r, uint32_t color) {
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom)
        return;
    WinFillRect(hps, &r, static_cast<LONG>(color));
}

void DrawOutline(HPS hps, const RECTL& r, uint32_t color) {
    FillRectColor(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, color);
    FillRectColor(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, color);
    FillRectColor(hps, RECTL{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop}, color);
    FillRectColor(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, color);
}

// The outer ring is always drawn, and the inner one only when both sides exceed 4 pixels. Raised
// uses light and dark outside with face and shadow inside. Sunken uses shadow and light outside
// with dark and face inside.
void DrawBevel(HPS hps, const RECTL& r, bool sunken) {
    const uint32_t outerHi = sunken ? kShadowColor : kLightColor;
    const uint32_t outerLo = sunken ? kLightColor : kDarkColor;
    const uint32_t innerHi = sunken ? kDarkColor : kFaceColor;
    const uint32_t innerLo = sunken ? kFaceColor : kShadowColor;
    // Bottom and right first, so the top-left colours win at the two shared corners.
    FillRectColor(hps, RECTL{r.xLeft, r.yBottom, r.xRight, r.yBottom + 1}, outerLo);
    FillRectColor(hps, RECTL{r.xRight - 1, r.yBottom, r.xRight, r.yTop}, outerLo);
    FillRectColor(hps, RECTL{r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop}, outerHi);
    FillRectColor(hps, RECTL{r.xLeft, r.yBottom + 1, r.xLeft + 1, r.yTop}, outerHi);
    if (r.xRight - r.xLeft <= 4 || r.yTop - r.yBottom <= 4)
        return;
    FillRectColor(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yBottom + 2}, innerLo);
    FillRectColor(hps, RECTL{r.xRight - 2, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, innerLo);
    FillRectColor(hps, RECTL{r.xLeft + 1, r.yTop - 2, r.xRight - 2, r.yTop - 1}, innerHi);
    FillRectColor(hps, RECTL{r.xLeft + 1, r.yBottom + 2, r.xLeft + 2, r.yTop - 1}, innerHi);
}

// half counts the pixel columns whose centres lie within the radius on each side. Example for
// radius 2: the rows are 2, 4, 4 and 2 pixels wide, covering x from cx - 1 to cx + 2 for the
// widest rows.
void FillCircle(HPS hps, LONG cx, LONG cy, LONG radius, uint32_t color) {
    // Row by row around the centre (cx + 0.5, cy + 0.5), so the disc is symmetric both ways.
    const double r2 = static_cast<double>(radius) * radius;
    for (LONG dy = -radius; dy < radius; ++dy) {
        const double yc = dy + 0.5;
        LONG half = 0;
        while ((half + 0.5) * (half + 0.5) + yc * yc <= r2)
            ++half;
        if (half > 0)
            FillRectColor(hps, RECTL{cx - half + 1, cy + dy + 1, cx + half + 1, cy + dy + 2},
                          color);
    }
}

void DrawFocusRect(HPS hps, const RECTL& r) {
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom)
        return;
    GpiSetColor(hps, static_cast<LONG>(kBlackColor));
    GpiSetMix(hps, FM_OVERPAINT);
    auto dot = [hps](LONG x, LONG y) {
        // Dots go where x + y is even, so every focus rectangle shares one screen-aligned
        // checkerboard.
        if (((x + y) & 1) == 0) {
            POINTL p{x, y};
            GpiSetPel(hps, &p);
        }
    };
    for (LONG x = r.xLeft; x < r.xRight; ++x) {
        dot(x, r.yBottom);
        dot(x, r.yTop - 1);
    }
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
        dot(r.xLeft, y);
        dot(r.xRight - 1, y);
    }
}

// Each '\n' starts a paragraph and a trailing '\r' is dropped. Spaces between words are kept when
// the joined line fits, but spaces at the start of a line and trailing blanks are dropped. A
// paragraph without words gives one empty line, so empty text gives one line and a final '\n' adds
// an empty last line. Without wrapping, or with a width of 0 or less, each paragraph stays whole.
std::vector<std::string> BreakLines(HPS hps, const std::string& text, LONG width, bool wrap) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? nl : nl - start);
        if (!para.empty() && para.back() == '\r')
            para.pop_back();
        if (!wrap || width <= 0) {
            lines.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            bool any = false;
            while (i < para.size()) {
                size_t j = i;
                while (j < para.size() && para[j] == ' ')
                    ++j;
                const std::string gap = para.substr(i, j - i);
                size_t k = j;
                while (k < para.size() && para[k] != ' ')
                    ++k;
                std::string word = para.substr(j, k - j);
                i = k;
                if (word.empty())
                    break; // trailing blanks
                const std::string candidate = line.empty() ? word : line + gap + word;
                if (TextWidth(hps, candidate) <= width) {
                    line = candidate;
                    continue;
                }
                if (!line.empty()) {
                    lines.push_back(line);
                    any = true;
                    line.clear();
                }
                // A word wider than the line is cut where it stops fitting.
                while (TextWidth(hps, word) > width && word.size() > 1) {
                    // Takes the longest prefix that fits, but at least one character even when
                    // none fits, so the loop always shortens the word.
                    size_t n = 1;
                    while (n < word.size() && TextWidth(hps, word.substr(0, n + 1)) <= width)
                        ++n;
                    lines.push_back(word.substr(0, n));
                    any = true;
                    word.erase(0, n);
                }
                line = word;
            }
            if (!line.empty() || !any)
                lines.push_back(line);
        }
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

MRESULT PassKeyToOwner(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    // Without an owner the key is dropped and 0 is answered.
    if (!owner)
        return 0;
    return WinSendMsg(owner, WM_CHAR, mp1, mp2);
}

bool IsEnabledWithParents(HWND hwnd) {
    const HWND desktop = WinQueryDesktopWindow(0, 0);
    // The walk stops below the desktop. Any WS_DISABLED window on the way disables the control.
    for (HWND h = hwnd; h && h != desktop; h = WinQueryWindow(h, QW_PARENT))
        if (WinQueryWindowULong(h, QWL_STYLE) & WS_DISABLED)
            return false;
    return true;
}

bool HasFocus(HWND hwnd) {
    // A null handle never has the focus, even when the focus query answers 0.
    return hwnd != 0 && WinQueryFocus(HWND_DESKTOP) == hwnd;
}

} // namespace kova::pm::controls
