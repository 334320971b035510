#ifndef KOVA_X11_X11_CLIPBOARD_H
#define KOVA_X11_X11_CLIPBOARD_H

// The clipboard's text as it travels between this program (code page 850) and the others of
// the X screen (UTF8_STRING, or STRING in Latin-1). Pure functions: no server needed.
//
// Served texts go out in one piece, never in increments: a text whose converted bytes exceed
// kClipboardServeLimit, or the server's largest request, is refused (the asker gets no
// property), so a huge copy cannot break the connection. Texts read from others are taken up to
// kClipboardReadLimit bytes, larger ones are not taken at all.

#include <cstddef>
#include <string>

namespace kova::pm::display::x11 {

constexpr size_t kClipboardServeLimit = size_t{1} << 20;
constexpr size_t kClipboardReadLimit = size_t{16} << 20;

// The clipboard text in the form a target asks for (Latin-1 for STRING, else UTF-8); false
// when it is too large to send: `maxRequestBytes` is the server's largest request.
bool ServedClipboardBytes(const std::string& cp850, bool latin1, size_t maxRequestBytes,
                          std::string& out);

// Another program's clipboard bytes as code page 850. A character the code page lacks becomes
// '?', and `replaced` counts them, so the caller can say so with the refusal sound.
std::string PastedClipboardText(const std::string& bytes, bool utf8, size_t& replaced);

} // namespace kova::pm::display::x11

#endif
