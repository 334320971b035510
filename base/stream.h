#ifndef KOVA_BASE_STREAM_H
#define KOVA_BASE_STREAM_H

// The object stream: a raw byte layer that each concrete stream supplies (read, write, seek,
// size) and an object layer on top of it that stores whole objects and pointers to objects as
// self-describing records, so that a graph of objects with shared pointers can be written and
// read back.
//
// Record encoding (little-endian): a 16-bit flag, 'N' (null pointer), 'O' (object: the 32-bit
// class identifier, then the object's own stored form) or 'R' (reference: the 32-bit offset at
// which the referenced object's stored form begins).

#include <cstdint>

#include "base/object.h"

class CL_ByteString;
class CL_Integer;
class CL_IntIntMap;
class CL_String;

/// The object stream: a raw byte layer supplied by each concrete stream and an object layer on
/// top of it.
class CL_Stream : public CL_Object {
public:
    /// Object records nest (a sequence of objects holding sequences ...); reading deeper than
    /// this fails instead of exhausting the stack on hostile input.
    static constexpr int MaxNesting = 100;

    /// A stream that does not remember pointers.
    CL_Stream();
    CL_Stream(const CL_Stream&) = delete;
    CL_Stream& operator=(const CL_Stream&) = delete;

    ~CL_Stream() override;
    const char* ClassName() const override;
    long ClassId() const override;

    // Raw layer, in this order after CL_Object's operations.
    /// Reads up to n bytes into buf; the number read (0 here).
    virtual long Read(unsigned char* buf, long n);
    /// Writes n bytes from buf; false if not all were written (always here).
    virtual bool Write(const unsigned char* buf, long n);
    /// Moves to a byte offset from the start (fails here).
    virtual bool SeekTo(long offset);
    /// Moves by delta bytes from the current offset, no further back than the start.
    virtual bool SeekRelative(long delta);
    /// Moves to the end.
    virtual bool SeekToEnd();
    /// Makes the stream size bytes long.
    virtual bool ChangeSize(long size) = 0;
    /// The size in bytes.
    virtual long Size() const = 0;
    /// Whether the offset is at or beyond the end.
    virtual bool Eof() const;
    /// The current byte offset from the start.
    virtual long Offset() const = 0;
    /// A description of the last error (empty here).
    virtual CL_String ErrorString() const;
    /// From now on an object written again is stored as a reference to its first record.
    virtual void RememberPointers();
    /// Stops remembering written objects: each is stored in full again.
    virtual void ForgetPointers();
    /// Reads a class identifier and makes a new object of that class through the class
    /// registry; null on a short read or an unregistered identifier.
    virtual CL_Object* BuildObject();

    // Object layer.
    /// Writes an object record (or a reference record when pointers are remembered).
    bool Write(const CL_Object& o);
    /// Writes a null record for null, otherwise as Write(const CL_Object&).
    bool Write(const CL_Object* p);
    /// Reads an object record into an existing object; a null or reference record fails.
    bool Read(CL_Object& o);
    /// Reads any record: null, a new object of the stored class, or an object read before.
    bool Read(CL_Object*& p);

    // Fixed-width little-endian numbers, for the stored forms of the classes. The readers
    // return true only when every byte arrived; on a short read the value is unchanged.
    /// Writes a 16-bit number.
    bool WriteInt16(int16_t v);
    /// Writes a 32-bit number.
    bool WriteInt32(int32_t v);
    /// Reads a 16-bit number.
    bool ReadInt16(int16_t& v);
    /// Reads a 32-bit number.
    bool ReadInt32(int32_t& v);
    // The same encodings in memory, for stored forms that move several numbers in one raw
    // transfer (one virtual call instead of one per number).
    /// Stores v at p in the stream's 16-bit encoding.
    static void PutInt16(unsigned char* p, int16_t v) {
        const auto u = static_cast<uint16_t>(v);
        p[0] = static_cast<unsigned char>(u);
        p[1] = static_cast<unsigned char>(u >> 8);
    }
    /// Stores v at p in the stream's 32-bit encoding.
    static void PutInt32(unsigned char* p, int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        p[0] = static_cast<unsigned char>(u);
        p[1] = static_cast<unsigned char>(u >> 8);
        p[2] = static_cast<unsigned char>(u >> 16);
        p[3] = static_cast<unsigned char>(u >> 24);
    }
    /// The 16-bit number stored at p.
    static int16_t GetInt16(const unsigned char* p) {
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
    /// The 32-bit number stored at p.
    static int32_t GetInt32(const unsigned char* p) {
        return static_cast<int32_t>(
            static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
            (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    }

    /// Bytes between the current position and the end (0 when positioned beyond it). Readers
    /// check stored counts against it before they allocate.
    long Remaining() const;

    /// Whether written objects are being remembered (see RememberPointers()).
    bool IsRemembering() const { return remember; }

private:
    struct Maps;

    // A record's flag and the number after it, in one raw write.
    bool WriteHead(int16_t flag, int32_t v);
    // An integer record (flag, identifier, the integer's stored form) moves in one raw
    // transfer: integers are the commonest records, and each transfer is a virtual call.
    static constexpr long IntegerRecordSize = 14;
    bool WriteIntegerRecord(const CL_Integer& i);
    // When b (got bytes) holds a whole integer record, reads it into i, sets ok to the read's
    // result and answers true; otherwise answers false and changes nothing.
    bool TakeIntegerRecord(CL_Integer& i, const unsigned char* b, long got, bool& ok);

    bool remember = false;
    Maps* maps = nullptr;
    int depth = 0;
};

/// Gathers the many small parts of a stored form (the elements of a sequence) into runs of up to
/// Capacity bytes, so that each run costs one raw write instead of each part. The bytes reach
/// the stream in order; after a failed write nothing more is written.
class CL_StreamWriteRun {
public:
    /// The most bytes a run holds.
    static constexpr long Capacity = 8192;

    /// A run that writes to s.
    explicit CL_StreamWriteRun(CL_Stream& s) : stream(s) {}
    CL_StreamWriteRun(const CL_StreamWriteRun&) = delete;
    CL_StreamWriteRun& operator=(const CL_StreamWriteRun&) = delete;

    /// Room for n bytes (n <= Capacity) at the end of the run, writing the run out first when
    /// they do not fit; null once a write has failed.
    unsigned char* Room(long n) {
        if (used + n > Capacity && !Flush())
            return nullptr;
        unsigned char* p = run + used;
        used += n;
        return p;
    }
    /// Writes the run out; false if this or an earlier write failed.
    bool Flush() {
        if (failed)
            return false;
        if (used > 0 && !stream.Write(run, used))
            failed = true;
        used = 0;
        return !failed;
    }

private:
    CL_Stream& stream;
    long used = 0;
    bool failed = false;
    unsigned char run[Capacity];
};

/// A stream over a byte string in memory. The byte string must outlive the stream.
class CL_ByteStream : public CL_Stream {
public:
    /// Reads and writes the byte string (writing grows it).
    explicit CL_ByteStream(CL_ByteString& bytes);
    /// Reads only: every operation that would change the bytes or their size fails.
    explicit CL_ByteStream(const CL_ByteString& bytes);

    ~CL_ByteStream() override;
    const char* ClassName() const override;
    long ClassId() const override;

    using CL_Stream::Read;
    using CL_Stream::Write;
    long Read(unsigned char* buf, long n) override;
    bool Write(const unsigned char* buf, long n) override;
    bool SeekTo(long offset) override;
    bool SeekRelative(long delta) override;
    bool SeekToEnd() override;
    bool ChangeSize(long size) override;
    long Size() const override;
    bool Eof() const override;
    long Offset() const override;

private:
    CL_ByteString* bytes;
    bool writable;
    long position = 0;
};

#endif
