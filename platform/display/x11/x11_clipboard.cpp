#include "platform/display/x11/x11_clipboard.h"

#include "platform/display/x11/x11_text.h"

#include <algorithm>

namespace kova::pm::display::x11 {

bool ServedClipboardBytes(const std::string& cp850, bool latin1, size_t maxRequestBytes,
                          std::string& out) {
    out = latin1 ? Cp850ToLatin1(cp850) : Cp850ToUtf8(cp850);
    // Room for the property request's own header.
    const size_t room = maxRequestBytes > 64 ? maxRequestBytes - 64 : 0;
    if (out.size() <= std::min(kClipboardServeLimit, room))
        return true;
    out.clear();
    return false;
}

std::string PastedClipboardText(const std::string& bytes, bool utf8, size_t& replaced) {
    replaced = 0;
    if (utf8)
        return Utf8ToCp850(bytes, &replaced);
    std::string out = Latin1ToCp850(bytes);
    // Latin-1 has a character for every byte; only those the code page lacks turn into '?'.
    for (size_t i = 0; i < bytes.size(); ++i)
        replaced += out[i] == '?' && bytes[i] != '?';
    return out;
}

} // namespace kova::pm::display::x11
