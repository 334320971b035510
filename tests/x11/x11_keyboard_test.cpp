// National keyboards through a real X server: setxkbmap gives the private Xvfb a layout, xdotool
// presses physical keys by keycode, and the entry field and the multi-line editor must hold the
// characters printed on those keys (dead keys and compose sequences included) in code page 850.
// A character the code page lacks is refused with the beep and leaves the text as it was.

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "tests/x11/x11_session_fixture.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <clocale>
#include <string>
#include <vector>

using namespace kova::x11test;

namespace {

// Keycodes of the evdev keymap (the physical keys, whatever the layout prints on them).
constexpr const char* kShift = "50";
constexpr const char* kAltGr = "108";
constexpr const char* kAc01 = "38"; // 'a' on every layout used here: ends each case
constexpr const char* kAc11 = "48"; // us: apostrophe; us intl: dead acute; de: a umlaut
constexpr const char* kTlde = "49"; // us intl: dead grave, with Shift dead tilde
constexpr const char* kAd03 = "26"; // e
constexpr const char* kAd06 = "29"; // us: y; de: z
constexpr const char* kAb01 = "52"; // us: z; de: y
constexpr const char* kAb03 = "54"; // c
constexpr const char* kAb06 = "57"; // n
constexpr const char* kAe05 = "14"; // 5; us intl with AltGr: the euro sign

struct TypingCase {
    const char* name;
    const char* layout;
    const char* variant;
    std::vector<std::vector<std::string>> presses; // xdotool commands, in order
    const char* typed;                             // code page 850, before the closing 'a'
    int beeps;
};

const TypingCase kCases[] = {
    {"dead acute then e", "us", "intl", {{"key", kAc11, kAd03}}, "\x82", 0},
    {"dead tilde then n",
     "us",
     "intl",
     {{"keydown", kShift, "key", kTlde, "keyup", kShift}, {"key", kAb06}},
     "\xa4",
     0},
    {"German keys print z, y and a umlaut", "de", "", {{"key", kAd06, kAb01, kAc11}}, "zy\x84", 0},
    {"dead acute then c composes a letter the code page lacks",
     "us",
     "intl",
     {{"key", kAc11, kAb03}},
     "",
     1},
    {"AltGr 5 is the euro sign, which the code page lacks",
     "us",
     "intl",
     {{"keydown", kAltGr, "key", kAe05, "keyup", kAltGr}},
     "",
     1},
};

class KeyboardSession : public SessionOnXvfb {
protected:
    void SetUp() override {
        SessionOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!Installed("setxkbmap"))
            GTEST_SKIP() << "setxkbmap not installed (x11-xkb-utils; scripts/install-deps.sh "
                            "installs it): keyboard layout test skipped";
    }

    // The layout of this test's own server; true once the program sees it.
    bool UseLayout(const char* layout, const char* variant) {
        std::vector<std::string> args{"setxkbmap", "-display", server.Name(), "-layout", layout};
        if (*variant) {
            args.push_back("-variant");
            args.push_back(variant);
        }
        if (kova::x11test::Run(args) != 0)
            return false;
        // The AC11 key differs between all three layouts used here.
        const KeySym expected = std::string(layout) == "de" ? XK_adiaeresis
                                : *variant                  ? XK_dead_acute
                                                            : XK_apostrophe;
        return PumpUntil(
            [&] { return XkbKeycodeToKeysym(Backend().XDisplay(), 48, 0, 0) == expected; });
    }
};

class KeyboardTest : public KeyboardSession, public ::testing::WithParamInterface<bool> {};

TEST_P(KeyboardTest, KeysTypeTheLettersOfTheLayoutInCodePage850) {
    const HWND control = GetParam() ? mle : entry;
    for (const TypingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(UseLayout(c.layout, c.variant)) << "setxkbmap " << c.layout << " " << c.variant;
        Prepare(control, "x");
        const LONG beeps = PlxBeepCount();
        for (const auto& press : c.presses)
            ASSERT_TRUE(Xdotool(press));
        ASSERT_TRUE(Xdotool({"key", kAc01}));
        const std::string expected = std::string("x") + c.typed + "a";
        EXPECT_TRUE(PumpUntil([&] { return Text(control).size() >= expected.size(); }))
            << Text(control);
        EXPECT_EQ(Text(control), expected);
        EXPECT_EQ(PlxBeepCount() - beeps, c.beeps);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, KeyboardTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "MultiLineEditor" : "EntryField";
                         });

// The input method reads the locale's compose table when it opens: a program pays for that with
// its first key, not at its start. The key that opens the method is composed like any other,
// and the program's locale is left as it was.
TEST_F(KeyboardSession, TheInputMethodOpensWithTheFirstKey) {
    ASSERT_TRUE(UseLayout("us", "intl"));
    Prepare(entry, "x");
    EXPECT_FALSE(Backend().InputMethodTried()) << "opened before any key";
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_TRUE(Xdotool({"key", kAc11, kAd03}));
    EXPECT_TRUE(PumpUntil([&] { return Text(entry).size() >= 2; })) << Text(entry);
    EXPECT_EQ(Text(entry), "x\x82");
    EXPECT_TRUE(Backend().InputMethodTried());
    EXPECT_TRUE(Backend().ComposesKeys());
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), locale);
}

} // namespace

namespace {

TEST(X11InputMethod, OpensUnderAUtf8LocaleAndLeavesTheProgramsLocaleAsItWas) {
    if (const std::string missing = MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    Xvfb server;
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    // A program that never chose a locale, and one that chose its own.
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr);
        kova::pm::display::X11Options o;
        o.displayName = server.Name().c_str();
        auto backend = kova::pm::display::X11Backend::Open(o, &error);
        ASSERT_NE(backend, nullptr) << error;
        EXPECT_TRUE(backend->ComposesKeys());
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), locale);
    }
    std::setlocale(LC_CTYPE, "C");
}

} // namespace
