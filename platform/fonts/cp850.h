#ifndef KOVA_PLATFORM_FONTS_CP850_H
#define KOVA_PLATFORM_FONTS_CP850_H

// Text crosses the API as code page 850 bytes; glyph lookup needs Unicode.

namespace kova::pm::fonts {

// The Unicode code point of a code page 850 byte (0x00..0x7F are ASCII, controls included).
char32_t Cp850ToUnicode(unsigned char byte);

} // namespace kova::pm::fonts

#endif
