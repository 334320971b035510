// WC_STATIC: text labels (SS_TEXT with the DT_* alignments and word breaking), group boxes
// (SS_GROUPBOX) and foreground frames (SS_FGNDFRAME). Statics never take the focus, are
// transparent to the mouse and send nothing. Group boxes and frames are transparent to the eye
// as well: they draw only their lines and text, and the window manager shows what lies beneath
// everywhere else.

#include "platform/controls/button_look.h"
#include "platform/controls/controls.h"
#include "platform/core/classes.h"
#include "platform/core/wm.h"

#include <algorithm>

namespace kova::pm::controls {
namespace {

constexpr LONG kGroupTextIndent = 8;

// A transparent static's pixels in `area` go back to "nothing drawn", so a repaint with a new
// text or size leaves no trace of the old one.
void ClearTransparent(HWND hwnd, const RECTL& area) {
    core::Window* w = core::Find(hwnd);
    if (!w || !w->transparent || w->pixels.empty())
        return;
    const RECTL c = RectIntersect(area, RECTL{0, 0, w->cx, w->cy});
    if (RectEmpty(c))
        return;
    for (LONG y = c.yBottom; y < c.yTop; ++y) {
        uint32_t* row = w->pixels.data() + static_cast<size_t>(w->cy - 1 - y) * w->cx;
        std::fill(row + c.xLeft, row + c.xRight, core::kTransparent);
    }
    core::DamageWindow(w, c);
}

std::string WindowText(HWND hwnd) {
    const LONG n = WinQueryWindowTextLength(hwnd);
    std::string text(static_cast<size_t>(std::max<LONG>(n, 0)) + 1, '\0');
    const LONG got = WinQueryWindowText(hwnd, static_cast<LONG>(text.size()), text.data());
    text.resize(static_cast<size_t>(std::max<LONG>(got, 0)));
    return text;
}

void PaintText(HPS hps, HWND hwnd, const RECTL& all, ULONG style, bool enabled) {
    FillRectColor(hps, all, kWindowColor);
    const std::string text = WindowText(hwnd);
    if (text.empty())
        return;
    const FontExtent fe = QueryFontExtent(hps);
    const LONG lineHeight = fe.Height();
    const LONG width = all.xRight - all.xLeft;
    const bool mnemonic = (style & DT_MNEMONIC) != 0;
    std::vector<std::string> lines = BreakLines(hps, text, width, (style & DT_WORDBREAK) != 0);
    const LONG total = lineHeight * static_cast<LONG>(lines.size());
    LONG top = all.yTop;
    if (style & DT_VCENTER)
        top = all.yTop - (all.yTop - all.yBottom - total) / 2;
    else if (style & DT_BOTTOM)
        top = all.yBottom + total;
    for (const std::string& raw : lines) {
        const LONG baseline = top - fe.ascent;
        top -= lineHeight;
        if (baseline + fe.ascent <= all.yBottom)
            break;
        MnemonicText line;
        if (mnemonic)
            line = ParseMnemonic(raw);
        else
            line.shown = raw;
        const LONG w = TextWidth(hps, line.shown);
        LONG x = all.xLeft;
        if (style & DT_CENTER)
            x = all.xLeft + (width - w) / 2;
        else if (style & DT_RIGHT)
            x = all.xRight - w;
        DrawLabel(hps, x, baseline, line.shown, line.mnemonic, kBlackColor, !enabled);
    }
}

void PaintGroupBox(HPS hps, HWND hwnd, const RECTL& all, bool enabled) {
    const FontExtent fe = QueryFontExtent(hps);
    const std::string text = WindowText(hwnd);
    const LONG frameTop = all.yTop - fe.Height() / 2;
    const RECTL frame{all.xLeft, all.yBottom, all.xRight, frameTop};
    FillRectColor(hps, RECTL{frame.xLeft, frame.yBottom, frame.xRight, frame.yBottom + 1},
                  kShadowColor);
    FillRectColor(hps, RECTL{frame.xLeft, frame.yBottom, frame.xLeft + 1, frame.yTop},
                  kShadowColor);
    FillRectColor(hps, RECTL{frame.xRight - 1, frame.yBottom, frame.xRight, frame.yTop},
                  kShadowColor);
    if (text.empty()) {
        FillRectColor(hps, RECTL{frame.xLeft, frame.yTop - 1, frame.xRight, frame.yTop},
                      kShadowColor);
        return;
    }
    const LONG textX = all.xLeft + kGroupTextIndent;
    const LONG textW = TextWidth(hps, text);
    const LONG gapFrom = textX - 2, gapTo = textX + textW + 2;
    FillRectColor(hps,
                  RECTL{frame.xLeft, frame.yTop - 1, std::min(gapFrom, frame.xRight), frame.yTop},
                  kShadowColor);
    FillRectColor(hps,
                  RECTL{std::max(gapTo, frame.xLeft), frame.yTop - 1, frame.xRight, frame.yTop},
                  kShadowColor);
    // Glyph edges blend with what they are drawn on, so the title gets the window background
    // under it rather than the see-through marker.
    FillRectColor(hps,
                  RECTL{gapFrom, std::max(all.yBottom, all.yTop - fe.Height()),
                        std::min(gapTo, all.xRight), all.yTop},
                  kWindowColor);
    DrawLabel(hps, textX, all.yTop - fe.ascent, text, -1, kBlackColor, !enabled);
}

void Paint(HWND hwnd) {
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, 0, &update);
    if (!hps)
        return;
    RECTL all{};
    WinQueryWindowRect(hwnd, &all);
    ClearTransparent(hwnd, update);
    PrepareControlSpace(hps, hwnd);
    const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    const bool enabled = IsEnabledWithParents(hwnd);
    switch (style & SS_KINDMASK) {
    case SS_GROUPBOX:
        PaintGroupBox(hps, hwnd, all, enabled);
        break;
    case SS_FGNDFRAME:
        DrawOutline(hps, all, kBlackColor);
        break;
    case SS_TEXT:
    default:
        PaintText(hps, hwnd, all, style, enabled);
        break;
    }
    WinEndPaint(hps);
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_SIZE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

void RegisterStaticClass() {
    PredefinedClass cls;
    cls.proc = StaticProc;
    RegisterPredefinedClass(PredefinedClassNumber(WC_STATIC), cls);
}

} // namespace kova::pm::controls
