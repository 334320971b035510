#ifndef KOVA_BASE_STRSPLIT_H
#define KOVA_BASE_STRSPLIT_H

// CL_StringSplitter hands out the fields of a string one at a time, a field being a maximal
// run of characters that are not separators. It reads the string in its current state on every
// call and never changes it; its position is private and changing it notifies nobody.

#include "base/object.h"
#include "base/string.h"

/// Hands out the fields of a string one at a time, fields being runs of non-separators.
class CL_StringSplitter : public CL_Object {
public:
    /// s must outlive the splitter; a null separators gives an empty set.
    CL_StringSplitter(const CL_String& s, const char* separators);
    ~CL_StringSplitter() override;

    CL_StringSplitter(const CL_StringSplitter&) = delete;
    CL_StringSplitter& operator=(const CL_StringSplitter&) = delete;

    const char* ClassName() const override;

    /// Starts again at the beginning.
    void Reset();
    /// The next field, or the empty string when none is left. A non-null newSeparators replaces
    /// the separator set for this and all later calls.
    CL_String Next(const char* newSeparators = nullptr);
    /// The text after the current position; afterwards nothing is left.
    CL_String Remaining();
    /// The run of characters of set right after the current position.
    CL_String Scan(const char* set);

    /// The last position handed out or passed over (-1 at the start).
    long Position() const { return position; }

private:
    long position = -1;
    const CL_String* string;
    CL_String separators;
};

#endif
