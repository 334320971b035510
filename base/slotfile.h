#ifndef KOVA_BASE_SLOTFILE_H
#define KOVA_BASE_SLOTFILE_H

// Fixed-length records identified by 32-bit handles, in a file of two tiers: 4096 directly
// addressed slots, then blocks of 65536 slots each headed by its own slot map. Stored form:
//
//   0                 file header, 4130 bytes: user header length (16 bits), record count,
//                     record length, full map and used map (16384-bit bit sets)
//   4130              user header, U bytes
//   4130 + U + i*L    direct record i, i < 4096
//   then blocks       65536*L + 8204 bytes each: the bare stored form of a 65536-bit bit set
//                     (bit s set iff slot s holds a record), then the 65536 record slots
//
// A handle is 0x40000000 | (index << 16) | slot; 0 means no record. Offsets are signed 32-bit:
// a file never grows past 2^31 - 1 bytes (allocation answers 0 instead).
//
// The header on disk is kept current by every changing operation, each of which writes its
// record data before the map bits that make it visible, so a process that dies at any point
// leaves a file that opens with every record whose operation had returned. A damaged file (cut
// short, or with maps that name places beyond its end) opens with the records its length holds:
// the places beyond the end count as free.

#include <cstdint>
#include <vector>

#include "base/bitset.h"
#include "base/object.h"
#include "base/string.h"

class CL_BinaryFile;
class CL_Stream;

/// The header of a slotted file: user header length, record count and length, slot maps.
class CL_SlottedFileHeader : public CL_Object {
public:
    /// No records: empty 16384-bit maps, zero counts and lengths.
    CL_SlottedFileHeader();
    /// A copy of h's fields.
    CL_SlottedFileHeader(const CL_SlottedFileHeader& h);

    ~CL_SlottedFileHeader() override;                             // 0
    const char* ClassName() const override;                       // 1
    CL_SlottedFileHeader& operator=(const CL_Object& o) override; // 13
    long StorableSize() const override;                           // 17
    /// Fields in file order, with no class identifier and no change protocol. A header whose
    /// maps are not 16384 bits, or whose record length is not positive, is refused.
    bool ReadFrom(CL_Stream& s) override;      // 18
    bool WriteTo(CL_Stream& s) const override; // 19

    /// Takes h's fields.
    CL_SlottedFileHeader& operator=(const CL_SlottedFileHeader& h);

    /// The direct slots and blocks that have no free slot left.
    CL_BitSet fullMap;
    /// The direct slots and blocks that hold at least one record.
    CL_BitSet usedMap;
    /// The number of records in the file.
    int32_t recordCount = 0;
    /// The length of every record, in bytes.
    int32_t recordLength = 0;
    /// The length of the user header, in bytes.
    int16_t userHeaderLength = 0;
};

/// Fixed-length records identified by 32-bit handles in one file.
class CL_SlottedFile : public CL_Object {
public:
    CL_SlottedFile(const CL_SlottedFile&) = delete;
    CL_SlottedFile& operator=(const CL_SlottedFile&) = delete;

    ~CL_SlottedFile() override;             // 0
    const char* ClassName() const override; // 1
    long ClassId() const override;          // 2

    /// The length of every record, in bytes.
    virtual long RecordLength() const; // 20
    /// Whether handle names a record of the file.
    virtual bool IsValid(long handle); // 21
    /// The number of records in the file (0 when the header cannot be read).
    virtual long SlotsAllocated(); // 22
    /// Allocates a record of zero bytes at the lowest free place; its handle, or 0.
    virtual long AllocateRecord(); // 23
    /// Adds a record holding RecordLength() bytes of data; its handle, or 0.
    virtual long AddRecord(const unsigned char* data); // 24
    /// Reads the record's bytes into buffer; false when handle names none.
    virtual bool RetrieveRecord(long handle, unsigned char* buffer); // 25
    /// Overwrites the record with RecordLength() bytes of data.
    virtual bool ModifyRecord(long handle, const unsigned char* data); // 26
    /// Frees the record's place for later allocations.
    virtual bool DeleteRecord(long handle); // 27
    /// Reads the user header into buffer; the count read (0 without a user header).
    virtual long ReadHeader(unsigned char* buffer); // 28
    /// Writes the user header from buffer; false without a user header.
    virtual bool WriteHeader(const unsigned char* buffer); // 29
    /// The first record's handle, its bytes in buffer; 0 when there is none.
    virtual long FirstRecord(unsigned char* buffer); // 30
    /// The handle of the record after handle, its bytes in buffer; 0 at the end.
    virtual long NextRecord(long handle, unsigned char* buffer); // 31
    /// Fills h with the current header.
    virtual bool _ReadHeader(CL_SlottedFileHeader& h) = 0; // 32
    /// Makes h the header and writes it to the file.
    virtual bool _WriteHeader(const CL_SlottedFileHeader& h) = 0; // 33

    /// Stored sizes of the layout: an empty header with 16384-bit maps (4130) and a 65536-bit
    /// slot map (8204).
    static long HeaderSize();
    /// The stored size of a block's slot map (8204).
    static long BlockMapSize();

protected:
    CL_SlottedFile(CL_Stream* stream, bool reportErrors);

    /// The I/O warning "CL_SlottedFile::%s: handle %ld:I/O error %s" when errors are reported.
    void IOError(const char* what, long handle) const;

    /// Byte positions of the layout, or -1 when they do not fit in 31 bits.
    int64_t IndexStart(long index) const;
    int64_t RecordOffset(long handle) const;

    /// Transfers at a byte position: through one positioned call on a binary file, through
    /// SeekTo and Read/Write on any other stream. ReadAt wants every byte; ReadCount answers the
    /// count read (-1 on a failure).
    bool ReadAt(int64_t offset, void* buffer, long n);
    long ReadCount(int64_t offset, void* buffer, long n);
    bool WriteAt(int64_t offset, const void* buffer, long n);
    void Attach(CL_Stream* s);

    /// A block's slot map as the words of its stored form.
    struct SlotMap {
        std::vector<uint32_t> words;
        long Smallest() const;
        long Successor(long s) const;
        bool IsEmpty() const;
        long Count() const;
        void Set(long s, bool on);
    };
    /// Reads a block's map (false on a short read or a malformed map); MakeEmptyMap is a map
    /// with no members.
    bool ReadSlotMap(long index, SlotMap& map);
    static void MakeEmptyMap(SlotMap& map);
    bool WriteSlotMap(long index, const SlotMap& map);

    /// What this object knows of each block it has touched: its member count (-1: not known yet),
    /// the first word of its map that may have a free slot, and the map itself, read from disk
    /// once. Every map question is answered from memory; every map change goes to disk first
    /// and then here, so the words in memory are the words on disk.
    struct BlockState {
        int32_t members = -1;
        int32_t lowFree = 0;
        bool countStale = false; // the member count on disk lags behind `members`
        /// Slots whose records lay within the file when it was opened: the map bits from here on
        /// (on disk from a file cut short) name no record and read as clear.
        int32_t held = 65536;
        SlotMap map; // its words, once members >= 0
    };
    BlockState& Block(long index);
    bool KnowBlock(long index);
    void LearnBlock(long index, SlotMap map);
    /// The bits of word w of a block's map that may name records (see BlockState::held).
    uint32_t HeldBits(long index, long w) const;
    /// The block's lowest free slot and the word holding it; -1 when full, -2 on a read failure.
    long FindFreeSlot(long index, uint32_t& word);
    /// The block's first member after `slot`; -1 when none, -2 on a read failure.
    long BlockSuccessor(long index, long slot);
    /// A block's map for a walk: as this object knows it while the file uses the block, else as
    /// it is on disk (false when that read fails).
    bool CopyBlockMap(long index, SlotMap& map);
    /// Writes one word of the block's map.
    bool WriteBlockWord(long index, long w, uint32_t value);
    /// Writes the member counts of the maps whose words changed.
    bool FlushBlockCounts();

    /// The stored form of the working header, kept in step with it: NoteIndexChanged updates
    /// the count and the words of both maps that hold `index`; WriteImage writes the span that
    /// changed since the last write (or the whole header).
    void NoteIndexChanged(long index);
    void RebuildImage();
    bool WriteImage(bool whole);

    CL_SlottedFileHeader* header = nullptr;
    CL_Stream* stream = nullptr;
    int32_t recordLength = 0;
    int16_t userHeaderLength = 0;
    bool reportErrors = false;

private:
    CL_BinaryFile* file = nullptr; // the stream, when it is a binary file
    std::vector<unsigned char> image;
    std::vector<BlockState> blocks; // per block index - 4096, made when a block is first touched
    long dirtyIndex = -1;
    bool dirtyCount = false;
    /// Walks read runs of the file at once: `ahead` holds aheadLen bytes of the file from
    /// aheadAt, as they were when read (a bounded run). This object's writes patch it, a cut of
    /// the file drops it, and each walk starts with a fresh one.
    std::vector<unsigned char> ahead;
    int64_t aheadAt = 0;
    long aheadLen = 0;
    /// A record's bytes at `at` through the run (read anew when it does not hold them).
    bool ReadAhead(int64_t at, unsigned char* buffer);
    void DropAhead();

    friend class CL_SlottedFileIterator;
    struct Slot {
        long index = 0;
        long slot = 0;
        bool newBlock = false;
        uint32_t word = 0; // blocks: the map word holding the slot, with the slot set
    };
    /// Finds the lowest free place without writing anything; false when none is left or the
    /// next place would lie beyond 2^31 - 1 bytes.
    bool FindSlot(Slot& slot);
    /// Makes the slot allocated on disk (block map, then header) and in the working header.
    bool CommitSlot(const Slot& slot);
    long HandleOf(long index, long slot) const;
    /// Writes n zero bytes at a byte position, a bounded piece at a time.
    bool WriteZeros(int64_t offset, int64_t n);
    bool ReadRecord(long handle, unsigned char* buffer);
    /// The first record at or after `index` (after `slot` within that index; -1 for none);
    /// 0 when there is none, -1 after a map read failure (reported with `blockText`).
    long FindFrom(long index, long slot, const char* blockText);
};

/// A slotted file opened on a path (a binary file of its own) or on a stream the caller owns.
class CL_PrivateSlottedFile : public CL_SlottedFile {
public:
    /// An existing slotted file at path.
    CL_PrivateSlottedFile(const char* path, bool reportErrors);
    /// A new file at path (truncated if it exists), with records and user header of these lengths.
    CL_PrivateSlottedFile(const char* path, long recordLength, short userHeaderLength,
                          bool reportErrors);
    /// An existing slotted file on a stream the caller owns.
    CL_PrivateSlottedFile(CL_Stream& stream, bool reportErrors);
    /// A new slotted file on stream, as the constructor on a path does.
    CL_PrivateSlottedFile(CL_Stream& stream, long recordLength, short userHeaderLength,
                          bool reportErrors);

    ~CL_PrivateSlottedFile() override;

    bool _ReadHeader(CL_SlottedFileHeader& h) override;
    bool _WriteHeader(const CL_SlottedFileHeader& h) override;

private:
    bool Open();
    bool Create(long recordLength, short userHeaderLength);
    /// Drops the working header: every later operation fails cleanly.
    bool Fail();
    /// Brings the working header in line with the block maps on disk (after a process died
    /// between writing a block map and the header) and with the file's length (a damaged file
    /// whose maps name records beyond its end).
    void Reconcile();

    CL_BinaryFile* ownFile = nullptr;
    bool ownsFile = false;
    bool opened = false; // the file opened (or was created) as a slotted file
};

/// Walks the records of a slotted file.
class CL_SlottedFileIterator {
public:
    /// An iterator over file, which must outlive it.
    explicit CL_SlottedFileIterator(CL_SlottedFile& file);
    /// A new iterator over the same file (the position is not copied).
    CL_SlottedFileIterator(const CL_SlottedFileIterator& it);
    CL_SlottedFileIterator& operator=(const CL_SlottedFileIterator&) = delete;
    virtual ~CL_SlottedFileIterator();

    /// Starts the walk again at the first record.
    virtual void Reset();
    /// The next record's handle, its bytes in buffer; 0 at the end or on a failure.
    virtual long Next(unsigned char* buffer);

private:
    CL_BitSet usedMap;
    CL_SlottedFile::SlotMap blockMap;
    long usedNext = 0;  // the next used index to look at
    long blockNext = 0; // the next slot of the current block to look at
    long current = -1;  // the current level-1 index
    CL_SlottedFile* file;
    CL_SlottedFileHeader* header;
};

#endif
