// The "random" script step: seeded random input thrown at a program through its display, with
// a check that the heap stays flat (see random_input.h).

#include "platform/script/random_input.h"

#include "platform/controls/button_look.h"
#include "platform/controls/menu_internal.h"
#include "platform/core/trace.h"
#include "platform/dialogs/message_box.h"
#include "platform/pm_win.h"
#include "platform/script/script.h"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the address sanitizer through __has_feature, so the check is nested to stay valid
// on compilers without that macro.
#define KOVA_RANDOM_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(KOVA_RANDOM_ASAN)
// GCC defines __SANITIZE_ADDRESS__ instead; the second check only fills in what the Clang test did
// not already set.
#define KOVA_RANDOM_ASAN 1
#endif
#ifdef KOVA_RANDOM_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace kova::pm::script {

namespace {

using display::kModAlt;
using display::kModShift;

// The heap in use: what the allocator has handed out and not taken back.
uint64_t HeapInUse() {
#ifdef KOVA_RANDOM_ASAN
    // With the sanitizer built in, its own allocator serves malloc, so its count of live allocated
    // bytes is the figure taken.
    return __sanitizer_get_current_allocated_bytes();
#else
    // uordblks counts bytes in use in the arena and hblkhd bytes in separately mapped blocks;
    // their sum covers small and large allocations alike.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// /proc/self/statm starts with the total size and the resident size, both in pages; the second is
// scaled by the page size. When the file cannot be read this gives 0, so both samples are 0 and
// the resident growth comes out as 0.
uint64_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    if (!(in >> size >> resident))
        return 0;
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Binary megabytes with two decimals: 1572864 bytes gives "1.50 MB".
std::string Megabytes(uint64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buf;
}

// The sign is written by hand because Megabytes takes an unsigned count: -3145728 gives "-3.00 MB"
// and 0 gives "+0.00 MB".
std::string SignedMegabytes(int64_t bytes) {
    return (bytes < 0 ? "-" : "+") + Megabytes(static_cast<uint64_t>(bytes < 0 ? -bytes : bytes));
}

// A small generator of our own, so a seed gives the same run with every standard library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    // Each call moves the state on by a fixed constant (wrapping modulo 2^64) and scrambles the
    // result with xor-shifts and multiplies, so equal seeds give equal sequences.
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, n); 0 for n == 0.
    uint64_t Below(uint64_t n) { return n ? Next() % n : 0; }
    // The width is taken in 64 bits, so the span between two LONGs cannot overflow. Between(20,
    // 700) yields 20 to 699; an empty or reversed range yields lo.
    LONG Between(LONG lo, LONG hiExclusive) {
        return hiExclusive <= lo
                   ? lo
                   : lo + static_cast<LONG>(
                              Below(static_cast<uint64_t>(static_cast<int64_t>(hiExclusive) - lo)));
    }
    // True with probability percent/100.
    bool Chance(unsigned percent) { return Below(100) < percent; }

private:
    uint64_t state_;
};

// RECTL is laid out as two POINTL corners, so one mapping call converts the window's own rectangle
// into desktop coordinates.
RECTL ScreenRectOf(HWND w) {
    RECTL r{};
    WinQueryWindowRect(w, &r);
    WinMapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
    return r;
}

// Half-open like Between's exclusive upper bound, so a point drawn with Between over a rectangle
// always lies inside it.
bool Inside(const RECTL& r, POINTL p) {
    return p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop;
}

// A showing top-level window with a client area: the program's frames, dialogs and message
// boxes (menus have no client).
struct TopWindow {
    // The top-level window itself, which CloseOne posts its close to.
    HWND frame = 0;
    // In desktop coordinates, ready for PickPoint to draw points from.
    RECTL client{};
    // Compared with the keep and avoid lists.
    std::string title;
};

// The desktop's children are walked from the top of the z-order down, so front() is the topmost
// frame, which PickPoint relies on. Windows without a visible client, or whose client has no area,
// are left out.
std::vector<TopWindow> ShowingFrames() {
    std::vector<TopWindow> out;
    const HWND desktop = WinQueryDesktopWindow(0, 0);
    for (HWND w = WinQueryWindow(desktop ? desktop : HWND_DESKTOP, QW_TOP); w;
         w = WinQueryWindow(w, QW_NEXT)) {
        if (!WinIsWindowVisible(w))
            continue;
        const HWND client = WinWindowFromID(w, FID_CLIENT);
        if (!client || !WinIsWindowVisible(client))
            continue;
        const RECTL r = ScreenRectOf(client);
        if (r.xRight <= r.xLeft || r.yTop <= r.yBottom)
            continue;
        out.push_back({w, r, WindowText(w)});
    }
    return out;
}

using controls::LowerAscii;

struct Options {
    // Always above zero once MakeRandomStep has accepted it.
    uint64_t count = 0;
    uint64_t seed = 1;
    // Start replaces the default with a tenth of the count, capped at 10000.
    uint64_t warmUp = UINT64_MAX; // UINT64_MAX: the default
    // Texts of buttons, menu items, windows and frames that are never pressed, chosen or closed.
    std::vector<std::string> avoid;
    // Frame titles that CloseOne never closes, in either random actions or settling.
    std::vector<std::string> keep;
    // Limits on growth after the warm-up; MakeRandomStep only sets them from non-negative sizes.
    int64_t heapGrowth = -1; // bytes; -1: not checked
    int64_t rssGrowth = -1;
};

// text is what the key types, empty for keys that type nothing; name appears only in the trace.
struct KeyChoice {
    ULONG vk;
    const char* text;
    ULONG modifiers;
    const char* name;
};

// Keys that never close a frame or open its system menu (no Alt+F4, no Alt+Space).
constexpr KeyChoice kKeys[] = {
    {VK_TAB, "\t", 0, "tab"},
    {VK_TAB, "\t", kModShift, "shift+tab"},
    {VK_NEWLINE, "\r", 0, "enter"},
    {VK_ESC, "\x1b", 0, "esc"},
    {VK_UP, "", 0, "up"},
    {VK_DOWN, "", 0, "down"},
    {VK_LEFT, "", 0, "left"},
    {VK_RIGHT, "", 0, "right"},
    {VK_HOME, "", 0, "home"},
    {VK_END, "", 0, "end"},
    {VK_BACKSPACE, "\b", 0, "backspace"},
    {VK_DELETE, "", 0, "delete"},
    {VK_SPACE, " ", 0, "space"},
    {VK_F10, "", 0, "f10"},
};
// While a menu is open: keys that move through it or close it, never one that chooses.
constexpr KeyChoice kMenuKeys[] = {
    {VK_ESC, "\x1b", 0, "esc"}, {VK_UP, "", 0, "up"},       {VK_DOWN, "", 0, "down"},
    {VK_LEFT, "", 0, "left"},   {VK_RIGHT, "", 0, "right"},
};

struct ModifierKey {
    ULONG bit;
    ULONG vk;
};
// Modifiers are pressed in this order and released in reverse.
constexpr ModifierKey kModifierKeys[] = {{kModShift, VK_SHIFT}, {kModAlt, VK_ALT}};

// One call of Perform does at most one action, so the program runs its message loop between
// actions; all progress lives in the members below.
class RandomInputStep final : public Step {
public:
    // The placeholder generator is replaced with one seeded from options_.seed in Start, before
    // any draw.
    explicit RandomInputStep(Options options) : options_(std::move(options)), random_(0) {}
    bool IsInput() const override { return true; }
    // Gives the seed with the count reached, so a failure can be repeated by running the same
    // seed.
    std::string Progress() const override {
        return "during the random input, after " + std::to_string(done_) + " of " +
               std::to_string(options_.count) + " actions (seed " + std::to_string(options_.seed) +
               ")";
    }

    // Order per call: start if needed, clear the message-box log, finish a pending release, settle
    // before a sample or the end, then one action and a clock advance.
    StepStatus Perform(ScriptContext& context, uint64_t, std::string& message) override {
        // Finish clears started_, so a later call starts over from done_ 0 with the same seed.
        if (!started_)
            Start();
        // The message-box log is a test record that keeps every box by design; it is not the
        // program's memory.
        dialogs::ClearMessageBoxLog();
        // The release gets a call of its own so the press is processed first.
        if (pendingRelease_) {
            Release(context);
            return StepStatus::CallAgain;
        }
        // Two calm points: once when done_ first equals the warm-up count, and at the end. With
        // count 1000 and the default warm-up, the sample is taken before action 101.
        if ((done_ == warmUp_ && !sampled_) || done_ >= options_.count) {
            // Samples and the end are taken in a calm state: no menu open, no message box, no
            // window showing but the kept ones.
            if (settleRounds_ < kMaxSettleRounds && Settle(context)) {
                // Settling is capped at 64 moves; after that the sample or the end is taken as
                // things stand.
                ++settleRounds_;
                return StepStatus::CallAgain;
            }
            // Reset so the next calm point gets its full allowance.
            settleRounds_ = 0;
            if (done_ >= options_.count)
                return Finish(context, message);
            // The sample is taken, then this same call goes on to act.
            SampleWarmUp();
        }
        Trace("script", "random %llu/%llu", static_cast<unsigned long long>(done_ + 1),
              static_cast<unsigned long long>(options_.count));
        Act(context);
        ++done_;
        // Gaps from quick (double clicks, typing) to slow.
        context.backend().AdvanceClock(static_cast<uint64_t>(random_.Between(20, 700)));
        return StepStatus::CallAgain;
    }

private:
    // The default warm-up is count/10 capped at 10000: count 1000 gives 100, 500000 gives 10000,
    // and 5 gives 0, which samples before the first action.
    void Start() {
        started_ = true;
        random_ = Random(options_.seed);
        done_ = 0;
        warmUp_ = options_.warmUp != UINT64_MAX ? options_.warmUp
                                                : std::min<uint64_t>(options_.count / 10, 10000);
    }

    // One move towards the calm state; false when it is reached.
    bool Settle(ScriptContext& context) {
        // A message box is answered first, with its first button that is not avoided, or with Esc
        // when every one is.
        if (dialogs::ActiveMessageBox()) {
            for (const auto& [hwnd, text] : dialogs::ActiveMessageBoxButtons())
                if (!Avoided(text)) {
                    ClickCentre(context, hwnd);
                    return true;
                }
            PressKey(context, {VK_ESC, "\x1b", 0, "esc"});
            return true;
        }
        // Each Esc closes one level of an open menu, so a deep menu takes several rounds.
        if (TrackingRoot()) {
            PressKey(context, {VK_ESC, "\x1b", 0, "esc"});
            return true;
        }
        // Only when no box and no menu remain are frames closed, one per round; false from
        // CloseOne means calm.
        return CloseOne(context);
    }

    // Both baselines are taken together so the heap and resident figures describe the same moment.
    void SampleWarmUp() {
        heapAtWarmUp_ = HeapInUse();
        rssAtWarmUp_ = ResidentBytes();
        sampled_ = true;
    }

    // Finish also clears sampled_, so a rerun samples afresh. If no warm-up sample exists yet, the
    // end is its own baseline and both growths are measured against this moment.
    StepStatus Finish(ScriptContext& context, std::string& message) {
        started_ = false;
        if (!sampled_)
            SampleWarmUp();
        sampled_ = false;
        const uint64_t heap = HeapInUse();
        const uint64_t rss = ResidentBytes();
        // Signed, so a shrinking heap shows as negative growth and never fails the check.
        const int64_t heapGrowth = static_cast<int64_t>(heap) - static_cast<int64_t>(heapAtWarmUp_);
        const int64_t rssGrowth = static_cast<int64_t>(rss) - static_cast<int64_t>(rssAtWarmUp_);
        char counts[256];
        std::snprintf(
            counts, sizeof counts,
            "%llu clicks, %llu drags, %llu wheels, %llu keys, %llu menu clicks, "
            "%llu closes, %llu message boxes answered",
            static_cast<unsigned long long>(clicks_), static_cast<unsigned long long>(drags_),
            static_cast<unsigned long long>(wheels_), static_cast<unsigned long long>(keys_),
            static_cast<unsigned long long>(menuClicks_), static_cast<unsigned long long>(closes_),
            static_cast<unsigned long long>(answers_));
        // Beeps are not judged here; the count only goes into the summary.
        const std::string beeps = std::to_string(context.backend().BeepLog().size());
        const std::string summary =
            "random input: " + std::to_string(options_.count) + " actions (seed " +
            std::to_string(options_.seed) + "): " + counts + ", " + beeps +
            " beeps in the display's log; heap in use " + Megabytes(heapAtWarmUp_) + " after " +
            std::to_string(warmUp_) + " (warm-up), " + Megabytes(heap) + " at the end (" +
            SignedMegabytes(heapGrowth) + "); resident " + Megabytes(rssAtWarmUp_) + " -> " +
            Megabytes(rss) + " (" + SignedMegabytes(rssGrowth) + ")";
        // Printed whether the run passes or fails.
        std::fprintf(stderr, "%s\n", summary.c_str());
        std::fflush(stderr);
        // -1 turns the check off; a limit of 0 fails on any growth at all.
        if (options_.heapGrowth >= 0 && heapGrowth > options_.heapGrowth) {
            message = "the heap in use grew by " + Megabytes(static_cast<uint64_t>(heapGrowth)) +
                      " after the warm-up, more than the " +
                      Megabytes(static_cast<uint64_t>(options_.heapGrowth)) + " allowed";
            return StepStatus::Failed;
        }
#ifndef KOVA_RANDOM_ASAN
        // Under the sanitizer this check is compiled out, so an rss-growth limit is accepted but
        // has no effect there.
        if (options_.rssGrowth >= 0 && rssGrowth > options_.rssGrowth) {
            message = "the resident size grew by " + Megabytes(static_cast<uint64_t>(rssGrowth)) +
                      " after the warm-up, more than the " +
                      Megabytes(static_cast<uint64_t>(options_.rssGrowth)) + " allowed";
            return StepStatus::Failed;
        }
#endif
        return StepStatus::Done;
    }

    // An entry matches when either its ShownText form or the entry exactly as written equals text.
    bool Avoided(const std::string& text) const {
        for (const std::string& a : options_.avoid)
            if (ShownText(a) == text || a == text)
                return true;
        return false;
    }
    // Exact, case-sensitive title match.
    bool Kept(const std::string& title) const {
        for (const std::string& k : options_.keep)
            if (k == title)
                return true;
        return false;
    }

    // The menus showing now, the root (a popup or a menu bar) first, each opened by the one
    // before it.
    static std::vector<HWND> OpenMenus(HWND root) {
        // Followed at most 16 levels deep. A submenu counts as open when FindShownItem can locate
        // its first item; the first such submenu becomes the next level.
        std::vector<HWND> out;
        HWND cur = root;
        std::string error;
        while (cur && out.size() < 16) {
            out.push_back(cur);
            HWND next = 0;
            for (const std::string& text : controls::menu::ItemTexts(cur)) {
                controls::menu::ShownItem item;
                if (!controls::menu::FindShownItem(cur, text, item, error) || !item.subMenu)
                    continue;
                const std::vector<std::string> inner = controls::menu::ItemTexts(item.subMenu);
                controls::menu::ShownItem first;
                if (!inner.empty() &&
                    controls::menu::FindShownItem(item.subMenu, inner[0], first, error)) {
                    next = item.subMenu;
                    break;
                }
            }
            cur = next;
        }
        return out;
    }

    // 0 when no menu is tracking; the popup flag is not used.
    static HWND TrackingRoot() {
        bool popup = false;
        return controls::menu::IsTracking() ? controls::menu::TrackingMenu(&popup) : 0;
    }

    // A pointer press or release here chooses nothing avoided and hits no avoided window.
    bool SafePoint(POINTL at) const {
        // Inside an open menu, a point over any avoided item that is shown is refused.
        if (HWND root = TrackingRoot()) {
            std::string error;
            for (HWND menu : OpenMenus(root))
                for (const std::string& text : controls::menu::ItemTexts(menu)) {
                    controls::menu::ShownItem item;
                    if (Avoided(text) && controls::menu::FindShownItem(menu, text, item, error) &&
                        Inside(item.screen, at))
                        return false;
                }
        }
        // With nothing to avoid, no window needs checking.
        if (options_.avoid.empty())
            return true;
        // The deepest window under the point is compared by its text, so an avoided button or
        // control is never pressed.
        HWND hit = WinWindowFromPoint(HWND_DESKTOP, &at, TRUE);
        return !hit || !Avoided(WindowText(hit));
    }

    // A random safe point in a showing frame's client area, the topmost frame most often;
    // false when none was found.
    bool PickPoint(POINTL& at) {
        // The topmost frame is chosen 80% of the time. There are eight tries for a safe point, and
        // then the caller falls back to a key.
        const std::vector<TopWindow> frames = ShowingFrames();
        if (frames.empty())
            return false;
        for (int attempt = 0; attempt < 8; ++attempt) {
            const TopWindow& w =
                random_.Chance(80) ? frames.front() : frames[random_.Below(frames.size())];
            at = {random_.Between(w.client.xLeft, w.client.xRight),
                  random_.Between(w.client.yBottom, w.client.yTop)};
            if (SafePoint(at))
                return true;
        }
        return false;
    }

    // With a message box up, 70% of calls answer it. With a menu open: under 55 a menu item is
    // clicked (or a menu key pressed when there is none), 55 to 84 a menu key, and the rest a
    // click. Otherwise the split is 36 click, 8 drag, 3 wheel, 37 key, 13 menu item and 3 close.
    void Act(ScriptContext& context) {
        if (dialogs::ActiveMessageBox() && random_.Chance(70)) {
            AnswerMessageBox(context);
            return;
        }
        if (TrackingRoot()) {
            const uint64_t r = random_.Below(100);
            if (r < 55 && ClickMenuItem(context))
                return;
            if (r < 85) {
                PressKey(context, kMenuKeys[random_.Below(std::size(kMenuKeys))]);
                return;
            }
            Click(context);
            return;
        }
        const uint64_t r = random_.Below(100);
        if (r < 36)
            Click(context);
        else if (r < 44)
            Drag(context);
        else if (r < 47)
            WheelTurn(context);
        else if (r < 84)
            RandomKey(context);
        else if (r < 97) {
            // Falling back to a key keeps every call one action, so done_ counts real input.
            if (!ClickMenuItem(context))
                RandomKey(context);
        } else if (!CloseOne(context))
            RandomKey(context);
    }

    // Counted as an answer even when a key is pressed. Enter or Esc is used 20% of the time, and
    // always when every button is avoided.
    void AnswerMessageBox(ScriptContext& context) {
        const auto buttons = dialogs::ActiveMessageBoxButtons();
        std::vector<HWND> allowed;
        for (const auto& [hwnd, text] : buttons)
            if (!Avoided(text))
                allowed.push_back(hwnd);
        ++answers_;
        if (allowed.empty() || random_.Chance(20)) {
            PressKey(context, random_.Chance(50) ? KeyChoice{VK_NEWLINE, "\r", 0, "enter"}
                                                 : KeyChoice{VK_ESC, "\x1b", 0, "esc"});
            return;
        }
        ClickCentre(context, allowed[random_.Below(allowed.size())]);
    }

    // The pointer is moved first so the program sees it arrive before the press at the same point.
    static void ClickCentre(ScriptContext& context, HWND w) {
        const RECTL r = ScreenRectOf(w);
        const POINTL at{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
        context.MovePointer(at);
        context.Button(at, 1, true);
        context.Button(at, 1, false);
    }

    // Button 1 70% of the time, button 2 and button 3 15% each.
    LONG RandomButton() {
        const uint64_t r = random_.Below(100);
        return r < 70 ? 1 : r < 85 ? 2 : 3;
    }

    // A press now; its release on the next call, once the program has seen the press (which
    // may have opened a menu under the pointer).
    void Click(ScriptContext& context) {
        // No point found means a key instead, so the action still happens.
        POINTL at;
        if (!PickPoint(at)) {
            RandomKey(context);
            return;
        }
        ++clicks_;
        const LONG button = RandomButton();
        // A tenth of button-1 clicks become a double click, pressed and released at once; never
        // while a menu is open, where the first click could open something under the second.
        if (button == 1 && random_.Chance(10) && !TrackingRoot()) {
            for (int c = 0; c < 2; ++c) {
                context.Button(at, 1, true);
                context.Button(at, 1, false);
            }
            return;
        }
        context.Button(at, button, true);
        pendingRelease_ = true;
        releaseButton_ = button;
    }

    // If either point cannot be found, the drag becomes a key press.
    void Drag(ScriptContext& context) {
        POINTL a, b;
        if (!PickPoint(a) || !PickPoint(b)) {
            RandomKey(context);
            return;
        }
        ++drags_;
        const LONG button = RandomButton();
        context.Button(a, button, true);
        constexpr int kSteps = 4;
        // Integer steps from a to b: a (0,0) and b (100,40) give (25,10), (50,20), (75,30) and
        // (100,40).
        for (int s = 1; s <= kSteps; ++s)
            context.MovePointer({a.x + (b.x - a.x) * s / kSteps, a.y + (b.y - a.y) * s / kSteps});
        pendingRelease_ = true;
        releaseButton_ = button;
    }

    // The release happens where the pointer is now: the press point for a click, the end point for
    // a drag.
    void Release(ScriptContext& context) {
        pendingRelease_ = false;
        POINTL at = context.Pointer();
        // A menu that opened under the pointer must not get an avoided choice: release on the
        // bare desktop instead.
        if (!SafePoint(at)) {
            // The desktop's corner, away from any menu item.
            at = {0, 0};
            context.MovePointer(at);
        }
        context.Button(at, releaseButton_, false);
    }

    void WheelTurn(ScriptContext& context) {
        POINTL at;
        if (!PickPoint(at)) {
            RandomKey(context);
            return;
        }
        ++wheels_;
        // One notch up or down, evenly.
        context.Wheel(at, random_.Chance(50) ? 1 : -1);
    }

    // 55% a named key, 30% a letter or digit, 15% Alt with a letter.
    void RandomKey(ScriptContext& context) {
        const uint64_t r = random_.Below(100);
        if (r < 55) {
            PressKey(context, kKeys[random_.Below(std::size(kKeys))]);
            return;
        }
        if (r < 85) {
            static const char kChars[] =
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            // sizeof counts the terminator, so the minus one keeps the draw among the 62
            // characters.
            const char c = kChars[random_.Below(sizeof kChars - 1)];
            // The buffer lives until PressKey returns, which is as long as the KeyChoice points at
            // it.
            const char text[2] = {c, '\0'};
            PressKey(context, {0, text, 0, "a letter"});
            return;
        }
        // Alt+letter, never the mnemonic of an avoided item of the active window's menu bar
        // (which would choose it at once).
        char c = static_cast<char>('a' + random_.Below(26));
        const std::string banned = AvoidedMnemonics();
        // Steps to the next letter with wraparound, so a banned 'z' becomes 'a'. Once all 26
        // letters have been tried, the check below catches the case where every letter is banned.
        for (int attempt = 0; attempt < 26 && banned.find(c) != std::string::npos; ++attempt)
            c = static_cast<char>('a' + (c - 'a' + 1) % 26);
        if (banned.find(c) != std::string::npos) {
            PressKey(context, {VK_TAB, "\t", 0, "tab"});
            return;
        }
        const char text[2] = {c, '\0'};
        PressKey(context, {0, text, kModAlt, "alt+letter"});
    }

    // Only the active window's menu bar is read, and only when there is something to avoid. Items
    // whose shown text is avoided give the lowercase letter after their first single tilde.
    std::string AvoidedMnemonics() const {
        std::string out;
        const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
        const HWND bar = active ? WinWindowFromID(active, FID_MENU) : 0;
        if (!bar || options_.avoid.empty())
            return out;
        const auto count = static_cast<LONG>(WinSendMsg(bar, MM_QUERYITEMCOUNT, 0, 0));
        for (LONG i = 0; i < count; ++i) {
            const auto id = static_cast<USHORT>(WinSendMsg(bar, MM_ITEMIDFROMPOSITION, i, 0));
            char buffer[256] = {};
            // The buffer is zeroed and sized in the call, so the text is terminated even if cut
            // short.
            WinSendMsg(bar, MM_QUERYITEMTEXT, MP2(id, sizeof buffer), MPFROMP(buffer));
            const std::string raw = buffer;
            if (!Avoided(ShownText(raw)))
                continue;
            // k + 1 < size ignores a trailing tilde. "~~" is a literal tilde and is skipped, so
            // "a~~b ~Save" yields 's'.
            for (size_t k = 0; k + 1 < raw.size(); ++k) {
                if (raw[k] == '~' && raw[k + 1] == '~') {
                    ++k;
                } else if (raw[k] == '~') {
                    out += LowerAscii(raw[k + 1]);
                    break;
                }
            }
        }
        return out;
    }

    // Each modifier press reports the modifiers already held. For Alt+letter: Alt goes down with
    // nothing held, the letter goes down and up with Alt, then Alt goes up with Alt still
    // reported.
    void PressKey(ScriptContext& context, const KeyChoice& k) {
        ++keys_;
        Trace("script", "random key %s %s", k.name, k.text);
        ULONG held = 0;
        for (const ModifierKey& m : kModifierKeys)
            if (k.modifiers & m.bit) {
                context.Key(m.vk, "", true, held);
                held |= m.bit;
            }
        context.Key(k.vk, k.text, true, k.modifiers);
        context.Key(k.vk, k.text, false, k.modifiers);
        for (int i = static_cast<int>(std::size(kModifierKeys)) - 1; i >= 0; --i) {
            const ModifierKey& m = kModifierKeys[static_cast<size_t>(i)];
            if (k.modifiers & m.bit) {
                context.Key(m.vk, "", false, held);
                held &= ~m.bit;
            }
        }
    }

    // An item of an open menu (the innermost most often), else of the active window's menu
    // bar, clicked at its centre; false when there is none to click.
    bool ClickMenuItem(ScriptContext& context) {
        // The innermost open menu is chosen 75% of the time. With no menu open, the active
        // window's menu bar is used, and only if it is visible.
        std::vector<HWND> menus;
        if (HWND root = TrackingRoot()) {
            menus = OpenMenus(root);
        } else {
            const HWND active = WinQueryActiveWindow(HWND_DESKTOP);
            const HWND bar = active ? WinWindowFromID(active, FID_MENU) : 0;
            if (!bar || !WinIsWindowVisible(bar))
                return false;
            menus.push_back(bar);
        }
        const HWND menu = random_.Chance(75) ? menus.back() : menus[random_.Below(menus.size())];
        std::vector<controls::menu::ShownItem> items;
        std::vector<std::string> names;
        std::string error;
        for (const std::string& text : controls::menu::ItemTexts(menu)) {
            controls::menu::ShownItem item;
            // Avoided items and items that are not shown are dropped before the draw, so no
            // avoided item can be chosen.
            if (!Avoided(text) && controls::menu::FindShownItem(menu, text, item, error)) {
                items.push_back(item);
                names.push_back(text);
            }
        }
        if (items.empty())
            return false;
        const size_t i = random_.Below(items.size());
        const RECTL& r = items[i].screen;
        const POINTL at{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
        ++menuClicks_;
        Trace("script", "random menu item \"%s\"", names[i].c_str());
        context.MovePointer(at);
        context.Button(at, 1, true);
        context.Button(at, 1, false);
        return true;
    }

    // Asks a frame that is not kept to close, as its close box would.
    bool CloseOne(ScriptContext&) {
        // Frames whose titles are kept or avoided are skipped. The close is posted, so it takes
        // effect when the program's loop runs. The result is whether the post succeeded.
        std::vector<TopWindow> frames = ShowingFrames();
        std::vector<HWND> closable;
        for (const TopWindow& w : frames)
            if (!Kept(w.title) && !Avoided(w.title))
                closable.push_back(w.frame);
        if (closable.empty())
            return false;
        ++closes_;
        const HWND w = closable[random_.Below(closable.size())];
        Trace("script", "random close \"%s\"", WindowText(w).c_str());
        return WinPostMsg(w, WM_SYSCOMMAND, MP2(SC_CLOSE, 0), MP2(CMDSRC_OTHER, FALSE)) != 0;
    }

    Options options_;
    Random random_;
    bool started_ = false;
    uint64_t done_ = 0;
    uint64_t warmUp_ = 0;
    bool sampled_ = false;
    uint64_t heapAtWarmUp_ = 0;
    uint64_t rssAtWarmUp_ = 0;
    // Bounds the settle moves made before each sample and before the end.
    static constexpr int kMaxSettleRounds = 64;
    int settleRounds_ = 0;
    // Set by Click and Drag; cleared by Release on the next call.
    bool pendingRelease_ = false;
    LONG releaseButton_ = 1;
    // Only reported in the summary; never reset between runs.
    uint64_t clicks_ = 0, drags_ = 0, wheels_ = 0, keys_ = 0, menuClicks_ = 0, closes_ = 0,
             answers_ = 0;
};

// The first character must be a digit, which rules out the signs and spaces strtoull would accept.
// The whole word must be used, and an overflow sets errno, so "12x" and "99999999999999999999" are
// both refused.
bool ParseCount(const std::string& word, uint64_t& out) {
    if (word.empty() || word[0] < '0' || word[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0)
        return false;
    out = v;
    return true;
}

// "4096", "512k", "2m" (binary multiples).
bool ParseSize(const std::string& word, int64_t& out) {
    // A k or m suffix in either case multiplies by 1024 or 1048576: "512k" gives 524288. The cap
    // of 2^40 before scaling keeps the product below 2^61, inside int64.
    std::string digits = word;
    uint64_t unit = 1;
    if (!digits.empty()) {
        const char last = LowerAscii(digits.back());
        if (last == 'k' || last == 'm') {
            unit = last == 'k' ? 1024 : 1024 * 1024;
            digits.pop_back();
        }
    }
    uint64_t v = 0;
    if (!ParseCount(digits, v) || v > (uint64_t{1} << 40))
        return false;
    out = static_cast<int64_t>(v * unit);
    return true;
}

// The first argument is the count and must be above zero; the rest are key and value pairs. avoid
// and keep may repeat, while a repeated key of any other kind overwrites the earlier value.
std::unique_ptr<Step> MakeRandomStep(const std::vector<std::string>& args, std::string& error) {
    Options o;
    if (args.empty() || !ParseCount(args[0], o.count) || o.count == 0) {
        error = "the number of actions is needed, e.g. random 1000 seed 7 avoid \"Quit\"";
        return nullptr;
    }
    // Steps by two; a key with no value after it is an error rather than being ignored.
    for (size_t i = 1; i < args.size(); i += 2) {
        const std::string& key = args[i];
        if (i + 1 >= args.size()) {
            error = "\"" + key + "\" needs a value";
            return nullptr;
        }
        const std::string& value = args[i + 1];
        bool ok = true;
        if (key == "seed")
            ok = ParseCount(value, o.seed);
        else if (key == "warm-up")
            ok = ParseCount(value, o.warmUp) && o.warmUp <= o.count;
        else if (key == "avoid")
            o.avoid.push_back(value);
        else if (key == "keep")
            o.keep.push_back(value);
        else if (key == "heap-growth")
            ok = ParseSize(value, o.heapGrowth);
        else if (key == "rss-growth")
            ok = ParseSize(value, o.rssGrowth);
        else {
            error = "unexpected \"" + key +
                    "\" (expected seed, warm-up, avoid, keep, heap-growth or rss-growth)";
            return nullptr;
        }
        if (!ok) {
            error = "bad value \"" + value + "\" for " + key;
            return nullptr;
        }
    }
    return std::make_unique<RandomInputStep>(std::move(o));
}

} // namespace

// Makes "random" available as a script command, built by MakeRandomStep.
void RegisterRandomInputCommand() {
    RegisterScriptCommand("random", MakeRandomStep);
}

} // namespace kova::pm::script
