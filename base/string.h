#ifndef KOVA_BASE_STRING_H
#define KOVA_BASE_STRING_H

// CL_String: the library's text value. A growable, NUL-terminated array of 8-bit characters
// with its own length and spare capacity. Every changing operation follows the change protocol
// (ApproveChange before, NotifyClients after). Characters are bytes: comparison is bytewise on
// unsigned values, case conversion and letter tests know only the ASCII letters.

#include <cstdint>
#include <iosfwd>

#include "base/object.h"

class CL_ByteArray;
class CL_Stream;
class CL_StringSequence;
class CL_StringSlice;

/// The library's text value: a growable, NUL-terminated array of bytes with clients.
class CL_String : public CL_Object {
public:
    /// Empty, capacity 12.
    CL_String();
    /// A copy of s (a null s gives an empty string), capacity strlen(s) + 13.
    CL_String(const char* s);
    /// A copy of the characters, capacity length + 13; the copy has no clients.
    CL_String(const CL_String& s);
    /// Decimal text of value right-justified in width characters; with pad ' ' the sign stands
    /// before the padding, with any other pad after it. Never truncated.
    explicit CL_String(long value, short width = 1, char pad = ' ');
    /// As the long form.
    explicit CL_String(int value, short width = 1, char pad = ' ')
        : CL_String(static_cast<long>(value), width, pad) {}
    /// c repeated n times (empty when c is NUL or n is not positive), capacity n + 1.
    CL_String(char c, short n);
    /// At most the first n bytes of s: copying stops at a NUL byte, so a short text is never
    /// read beyond its end. Capacity (bytes taken) + 12.
    CL_String(const char* s, long n);
    /// The bytes of b up to its size or its first zero byte, whichever comes first.
    explicit CL_String(const CL_ByteArray& b);

    ~CL_String() override;                                                // 0
    const char* ClassName() const override;                               // 1
    long ClassId() const override;                                        // 2
    CL_Object* Clone() const override;                                    // 3
    bool operator<(const CL_Object& o) const override;                    // 4
    bool operator==(const CL_Object& o) const override;                   // 5
    bool operator<=(const CL_Object& o) const override;                   // 6
    bool operator>(const CL_Object& o) const override;                    // 7
    bool operator>=(const CL_Object& o) const override;                   // 8
    bool operator!=(const CL_Object& o) const override;                   // 9
    short Compare(const CL_Object& o) const override;                     // 10
    bool CompareWith(const CL_Object& o, CL_CompareOp op) const override; // 11
    bool CompareWith(const CL_String& s, CL_CompareOp op) const override; // 12
    CL_String& operator=(const CL_Object& o) override;                    // 13
    CL_String AsString() const override;                                  // 14
    void FromStream(std::istream& in) override;                           // 16
    long StorableSize() const override;                                   // 17
    bool ReadFrom(CL_Stream& s) override;                                 // 18
    bool WriteTo(CL_Stream& s) const override;                            // 19
    virtual bool operator>=(const char* s) const;                         // 20
    virtual bool operator==(const char* s) const;                         // 21
    virtual bool operator!=(const char* s) const;                         // 22
    /// Inserts after position pos (-1: at the front, Length() - 1: at the end).
    virtual bool Insert(char c, long pos);                 // 23
    virtual bool Insert(const char* s, long pos);          // 24
    virtual CL_String& operator=(const char* s);           // 25
    virtual CL_String& operator=(const CL_String& s);      // 26
    virtual CL_String& operator=(long value);              // 27
    virtual CL_String& operator=(double value);            // 28
    virtual CL_String operator+(const char* s) const;      // 29
    virtual CL_String operator+(const CL_String& s) const; // 30
    virtual CL_String& operator+=(const char* s);          // 31
    virtual CL_String& operator+=(const CL_String& s);     // 32
    /// The characters before the first occurrence of s, or a copy of the whole string.
    virtual CL_String Before(const char* s) const; // 33
    /// Replaces the contents with the characters up to the next newline (which is consumed).
    virtual std::istream& ReadLine(std::istream& in); // 34
    /// Widens to width characters with pad after (atEnd) or before the text; false when the
    /// string is already at least that wide.
    virtual bool PadTo(long width, char pad, bool atEnd); // 35
    /// Convert the ASCII letters; the number of characters changed.
    virtual long ToUpper(); // 36
    /// Convert the ASCII letters to lower case; the number of characters changed.
    virtual long ToLower(); // 37
    /// First character upper case and the letters after it lower case, up to the first
    /// non-letter; false when the first character is not a letter.
    virtual bool Capitalize(); // 38

    /// Assignments of ints resolve here rather than ambiguously between long and double.
    CL_String& operator=(int value) { return *this = static_cast<long>(value); }

    /// The number of characters.
    long Length() const { return length; }
    /// The NUL-terminated characters; valid until the next change.
    const char* Text() const { return capacity <= InlineCapacity ? local : heap; }
    /// The character at i. A bad index is reported as fatal; if the program continues the
    /// result is NUL.
    char operator[](long i) const {
        if (i < 0 || i >= length)
            return BadIndex(i);
        return Text()[i];
    }
    /// Number of bytes in the text block (inline or on the heap: the number is the same).
    long Capacity() const { return capacity; }

    /// The decimal number after any leading blanks and an optional '-', up to the first
    /// non-digit; 0 when there is none. Wraps on 32-bit overflow.
    long AsLong() const;
    /// The number after any leading white space and an optional sign, read without the locale;
    /// 0 when there is none.
    double AsDouble() const;

    /// Searches: positions count from 0 and -1 means nothing was found. A negative start
    /// counts as 0.
    long FindChar(char c, long start = 0) const;
    /// The first character other than c.
    long FindOtherChar(char c, long start = 0) const;
    /// A null set gives 0.
    long FindAnyOf(const char* set, long start = 0) const;
    /// The first character not in set; a null set gives 0.
    long FindNoneOf(const char* set, long start = 0) const;
    /// The n-th occurrence of s at or after start (occurrences may overlap); n <= 0 gives start.
    long Find(const char* s, long start = 0, long n = 1) const;
    /// s is at least as long as this string and begins with its characters.
    bool IsPrefixOf(const char* s) const;

    /// A copy with the ASCII letters in upper case.
    CL_String InUpperCase() const;
    /// A copy with the ASCII letters in lower case.
    CL_String InLowerCase() const;
    /// The n-th field (from 1) separated by characters of separators; 0 gives the whole string.
    CL_String Field(long n, const char* separators) const;
    /// Every field; runs of separators make no empty fields.
    CL_StringSequence Split(const char* separators) const;
    /// Every occurrence of separator ends a field, so empty fields are kept.
    CL_StringSequence Split(char separator) const;
    /// The first n - 1 fields into out[0..n-2] and the rest of the text into out[n-1]; the
    /// number of entries filled with something.
    long Split(CL_String out[], long n, const char* separators) const;
    /// This string followed by the decimal text of value.
    CL_String operator+(long value) const;
    /// As the long form.
    CL_String operator+(int value) const { return *this + static_cast<long>(value); }
    /// An assignable substring that writes its changes back into this string.
    CL_StringSlice Slice(long start, long n);

    /// Replaces up to n occurrences of s1 at or after start by s2; the number replaced.
    long Replace(const char* s1, const char* s2, long start, long n);
    /// Replaces every occurrence of s1 at or after start by s2; the number replaced.
    long ReplaceAll(const char* s1, const char* s2, long start = 0);
    /// printf-style formatting of at most 1023 characters; false (and unchanged) beyond.
    bool AssignWithFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    /// Bytewise comparison with s; a null s counts as empty.
    bool operator<(const char* s) const;
    /// Bytewise comparison with s; a null s counts as empty.
    bool operator<=(const char* s) const;
    /// Bytewise comparison with s; a null s counts as empty.
    bool operator>(const char* s) const;

    /// Between two strings these are exact matches, so a comparison of two strings never
    /// weighs the operator against its reversed form.
    bool operator==(const CL_String& s) const { return CompareText(s) == 0; }
    /// Exact match for two strings: the texts differ.
    bool operator!=(const CL_String& s) const { return CompareText(s) != 0; }

    /// Bytewise three-way comparison of the texts (-1, 0 or 1), without any class test.
    short CompareText(const CL_String& s) const;

protected:
    /// A text of at most this capacity lives inside the object (its room) instead of a block
    /// of its own: most strings are short, and a shown list holds one string per row. The
    /// capacity alone tells where the text is.
    static constexpr long InlineCapacity = 32;

    /// Takes a new heap block of cap bytes; null when out of memory or beyond the 32-bit size.
    static char* NewBlock(long cap);
    /// Room for a new text of capacity cap, written while the old text may still be read: the
    /// string's own room when cap fits and the room holds no text, otherwise a heap block.
    char* Block(long cap);
    static void FreeBlock(char* block);
    /// The characters, where the capacity says they are.
    char* Chars() { return capacity <= InlineCapacity ? local : heap; }
    const char* Chars() const { return Text(); }
    /// Makes the text a copy of n bytes at s, keeping the block when it is large enough and
    /// otherwise taking one of capacity n + 13; no change protocol. False when out of memory.
    bool SetText(const char* s, long n);
    /// Puts block (capacity cap, n characters already in place) in place of the old one; a
    /// text that fits the inline room moves there.
    void Adopt(char* block, long cap, long n);
    char BadIndex(long i) const;

    // Sizes are 32-bit numbers. A string that could not get a block has capacity 0 and the
    // empty text in its room.
    int32_t capacity = 0;
    int32_t length = 0;
    union {
        char* heap;                      // the text block, when capacity > InlineCapacity
        char local[InlineCapacity] = {}; // the text itself, when capacity <= InlineCapacity
    };

    friend class CL_StringSlice;
};

/// A substring of a string that can be assigned and changed: every change of the slice is
/// written back into the span of the parent it was cut from, through the parent's change
/// protocol. It reports itself as a CL_String and is valid only while its parent lives.
class CL_StringSlice : public CL_String {
public:
    /// The n characters of parent from start (Slice() clips the span to the text).
    CL_StringSlice(CL_String& parent, long start, long n);
    /// Another slice over the same span, with its own write-back.
    CL_StringSlice(const CL_StringSlice& s);
    ~CL_StringSlice() override;

    CL_StringSlice& operator=(const CL_Object& o) override; // 13
    CL_StringSlice& operator=(const char* s) override;      // 25
    CL_StringSlice& operator=(const CL_String& s) override; // 26
    CL_StringSlice& operator=(long value) override;         // 27
    CL_StringSlice& operator=(double value) override;       // 28
    /// Assigns the other slice's text; this slice keeps its own parent and span.
    CL_StringSlice& operator=(const CL_StringSlice& s);
    /// As the long form.
    CL_StringSlice& operator=(int value) {
        *this = static_cast<long>(value);
        return *this;
    }

    /// The string the slice was cut from.
    CL_String* Parent() const { return parent; }
    /// The position in the parent where the span begins.
    long Start() const { return start; }
    /// The number of the parent's characters the slice stands for.
    long SpanLength() const { return span; }

private:
    /// Runs after every change of the slice.
    bool WriteBack();
    void Register();

    CL_String* parent;
    long start;
    long span;
};

#endif
