#ifndef KOVA_BASE_TEXTSCAN_H
#define KOVA_BASE_TEXTSCAN_H

// Reading one word of a value class's text form from a character stream: leading fill
// characters are skipped, then the characters `others` or letters and digits are collected. The
// character that ended the word is put back, and GiveBack returns the word itself when it turned
// out not to name a value.

#include <cctype>
#include <cstring>
#include <istream>
#include <string>

namespace kova_text {

/// Skips fill characters, then takes letters, digits and characters of others; puts back the next.
inline std::string TakeWord(std::istream& s, const char* others) {
    const int fill = static_cast<unsigned char>(s.fill());
    const int eof = std::char_traits<char>::eof();
    int c = s.get();
    while (c != eof && c == fill)
        c = s.get();
    std::string word;
    while (c != eof && (std::isalnum(c) || (c != 0 && std::strchr(others, c) != nullptr))) {
        word.push_back(static_cast<char>(c));
        c = s.get();
    }
    if (c == eof)
        s.clear(s.rdstate() & ~(std::ios::eofbit | std::ios::failbit));
    else
        s.unget();
    return word;
}

/// Moves the stream back over word, just taken by TakeWord.
inline void GiveBack(std::istream& s, const std::string& word) {
    s.seekg(-static_cast<std::streamoff>(word.size()), std::ios::cur);
}

} // namespace kova_text

#endif
