// Key and text conversions of the X11 display; no server needed.

#include "platform/display/x11/x11_text.h"
#include "platform/pm_win.h"

#include <gtest/gtest.h>

using namespace kova::pm::display::x11;

TEST(X11Text, CodePage850RoundTripsThroughUtf8AndLatin1) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp850(Cp850ToUtf8(all)), all); // every byte has its own character
    EXPECT_EQ(Cp850ToUtf8("\x82\x9c\xb0"), "\xc3\xa9\xc2\xa3\xe2\x96\x91");
    EXPECT_EQ(Cp850ToLatin1("\x82\x9c\xb0"), "\xe9\xa3?"); // the shade has no Latin-1 form
    EXPECT_EQ(Latin1ToCp850("\xe9\xa3"), "\x82\x9c");
    // What the code page lacks, and malformed UTF-8, become '?'.
    EXPECT_EQ(Utf8ToCp850("\xe2\x82\xac x \xff y \xc3"), "? x ? y ?");
    EXPECT_EQ(Latin1ToCp850(std::string("\xa0", 1)), "\xff"); // no-break space
}

TEST(X11Text, KeysymsBecomeVirtualKeysAndText) {
    struct Case {
        uint32_t keysym;
        ULONG vk;
        const char* text;
    };
    const Case cases[] = {
        {'a', 0, "a"},
        {'Z', 0, "Z"},
        {0xE9, 0, "\x82"},  // eacute
        {0x10020AC, 0, ""}, // a Unicode keysym the code page lacks
        {0x1000152, 0, ""}, // OE ligature: not in the code page either
        {0xFFB5, 0, "5"},   // keypad 5 with Num Lock
        {0xFF08, VK_BACKSPACE, "\b"},
        {0xFE20, VK_TAB, "\t"}, // ISO_Left_Tab
        {0xFF0D, VK_NEWLINE, "\r"},
        {0xFF8D, VK_ENTER, "\r"},
        {0x20, VK_SPACE, " "},
        {0xFFFF, VK_DELETE, ""}, // no DEL character
        {0xFF9F, VK_DELETE, ""}, // keypad Delete
        {0xFF55, VK_PAGEUP, ""},
        {0xFFBE, VK_F1, ""},
        {0xFFC9, VK_F12, ""},
        {0xFFE1, VK_SHIFT, ""},
        {0xFFE4, VK_CTRL, ""},
        {0xFFEA, VK_ALT, ""},
        {0xFE03, VK_ALTGRAF, ""},
        {0xFE51, 0, ""}, // a dead key types nothing by itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        const KeyMeaning m = TranslateKeysym(c.keysym);
        EXPECT_EQ(m.vk, c.vk);
        EXPECT_EQ(m.text, c.text);
    }
}

TEST(X11Text, TypedTextIsAllOrNothingPastedTextCountsWhatItMarks) {
    struct Case {
        std::string utf8;
        bool exact;        // every character has a code page byte
        std::string cp850; // what Utf8ToCp850 makes of it
        size_t replaced;
    };
    const Case cases[] = {
        {"\xc3\xa9", true, "\x82", 0},             // e acute
        {"\xc3\xb1\xc3\xa4", true, "\xa4\x84", 0}, // n tilde, a umlaut
        {"\xc4\x87", false, "?", 1},               // c acute: not in the code page
        {"a\xe2\x82\xac"
         "b\xc4\x87",
         false, "a?b?", 2},      // euro sign and c acute
        {"\xc3", false, "?", 1}, // cut short
        {"", true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string out = "stale";
        EXPECT_EQ(Utf8ToCp850Exact(c.utf8, out), c.exact);
        EXPECT_EQ(out, c.exact ? c.cp850 : "");
        size_t replaced = 99;
        EXPECT_EQ(Utf8ToCp850(c.utf8, &replaced), c.cp850);
        EXPECT_EQ(replaced, c.replaced);
    }
}
