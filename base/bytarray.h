#ifndef KOVA_BASE_BYTARRAY_H
#define KOVA_BASE_BYTARRAY_H

// Byte arrays and byte strings. A CL_ByteArray is a window onto bytes it does not own, with an
// optional owner whose change protocol runs together with the window's; a CL_ByteString owns
// its bytes and is its own owner, so windows cut from it tell its clients about their changes.
// Integers kept in the bytes are little-endian.

#include "base/object.h"

class CL_String;
class CL_ByteString;

/// A window onto bytes it does not own, with an optional owner told of its changes.
class CL_ByteArray : public CL_Object {
public:
    /// An empty window (no bytes); what the class registry makes.
    CL_ByteArray();
    /// A window onto size bytes at data (a negative size counts as 0), told to owner.
    CL_ByteArray(unsigned char* data, long size, CL_Object* owner = nullptr);
    /// Shares data, size and owner.
    CL_ByteArray(const CL_ByteArray& b);

    ~CL_ByteArray() override;                             // 0
    const char* ClassName() const override;               // 1
    long ClassId() const override;                        // 2
    bool operator<(const CL_Object& o) const override;    // 4
    bool operator==(const CL_Object& o) const override;   // 5
    bool operator<=(const CL_Object& o) const override;   // 6
    bool operator>(const CL_Object& o) const override;    // 7
    bool operator>=(const CL_Object& o) const override;   // 8
    bool operator!=(const CL_Object& o) const override;   // 9
    short Compare(const CL_Object& o) const override;     // 10
    CL_ByteArray& operator=(const CL_Object& o) override; // 13
    CL_String AsString() const override;                  // 14
    long StorableSize() const override;                   // 17
    bool ReadFrom(CL_Stream& s) override;                 // 18
    bool WriteTo(CL_Stream& s) const override;            // 19
    /// The number of bytes.
    virtual long Size() const; // 20
    /// Same size and same bytes.
    virtual bool operator==(const CL_ByteArray& b) const; // 21
    /// Whether the first Size() bytes of p are these bytes.
    virtual bool operator==(const unsigned char* p) const; // 22
    /// Not equal to b.
    virtual bool operator!=(const CL_ByteArray& b) const; // 23
    /// Not equal to p's first Size() bytes.
    virtual bool operator!=(const unsigned char* p) const; // 24
    /// The order of Compare, on the common prefix.
    virtual bool operator>=(const CL_ByteArray& b) const; // 25
    /// The order of the bytes against p's first Size() bytes.
    virtual bool operator>=(const unsigned char* p) const; // 26
    /// The order of Compare, on the common prefix.
    virtual bool operator<=(const CL_ByteArray& b) const; // 27
    /// The order of the bytes against p's first Size() bytes.
    virtual bool operator<=(const unsigned char* p) const; // 28
    /// The order of Compare, on the common prefix.
    virtual bool operator>(const CL_ByteArray& b) const; // 29
    /// The order of the bytes against p's first Size() bytes.
    virtual bool operator>(const unsigned char* p) const; // 30
    /// The order of Compare, on the common prefix.
    virtual bool operator<(const CL_ByteArray& b) const; // 31
    /// The order of the bytes against p's first Size() bytes.
    virtual bool operator<(const unsigned char* p) const; // 32
    /// Three-way bytewise order over the common prefix (0 when one is a prefix of the other).
    virtual short Compare(const CL_ByteArray& b) const; // 33
    /// Copies b's bytes into the window, as many as fit; the size stays.
    virtual CL_ByteArray& operator=(const CL_ByteArray& b); // 34
    /// Copies Size() bytes from p into the window.
    virtual CL_ByteArray& operator=(const unsigned char* p); // 35
    /// Writes v as four little-endian bytes at the start, as many as fit.
    virtual CL_ByteArray& operator=(long v); // 36
    /// Writes v as two little-endian bytes at the start, as many as fit.
    virtual CL_ByteArray& operator=(short v); // 37
    /// Copies s's characters and NUL into the window, as many as fit.
    virtual CL_ByteArray& operator=(const CL_String& s); // 38
    /// Copies at most n bytes from src to offset, no change protocol; the number copied.
    virtual long CopyFrom(const unsigned char* src, long n, long offset); // 39
    /// Resizes to n bytes; a window cannot and answers false.
    virtual bool ChangeSize(long n); // 40

    /// The byte at i. A bad index is reported as fatal; if the program continues the result
    /// is 0 and nothing outside the bytes is read.
    unsigned char operator[](long i) const;
    /// Sets every byte to c, under the change protocol.
    void Fill(unsigned char c);
    /// A window of n bytes at offset, cut to the bytes that exist (empty when none do).
    CL_ByteArray SubArray(long offset, long n) const;
    /// The window from offset to the end.
    CL_ByteArray Suffix(long offset) const;
    /// Little-endian integers at offset; bytes beyond the end count as zero.
    long LongAt(long offset) const;
    /// The little-endian 16-bit integer at offset; bytes beyond the end count as zero.
    short ShortAt(long offset) const;
    /// Copies at most n bytes from offset into dst; the number copied.
    long CopyTo(unsigned char* dst, long n, long offset) const;
    /// The first position where the bytes differ from p (which holds at least Size() bytes).
    long CommonPrefixLength(const unsigned char* p) const;
    /// A new byte string holding these bytes then b's.
    CL_ByteString operator+(const CL_ByteArray& b) const;

    /// The first byte of the window (null when empty).
    unsigned char* Data() const { return data; }
    /// The object told of changes to the bytes, or null.
    CL_Object* Owner() const { return owner; }

protected:
    /// The change protocol on the window and then on its owner.
    bool ApproveWithOwner();
    /// Tells the window's clients and then the owner's of a change.
    void NotifyWithOwner();
    /// The window copy: at most size bytes from src (n available), no change protocol.
    void CopyIn(const unsigned char* src, long n);
    /// Three-way on the common prefix.
    int PrefixCompare(const unsigned char* p, long n) const;

    long size = 0;
    unsigned char* data = nullptr;
    CL_Object* owner = nullptr;
};

/// A byte array that owns its bytes and is its own owner.
class CL_ByteString : public CL_ByteArray {
public:
    /// An empty byte string.
    CL_ByteString();
    /// size zero bytes.
    explicit CL_ByteString(long size);
    /// A copy of size bytes at data (zeros when data is null).
    CL_ByteString(const unsigned char* data, long size);
    /// A copy of b's bytes.
    CL_ByteString(const CL_ByteArray& b);
    /// A copy of b's bytes.
    CL_ByteString(const CL_ByteString& b);
    /// The characters and the terminating NUL.
    explicit CL_ByteString(const CL_String& s);

    ~CL_ByteString() override;
    const char* ClassName() const override;
    long ClassId() const override;
    CL_Object* Clone() const override;
    CL_ByteString& operator=(const CL_Object& o) override;
    long StorableSize() const override;
    bool ReadFrom(CL_Stream& s) override;
    bool WriteTo(CL_Stream& s) const override;
    CL_ByteString& operator=(const CL_ByteArray& b) override;
    CL_ByteString& operator=(const unsigned char* p) override;
    CL_ByteString& operator=(long v) override;
    CL_ByteString& operator=(short v) override;
    CL_ByteString& operator=(const CL_String& s) override;
    bool ChangeSize(long n) override;
    /// Appends b's bytes.
    virtual CL_ByteString& operator+=(const CL_ByteArray& b); // 41

    /// Writes n bytes at offset, growing the string as ChangeSize does when they reach past its
    /// end (bytes between the old end and offset read as zero). False when it cannot grow.
    bool PutAt(long offset, const unsigned char* src, long n);

    /// Copies b's bytes as the assignment from a byte array does.
    CL_ByteString& operator=(const CL_ByteString& b);

private:
    /// Takes a fresh zeroed buffer of n bytes; size 0 and null data when memory runs out.
    void Allocate(long n);
    /// Replaces the buffer by one of room bytes holding the first keep old bytes, zero up to
    /// visible.
    bool Replace(long room, long keep, long visible);

    /// Bytes in the buffer; growth keeps spare room so that a stream appending to the string
    /// does not copy it on every write.
    long capacity = 0;
};

#endif
