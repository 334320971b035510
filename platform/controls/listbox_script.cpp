// Script steps for list boxes:
//   check list OWNER ID [items TEXT...] [selected INDEX... | selected none]
//   select-item OWNER ID (TEXT | #INDEX) [double] [shift] [ctrl]
// OWNER is the text of a showing window (a frame's title, a dialog's title) and ID the list box's
// window id among that window's descendants. The check compares every item (in order) and/or the
// selected indices; select-item scrolls the item into view and clicks it like a user would.

#include "platform/controls/listbox_internal.h"
#include "platform/fonts/cp850.h"
#include "platform/script/script.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace kova::pm::controls {
namespace {

using script::ScriptContext;
using script::Step;
using script::StepStatus;

// Item texts are code page 850; scripts are written in UTF-8.
std::string Utf8(const std::string& cp850) {
    // Each code page 850 byte becomes one code point: bytes under 0x80 pass through unchanged, and
    // the others are looked up in the font table. The code point is then written as one, two or
    // three UTF-8 bytes, so item texts compare byte for byte with the script's own text.
    std::string out;
    for (char c : cp850) {
        const auto b = static_cast<unsigned char>(c);
        const char32_t u = b < 0x80 ? b : fonts::Cp850ToUnicode(b);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

using script::WindowText;

// Depth-first search from the topmost child down the z-order. A hidden window is skipped together
// with all its descendants, and a window is tested before its children. The first window whose
// converted text equals `text` exactly is returned, and 0 when none matches.
HWND FindByText(HWND parent, const std::string& text) {
    for (HWND w = WinQueryWindow(parent, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
        if (!WinIsWindowVisible(w))
            continue;
        if (Utf8(WindowText(w)) == text)
            return w;
        if (HWND inner = FindByText(w, text))
            return inner;
    }
    return 0;
}

// Unlike FindByText, this walks hidden descendants too. The first window in depth-first order
// whose 16-bit window id matches and which is a list box wins.
HWND FindListBox(HWND parent, ULONG id) {
    for (HWND w = WinQueryWindow(parent, QW_TOP); w; w = WinQueryWindow(w, QW_NEXT)) {
        if (WinQueryWindowUShort(w, QWS_ID) == id && IsListBox(w))
            return w;
        if (HWND inner = FindListBox(w, id))
            return inner;
    }
    return 0;
}

// Accepts only a plain decimal number from 0 up to 0x7FFFFFFF. Empty input, trailing characters, a
// minus value and an overflow (errno set by strtol) all give false. For example, "12" gives 12,
// while "12a", "-1" and "" give false. strtol itself skips leading white space.
bool ParseIndex(const std::string& word, LONG& out) {
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < 0 || v > 0x7FFFFFFF)
        return false;
    out = static_cast<LONG>(v);
    return true;
}

// The search goes in two stages so the message names the stage that failed: first no window with
// that text, then no list box with that id below it. When no desktop handle comes back, the search
// starts from HWND_DESKTOP.
HWND Locate(const std::string& owner, ULONG id, std::string& message) {
    const HWND desktop = WinQueryDesktopWindow(0, 0);
    const HWND w = FindByText(desktop ? desktop : HWND_DESKTOP, owner);
    if (!w) {
        message = "no showing window has the text \"" + owner + "\"";
        return 0;
    }
    const HWND lb = FindListBox(w, id);
    if (!lb)
        message = "\"" + owner + "\" has no list box with id " + std::to_string(id);
    return lb;
}

// Builds the failure text for an item list. For example, {"a", "b"} gives "a" "b" with each text
// in quotes and one space between them, and an empty list gives the word nothing.
std::string Quoted(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items)
        out += (out.empty() ? "\"" : " \"") + s + "\"";
    return out.empty() ? "nothing" : out;
}

// Holds the expectation parsed from the script. Each Perform looks the list box up again, so the
// check always sees the window tree as it is at that moment.
class CheckListStep final : public Step {
public:
    CheckListStep(std::string owner, ULONG id, bool checkItems, std::vector<std::string> items,
                  bool checkSel, std::vector<LONG> sel)
        : owner_(std::move(owner)), id_(id), checkItems_(checkItems), items_(std::move(items)),
          checkSel_(checkSel), sel_(std::move(sel)) {}
    StepStatus Perform(ScriptContext&, uint64_t, std::string& message) override {
        const HWND lb = Locate(owner_, id_, message);
        if (!lb)
            return StepStatus::Failed;
        if (checkItems_) {
            // Every item is read and converted to UTF-8 before the comparison, which is why the
            // failure message can show the whole list.
            const LONG count = LONGFROMMP(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0));
            std::vector<std::string> got;
            for (LONG i = 0; i < count; ++i) {
                std::string text;
                ListBoxItemText(lb, i, text);
                got.push_back(Utf8(text));
            }
            // The comparison covers the whole list, in order and with the count. For example,
            // expecting {a, b} against a list holding a, b, c fails and reports all three items.
            if (got != items_) {
                message = "the list holds " + Quoted(got);
                return StepStatus::Failed;
            }
        }
        if (checkSel_) {
            std::vector<LONG> got;
            // LIT_FIRST asks for the first selected item, and each later query passes the previous
            // answer. For example, answers 2, 5 and then LIT_NONE give {2, 5}. A list that answers
            // 3 and then 3 again gives {3}.
            for (LONG i = LIT_FIRST;;) {
                i = LONGFROMMP(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMLONG(i), 0));
                // The walk goes forward only, so it ends whatever the list box answers.
                if (i == LIT_NONE || (!got.empty() && i <= got.back()))
                    break;
                got.push_back(i);
            }
            // Both vectors are in ascending order here, so the script must list the selected
            // indices in ascending order for the check to pass.
            if (got != sel_) {
                message = "the selected items are";
                if (got.empty())
                    message += " none";
                for (LONG i : got)
                    message += " " + std::to_string(i);
                return StepStatus::Failed;
            }
        }
        return StepStatus::Done;
    }

private:
    std::string owner_;
    ULONG id_;
    bool checkItems_;
    std::vector<std::string> items_;
    bool checkSel_;
    std::vector<LONG> sel_;
};

class SelectItemStep final : public Step {
public:
    // An index of -1 means the item is found by its text. Otherwise the text is empty and the
    // index is used directly.
    SelectItemStep(std::string owner, ULONG id, std::string text, LONG index, bool dbl,
                   ULONG modifiers)
        : owner_(std::move(owner)), id_(id), text_(std::move(text)), index_(index), double_(dbl),
          modifiers_(modifiers) {}
    bool IsInput() const override { return true; }
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        const HWND lb = Locate(owner_, id_, message);
        if (!lb)
            return StepStatus::Failed;
        const LONG count = LONGFROMMP(WinSendMsg(lb, LM_QUERYITEMCOUNT, 0, 0));
        // For a text lookup, the first item whose converted text matches is taken. An item whose
        // text cannot be read is skipped.
        LONG index = index_;
        if (index < 0) {
            for (LONG i = 0; i < count && index < 0; ++i) {
                std::string text;
                if (ListBoxItemText(lb, i, text) && Utf8(text) == text_)
                    index = i;
            }
            if (index < 0) {
                message = "the list has no item \"" + text_ + "\"";
                return StepStatus::Failed;
            }
        } else if (index >= count) {
            message = "the list has " + std::to_string(count) + " items";
            return StepStatus::Failed;
        }
        RECTL row{};
        // The list only scrolls when the row is not wholly visible. LM_SETTOPINDEX makes the item
        // the top row, and the rectangle is then queried again.
        if (!ListBoxRowRect(lb, index, row)) {
            // Scrolling into view is the program's own change; the click is the user's.
            WinSendMsg(lb, LM_SETTOPINDEX, MPFROMLONG(index), 0);
            if (!ListBoxRowRect(lb, index, row)) {
                message = "the item cannot be shown";
                return StepStatus::Failed;
            }
        }
        // The click lands in the middle of the row. For example, a row spanning x 0 to 100 and y
        // 20 to 38 is clicked at (50, 29) in list box coordinates.
        POINTL at{(row.xLeft + row.xRight) / 2, (row.yBottom + row.yTop) / 2};
        // The point is mapped to desktop coordinates because the pointer move and the button
        // events use them.
        WinMapWindowPoints(lb, HWND_DESKTOP, &at, 1);
        context.MovePointer(at);
        // Modifier keys go down Shift first and then Ctrl, and each event carries the full
        // modifier mask so the click reads as a shift- or ctrl-click.
        for (const auto& [bit, vk] :
             {std::pair{display::kModShift, VK_SHIFT}, std::pair{display::kModCtrl, VK_CTRL}})
            if (modifiers_ & bit)
                context.Key(vk, "", true, modifiers_);
        // A double click is two press and release pairs of button 1 at the same point.
        for (int c = 0; c < (double_ ? 2 : 1); ++c) {
            context.Button(at, 1, true, modifiers_);
            context.Button(at, 1, false, modifiers_);
        }
        // Modifier keys are released in the reverse order of pressing, each with an empty mask.
        for (const auto& [bit, vk] :
             {std::pair{display::kModCtrl, VK_CTRL}, std::pair{display::kModShift, VK_SHIFT}})
            if (modifiers_ & bit)
                context.Key(vk, "", false, 0);
        return StepStatus::Injected;
    }

private:
    std::string owner_;
    ULONG id_;
    std::string text_;
    LONG index_;
    bool double_;
    ULONG modifiers_;
};

// args[0] is the owner's text and args[1] the id. Ids above 0xFFFF are rejected because the window
// id is read as a 16-bit word.
bool OwnerAndId(const std::vector<std::string>& args, ULONG& id, std::string& error) {
    LONG v = 0;
    if (args.size() < 2 || !ParseIndex(args[1], v) || v > 0xFFFF) {
        error = "the owner's text and the list box id are needed, e.g. \"Main\" 10";
        return false;
    }
    id = static_cast<ULONG>(v);
    return true;
}

} // namespace

void RegisterListBoxScriptCommands() {
    script::RegisterScriptCommand(
        "check list",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            ULONG id = 0;
            if (!OwnerAndId(args, id, error))
                return nullptr;
            bool checkItems = false, checkSel = false;
            std::vector<std::string> items;
            std::vector<LONG> sel;
            size_t i = 2;
            // Every word after "items" up to "selected" is an expected item text. "items" with
            // nothing after it expects an empty list.
            if (i < args.size() && args[i] == "items") {
                checkItems = true;
                // A word equal to "selected" always ends the item list, so no expected item can
                // have exactly that text.
                for (++i; i < args.size() && args[i] != "selected"; ++i)
                    items.push_back(args[i]);
            }
            if (i < args.size() && args[i] == "selected") {
                checkSel = true;
                ++i;
                // "none" counts only as the last word. In "selected none 2", "none" is parsed as
                // an index and fails.
                if (i < args.size() && args[i] == "none" && i + 1 == args.size()) {
                    ++i;
                } else {
                    for (; i < args.size(); ++i) {
                        LONG v = 0;
                        if (!ParseIndex(args[i], v)) {
                            error = "\"" + args[i] + "\" is no item index";
                            return nullptr;
                        }
                        sel.push_back(v);
                    }
                    if (sel.empty()) {
                        error = "write the selected indices or \"none\" after \"selected\"";
                        return nullptr;
                    }
                }
            }
            // Leftover words, or a step that checks neither items nor selection, are refused. For
            // example, `"Main" 10` alone fails, while `"Main" 10 selected none` passes.
            if (i != args.size() || (!checkItems && !checkSel)) {
                error = "write \"check list OWNER ID [items TEXT...] [selected N... | none]\"";
                return nullptr;
            }
            return std::make_unique<CheckListStep>(args[0], id, checkItems, std::move(items),
                                                   checkSel, std::move(sel));
        });
    script::RegisterScriptCommand(
        "select-item",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            ULONG id = 0;
            if (!OwnerAndId(args, id, error))
                return nullptr;
            if (args.size() < 3) {
                error = "the item's text or #index is needed";
                return nullptr;
            }
            LONG index = -1;
            std::string text = args[2];
            // "#3" selects index 3 and clears the text. A lone "#" or any other word is kept as
            // the item's text.
            if (text.size() > 1 && text[0] == '#') {
                if (!ParseIndex(text.substr(1), index)) {
                    error = "\"" + text + "\" is no item index";
                    return nullptr;
                }
                text.clear();
            }
            bool dbl = false;
            ULONG modifiers = 0;
            // Words after the item are flags in any order, and repeats are harmless. Anything else
            // makes the whole step fail to parse.
            for (size_t i = 3; i < args.size(); ++i) {
                if (args[i] == "double")
                    dbl = true;
                else if (args[i] == "shift")
                    modifiers |= display::kModShift;
                else if (args[i] == "ctrl")
                    modifiers |= display::kModCtrl;
                else {
                    error = "unexpected \"" + args[i] + "\" (expected double, shift or ctrl)";
                    return nullptr;
                }
            }
            return std::make_unique<SelectItemStep>(args[0], id, std::move(text), index, dbl,
                                                    modifiers);
        });
}

} // namespace kova::pm::controls
