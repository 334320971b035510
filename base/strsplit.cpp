/*
 * Hands out the fields of the string one by one. The position holds the index of the last
 * character consumed, so every search starts at position + 1. Next skips separators with
 * FindNoneOf and finds the field's end with FindAnyOf. Remaining and Scan continue from the same
 * position, Reset puts it back to -1, and a position equal to the length makes each call return
 * empty.
 */
#include "base/strsplit.h"

CL_StringSplitter::CL_StringSplitter(const CL_String& s, const char* separatorSet)
    : string(&s), separators(separatorSet) {}

CL_StringSplitter::~CL_StringSplitter() = default;

const char* CL_StringSplitter::ClassName() const {
    return "CL_StringSplitter";
}

void CL_StringSplitter::Reset() {
    position = -1;
}

CL_String CL_StringSplitter::Next(const char* newSeparators) {
    const long length = string->Length();
    if (position >= length)
        return CL_String();
    if (newSeparators != nullptr)
        separators = newSeparators;
    // With separators "," the text "a,,b" gives "a" (position 0), then "b" (position 3), then
    // empty (position 4).
    const long a = string->FindNoneOf(separators.Text(), position + 1);
    if (a < 0) {
        position = length;
        return CL_String();
    }
    const long e = string->FindAnyOf(separators.Text(), a);
    if (e >= 0) {
        // The separator that ended the field stays ahead of the position.
        position = e - 1;
        return CL_String(string->Text() + a, e - a);
    }
    position = length - 1;
    return CL_String(string->Text() + a, length - a);
}

CL_String CL_StringSplitter::Remaining() {
    const long length = string->Length();
    if (position >= length)
        return CL_String();
    const long from = position + 1;
    position = length - 1;
    return CL_String(string->Text() + from, length - from);
}

CL_String CL_StringSplitter::Scan(const char* set) {
    const long length = string->Length();
    if (set == nullptr || position >= length)
        return CL_String();
    const long b = string->FindNoneOf(set, position + 1);
    if (b <= position)
        return CL_String();
    const long from = position + 1;
    position = b - 1;
    return CL_String(string->Text() + from, b - from);
}
