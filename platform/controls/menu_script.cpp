// Script steps of the menus:
//   menu "One" "Mar" "A one"     chooses a path by clicking each item in turn: the first text is
//                                an item of the open popup menu, else of the active window's
//                                menu bar; each further text is an item of the sub-menu the
//                                previous one opened. Texts are as shown ('~' optional).
//   check menu "One" "Jan" STATE checks an item of the active window's menu bar (or the open
//                                popup menu) without opening anything; STATE is one of enabled,
//                                disabled, checked, unchecked, present.

#include "platform/controls/menu_internal.h"
#include "platform/script/script.h"

#include <memory>
#include <string>
#include <vector>

namespace kova::pm::controls::menu {
namespace {

using script::ShownText;

// The menu a path starts in: an open popup, else the active window's menu bar.
HWND StartMenu(std::string& message) {
    // TrackingMenu names whatever menu is tracking, but only a tracking popup is taken as the
    // start. A tracking menu bar falls through to the active window's FID_MENU child instead.
    bool popup = false;
    if (HWND m = TrackingMenu(&popup); m && popup)
        return m;
    // With no active window, or an active window without a FID_MENU child, the answer is 0 and
    // `message` says why. Both callers treat 0 as a failed step.
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    HWND bar = active ? WinWindowFromID(active, FID_MENU) : 0;
    if (!bar)
        message = "no popup menu is open and the active window has no menu bar";
    return bar;
}

// Performs a `menu` path one item per call. Each Perform clicks one item and answers CallAgain
// until the last item, so a sub-menu opened by one click has time to show before the next item is
// looked up on the screen.
class MenuPathStep final : public script::Step {
public:
    explicit MenuPathStep(std::vector<std::string> path) : path_(std::move(path)) {}
    bool IsInput() const override { return true; }

    script::StepStatus Perform(script::ScriptContext& context, uint64_t,
                               std::string& message) override {
        // next_ == 0 marks the first call of a run. The finished path and every failure reset it,
        // so a later run of the same step starts over from the first text.
        if (next_ == 0) {
            bool popup = false;
            // A tracking popup is kept open on purpose: StartMenu then starts the path in that
            // popup.
            if (TrackingMenu(&popup) && !popup)
                CancelTracking(); // start from a closed menu bar
            menu_ = StartMenu(message);
            if (!menu_)
                return Fail();
        }
        // menu_ holds the sub-menu of the item clicked last. A 0 here means that item opened none:
        // for "File" "Exit" "More", the step fails naming "Exit".
        if (!menu_) {
            message = "\"" + path_[next_ - 1] + "\" opened no sub-menu";
            return Fail();
        }
        ShownItem item;
        std::string error;
        if (!FindShownItem(menu_, ShownText(path_[next_]), item, error)) {
            message = "\"" + path_[next_] + "\": " + error;
            return Fail();
        }
        // Only the last item of the path is refused when disabled; disabled items earlier in the
        // path are still clicked.
        if (item.disabled && next_ + 1 == path_.size()) {
            message = "\"" + path_[next_] + "\" is disabled";
            return Fail();
        }
        // Clicks the middle of the item's rectangle. An item spanning x 10..50 and y 100..120 is
        // clicked at (30, 110).
        const POINTL at{(item.screen.xLeft + item.screen.xRight) / 2,
                        (item.screen.yBottom + item.screen.yTop) / 2};
        // Pointer move, then button 1 down, then button 1 up, all at the same point.
        context.MovePointer(at);
        context.Button(at, 1, true);
        context.Button(at, 1, false);
        // The sub-menu handle comes from the item found before the click. The next call searches
        // it with FindShownItem, which fails if it does not show yet.
        menu_ = item.subMenu;
        ++next_;
        if (next_ < path_.size())
            return script::StepStatus::CallAgain;
        // Reset so the same step object can run the whole path again.
        next_ = 0;
        return script::StepStatus::Injected;
    }

private:
    // Every failure returns through here so that next_ goes back to the first text.
    script::StepStatus Fail() {
        next_ = 0;
        return script::StepStatus::Failed;
    }

    std::vector<std::string> path_;
    // Index into path_ of the text the next Perform clicks.
    size_t next_ = 0;
    // The menu searched for path_[next_]; it is 0 after an item without a sub-menu.
    HWND menu_ = 0;
};

// Finds an item of `menu` by its shown text through the menu messages.
bool FindByText(HWND menu, const std::string& text, MENUITEM& item) {
    // Visits every position in order. Separators and items whose MM_QUERYITEM fails are skipped,
    // so with two matching items the earlier one wins.
    const auto count = static_cast<LONG>(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < count; ++i) {
        const auto id = static_cast<USHORT>(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, i, 0));
        MENUITEM mi{};
        if (!WinSendMsg(menu, MM_QUERYITEM, MP2(id, FALSE), MPFROMP(&mi)) ||
            (mi.afStyle & MIS_SEPARATOR))
            continue;
        // Zero-filled, so the comparison still sees a terminated string if nothing is written into
        // it.
        char buffer[256] = {};
        WinSendMsg(menu, MM_QUERYITEMTEXT, MP2(id, sizeof buffer), MPFROMP(buffer));
        // Accepts a match on either the item's shown text or its raw text. The caller already
        // strips markers from the script word.
        if (ShownText(buffer) == text || text == buffer) {
            item = mi;
            return true;
        }
    }
    return false;
}

// Checks an item's state through menu messages only, so nothing opens. Each path text is looked up
// in the hwndSubMenu of the previous item, which must carry MIS_SUBMENU.
class MenuCheckStep final : public script::Step {
public:
    MenuCheckStep(std::vector<std::string> path, std::string state)
        : path_(std::move(path)), state_(std::move(state)) {}

    script::StepStatus Perform(script::ScriptContext&, uint64_t, std::string& message) override {
        HWND menu = StartMenu(message);
        if (!menu)
            return script::StepStatus::Failed;
        MENUITEM item{};
        // `item` keeps the last item found. Registration guarantees a non-empty path, so `item` is
        // filled before the state tests below.
        for (size_t i = 0; i < path_.size(); ++i) {
            if (!menu) {
                message = "\"" + path_[i - 1] + "\" has no sub-menu";
                return script::StepStatus::Failed;
            }
            if (!FindByText(menu, ShownText(path_[i]), item)) {
                // "absent" succeeds only when the last text is missing; a missing text earlier in
                // the path still fails.
                if (state_ == "absent" && i + 1 == path_.size())
                    return script::StepStatus::Done;
                message = "no item \"" + path_[i] + "\"";
                return script::StepStatus::Failed;
            }
            menu = (item.afStyle & MIS_SUBMENU) ? item.hwndSubMenu : 0;
        }
        const bool disabled = (item.afAttribute & MIA_DISABLED) != 0;
        const bool checked = (item.afAttribute & MIA_CHECKED) != 0;
        // "present" leaves ok true, since reaching this point means the whole path was found.
        bool ok = true;
        if (state_ == "enabled")
            ok = !disabled;
        else if (state_ == "disabled")
            ok = disabled;
        else if (state_ == "checked")
            ok = checked;
        else if (state_ == "unchecked")
            ok = !checked;
        else if (state_ == "absent")
            ok = false;
        // The message reports the state the item actually has, for example "the item is enabled
        // and unchecked, not checked".
        if (!ok)
            message = "the item is " + std::string(disabled ? "disabled" : "enabled") + " and " +
                      (checked ? "checked" : "unchecked") + ", not " + state_;
        return ok ? script::StepStatus::Done : script::StepStatus::Failed;
    }

private:
    std::vector<std::string> path_;
    std::string state_;
};

} // namespace

// Each factory checks its arguments and returns nullptr with `error` set, so a bad command fails
// when it is parsed rather than when it runs.
void RegisterMenuScriptCommands() {
    script::RegisterScriptCommand("menu",
                                  [](const std::vector<std::string>& args,
                                     std::string& error) -> std::unique_ptr<script::Step> {
                                      if (args.empty()) {
                                          error =
                                              "a menu path is needed, e.g. menu \"File\" \"Exit\"";
                                          return nullptr;
                                      }
                                      return std::make_unique<MenuPathStep>(args);
                                  });
    script::RegisterScriptCommand(
        "check menu",
        [](const std::vector<std::string>& args,
           std::string& error) -> std::unique_ptr<script::Step> {
            // The last argument is the state and all the others form the path. For check menu
            // "File" "Save" disabled, the path is {File, Save}.
            static const char* const kStates[] = {"enabled",   "disabled", "checked",
                                                  "unchecked", "present",  "absent"};
            // At least one path text plus the state are needed.
            if (args.size() < 2) {
                error = "a menu path and a state are needed, e.g. check menu \"File\" \"Save\" "
                        "disabled";
                return nullptr;
            }
            const std::string& state = args.back();
            bool known = false;
            for (const char* s : kStates)
                known = known || state == s;
            if (!known) {
                error = "the last word must be enabled, disabled, checked, unchecked, present "
                        "or absent";
                return nullptr;
            }
            return std::make_unique<MenuCheckStep>(
                std::vector<std::string>(args.begin(), args.end() - 1), state);
        });
}

} // namespace kova::pm::controls::menu
