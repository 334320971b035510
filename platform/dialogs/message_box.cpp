// WinMessageBox: a modal box of the layer with a wrapped text, an icon drawn with the drawing
// calls, and the button set of its style. It runs its own message loop; input for every other
// window is discarded meanwhile and its owner is disabled. Before a session is open it opens one
// for the box; where no display can be shown (or a headless display that nothing drives) it
// answers the default button, writing "caption: text" to the standard error stream when no
// display can be opened at all.

#include "platform/dialogs/message_box.h"

#include "platform/controls/button_look.h"
#include "platform/core/wm.h"
#include "platform/dialogs/dialog_util.h"
#include "platform/fonts/ps_fonts.h"
#include "platform/script/script.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

namespace kova::pm::dialogs {
namespace {

using controls::DrawLabel;
using controls::FillRectColor;
using controls::FontExtent;

// These pixel sizes drive RunBox's layout: margins around the body, the icon square and its gap
// from the text, fixed button cells, and floors for the text and client widths.
constexpr LONG kMargin = 14;
constexpr LONG kIconSize = 32;
constexpr LONG kIconGap = 14;
constexpr LONG kButtonWidth = 80;
constexpr LONG kButtonHeight = 26;
constexpr LONG kButtonGap = 8;
constexpr LONG kTextButtonGap = 16;
constexpr LONG kMinTextWidth = 120;
constexpr LONG kMinBoxWidth = 160;
// RunBox registers this client class before every box; ClientProc handles it and finds its box by
// the client handle.
constexpr const char* kClientClass = "KovaMessageBox";

// One button: the MBID_* value it answers and its label, where '~' marks the letter OnChar matches
// as a mnemonic.
struct ButtonDef {
    ULONG id;
    const char* text;
};

// The low four bits of the style pick the buttons, left to right. Any other value gives an empty
// set, which RunBox and WinMessageBox answer with MBID_ERROR.
std::vector<ButtonDef> ButtonSet(ULONG style) {
    switch (style & 0xF) {
    case MB_OK:
        return {{MBID_OK, "~OK"}};
    case MB_OKCANCEL:
        return {{MBID_OK, "~OK"}, {MBID_CANCEL, "~Cancel"}};
    case MB_RETRYCANCEL:
        return {{MBID_RETRY, "~Retry"}, {MBID_CANCEL, "~Cancel"}};
    case MB_ABORTRETRYIGNORE:
        return {{MBID_ABORT, "~Abort"}, {MBID_RETRY, "~Retry"}, {MBID_IGNORE, "~Ignore"}};
    case MB_YESNO:
        return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}};
    case MB_YESNOCANCEL:
        return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}, {MBID_CANCEL, "~Cancel"}};
    case MB_CANCEL:
        return {{MBID_CANCEL, "~Cancel"}};
    case MB_ENTER:
        return {{MBID_ENTER, "~Enter"}};
    case MB_ENTERCANCEL:
        return {{MBID_ENTER, "~Enter"}, {MBID_CANCEL, "~Cancel"}};
    default:
        return {};
    }
}

// MB_DEFBUTTON3 is tested first, so it wins when both bits are set. An index past the set falls
// back to the first button: MB_OK with MB_DEFBUTTON3 asks for index 2 of a one-button set and gets
// 0.
size_t DefaultIndex(ULONG style, size_t count) {
    const size_t wanted = (style & MB_DEFBUTTON3) ? 2 : (style & MB_DEFBUTTON2) ? 1 : 0;
    return wanted < count ? wanted : 0;
}

// The answer for Enter, for a box that is not shown, and for a loop that ends without a choice;
// MBID_ERROR for a style with no buttons.
ULONG DefaultAnswer(ULONG style) {
    const auto set = ButtonSet(style);
    return set.empty() ? MBID_ERROR : set[DefaultIndex(style, set.size())].id;
}

// Esc and the close box answer Cancel when there is one, else the default button.
ULONG EscapeAnswer(ULONG style) {
    // MB_YESNO has no Cancel, so Esc answers its default: Yes, or No with MB_DEFBUTTON2.
    for (const ButtonDef& b : ButtonSet(style))
        if (b.id == MBID_CANCEL)
            return MBID_CANCEL;
    return DefaultAnswer(style);
}

// State of one box. RunBox owns it on its stack, and the client's window procedure reaches it
// through Showing().
struct Box {
    HWND frame = 0;
    HWND client = 0;
    ULONG style = 0;
    std::string text;
    std::vector<std::string> lines;
    std::vector<HWND> buttons; // left to right
    // Set once by Finish; RunBox's loop runs until it is true.
    bool done = false;
    ULONG answer = 0;
    LONG textLeft = 0;
    LONG textTop = 0; // client coordinates
    // Measured on a desktop presentation space while RunBox lays the box out.
    FontExtent font;
};

// Answers queued in advance; WinMessageBox takes one from the front per call before trying to show
// anything. It is allocated once and never deleted.
std::deque<ULONG>& Answers() {
    static auto* answers = new std::deque<ULONG>;
    return *answers;
}

// Records in the order the boxes were asked for; RecordAndAnswer caps their number.
std::vector<MessageBoxRecord>& Log() {
    static auto* log = new std::vector<MessageBoxRecord>;
    return *log;
}

// Boxes showing now, innermost last.
std::vector<Box*>& Showing() {
    // Holds pointers to Box objects on RunBox's stack; RunBox erases its entry before it returns.
    static auto* boxes = new std::vector<Box*>;
    return *boxes;
}

// Null for a window that belongs to no showing box, such as a client whose box entry RunBox has
// already erased.
Box* BoxOfClient(HWND client) {
    for (Box* b : Showing())
        if (b->client == client)
            return b;
    return nullptr;
}

// Only the first answer counts. If a button press and a close arrive in the same loop turn, the
// earlier one wins.
void Finish(Box* box, ULONG answer) {
    if (box->done)
        return;
    box->done = true;
    box->answer = answer;
}

// Icons, 32 x 32 with the bottom-left corner at (x, y).
void DrawIcon(HPS hps, ULONG icon, LONG x, LONG y) {
    // Centre of the 32-pixel square. Each circle is drawn at radius 16 and then at 15 over it,
    // which leaves a one-pixel ring.
    const LONG cx = x + 15, cy = y + 15;
    switch (icon) {
    case MB_ICONHAND: {
        controls::FillCircle(hps, cx, cy, 16, 0x800000);
        controls::FillCircle(hps, cx, cy, 15, 0xE02020);
        // Two diagonals of 3-pixel squares stepped for i from -7 to 6, one rising and one falling,
        // crossing at the centre.
        for (LONG i = -7; i <= 6; ++i) {
            FillRectColor(hps, RECTL{cx + i - 1, cy + i - 1 + 1, cx + i + 2, cy + i + 2 + 1},
                          0xFFFFFF);
            FillRectColor(hps, RECTL{cx + i - 1, cy - i - 1, cx + i + 2, cy - i + 2}, 0xFFFFFF);
        }
        break;
    }
    case MB_ICONEXCLAMATION: {
        // The triangle is filled as an area first, then the same path is stroked in black as its
        // outline. Two black bars form the mark.
        GpiSetColor(hps, 0xF0D000);
        POINTL apex{x + 16, y + 31};
        const POINTL rest[] = {{x + 31, y + 1}, {x + 1, y + 1}, {x + 16, y + 31}};
        GpiBeginArea(hps, BA_NOBOUNDARY | BA_ALTERNATE);
        GpiMove(hps, &apex);
        GpiPolyLine(hps, 3, rest);
        GpiEndArea(hps);
        GpiSetColor(hps, 0x000000);
        GpiMove(hps, &apex);
        GpiPolyLine(hps, 3, rest);
        FillRectColor(hps, RECTL{x + 14, y + 11, x + 18, y + 24}, 0x000000);
        FillRectColor(hps, RECTL{x + 14, y + 4, x + 18, y + 8}, 0x000000);
        break;
    }
    case MB_ICONASTERISK: {
        controls::FillCircle(hps, cx, cy, 16, 0x000060);
        controls::FillCircle(hps, cx, cy, 15, 0x2050D0);
        FillRectColor(hps, RECTL{x + 14, y + 22, x + 18, y + 26}, 0xFFFFFF);
        FillRectColor(hps, RECTL{x + 14, y + 6, x + 18, y + 19}, 0xFFFFFF);
        FillRectColor(hps, RECTL{x + 12, y + 6, x + 20, y + 8}, 0xFFFFFF);
        FillRectColor(hps, RECTL{x + 12, y + 17, x + 14, y + 19}, 0xFFFFFF);
        break;
    }
    case MB_ICONQUESTION: {
        controls::FillCircle(hps, cx, cy, 16, 0x004000);
        controls::FillCircle(hps, cx, cy, 15, 0x20A040);
        // The glyph is drawn only when the font can be selected; otherwise the circle stays blank.
        // It is centred horizontally by its width and vertically by ascent and descent.
        if (SelectPresParamFont(hps, "20.Helvetica.Bold")) {
            const FontExtent fe = controls::QueryFontExtent(hps);
            const LONG w = controls::TextWidth(hps, "?");
            DrawLabel(hps, x + 16 - w / 2, y + 16 - (fe.ascent - fe.descent) / 2 + 1, "?", -1,
                      0xFFFFFF, false);
        }
        break;
    }
    default:
        break;
    }
}

// Repaints the whole client and ignores the update rectangle: the background, then the lines
// downwards from textTop one font height apart, then the icon with its top at textTop. The buttons
// paint themselves.
void PaintClient(HWND hwnd) {
    RECTL update{};
    HPS hps = WinBeginPaint(hwnd, 0, &update);
    if (!hps)
        return;
    controls::PrepareControlSpace(hps, hwnd);
    RECTL all{};
    WinQueryWindowRect(hwnd, &all);
    FillRectColor(hps, all, controls::kFaceColor);
    // A client with no box still gets its background filled.
    if (Box* box = BoxOfClient(hwnd)) {
        const FontExtent fe = controls::QueryFontExtent(hps);
        LONG top = box->textTop;
        for (const std::string& line : box->lines) {
            DrawLabel(hps, box->textLeft, top - fe.ascent, line, -1, controls::kBlackColor, false);
            top -= fe.Height();
        }
        // Bits 4 to 7 of the style choose the icon. DrawIcon draws nothing for a value it does not
        // know.
        const ULONG icon = box->style & 0xF0;
        if (icon)
            DrawIcon(hps, icon, kMargin, box->textTop - kIconSize);
    }
    WinEndPaint(hps);
}

// If focus is on none of the buttons, the search leaves i at 0, so the step starts from the first
// button.
void MoveFocus(Box* box, int step) {
    const auto n = static_cast<int>(box->buttons.size());
    if (n == 0)
        return;
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    int i = 0;
    for (int k = 0; k < n; ++k)
        if (box->buttons[static_cast<size_t>(k)] == focus)
            i = k;
    // The double modulo keeps negative steps in range. With 3 buttons, i = 0 and step -1 give (-1
    // % 3 + 3) % 3 = 2, the last button.
    i = ((i + step) % n + n) % n;
    WinSetFocus(HWND_DESKTOP, box->buttons[static_cast<size_t>(i)]);
}

MRESULT OnChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    Box* box = BoxOfClient(hwnd);
    const USHORT flags = MPLO(mp1);
    const USHORT ch = MPLO(mp2), vk = MPHI(mp2);
    // Key releases are swallowed (TRUE) for a box's client and left unhandled (FALSE) for any
    // other window.
    if (!box || (flags & KC_KEYUP))
        return box ? TRUE : FALSE;
    // Tab counts as a virtual key or as a plain tab character. Shift or back-tab moves left.
    if (vk == VK_TAB || vk == VK_BACKTAB || (!vk && ch == '\t')) {
        MoveFocus(box, (flags & KC_SHIFT) || vk == VK_BACKTAB ? -1 : 1);
        return TRUE;
    }
    if (vk == VK_RIGHT || vk == VK_DOWN || vk == VK_LEFT || vk == VK_UP) {
        MoveFocus(box, vk == VK_RIGHT || vk == VK_DOWN ? 1 : -1);
        return TRUE;
    }
    if (vk == VK_ESC || (!vk && ch == 27)) {
        Finish(box, EscapeAnswer(box->style));
        return TRUE;
    }
    // Enter answers the style's default button, not the button that has focus.
    if (vk == VK_NEWLINE || vk == VK_ENTER) {
        Finish(box, DefaultAnswer(box->style));
        return TRUE;
    }
    // The typed character, lowered, is compared with each label's mnemonic key. A zero key never
    // matches, so an event without a character answers nothing.
    if ((flags & KC_CHAR) || (flags & KC_ALT)) {
        const char key = controls::LowerAscii(static_cast<char>(ch & 0xFF));
        const auto set = ButtonSet(box->style);
        for (const ButtonDef& b : set)
            if (key && controls::MnemonicKey(b.text) == key) {
                Finish(box, b.id);
                return TRUE;
            }
    }
    return FALSE;
}

// ClientProc answers WM_ERASEBACKGROUND with 0 because PaintClient fills the whole client itself.
MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_PAINT:
        PaintClient(hwnd);
        return 0;
    case WM_ERASEBACKGROUND:
        return 0;
    // Only push-button commands count. mp1's low word is the button's window id, which RunBox set
    // to its MBID_* value, so that id is the answer.
    case WM_COMMAND:
        if (Box* box = BoxOfClient(hwnd); box && MPLO(mp2) == CMDSRC_PUSHBUTTON)
            Finish(box, MPLO(mp1));
        return 0;
    case WM_CHAR:
        return OnChar(hwnd, mp1, mp2);
    // The close box answers as Esc does.
    case WM_CLOSE:
        if (Box* box = BoxOfClient(hwnd))
            Finish(box, EscapeAnswer(box->style));
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The frame procedure that WinSubclassWindow returned. FixedFrameProc passes every message except
// WM_QUERYTRACKINFO on to it, and all boxes share this one variable.
PFNWP frameProc = nullptr;

// Without MB_MOVEABLE the box cannot be moved: tracking is refused.
MRESULT FixedFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_QUERYTRACKINFO)
        return FALSE;
    return frameProc(hwnd, msg, mp1, mp2);
}

// Lays the box out, shows it and runs it; answers MBID_ERROR when it cannot be made.
ULONG RunBox(HWND owner, const std::string& text, const char* caption, ULONG windowId, ULONG style,
             bool& shown) {
    // Turns true only once the frame is placed and shown, so the log can tell a box the user saw
    // from one that was answered unseen.
    shown = false;
    const auto set = ButtonSet(style);
    if (set.empty())
        return MBID_ERROR;
    if (!WinRegisterClass(core::S().hab, kClientClass, ClientProc, 0, 0))
        return MBID_ERROR;

    Box box;
    box.style = style;
    box.text = text;
    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    LONG captionWidth = 0;
    {
        // Text is measured on a desktop presentation space before any window exists; without one
        // the box answers MBID_ERROR.
        HPS hps = WinGetPS(HWND_DESKTOP);
        if (!hps)
            return MBID_ERROR;
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        box.font = controls::QueryFontExtent(hps);
        // Lines wrap at 60% of the desktop width but never below kMinTextWidth; a 1024-pixel
        // desktop gives 614.
        const LONG maxWidth = std::max<LONG>(kMinTextWidth, (desk.xRight - desk.xLeft) * 6 / 10);
        box.lines = controls::BreakLines(hps, text, maxWidth, true);
        LONG widest = 0;
        for (const std::string& line : box.lines)
            widest = std::max(widest, controls::TextWidth(hps, line));
        box.textLeft = widest; // reused below as the text width
        // Wide enough for the caption beside the title bar's button.
        captionWidth = controls::TextWidth(hps, caption ? caption : "") + 48;
        WinReleasePS(hps);
    }
    const LONG textWidth = box.textLeft;
    const LONG textHeight = box.font.Height() * static_cast<LONG>(box.lines.size());
    const bool hasIcon = (style & 0xF0) != 0;
    const LONG iconSpace = hasIcon ? kIconSize + kIconGap : 0;
    const auto count = static_cast<int>(set.size());
    const LONG rowWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    // The client width is the largest need (text with icon, button row, caption, minimum), capped
    // at the desktop width less 16. The cap never drops below the button row: three buttons need
    // 28 + 3*80 + 2*8 = 284.
    const LONG clientW =
        std::min(std::max({kMargin * 2 + iconSpace + textWidth, kMargin * 2 + rowWidth,
                           captionWidth, kMinBoxWidth}),
                 std::max<LONG>(desk.xRight - desk.xLeft - 16, kMargin * 2 + rowWidth));
    const LONG bodyH = std::max(textHeight, hasIcon ? kIconSize : 0);
    // The body is as tall as the text or the icon, whichever is taller. Three 16-pixel lines give
    // 14 + 48 + 16 + 26 + 14 = 118.
    const LONG clientH = kMargin + bodyH + kTextButtonGap + kButtonHeight + kMargin;
    box.textLeft = kMargin + iconSpace;
    // Text shorter than the icon is moved down by half the difference; one 16-pixel line sits (32
    // - 16) / 2 = 8 below the top margin.
    box.textTop =
        clientH - kMargin - (hasIcon && textHeight < kIconSize ? (kIconSize - textHeight) / 2 : 0);

    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    HWND client = 0;
    const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass,
                                          caption ? caption : "", 0, 0, windowId, &client);
    if (!frame || !client)
        return MBID_ERROR;
    box.frame = frame;
    box.client = client;
    if (!(style & MB_MOVEABLE))
        frameProc = WinSubclassWindow(frame, FixedFrameProc);
    const auto xs = CenteredButtonRow(clientW, count, kButtonWidth, kButtonGap);
    const size_t defaultIndex = DefaultIndex(style, set.size());
    for (size_t i = 0; i < set.size(); ++i) {
        // Only the first button carries WS_GROUP, and only the default carries BS_DEFAULT. Each
        // button's window id is its MBID_* value, which WM_COMMAND reports back as the answer.
        const ULONG bstyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON |
                             (i == defaultIndex ? BS_DEFAULT : 0) | (i == 0 ? WS_GROUP : 0);
        const HWND b =
            WinCreateWindow(client, WC_BUTTON, set[i].text, bstyle, xs[i], kMargin, kButtonWidth,
                            kButtonHeight, client, HWND_BOTTOM, set[i].id, nullptr, nullptr);
        // If any button fails, the frame is destroyed together with its children, and the box
        // answers MBID_ERROR.
        if (!b) {
            WinDestroyWindow(frame);
            return MBID_ERROR;
        }
        box.buttons.push_back(b);
    }
    RECTL rect{0, 0, clientW, clientH};
    // The frame size comes from the client size, and CenterDialog then places the frame for its
    // owner.
    WinCalcFrameRect(frame, &rect, FALSE);
    const LONG frameW = rect.xRight - rect.xLeft, frameH = rect.yTop - rect.yBottom;
    const POINTL at = CenterDialog(owner, frameW, frameH);

    // The box is listed before showing, so ClientProc and the active-box hooks can find it from
    // the first message.
    Showing().push_back(&box);
    ModalEnd end = ModalEnd::Done;
    {
        // The scope lasts for the loop and the cleanup, and it ends after the frame is destroyed.
        ModalScope scope(frame, owner);
        WinSetWindowPos(frame, HWND_TOP, at.x, at.y, frameW, frameH,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        // Focus goes to the default button only while that button still exists.
        if (WinIsWindow(0, box.buttons[defaultIndex]))
            WinSetFocus(HWND_DESKTOP, box.buttons[defaultIndex]);
        shown = true;
        // The box may be destroyed from outside (e.g. the session ends): that ends it too.
        while (!box.done && WinIsWindow(0, frame)) {
            // RunModalLoop returns on box.done or on another end; any end other than Done leaves
            // the loop.
            end = RunModalLoop(box.done);
            if (end != ModalEnd::Done)
                break;
        }
        // With no choice made, Quit answers as Esc does, and any other end answers the default
        // button.
        if (!box.done)
            box.answer = end == ModalEnd::Quit ? EscapeAnswer(style) : DefaultAnswer(style);
        // The entry is erased before the frame is destroyed, so messages during destruction find
        // no box.
        Showing().erase(std::find(Showing().begin(), Showing().end(), &box));
        if (WinIsWindow(0, frame))
            WinDestroyWindow(frame);
    }
    return box.answer;
}

// Returns `answer` so a caller can log and return in one statement. A null text or caption is
// logged as empty.
ULONG RecordAndAnswer(const char* text, const char* caption, ULONG windowId, ULONG style,
                      ULONG answer, bool shown) {
    MessageBoxRecord r;
    r.caption = caption ? caption : "";
    r.text = text ? text : "";
    r.windowId = windowId;
    r.style = style;
    r.answer = answer;
    r.shown = shown;
    // A program may show boxes for as long as it runs: only the latest ones are kept.
    std::vector<MessageBoxRecord>& log = Log();
    if (log.size() >= kMessageBoxLogLimit)
        log.erase(log.begin());
    log.push_back(std::move(r));
    return answer;
}

} // namespace

void QueueMessageBoxAnswer(ULONG answer) {
    Answers().push_back(answer);
}

void ClearMessageBoxAnswers() {
    Answers().clear();
}

const std::vector<MessageBoxRecord>& MessageBoxLog() {
    return Log();
}

void ClearMessageBoxLog() {
    Log().clear();
}

// The innermost box is the last entry.
HWND ActiveMessageBox() {
    return Showing().empty() ? 0 : Showing().back()->frame;
}

std::string ActiveMessageBoxText() {
    return Showing().empty() ? std::string() : Showing().back()->text;
}

std::vector<std::pair<HWND, std::string>> ActiveMessageBoxButtons() {
    std::vector<std::pair<HWND, std::string>> out;
    if (Showing().empty())
        return out;
    for (HWND b : Showing().back()->buttons) {
        // A label longer than 63 characters is cut off by this buffer.
        char text[64] = {};
        WinQueryWindowText(b, sizeof text, text);
        out.emplace_back(b, controls::ParseMnemonic(text).shown);
    }
    return out;
}

} // namespace kova::pm::dialogs

using namespace kova::pm;

// The parent handle is not used. The order matters: a style without buttons answers MBID_ERROR and
// never takes a queued answer; a queued answer is taken next, with no display touched; only then
// is a session opened if one is needed.
ULONG WinMessageBox(HWND, HWND owner, const char* text, const char* caption, ULONG windowId,
                    ULONG style) {
    const std::string body = text ? text : "";
    if (dialogs::ButtonSet(style).empty())
        return dialogs::RecordAndAnswer(text, caption, windowId, style, MBID_ERROR, false);
    if (!dialogs::Answers().empty()) {
        const ULONG answer = dialogs::Answers().front();
        dialogs::Answers().pop_front();
        return dialogs::RecordAndAnswer(text, caption, windowId, style, answer, false);
    }
    // Before the program's session is open (or after it failed), a session of its own.
    bool ownSession = false, ownQueue = false;
    HAB hab = 0;
    HMQ hmq = 0;
    if (!core::HasQueue()) {
        // hadSession ensures WinTerminate is called only for a session this call opened itself.
        const bool hadSession = core::S().initialized;
        hab = WinInitialize(0);
        ownSession = hab && !hadSession;
        if (hab) {
            hmq = WinCreateMsgQueue(hab, 0);
            ownQueue = hmq != 0;
        }
        // If there is still no queue, the box is written to standard error and answers its default
        // button, logged as not shown.
        if (!core::HasQueue()) {
            if (ownSession)
                WinTerminate(hab);
            std::fprintf(stderr, "%s: %s\n", caption ? caption : "", body.c_str());
            return dialogs::RecordAndAnswer(text, caption, windowId, style,
                                            dialogs::DefaultAnswer(style), false);
        }
    }
    ULONG answer = dialogs::DefaultAnswer(style);
    bool shown = false;
    // When CanShowDialog refuses, the answer stays the default button and shown stays false.
    if (dialogs::CanShowDialog())
        answer = dialogs::RunBox(owner, body, caption, windowId, style, shown);
    // The answer is logged before this call's own queue and session are torn down.
    dialogs::RecordAndAnswer(text, caption, windowId, style, answer, shown);
    if (ownQueue)
        WinDestroyMsgQueue(hmq);
    if (ownSession)
        WinTerminate(hab);
    return answer;
}
