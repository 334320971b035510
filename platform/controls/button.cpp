// WC_BUTTON: push buttons, check boxes and radio buttons (automatic or not). The kind lives in
// the low four bits of the style and is read at every paint and click, so a program may change
// it. Push buttons report with a posted WM_COMMAND, check boxes and radio buttons with a sent
// WM_CONTROL code BN_CLICKED; only the user's actions notify, never BM_SETCHECK.

#include "platform/controls/button_look.h"
#include "platform/controls/controls.h"
#include "platform/core/classes.h"
#include "platform/dialogs/message_box.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace kova::pm::controls {
namespace {

// Side of the check box square in pixels; PaintToggle also uses it for the default text start,
// which the radio branch then recomputes to the same 18-pixel offset (12 + 5 + 1 versus 13 + 5).
constexpr LONG kBoxSize = 13;   // check box square
constexpr LONG kRadioSize = 12; // radio button circle
constexpr LONG kMarkGap = 5;    // between the box or circle and the text

// check holds 0, 1 or 2: BM_SETCHECK maps every value to one of these, 1 draws a tick and 2 a grey
// inner square. spaceDown stays set from a space key-down until the key-up or a loss of focus, and
// keeps the button drawn pressed.
struct ButtonState {
    ULONG check = 0;
    bool tracking = false; // button 1 held since a press inside
    bool inside = false;   // the pointer is over the button while tracking
    bool spaceDown = false;
};

std::unordered_map<HWND, ButtonState>& States() {
    // Allocated once and never deleted, so the map is never destroyed at program exit.
    static auto* states = new std::unordered_map<HWND, ButtonState>;
    return *states;
}

// Creates a default state for any window not yet known. IsButtonWindow depends on the map, so
// calling this on a window that is not a button would make it count as one.
ButtonState* StateOf(HWND hwnd) {
    auto& states = States();
    auto it = states.find(hwnd);
    if (it == states.end())
        it = states.emplace(hwnd, ButtonState{}).first;
    return &it->second;
}

// Erasing a window that has no state does nothing.
void DestroyState(HWND hwnd) {
    States().erase(hwnd);
}

ULONG KindOf(HWND hwnd) {
    return WinQueryWindowULong(hwnd, QWL_STYLE) & BS_PRIMARYSTYLES;
}

bool IsCheckKind(ULONG kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}

bool IsRadioKind(ULONG kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

void Invalidate(HWND hwnd) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// The siblings of a radio button's group, in z-order from the top: the run that contains it,
// starting at the nearest sibling at or above it with WS_GROUP and ending before the next
// sibling below it with WS_GROUP.
std::vector<HWND> GroupOf(HWND hwnd) {
    // A window missing from its parent's child list forms a group of one. Example: siblings A
    // (WS_GROUP), B, C (WS_GROUP), D give B the group {A, B} and C the group {C, D}, because a
    // WS_GROUP sibling opens a group and the walk up stops on it.
    const HWND parent = WinQueryWindow(hwnd, QW_PARENT);
    std::vector<HWND> siblings;
    for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
        siblings.push_back(h);
    const auto self = std::find(siblings.begin(), siblings.end(), hwnd);
    if (self == siblings.end())
        return {hwnd};
    auto first = self;
    while (first != siblings.begin() && !(WinQueryWindowULong(*first, QWL_STYLE) & WS_GROUP))
        --first;
    auto last = self + 1;
    while (last != siblings.end() && !(WinQueryWindowULong(*last, QWL_STYLE) & WS_GROUP))
        ++last;
    return std::vector<HWND>(first, last);
}

// True only for windows whose state exists, which WM_CREATE guarantees for every button.
bool IsButtonWindow(HWND hwnd) {
    return States().count(hwnd) != 0;
}

// Acts on a click by the user (pointer release inside, space bar, Enter on a push button).
void Click(HWND hwnd, bool byPointer) {
    // Push buttons only post WM_COMMAND. Auto check boxes toggle, and a check of 2 becomes 0. Auto
    // radio buttons clear the other auto radio buttons of their group, then check themselves.
    // Plain check boxes and radio buttons keep their state and only notify, and other kinds do
    // nothing. WM_CONTROL is sent after the state changes, so the owner's BM_QUERYCHECK already
    // sees the new value.
    const ULONG kind = KindOf(hwnd);
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    const USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
    if (kind == BS_PUSHBUTTON) {
        if (owner)
            WinPostMsg(owner, WM_COMMAND, MP2(id, 0), MP2(CMDSRC_PUSHBUTTON, byPointer ? 1 : 0));
        return;
    }
    if (kind == BS_AUTOCHECKBOX) {
        ButtonState* st = StateOf(hwnd);
        st->check = st->check ? 0 : 1;
        Invalidate(hwnd);
    } else if (kind == BS_AUTORADIOBUTTON) {
        for (HWND h : GroupOf(hwnd)) {
            // Skips windows without state so that StateOf does not create one for a sibling that
            // is not a button.
            if (h == hwnd || !IsButtonWindow(h) || KindOf(h) != BS_AUTORADIOBUTTON)
                continue;
            ButtonState* other = StateOf(h);
            if (other->check) {
                other->check = 0;
                Invalidate(h);
            }
        }
        ButtonState* st = StateOf(hwnd);
        if (st->check != 1) {
            st->check = 1;
            Invalidate(hwnd);
        }
    } else if (!IsCheckKind(kind) && !IsRadioKind(kind)) {
        return;
    }
    if (owner)
        WinSendMsg(owner, WM_CONTROL, MP2(id, BN_CLICKED), static_cast<MPARAM>(hwnd));
}

// mp1 holds signed window coordinates, x low and y high. The right and top edges are excluded,
// matching RECTL.
bool PointInside(HWND hwnd, MPARAM mp1) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    const LONG x = MPSLO(mp1), y = MPSHI(mp1);
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

// A default button gives up its outer pixel to a black outline, so the bevel and the focus
// rectangle move in by one. When pressed, the flat shadow outline replaces the bevel and the label
// and focus rectangle shift one pixel right and down. Example: height 24 with ascent 11 and
// descent 3 puts the baseline at (24 - 14) / 2 + 3 = 8.
void PaintPushButton(HPS hps, HWND hwnd, const RECTL& all, ULONG style, bool pressed,
                     bool enabled) {
    RECTL r = all;
    FillRectColor(hps, r, kFaceColor);
    const bool isDefault = (style & BS_DEFAULT) != 0;
    if (isDefault) {
        DrawOutline(hps, r, kBlackColor);
        r = RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1};
    }
    if (pressed) {
        DrawOutline(hps, r, kShadowColor);
    } else {
        DrawBevel(hps, r, false);
    }
    char text[256] = {};
    WinQueryWindowText(hwnd, sizeof text, text);
    const MnemonicText label = ParseMnemonic(text);
    const FontExtent fe = QueryFontExtent(hps);
    const LONG width = TextWidth(hps, label.shown);
    const LONG shift = pressed ? 1 : 0;
    const LONG x = (all.xLeft + all.xRight - width) / 2 + shift;
    const LONG baseline = (all.yBottom + all.yTop - fe.Height()) / 2 + fe.descent - shift;
    DrawLabel(hps, x, baseline, label.shown, label.mnemonic, kBlackColor, !enabled);
    if (HasFocus(hwnd)) {
        const LONG inset = isDefault ? 4 : 3;
        DrawFocusRect(hps, RECTL{all.xLeft + inset + shift, all.yBottom + inset - shift,
                                 all.xRight - inset + shift, all.yTop - inset - shift});
    }
}

// With the box at (0, 0), the first stroke covers columns 3 to 5 and falls from y 4–6 to y 2–4.
// The second covers columns 6 to 10 and rises from y 2–4 to y 6–8, so the tick stays inside the
// 13-pixel box.
void DrawCheckMark(HPS hps, const RECTL& box, uint32_t color) {
    // A two-stroke tick, three pixels thick.
    const LONG x0 = box.xLeft + 3, y0 = box.yBottom + 6;
    for (LONG i = 0; i < 3; ++i) {
        for (LONG t = 0; t < 3; ++t)
            FillRectColor(hps, RECTL{x0 + i, y0 - i - t, x0 + i + 1, y0 - i - t + 1}, color);
    }
    for (LONG i = 0; i < 5; ++i) {
        for (LONG t = 0; t < 3; ++t)
            FillRectColor(hps, RECTL{x0 + 3 + i, y0 - 2 + i - t, x0 + 4 + i, y0 - 1 + i - t},
                          color);
    }
}

// The radio disc centre sits between pixels cx and cx + 1, so the radius-6 circle covers x from
// xLeft to xLeft + 11, exactly kRadioSize. Any nonzero check, 2 included, shows the dot. The inner
// fill turns face grey while pressed or disabled. The focus rectangle frames only the text and is
// clipped to the window's right, top and bottom.
void PaintToggle(HPS hps, HWND hwnd, const RECTL& all, ULONG kind, ULONG check, bool pressed,
                 bool enabled) {
    FillRectColor(hps, all, kWindowColor);
    const FontExtent fe = QueryFontExtent(hps);
    const LONG midY = (all.yBottom + all.yTop) / 2;
    LONG textX = all.xLeft + kBoxSize + kMarkGap;
    const uint32_t inner = (pressed || !enabled) ? kFaceColor : kWindowColor;
    const uint32_t mark = enabled ? kBlackColor : kDisabledTextColor;
    if (IsRadioKind(kind)) {
        const LONG radius = kRadioSize / 2;
        const LONG cx = all.xLeft + radius - 1, cy = midY - 1;
        FillCircle(hps, cx, cy, radius, kShadowColor);
        FillCircle(hps, cx, cy, radius - 1, inner);
        if (check)
            FillCircle(hps, cx, cy, 2, mark);
        textX = all.xLeft + kRadioSize + kMarkGap + 1;
    } else {
        const LONG bottom = midY - kBoxSize / 2;
        RECTL box{all.xLeft, bottom, all.xLeft + kBoxSize, bottom + kBoxSize};
        FillRectColor(hps, box, inner);
        DrawBevel(hps, box, true);
        if (check == 1)
            DrawCheckMark(hps, box, mark);
        else if (check == 2)
            FillRectColor(hps, RECTL{box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3},
                          kShadowColor);
    }
    char text[256] = {};
    WinQueryWindowText(hwnd, sizeof text, text);
    const MnemonicText label = ParseMnemonic(text);
    const LONG baseline = (all.yBottom + all.yTop - fe.Height()) / 2 + fe.descent;
    DrawLabel(hps, textX, baseline, label.shown, label.mnemonic, kBlackColor, !enabled);
    if (HasFocus(hwnd)) {
        const LONG width = TextWidth(hps, label.shown);
        const LONG bottom = baseline - fe.descent - 1, top = baseline + fe.ascent + 1;
        DrawFocusRect(hps, RECTL{textX - 2, std::max(all.yBottom, bottom),
                                 std::min(all.xRight, textX + width + 2), std::min(all.yTop, top)});
    }
}

// Kinds that are neither check boxes nor radio buttons are painted as push buttons. A button looks
// pressed while the pointer is held inside it or the space bar is down.
void Paint(HWND hwnd) {
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, 0, &update);
    if (!hps)
        return;
    PrepareControlSpace(hps, hwnd);
    RECTL all{};
    WinQueryWindowRect(hwnd, &all);
    const ULONG style = WinQueryWindowULong(hwnd, QWL_STYLE);
    const ULONG kind = style & BS_PRIMARYSTYLES;
    const ButtonState* st = StateOf(hwnd);
    const bool pressed = (st->tracking && st->inside) || st->spaceDown;
    const bool enabled = IsEnabledWithParents(hwnd);
    if (kind == BS_PUSHBUTTON || (!IsCheckKind(kind) && !IsRadioKind(kind)))
        PaintPushButton(hps, hwnd, all, style, pressed, enabled);
    else
        PaintToggle(hps, hwnd, all, kind, st->check, pressed, enabled);
    WinEndPaint(hps);
}

// A character with no virtual key counts only for '\r'.
bool IsEnterKey(USHORT ch, USHORT vk) {
    return vk == VK_NEWLINE || vk == VK_ENTER || (!vk && ch == '\r');
}

bool IsSpaceKey(USHORT ch, USHORT vk) {
    return vk == VK_SPACE || (!vk && ch == ' ');
}

// Alt and Ctrl combinations go to the owner untouched. Repeated space key-downs only repaint once.
// A key-up clicks only if this button saw the key-down and has not lost the focus since. Enter
// clicks push buttons on key-down and swallows the key-up; other buttons pass Enter on.
MRESULT OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = MPLO(mp1);
    const USHORT ch = MPLO(mp2), vk = MPHI(mp2);
    const bool up = (flags & KC_KEYUP) != 0;
    if (flags & (KC_ALT | KC_CTRL))
        return PassKeyToOwner(hwnd, mp1, mp2);
    ButtonState* st = StateOf(hwnd);
    if (IsSpaceKey(ch, vk)) {
        if (!up) {
            if (!st->spaceDown) {
                st->spaceDown = true;
                Invalidate(hwnd);
            }
        } else if (st->spaceDown) {
            st->spaceDown = false;
            Invalidate(hwnd);
            Click(hwnd, false);
        }
        return TRUE;
    }
    if (IsEnterKey(ch, vk) && KindOf(hwnd) == BS_PUSHBUTTON) {
        if (!up)
            Click(hwnd, false);
        return TRUE;
    }
    return PassKeyToOwner(hwnd, mp1, mp2);
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        // Creating the state here is what makes IsButtonWindow true for this window.
        StateOf(hwnd);
        return 0;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    // The whole face depends on the size, so everything is repainted.
    case WM_SIZE:
        Invalidate(hwnd);
        return 0;
    // Clicks on a disabled button are swallowed. Capture makes the button-up arrive here even when
    // released outside.
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        if (!IsEnabledWithParents(hwnd))
            return TRUE;
        WinSetFocus(HWND_DESKTOP, hwnd);
        ButtonState* st = StateOf(hwnd);
        st->tracking = true;
        st->inside = true;
        WinSetCapture(HWND_DESKTOP, hwnd);
        Invalidate(hwnd);
        return TRUE;
    }
    case WM_MOUSEMOVE: {
        ButtonState* st = StateOf(hwnd);
        if (st->tracking) {
            const bool inside = PointInside(hwnd, mp1);
            if (inside != st->inside) {
                st->inside = inside;
                Invalidate(hwnd);
            }
        }
        // The default procedure still handles the pointer shape.
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1UP: {
        ButtonState* st = StateOf(hwnd);
        // A release whose press began elsewhere is ignored.
        if (!st->tracking)
            return TRUE;
        st->tracking = false;
        // Read the position before clearing the tracking state, and release capture only if this
        // button still holds it.
        const bool inside = PointInside(hwnd, mp1);
        st->inside = false;
        if (WinQueryCapture(HWND_DESKTOP) == hwnd)
            WinSetCapture(HWND_DESKTOP, 0);
        Invalidate(hwnd);
        if (inside)
            Click(hwnd, true);
        return TRUE;
    }
    case WM_CHAR:
        return OnChar(hwnd, mp1, mp2);
    case WM_SETFOCUS: {
        // The low word of mp2 is zero when the focus is lost. Both cases repaint, for the focus
        // rectangle.
        if (!MPLO(mp2)) {
            // Losing the focus ends a space-bar press without a click.
            ButtonState* st = StateOf(hwnd);
            st->spaceDown = false;
        }
        Invalidate(hwnd);
        return 0;
    }
    case BM_QUERYCHECK:
        // Push buttons always answer 0.
        return KindOf(hwnd) == BS_PUSHBUTTON ? 0 : StateOf(hwnd)->check;
    // Sets the state without notifying the owner and works on plain and automatic kinds alike. mp1
    // 0 and 2 are kept and anything else becomes 1; for example, 5 checks the button. The previous
    // state is returned, and push buttons ignore the message and answer 0.
    case BM_SETCHECK: {
        if (KindOf(hwnd) == BS_PUSHBUTTON)
            return 0;
        ButtonState* st = StateOf(hwnd);
        const ULONG previous = st->check;
        const ULONG wanted = static_cast<ULONG>(mp1) == 0   ? 0
                             : static_cast<ULONG>(mp1) == 2 ? 2
                                                            : 1;
        if (wanted != previous) {
            st->check = wanted;
            Invalidate(hwnd);
        }
        return previous;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace

// The class number comes from WC_BUTTON, and destroyState lets the window's state be erased with
// the window.
void RegisterButtonClass() {
    PredefinedClass cls;
    cls.proc = ButtonProc;
    cls.destroyState = DestroyState;
    RegisterPredefinedClass(PredefinedClassNumber(WC_BUTTON), cls);
    // The message box is made of buttons; its script steps come with them.
    dialogs::RegisterMessageBoxScriptCommands();
}

} // namespace kova::pm::controls
