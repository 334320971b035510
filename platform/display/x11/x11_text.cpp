/*
 * Converts between code page 850 bytes and the Unicode forms the X server uses, and maps keysyms
 * to virtual keys and text. Every conversion passes through code points. fonts::Cp850ToUnicode
 * gives the forward direction, a lazily built 128-entry table inverts the upper half, and bytes
 * below 0x80 map to themselves. Utf8ToCp850 counts its substitutions, so Utf8ToCp850Exact can
 * refuse lossy results. TranslateKeysym checks kKeys first, then the function keys, then falls
 * back to the keysym's character.
 */
#include "platform/display/x11/x11_text.h"

#include "platform/fonts/cp850.h"
#include "platform/pm_win.h"

#include <array>

namespace kova::pm::display::x11 {

namespace {

// Pairs each byte 0x80..0xFF with its code point; lookups scan it linearly, so if two bytes share
// a code point the lower byte wins.
struct Reverse {
    std::array<std::pair<char32_t, unsigned char>, 128> high{};
    Reverse() {
        for (int b = 0x80; b < 0x100; ++b)
            high[static_cast<size_t>(b - 0x80)] = {
                fonts::Cp850ToUnicode(static_cast<unsigned char>(b)),
                static_cast<unsigned char>(b)};
    }
};

// Example: U+00E9 takes the two-byte branch, giving 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i; malformed input answers U+FFFD.
char32_t NextUtf8(const std::string& text, size_t& i) {
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80)
        return b0;
    // The lead byte's high bits give the count of continuation bytes; a stray continuation byte or
    // a byte of 0xF8 or above as lead answers U+FFFD after consuming only that byte.
    int more = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        more = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        more = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        more = 3;
        c = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < more; ++k) {
        // On a missing or wrong continuation byte, i is left on it, so it is decoded next as its
        // own lead byte.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return c;
}

// One kKeys row: the keysym, the virtual key it becomes, and the text it carries.
struct KeyName {
    uint32_t keysym;
    ULONG vk;
    const char* text;
};

// Keysym values of the X protocol's keysym catalogue (kept here so this file needs no Xlib).
constexpr KeyName kKeys[] = {
    {0xFF08, VK_BACKSPACE, "\b"}, {0xFF09, VK_TAB, "\t"},
    {0xFE20, VK_TAB, "\t"}, // ISO_Left_Tab: Shift+Tab, the shift comes with the modifiers
    {0xFF0D, VK_NEWLINE, "\r"},   {0xFF8D, VK_ENTER, "\r"}, // KP_Enter
    {0xFF1B, VK_ESC, "\x1b"},     {0x0020, VK_SPACE, " "},
    {0xFF80, VK_SPACE, " "}, // KP_Space
    {0xFF50, VK_HOME, ""},        {0xFF95, VK_HOME, ""},
    {0xFF57, VK_END, ""},         {0xFF9C, VK_END, ""},
    {0xFF51, VK_LEFT, ""},        {0xFF96, VK_LEFT, ""},
    {0xFF52, VK_UP, ""},          {0xFF97, VK_UP, ""},
    {0xFF53, VK_RIGHT, ""},       {0xFF98, VK_RIGHT, ""},
    {0xFF54, VK_DOWN, ""},        {0xFF99, VK_DOWN, ""},
    {0xFF55, VK_PAGEUP, ""},      {0xFF9A, VK_PAGEUP, ""},
    {0xFF56, VK_PAGEDOWN, ""},    {0xFF9B, VK_PAGEDOWN, ""},
    {0xFF63, VK_INSERT, ""},      {0xFF9E, VK_INSERT, ""},
    {0xFFFF, VK_DELETE, ""},      {0xFF9F, VK_DELETE, ""},
    {0xFFE1, VK_SHIFT, ""},       {0xFFE2, VK_SHIFT, ""},
    {0xFFE3, VK_CTRL, ""},        {0xFFE4, VK_CTRL, ""},
    {0xFFE9, VK_ALT, ""},         {0xFFEA, VK_ALT, ""},
    {0xFFE7, VK_ALT, ""},     // Meta_L
    {0xFFE8, VK_ALT, ""},     // Meta_R
    {0xFE03, VK_ALTGRAF, ""}, // ISO_Level3_Shift
    {0xFF7E, VK_ALTGRAF, ""}, // Mode_switch
    {0xFFE5, VK_CAPSLOCK, ""},    {0xFF7F, VK_NUMLOCK, ""},
    {0xFF14, VK_SCRLLOCK, ""},    {0xFF13, VK_PAUSE, ""},
    {0xFF61, VK_PRINTSCRN, ""},   {0xFF15, VK_SYSRQ, ""},
    {0xFF6B, VK_BREAK, ""},
};

} // namespace

// A zero answer is ambiguous, so callers test c == 0 themselves to let U+0000 through as byte 0.
unsigned char UnicodeToCp850(char32_t c) {
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    // Built on the first call to reach the upper half; C++ makes that first construction
    // thread-safe.
    static const Reverse reverse;
    for (const auto& [u, b] : reverse.high)
        if (u == c)
            return b;
    return 0;
}

std::string Cp850ToUtf8(const std::string& text) {
    std::string out;
    // Only a lower bound: each byte becomes one to three bytes of UTF-8.
    out.reserve(text.size());
    for (char ch : text)
        AppendUtf8(out, fonts::Cp850ToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8ToCp850(const std::string& text, size_t* replaced) {
    std::string out;
    out.reserve(text.size());
    size_t missing = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextUtf8(text, i);
        const unsigned char b = UnicodeToCp850(c);
        // A zero byte from U+0000 is a real mapping; any other zero means the code page lacks the
        // character.
        if (b || c == 0) {
            out += static_cast<char>(b);
        } else {
            out += '?';
            ++missing;
        }
    }
    if (replaced)
        *replaced = missing;
    return out;
}

bool Utf8ToCp850Exact(const std::string& text, std::string& out) {
    size_t replaced = 0;
    out = Utf8ToCp850(text, &replaced);
    if (replaced)
        out.clear();
    return replaced == 0;
}

std::string Cp850ToLatin1(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const char32_t c = fonts::Cp850ToUnicode(static_cast<unsigned char>(ch));
        // Code points above 0xFF have no Latin-1 byte.
        out += c < 0x100 ? static_cast<char>(c) : '?';
    }
    return out;
}

std::string Latin1ToCp850(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A Latin-1 byte is its own code point, so it is looked up directly.
        const unsigned char b = UnicodeToCp850(c);
        out += (b || c == 0) ? static_cast<char>(b) : '?';
    }
    return out;
}

// Examples: keysym 0xE9 gives U+00E9, 0x01000152 gives U+0152, and keypad 0xFFB5 gives '5'.
// Keysyms 0x7F..0x9F fall outside both Latin-1 ranges and answer 0 unless matched below.
char32_t KeysymToUnicode(uint32_t keysym) {
    // Latin-1 keysyms are their code points; 0x01000000 + U is Unicode U.
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return keysym;
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF)
        return keysym - 0x01000000;
    // Keypad digits and operators (Num Lock on).
    if (keysym >= 0xFFB0 && keysym <= 0xFFB9)
        return U'0' + (keysym - 0xFFB0);
    switch (keysym) {
    case 0xFFAA:
        return U'*';
    case 0xFFAB:
        return U'+';
    case 0xFFAC:
        return U',';
    case 0xFFAD:
        return U'-';
    case 0xFFAE:
        return U'.';
    case 0xFFAF:
        return U'/';
    case 0xFFBD:
        return U'=';
    // These keysyms are outside the ranges above, so their characters are mapped one by one.
    case 0x20AC: // EuroSign
        return 0x20AC;
    case 0x13BC: // OE
        return 0x0152;
    case 0x13BD: // oe
        return 0x0153;
    default:
        return 0;
    }
}

// kKeys is searched first, so Space and the keypad keys get their virtual key even though 0x20 is
// also a character.
KeyMeaning TranslateKeysym(uint32_t keysym) {
    KeyMeaning m;
    for (const KeyName& k : kKeys)
        if (k.keysym == keysym) {
            m.vk = k.vk;
            m.text = k.text;
            return m;
        }
    if (keysym >= 0xFFBE && keysym <= 0xFFC9) { // F1..F12
        // Example: F4 is keysym 0xFFC1, giving VK_F1 + 3.
        m.vk = VK_F1 + (keysym - 0xFFBE);
        return m;
    }
    if (const char32_t c = KeysymToUnicode(keysym)) {
        // Only bytes of 0x20 and above become text, so a keysym whose character is a control byte
        // gives an empty meaning.
        if (const unsigned char b = UnicodeToCp850(c); b >= 0x20)
            m.text = std::string(1, static_cast<char>(b));
    }
    return m;
}

} // namespace kova::pm::display::x11
