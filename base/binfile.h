#ifndef KOVA_BASE_BINFILE_H
#define KOVA_BASE_BINFILE_H

// The object stream over a disk file, through the unbuffered file calls. Failures are not
// reported through the warning hooks: each operation keeps a text ("File 'PATH': OPERATION:
// SYSTEM TEXT") that ErrorString answers, and returns false or a negative count.

#include <cstdint>

#include "base/stream.h"
#include "base/string.h"

/// How CL_BinaryFile opens a file (combinable bits).
enum CL_FileFlags : unsigned short {
    CL_FileRead = 1,   ///< open for reading
    CL_FileWrite = 2,  ///< open for writing; Write refuses without it
    CL_FileCreate = 4, ///< create the file (empty) before opening it
};

/// The object stream on a disk file; each failure leaves a text for ErrorString.
class CL_BinaryFile : public CL_Stream {
public:
    /// Opens path as flags say (creating it first with CL_FileCreate); closed on failure.
    CL_BinaryFile(const char* path, unsigned short flags);
    CL_BinaryFile(const CL_BinaryFile&) = delete;
    CL_BinaryFile& operator=(const CL_BinaryFile&) = delete;

    ~CL_BinaryFile() override;
    const char* ClassName() const override;
    long ClassId() const override;

    using CL_Stream::Read;
    using CL_Stream::Write;
    /// Reads up to n bytes into buf; the number read (fewer at the end), negative on a failure.
    long Read(unsigned char* buf, long n) override;
    /// Writes all n bytes (a partial write is continued); false when any of them could not be
    /// written.
    bool Write(const unsigned char* buf, long n) override;
    /// Moves to a byte offset from the start; false, with an error text, on a failure.
    bool SeekTo(long offset) override;
    /// Moves by delta bytes from the current offset; false, with an error text, on a failure.
    bool SeekRelative(long delta) override;
    /// Moves to the end of the file; false, with an error text, on a failure.
    bool SeekToEnd() override;
    /// Cuts or extends the file to size bytes (an extension reads as zeros).
    bool ChangeSize(long size) override;
    /// The file's size in bytes, -1 when it cannot be asked.
    long Size() const override;
    /// Whether the offset is at the end (or either cannot be asked).
    bool Eof() const override;
    /// The current byte offset, -1 when it cannot be asked.
    long Offset() const override;
    /// The text of the last failure, empty after a success.
    CL_String ErrorString() const override;
    /// (Re)opens the file as the flags say; false, with an error text, when it cannot.
    virtual bool _Open();
    /// Closes the file if it is open.
    virtual void _Close();

    /// Positioned transfers that leave the current offset alone (one system call each), with the
    /// same checks, texts and change protocol as Read and Write.
    long ReadAt(long offset, unsigned char* buf, long n);
    bool WriteAt(long offset, const unsigned char* buf, long n);

    /// Whether the file is open.
    bool IsOpen() const { return handle >= 0; }
    /// The path the file was opened by.
    const CL_String& Path() const { return path; }

private:
    /// Sets the error text from an operation's message and errno (an empty message clears it).
    void SetError(const char* message);

    CL_String path;
    int32_t handle = -1;
    CL_String error;
    unsigned short flags = 0;
};

#endif
