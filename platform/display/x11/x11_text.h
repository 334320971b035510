#ifndef KOVA_X11_X11_TEXT_H
#define KOVA_X11_X11_TEXT_H

// Conversions between what the X server speaks (keysyms, UTF-8, Latin-1) and what the window
// system speaks (VK_* key codes, code page 850 bytes). Pure functions: no server needed.

#include "platform/pm_base.h"

#include <cstdint>
#include <string>

namespace kova::pm::display::x11 {

// The sound of text refused for want of a code page 850 character: the editors' own refusal.
constexpr ULONG kRefusalBeepHz = 1800;
constexpr ULONG kRefusalBeepMs = 80;

// The code page 850 byte of a Unicode code point, or 0 when the code page has none (U+0000
// itself also answers 0).
unsigned char UnicodeToCp850(char32_t c);

// Code page 850 bytes to UTF-8, and back (characters the code page lacks, and malformed UTF-8,
// become '?'; `replaced`, when given, gets how many).
std::string Cp850ToUtf8(const std::string& text);
std::string Utf8ToCp850(const std::string& text, size_t* replaced = nullptr);
// All or nothing: false (and `out` empty) when any character has no code page 850 byte or the
// UTF-8 is malformed.
bool Utf8ToCp850Exact(const std::string& text, std::string& out);
// Code page 850 to Latin-1 (the X STRING type) and back; unmappable characters become '?'.
std::string Cp850ToLatin1(const std::string& text);
std::string Latin1ToCp850(const std::string& text);

// The Unicode character a keysym types, 0 for none (function and modifier keys, dead keys).
char32_t KeysymToUnicode(uint32_t keysym);

// What a key press means to the window system: the virtual key (0 when the key only types a
// character) and the code page 850 text (at most 7 bytes, empty for none).
struct KeyMeaning {
    ULONG vk = 0;
    std::string text;
};

// `keysym` is the key looked up without the Control modifier (so Ctrl+C names 'c', as the
// layer wants letters rather than control codes with Ctrl).
KeyMeaning TranslateKeysym(uint32_t keysym);

} // namespace kova::pm::display::x11

#endif
