/*
 * Stores fixed-length records in one stream and addresses each by a 32-bit handle that carries a
 * 14-bit index and a 16-bit slot. Indices below 4096 each hold one record directly after the
 * header and user header. Every higher index owns a block made of a 65536-bit slot map followed by
 * 65536 record places. The header keeps a record count, a used map of indices holding records and
 * a full map of indices with no free place; CL_SlottedFile mirrors it in a byte image whose
 * changed span is written in one piece, and caches each block's map in memory.
 * CL_PrivateSlottedFile keeps the header in memory, reconciles it with the block maps and the file
 * size on open, and writes it whole on destruction, while CL_SlottedFileIterator walks records
 * from a snapshot of the used map through a shared read-ahead run.
 */
#include "base/slotfile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/binfile.h"
#include "base/bytarray.h"
#include "base/memory.h"
#include "base/stream.h"

namespace {

constexpr long kDirect = 4096;         // directly addressed indices
constexpr long kIndices = 16384;       // level-1 indices
constexpr long kBlockSlots = 65536;    // slots of one block
// 65536 slots at 32 bits a word.
constexpr long kBlockWords = 2048;     // words of a block's slot map
constexpr int64_t kLimit = 0x7FFFFFFF; // the largest byte offset a file may reach
constexpr long kBitSetClassId = 21;
constexpr long kAheadBytes = 64 * 1024; // the longest run of the file a walk reads at once

// Offsets within the header's stored form.
constexpr long kCountAt = 2;
// The full map's stored form starts at 10, after the 2-byte user header length and two 4-byte
// fields; its member count follows a 4-byte identifier and a 4-byte word count, and its words
// start at 22.
constexpr long kFullCountAt = 18;
constexpr long kFullWordsAt = 22;
// kUsedCountAt lies 2060 bytes after kFullCountAt: a 12-byte prefix plus 512 words of 4 bytes, the
// stored length of a 16384-bit map.
constexpr long kUsedCountAt = 2078;
constexpr long kUsedWordsAt = 2082;

// Little-endian, the byte order ReadSlotMap, WriteSlotMap and the header image use for every
// stored word.
void PutInt32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t GetInt32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Word w of a bit set, assembled from its members.
uint32_t WordOf(const CL_BitSet& set, long w) {
    // Bit b of word w is member 32*w+b, so word 1 covers members 32 to 63.
    uint32_t v = 0;
    for (long b = 0; b < 32; ++b)
        if (set.Includes(32 * w + b))
            v |= 1u << b;
    return v;
}

long Bits(uint32_t w) {
    return __builtin_popcount(w);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The header

CL_SlottedFileHeader::CL_SlottedFileHeader() : fullMap(kIndices), usedMap(kIndices) {}

CL_SlottedFileHeader::CL_SlottedFileHeader(const CL_SlottedFileHeader& h)
    : CL_Object(h), fullMap(h.fullMap), usedMap(h.usedMap), recordCount(h.recordCount),
      recordLength(h.recordLength), userHeaderLength(h.userHeaderLength) {}

CL_SlottedFileHeader::~CL_SlottedFileHeader() = default;

const char* CL_SlottedFileHeader::ClassName() const {
    return "CL_SlottedFileHeader";
}

// Assigns only when o is a header; any other object leaves this one unchanged.
CL_SlottedFileHeader& CL_SlottedFileHeader::operator=(const CL_Object& o) {
    const auto* h = dynamic_cast<const CL_SlottedFileHeader*>(&o);
    if (h != nullptr)
        *this = *h;
    return *this;
}

CL_SlottedFileHeader& CL_SlottedFileHeader::operator=(const CL_SlottedFileHeader& h) {
    if (this == &h)
        return *this;
    fullMap = h.fullMap;
    usedMap = h.usedMap;
    recordCount = h.recordCount;
    recordLength = h.recordLength;
    userHeaderLength = h.userHeaderLength;
    return *this;
}

long CL_SlottedFileHeader::StorableSize() const {
    // Two stored maps plus the 2-byte user header length and the two 4-byte fields; sizing both
    // maps by fullMap holds because both are built over kIndices and ReadFrom rejects any other
    // universe.
    return 2 * fullMap.StorableSize() + 10;
}

// Reads into locals and commits only after every field has been read and passed the checks, so a
// failed or malformed read leaves the header as it was; a zero or negative record length, a
// negative user header length or a map of another universe is refused.
bool CL_SlottedFileHeader::ReadFrom(CL_Stream& s) {
    int16_t u;
    int32_t count, length;
    if (!s.ReadInt16(u) || !s.ReadInt32(count) || !s.ReadInt32(length))
        return false;
    CL_BitSet full(kIndices), used(kIndices);
    if (!full.ReadFrom(s) || !used.ReadFrom(s))
        return false;
    if (full.Universe() != kIndices || used.Universe() != kIndices || length <= 0 || u < 0)
        return false;
    fullMap = full;
    usedMap = used;
    recordCount = count;
    recordLength = length;
    userHeaderLength = u;
    return true;
}

bool CL_SlottedFileHeader::WriteTo(CL_Stream& s) const {
    // The field order must match ReadFrom and the offsets the image patches use.
    return s.WriteInt16(userHeaderLength) && s.WriteInt32(recordCount) &&
           s.WriteInt32(recordLength) && fullMap.WriteTo(s) && usedMap.WriteTo(s);
}

// ---------------------------------------------------------------------------------------------
// Block slot maps

long CL_SlottedFile::SlotMap::Smallest() const {
    return Successor(-1);
}

// Scans word by word from s+1, masking the first word to drop bits below from, and takes the
// lowest remaining bit with ctz. Example: s=33 gives from=34, so word 1 is masked with ~0u<<2 and
// a set bit 2 yields 34. Any s below -1 scans from 0; s=65535 or no later set bit returns -1.
long CL_SlottedFile::SlotMap::Successor(long s) const {
    long from = s + 1;
    if (from < 0)
        from = 0;
    for (long w = from / 32; w < kBlockWords; ++w) {
        uint32_t bits = words[w];
        if (w == from / 32)
            bits &= ~0u << (from % 32);
        if (bits != 0)
            return 32 * w + __builtin_ctz(bits);
    }
    return -1;
}

bool CL_SlottedFile::SlotMap::IsEmpty() const {
    for (uint32_t w : words)
        if (w != 0)
            return false;
    return true;
}

long CL_SlottedFile::SlotMap::Count() const {
    long n = 0;
    for (uint32_t w : words)
        n += Bits(w);
    return n;
}

// No range check: s must lie in 0..65535 and words must already hold 2048 entries.
void CL_SlottedFile::SlotMap::Set(long s, bool on) {
    if (on)
        words[s / 32] |= 1u << (s % 32);
    else
        words[s / 32] &= ~(1u << (s % 32));
}

void CL_SlottedFile::MakeEmptyMap(SlotMap& map) {
    // 2048 zero words: no slot taken.
    map.words.assign(kBlockWords, 0);
}

// Rejects a stored map whose identifier or word count differ, and masks each word with HeldBits so
// slots whose records would lie past the file's end read as free.
bool CL_SlottedFile::ReadSlotMap(long index, SlotMap& map) {
    const int64_t p = IndexStart(index);
    if (p < 0)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(BlockMapSize()));
    if (!ReadAt(p, bytes.data(), BlockMapSize()))
        return false;
    // The bare stored form of a 65536-bit set: identifier, word count, member count, words. The
    // member count is not trusted; it is recomputed from the words.
    if (GetInt32(bytes.data()) != kBitSetClassId || GetInt32(bytes.data() + 4) != kBlockWords)
        return false;
    map.words.resize(kBlockWords);
    for (long w = 0; w < kBlockWords; ++w)
        map.words[w] = GetInt32(bytes.data() + 12 + 4 * w) & HeldBits(index, w);
    return true;
}

bool CL_SlottedFile::WriteSlotMap(long index, const SlotMap& map) {
    const int64_t p = IndexStart(index);
    if (p < 0)
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(BlockMapSize()));
    // Writes the whole stored form with a member count taken fresh from the words, unlike
    // WriteBlockWord.
    PutInt32(bytes.data(), kBitSetClassId);
    PutInt32(bytes.data() + 4, kBlockWords);
    PutInt32(bytes.data() + 8, static_cast<uint32_t>(map.Count()));
    for (long w = 0; w < kBlockWords; ++w)
        PutInt32(bytes.data() + 12 + 4 * w, map.words[w]);
    return WriteAt(p, bytes.data(), BlockMapSize());
}

// ---------------------------------------------------------------------------------------------
// The slotted file

CL_SlottedFile::CL_SlottedFile(CL_Stream* s, bool report)
    : header(new (std::nothrow) CL_SlottedFileHeader), stream(s), reportErrors(report),
      file(dynamic_cast<CL_BinaryFile*>(s)) {}

CL_SlottedFile::~CL_SlottedFile() {
    delete header;
}

const char* CL_SlottedFile::ClassName() const {
    return "CL_SlottedFile";
}

long CL_SlottedFile::ClassId() const {
    return 33;
}

// Computed once from a default header, whose maps have the fixed universe, so every header stores
// at this size.
long CL_SlottedFile::HeaderSize() {
    static const long size = CL_SlottedFileHeader().StorableSize();
    return size;
}

// The stored length of one block's slot map, computed once.
long CL_SlottedFile::BlockMapSize() {
    static const long size = CL_BitSet(kBlockSlots).StorableSize();
    return size;
}

// Silent unless reporting was asked for; the stream's own error text is appended when there is a
// stream.
void CL_SlottedFile::IOError(const char* what, long handle) const {
    if (!reportErrors)
        return;
    const CL_String why = stream != nullptr ? stream->ErrorString() : CL_String();
    ReportWarning("CL_SlottedFile::%s: handle %ld:I/O error %s", what, handle, why.Text());
}

// Direct indices lie one record apart after the header and user header; each block index from 4096
// on adds a slot map plus 65536 records. Example with recordLength 100: index 10 starts at
// base+1000, index 4097 at base+409600+6553600+BlockMapSize(). The products are taken in 64 bits,
// so a place beyond kLimit returns -1 rather than wrapping.
int64_t CL_SlottedFile::IndexStart(long index) const {
    const int64_t base = HeaderSize() + static_cast<int64_t>(userHeaderLength);
    int64_t p;
    if (index < kDirect)
        p = base + static_cast<int64_t>(index) * recordLength;
    else
        p = base + kDirect * static_cast<int64_t>(recordLength) +
            static_cast<int64_t>(index - kDirect) *
                (kBlockSlots * static_cast<int64_t>(recordLength) + BlockMapSize());
    return p > kLimit ? -1 : p;
}

// Decodes the handle without checking its marker bit. For a direct index the slot is ignored and
// the record is the index's own place; for a block it follows the map. Returns -1 unless the
// record's last byte lies within kLimit.
int64_t CL_SlottedFile::RecordOffset(long handle) const {
    const long index = (handle >> 16) & 0x3FFF;
    const long slot = handle & 0xFFFF;
    int64_t p = IndexStart(index);
    if (p < 0)
        return -1;
    if (index >= kDirect)
        p += BlockMapSize() + static_cast<int64_t>(slot) * recordLength;
    return p + recordLength - 1 > kLimit ? -1 : p;
}

// Only a complete read counts.
bool CL_SlottedFile::ReadAt(int64_t offset, void* buffer, long n) {
    return ReadCount(offset, buffer, n) == n;
}

// Returns the bytes read or -1; a CL_BinaryFile is read at the offset directly, any other stream
// is seeked first.
long CL_SlottedFile::ReadCount(int64_t offset, void* buffer, long n) {
    if (stream == nullptr || offset < 0 || offset > kLimit)
        return -1;
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (file != nullptr)
        return file->ReadAt(static_cast<long>(offset), bytes, n);
    if (!stream->SeekTo(static_cast<long>(offset)))
        return -1;
    return stream->Read(bytes, n);
}

bool CL_SlottedFile::WriteAt(int64_t offset, const void* buffer, long n) {
    // Refuses any write whose last byte would pass kLimit.
    if (stream == nullptr || offset < 0 || offset + n - 1 > kLimit)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    const bool ok = file != nullptr
                        ? file->WriteAt(static_cast<long>(offset), bytes, n)
                        : stream->SeekTo(static_cast<long>(offset)) && stream->Write(bytes, n);
    // The walk's run follows the bytes written over it; after a failed write they are unknown.
    const int64_t from = std::max(offset, aheadAt);
    const int64_t to = std::min(offset + n, aheadAt + aheadLen);
    // from < to only when the write overlaps the run. Example: a run at 1000 of length 500 and a
    // 200-byte write at 1400 copy 100 bytes into run offsets 400 to 499.
    if (from < to) {
        if (ok)
            std::memcpy(ahead.data() + (from - aheadAt), bytes + (from - offset),
                        static_cast<size_t>(to - from));
        else
            DropAhead();
    }
    return ok;
}

// Serves a whole record from the run when it lies inside it; otherwise the run is reloaded from
// that record on, and records longer than a run are read directly.
bool CL_SlottedFile::ReadAhead(int64_t at, unsigned char* buffer) {
    if (at < 0)
        return false;
    if (at >= aheadAt && at + recordLength <= aheadAt + aheadLen) {
        std::memcpy(buffer, ahead.data() + (at - aheadAt), static_cast<size_t>(recordLength));
        return true;
    }
    if (recordLength > kAheadBytes)
        return ReadAt(at, buffer, recordLength);
    // A run from this record on, as far as the file and the bound allow.
    DropAhead();
    ahead.resize(static_cast<size_t>(kAheadBytes));
    // The request stops at kLimit+1 so no byte past the file bound is asked for; a short read
    // still makes a run, as long as it covers this record.
    const long got = ReadCount(at, ahead.data(), std::min<int64_t>(kAheadBytes, kLimit + 1 - at));
    // The run was dropped already, so a failed read leaves nothing stale behind.
    if (got < recordLength)
        return false;
    aheadAt = at;
    aheadLen = got;
    std::memcpy(buffer, ahead.data(), static_cast<size_t>(recordLength));
    return true;
}

// An empty run matches no offset.
void CL_SlottedFile::DropAhead() {
    aheadAt = 0;
    aheadLen = 0;
}

// Bit 30 marks a handle, bits 29-16 hold the index and bits 15-0 the slot. Example: index 4097
// (0x1001) with slot 3 gives 0x50010003; direct index 7 gives 0x40070007, which is why IsValid
// asks that slot equal index.
long CL_SlottedFile::HandleOf(long index, long slot) const {
    return static_cast<long>((static_cast<uint32_t>(index) << 16) |
                             (static_cast<uint32_t>(slot) & 0xFFFF) | 0x40000000u);
}

namespace {

// A handle's fields; false when bits 31-30 are not 01 (or the value is not 32 bits).
bool SplitHandle(long handle, long& index, long& slot) {
    // Accepts 0x40000000 through 0x7FFFFFFF only, so bit 30 is set and bit 31 clear.
    if (handle < 0x40000000L || handle > 0x7FFFFFFFL)
        return false;
    index = (handle >> 16) & 0x3FFF;
    slot = handle & 0xFFFF;
    return true;
}

} // namespace

// Patches only the record count, both member counts and the one word holding index in each map,
// keeping the image equal to a full serialization without redoing it. dirtyIndex keeps the highest
// index touched so WriteImage knows how far to write.
void CL_SlottedFile::NoteIndexChanged(long index) {
    // A missing or wrongly sized image is rebuilt first, which already marks everything dirty.
    if (image.size() != static_cast<size_t>(HeaderSize()))
        RebuildImage();
    unsigned char* p = image.data();
    const long w = index / 32;
    PutInt32(p + kCountAt, static_cast<uint32_t>(header->recordCount));
    PutInt32(p + kFullCountAt, static_cast<uint32_t>(header->fullMap.Size()));
    PutInt32(p + kFullWordsAt + 4 * w, WordOf(header->fullMap, w));
    PutInt32(p + kUsedCountAt, static_cast<uint32_t>(header->usedMap.Size()));
    PutInt32(p + kUsedWordsAt + 4 * w, WordOf(header->usedMap, w));
    if (index > dirtyIndex)
        dirtyIndex = index;
    dirtyCount = true;
}

// Serializes the whole header into the image; if serialization fails or yields another size the
// image stays all zeros. Either way the whole span is marked dirty.
void CL_SlottedFile::RebuildImage() {
    image.assign(static_cast<size_t>(HeaderSize()), 0);
    if (header == nullptr)
        return;
    CL_ByteString bytes;
    CL_ByteStream out(bytes);
    if (header->WriteTo(out) && bytes.Size() == HeaderSize())
        std::memcpy(image.data(), bytes.Data(), image.size());
    dirtyIndex = kIndices - 1;
    dirtyCount = true;
}

bool CL_SlottedFile::WriteImage(bool whole) {
    if (image.size() != static_cast<size_t>(HeaderSize()))
        RebuildImage();
    long from = 0, to = HeaderSize();
    if (!whole) {
        if (!dirtyCount && dirtyIndex < 0)
            return true;
        // One write from the record count to the last changed word of the used map: a process
        // that dies cannot leave the count and the two maps out of step with each other.
        from = kCountAt;
        // Example: dirtyIndex 5000 lies in word 156, so the write ends at 2082+4*157=2710; with
        // only the count dirty it is the four bytes at 2.
        to = dirtyIndex < 0 ? kCountAt + 4 : kUsedWordsAt + 4 * (dirtyIndex / 32 + 1);
    }
    if (!WriteAt(from, image.data() + from, to - from))
        return false;
    // Marked clean only after the write succeeded, so a failed span is written again next time.
    dirtyIndex = -1;
    dirtyCount = false;
    return true;
}

long CL_SlottedFile::RecordLength() const {
    return recordLength;
}

// Refreshes the header through _ReadHeader before each check, so it answers from the current
// header.
bool CL_SlottedFile::IsValid(long handle) {
    if (header == nullptr || !_ReadHeader(*header)) {
        IOError("IsValid: header read", handle);
        return false;
    }
    long index, slot;
    if (!SplitHandle(handle, index, slot))
        return false;
    // A direct index holds one record, and CommitSlot, DeleteRecord and Reconcile keep its full
    // bit equal to its used bit.
    if (index < kDirect)
        return slot == index && header->fullMap.Includes(index);
    // A block holds records only while the used map says so; its map on disk may be a stale
    // one left by a process that died.
    if (!header->usedMap.Includes(index))
        return false;
    if (!KnowBlock(index)) {
        IOError("IsValid: block map read", handle);
        return false;
    }
    // The slot's bit in the cached block map.
    return ((Block(index).map.words[slot / 32] >> (slot % 32)) & 1u) != 0;
}

long CL_SlottedFile::SlotsAllocated() {
    if (header == nullptr || !_ReadHeader(*header)) {
        IOError("SlotsAllocated: header read", 0);
        return 0;
    }
    return header->recordCount;
}

// Picks the lowest index missing from the full map and finds a place in it without writing
// anything; CommitSlot then makes the choice visible. The loop repeats only after a block turns
// out full, and that index then joins the full map, so each pass moves to a higher index or ends.
bool CL_SlottedFile::FindSlot(Slot& slot) {
    if (header == nullptr || !_ReadHeader(*header)) {
        IOError("_GetSlot: header read", 0);
        return false;
    }
    for (;;) {
        if (header->fullMap.IsUniversal())
            return false;
        const long i = header->fullMap.SmallestNonMember();
        if (i < 0 || i >= kIndices)
            return false;
        slot.index = i;
        if (i < kDirect) {
            slot.slot = i;
            slot.newBlock = false;
        } else {
            const int64_t p = IndexStart(i);
            if (p < 0)
                return false;
            // A block the used map does not name holds no record, whatever its map on disk says
            // (a process may have died before naming it).
            slot.newBlock =
                !header->usedMap.Includes(i) || (Block(i).members < 0 && p >= stream->Size());
            long s = 0;
            if (slot.newBlock) {
                // A new block starts with slot 0, so the word to write is bit 0 alone.
                slot.word = 1;
            } else {
                uint32_t word = 0;
                s = FindFreeSlot(i, word);
                if (s == -2) {
                    IOError("_GetSlot:  block bitmap read", 0);
                    return false;
                }
                if (s < 0) {
                    // The map is full though the header says otherwise: mend the header.
                    header->fullMap.Add(i);
                    NoteIndexChanged(i);
                    continue;
                }
                // The word as read with the new slot's bit added, ready for WriteBlockWord.
                slot.word = word | (1u << (s % 32));
            }
            slot.slot = s;
        }
        // Fails when the chosen record would end past kLimit.
        return RecordOffset(HandleOf(slot.index, slot.slot)) >= 0;
    }
}

// Writes the map change FindSlot chose and updates the header in memory; full stays true for a
// direct index, which holds one record.
bool CL_SlottedFile::CommitSlot(const Slot& slot) {
    const long i = slot.index;
    bool full = true;
    if (i >= kDirect) {
        BlockState& block = Block(i);
        if (slot.newBlock) {
            SlotMap map;
            MakeEmptyMap(map);
            map.Set(0, true);
            if (!WriteSlotMap(i, map)) {
                IOError("_GetSlot: block_map write", 0);
                return false;
            }
            // A block written by this process owns all 65536 slots, so HeldBits masks nothing when
            // its map is read again.
            block.held = kBlockSlots;
            LearnBlock(i, std::move(map));
        } else {
            if (!WriteBlockWord(i, slot.slot / 32, slot.word)) {
                IOError("_GetSlot: block_map write back", 0);
                return false;
            }
            block.members += 1;
        }
        full = block.members >= kBlockSlots;
    }
    header->usedMap.Add(i);
    if (full)
        header->fullMap.Add(i);
    header->recordCount += 1;
    NoteIndexChanged(i);
    // A direct record, or a new block, becomes visible with the used map. Within a block the
    // map word was the commit: the count and the full map follow from the block maps when the
    // file is next opened, and reach the disk with the next header write.
    if ((i < kDirect || slot.newBlock) && !_WriteHeader(*header)) {
        IOError("_GetSlot: header write back", 0);
        return false;
    }
    return true;
}

// The state table for the 12288 block indices is allocated on first use; index must be at least
// kDirect.
CL_SlottedFile::BlockState& CL_SlottedFile::Block(long index) {
    if (blocks.empty())
        blocks.resize(static_cast<size_t>(kIndices - kDirect));
    return blocks[static_cast<size_t>(index - kDirect)];
}

// members >= 0 marks a loaded map; anything lower makes the map be read from disk.
bool CL_SlottedFile::KnowBlock(long index) {
    BlockState& block = Block(index);
    if (block.members >= 0)
        return true;
    SlotMap map;
    if (!ReadSlotMap(index, map))
        return false;
    LearnBlock(index, std::move(map));
    return true;
}

// Caches the map, counts its members and sets lowFree to the first word with a free bit, or to
// 2048 when there is none.
void CL_SlottedFile::LearnBlock(long index, SlotMap map) {
    BlockState& block = Block(index);
    block.map = std::move(map);
    block.members = static_cast<int32_t>(block.map.Count());
    block.lowFree = 0;
    while (block.lowFree < kBlockWords && block.map.words[block.lowFree] == ~0u)
        ++block.lowFree;
}

// Masks word w of a block's stored map to its first held slots. Example: held=40 gives ~0u for
// word 0, (1<<8)-1=0xFF for word 1 and 0 from word 2 on. Direct indices and a table not yet
// allocated keep every bit.
uint32_t CL_SlottedFile::HeldBits(long index, long w) const {
    if (blocks.empty() || index < kDirect)
        return ~0u;
    const long held = blocks[static_cast<size_t>(index - kDirect)].held;
    if (held >= 32 * (w + 1))
        return ~0u;
    if (held <= 32 * w)
        return 0;
    return (1u << (held % 32)) - 1;
}

// Returns the first free slot at or above lowFree and hands back the word it lies in; -1 when the
// block is full, -2 when its map cannot be read.
long CL_SlottedFile::FindFreeSlot(long index, uint32_t& word) {
    if (!KnowBlock(index))
        return -2;
    BlockState& block = Block(index);
    if (block.members >= kBlockSlots)
        return -1;
    // Every word below lowFree is known to be full.
    for (long w = block.lowFree; w < kBlockWords; ++w)
        if (block.map.words[w] != ~0u) {
            block.lowFree = static_cast<int32_t>(w);
            word = block.map.words[w];
            // ctz of the inverted word gives the lowest zero bit; a word of 0x7 gives slot 32*w+3.
            return 32 * w + __builtin_ctz(~word);
        }
    // With no free word left, lowFree sits at the end so the next scan is empty.
    block.lowFree = kBlockWords;
    return -1;
}

// -2 when the map cannot be read, -1 when no later slot is set.
long CL_SlottedFile::BlockSuccessor(long index, long slot) {
    if (!KnowBlock(index))
        return -2;
    return Block(index).map.Successor(slot);
}

bool CL_SlottedFile::CopyBlockMap(long index, SlotMap& map) {
    // A block the file no longer uses may have lost its map to a cut of the file: its state is
    // what the disk says.
    if (!header->usedMap.Includes(index))
        return ReadSlotMap(index, map);
    if (!KnowBlock(index))
        return false;
    // A copy, so an iterator keeps its snapshot while the block changes.
    map = Block(index).map;
    return true;
}

// Only the word: the member count of the stored form is brought up to date when the file
// closes (FlushBlockCounts). Readers recompute it from the words, so a stale one reads correctly.
bool CL_SlottedFile::WriteBlockWord(long index, long w, uint32_t value) {
    const int64_t p = IndexStart(index);
    if (p < 0)
        return false;
    unsigned char word[4];
    PutInt32(word, value);
    // The word sits after the 12-byte prefix of the stored map.
    if (!WriteAt(p + 12 + 4 * w, word, 4))
        return false;
    BlockState& block = Block(index);
    if (block.members >= 0)
        block.map.words[w] = value;
    // Marked so FlushBlockCounts rewrites the stored member count later.
    block.countStale = true;
    // The value came from the word as read, through HeldBits: on disk it now names no record
    // beyond the file's end either.
    if (w == block.held / 32)
        block.held = static_cast<int32_t>(32 * (w + 1));
    return true;
}

// Writes the member count at offset 8 of each used block's stored map whose words changed. Blocks
// the used map no longer names are skipped, yet their mark is cleared. Returns false if any write
// failed, after trying them all.
bool CL_SlottedFile::FlushBlockCounts() {
    bool ok = true;
    for (size_t b = 0; b < blocks.size(); ++b) {
        BlockState& block = blocks[b];
        if (!block.countStale || block.members < 0)
            continue;
        const long index = static_cast<long>(b) + kDirect;
        unsigned char count[4];
        PutInt32(count, static_cast<uint32_t>(block.members));
        if (header->usedMap.Includes(index) && !WriteAt(IndexStart(index) + 8, count, 4))
            ok = false;
        block.countStale = false;
    }
    return ok;
}

// Returns the new handle, or 0 when the change is refused, no place is free or any step fails.
long CL_SlottedFile::AllocateRecord() {
    if (!ApproveChange())
        return 0;
    long h = 0;
    Slot slot;
    if (FindSlot(slot)) {
        const long candidate = HandleOf(slot.index, slot.slot);
        // The new record reads as zeros: the bytes of a reused place (a deleted record's) are
        // cleared before the maps make it visible, and the file reaches past a fresh one.
        const int64_t at = RecordOffset(candidate);
        const int64_t end = at + recordLength;
        const long size = stream->Size();
        // A negative size is taken as failure.
        bool ok = size >= 0;
        // Example: a 100-byte record at 900 in a 950-byte file clears bytes 900 to 949, then the
        // file is extended to 1000.
        if (ok && at < size && !WriteZeros(at, std::min<int64_t>(end, size) - at)) {
            IOError("AllocateRecord", candidate);
            ok = false;
        }
        if (ok && end > size && !stream->ChangeSize(static_cast<long>(end))) {
            IOError("AllocateRecord", candidate);
            ok = false;
        }
        if (ok && CommitSlot(slot))
            h = candidate;
    }
    // Clients are notified whether or not a record was made.
    NotifyClients();
    return h;
}

// Writes in 4096-byte pieces from a static zero buffer; n of zero or less writes nothing.
bool CL_SlottedFile::WriteZeros(int64_t offset, int64_t n) {
    static const unsigned char zeros[4096] = {};
    while (n > 0) {
        const long k = static_cast<long>(std::min<int64_t>(n, sizeof zeros));
        if (!WriteAt(offset, zeros, k))
            return false;
        offset += k;
        n -= k;
    }
    return true;
}

// data must hold recordLength bytes.
long CL_SlottedFile::AddRecord(const unsigned char* data) {
    if (!ApproveChange())
        return 0;
    long h = 0;
    Slot slot;
    if (FindSlot(slot)) {
        const long candidate = HandleOf(slot.index, slot.slot);
        // The data goes first: until the maps say so, the slot is still free.
        if (!WriteAt(RecordOffset(candidate), data, recordLength))
            IOError("AddRecord", candidate);
        else if (CommitSlot(slot))
            h = candidate;
    }
    NotifyClients();
    return h;
}

// Checks the handle against the current maps first, then reads directly, outside the walk's run.
bool CL_SlottedFile::RetrieveRecord(long handle, unsigned char* buffer) {
    if (!IsValid(handle))
        return false;
    if (!ReadAt(RecordOffset(handle), buffer, recordLength)) {
        IOError("RetrieveRecord: record read failed", handle);
        return false;
    }
    return true;
}

// The walks found the handle in the maps just now, so the record is read without asking them
// again.
bool CL_SlottedFile::ReadRecord(long handle, unsigned char* buffer) {
    if (!ReadAhead(RecordOffset(handle), buffer)) {
        IOError("RetrieveRecord: record read failed", handle);
        return false;
    }
    return true;
}

// Only a record that exists can be overwritten; the write also refreshes any overlapping part of
// the run through WriteAt.
bool CL_SlottedFile::ModifyRecord(long handle, const unsigned char* data) {
    if (!ApproveChange())
        return false;
    if (!IsValid(handle))
        return false;
    if (!WriteAt(RecordOffset(handle), data, recordLength)) {
        IOError("ModifyRecord: record write failed", handle);
        return false;
    }
    NotifyClients();
    return true;
}

// Clears the record's bit and, when the deleted record lies at the file's end, shortens the file.
bool CL_SlottedFile::DeleteRecord(long handle) {
    if (!ApproveChange())
        return false;
    long i, s;
    if (!SplitHandle(handle, i, s) || !IsValid(handle))
        return false;
    if (header == nullptr || !_ReadHeader(*header))
        return false;
    int64_t newSize = -1;
    if (i < kDirect) {
        header->fullMap.Remove(i);
        header->usedMap.Remove(i);
        if (header->usedMap.Size() == 0)
            newSize = HeaderSize() + userHeaderLength;
        else if (const long j = header->usedMap.Largest(); j < i)
            newSize = IndexStart(j) + recordLength;
    } else {
        const int64_t p = IndexStart(i);
        const long size = stream->Size();
        // A block starting at or past the file's end cannot hold the record.
        if (p < 0 || p >= size)
            return false;
        if (!KnowBlock(i)) {
            IOError("DeleteRecord: Level-1 map read failed", 0);
            return false;
        }
        BlockState& block = Block(i);
        const uint32_t word = block.map.words[s / 32] & ~(1u << (s % 32));
        // Floored at zero.
        const long members = block.members > 0 ? block.members - 1 : 0;
        // A block that lost a record has a free place.
        header->fullMap.Remove(i);
        const int64_t e = RecordOffset(handle) + recordLength;
        // Last record gone: the block leaves the used map, and when the record ended the file the
        // whole block, map included, is cut away.
        if (members == 0) {
            header->usedMap.Remove(i);
            if (e >= size)
                newSize = p;
        } else if (e >= size) {
            newSize = e - recordLength;
        }
        // The map on disk changes before the header: a process that dies in between leaves a
        // header the next open reconciles with the maps.
        if (newSize != p && !WriteBlockWord(i, s / 32, word)) {
            IOError("DeleteRecord: block map write failed", handle);
            return false;
        }
        block.map.words[s / 32] = word; // also when the cut took the map away
        block.members = static_cast<int32_t>(members);
        // lowFree moves down so FindFreeSlot sees the freed word.
        if (s / 32 < block.lowFree)
            block.lowFree = static_cast<int32_t>(s / 32);
    }
    header->recordCount -= 1;
    NoteIndexChanged(i);
    // As for additions: the header goes to disk when the used map changed.
    const bool usedChanged = i < kDirect || !header->usedMap.Includes(i);
    if (usedChanged && !_WriteHeader(*header))
        return false;
    // The run may hold bytes the cut removes.
    if (newSize >= 0)
        DropAhead();
    if (newSize >= 0 && !stream->ChangeSize(static_cast<long>(newSize))) {
        IOError("DeleteRecord: ChangeSize failed", 0);
        return false;
    }
    NotifyClients();
    return true;
}

// The user header follows the slotted header; returns the bytes read, 0 when there is none, -1 on
// failure.
long CL_SlottedFile::ReadHeader(unsigned char* buffer) {
    if (userHeaderLength <= 0)
        return 0;
    return ReadCount(HeaderSize(), buffer, userHeaderLength);
}

bool CL_SlottedFile::WriteHeader(const unsigned char* buffer) {
    if (userHeaderLength <= 0)
        return false;
    return WriteAt(HeaderSize(), buffer, userHeaderLength);
}

// Finds the first record at or after (index, slot) going up the used map. slot is the last slot
// already seen in the starting index, -1 meaning none, and becomes -1 for every later index; a
// direct index counts only when entered fresh. Returns 0 when the walk ends and -1 after a map
// read error, both taken as no record by callers.
long CL_SlottedFile::FindFrom(long index, long slot, const char* blockText) {
    for (long i = index; i >= 0 && i < kIndices; i = header->usedMap.Successor(i), slot = -1) {
        // A starting index may no longer be used.
        if (!header->usedMap.Includes(i))
            continue;
        if (i < kDirect) {
            if (slot < 0)
                return HandleOf(i, i);
            continue;
        }
        const long s = BlockSuccessor(i, slot);
        if (s == -2) {
            IOError(blockText, 0);
            return -1;
        }
        if (s >= 0)
            return HandleOf(i, s);
    }
    return 0;
}

long CL_SlottedFile::FirstRecord(unsigned char* buffer) {
    if (header == nullptr || !_ReadHeader(*header)) {
        IOError("FirstRecord: header read", 0);
        return 0;
    }
    // A zero count skips the walk.
    if (header->recordCount <= 0)
        return 0;
    DropAhead(); // a new walk sees the file as it is now
    const long h = FindFrom(header->usedMap.Smallest(), -1, "FirstRecord:  block bitmap read");
    return h > 0 && ReadRecord(h, buffer) ? h : 0;
}

// Continues from handle without validating it: the index and slot are taken as they stand.
long CL_SlottedFile::NextRecord(long handle, unsigned char* buffer) {
    if (header == nullptr || !_ReadHeader(*header)) {
        IOError("NextRecord: header read", 0);
        return 0;
    }
    const long i = (handle >> 16) & 0x3FFF;
    const long s = handle & 0xFFFF;
    const int64_t p = IndexStart(i);
    // Bytes the walk's run holds were in the file when it was read: no need to ask its size.
    if (p < 0 || (p >= aheadAt + aheadLen && p >= stream->Size()))
        return 0;
    long h = 0;
    // A block continues after slot s; a direct index holds one record, so the walk moves to the
    // next used index.
    if (i >= kDirect)
        h = FindFrom(i, s, "_NextRecord:  block bitmap read");
    else
        h = FindFrom(header->usedMap.Successor(i), -1, "_NextRecord:  block bitmap read 2");
    return h > 0 && ReadRecord(h, buffer) ? h : 0;
}

// ---------------------------------------------------------------------------------------------
// The private slotted file

CL_PrivateSlottedFile::CL_PrivateSlottedFile(const char* path, bool report)
    : CL_SlottedFile(nullptr, report) {
    // The file object is owned and deleted by the destructor; failing to open is fatal.
    ownFile = new (std::nothrow) CL_BinaryFile(path, CL_FileRead | CL_FileWrite);
    ownsFile = true;
    Attach(ownFile);
    if (!Open())
        ReportFatal("CL_PrivateSlottedFile constructor: file '%s' is not a slotted file",
                    path ? path : "");
}

CL_PrivateSlottedFile::CL_PrivateSlottedFile(const char* path, long length, short userLength,
                                             bool report)
    : CL_SlottedFile(nullptr, report) {
    ownFile = new (std::nothrow) CL_BinaryFile(path, CL_FileCreate | CL_FileRead | CL_FileWrite);
    ownsFile = true;
    Attach(ownFile);
    // A new file gets its user header zeroed, so reading it returns defined bytes.
    if (Create(length, userLength) && userLength > 0) {
        std::vector<unsigned char> zeros(static_cast<size_t>(userLength), 0);
        WriteHeader(zeros.data());
    }
}

CL_PrivateSlottedFile::CL_PrivateSlottedFile(CL_Stream& s, bool report)
    : CL_SlottedFile(&s, report) {
    if (!Open())
        ReportFatal("CL_PrivateSlottedFile constructor: stream is not a slotted file");
}

CL_PrivateSlottedFile::CL_PrivateSlottedFile(CL_Stream& s, long length, short userLength,
                                             bool report)
    : CL_SlottedFile(&s, report) {
    // The caller's stream is not owned.
    Create(length, userLength);
}

CL_PrivateSlottedFile::~CL_PrivateSlottedFile() {
    // A file that never opened as a slotted file is left as it was.
    if (header != nullptr && opened) {
        // Counts are flushed before the whole header is written, and either failure is reported by
        // the one warning.
        const bool counts = FlushBlockCounts();
        if (!WriteImage(true) || !counts)
            ReportWarning("CL_PrivateSlottedFile destructor: header write failed");
    }
    if (ownsFile)
        delete ownFile;
}

// file is non-null only when the stream is a CL_BinaryFile, which gives positioned reads and
// writes.
void CL_SlottedFile::Attach(CL_Stream* s) {
    stream = s;
    file = dynamic_cast<CL_BinaryFile*>(s);
}

// Reads the stored header bytes, parses them through a byte stream, takes the record and user
// header lengths from them and reconciles the maps with the file; any failure drops the header.
bool CL_PrivateSlottedFile::Open() {
    if (header == nullptr || stream == nullptr)
        return Fail();
    std::vector<unsigned char> bytes(static_cast<size_t>(HeaderSize()));
    if (!ReadAt(0, bytes.data(), HeaderSize()))
        return Fail();
    CL_ByteString stored(bytes.data(), HeaderSize());
    CL_ByteStream in(stored);
    if (!header->ReadFrom(in))
        return Fail();
    recordLength = header->recordLength;
    userHeaderLength = header->userHeaderLength;
    // Lets the destructor write the header back.
    opened = true;
    RebuildImage();
    Reconcile();
    return true;
}

// With the header gone every operation that needs it fails.
bool CL_PrivateSlottedFile::Fail() {
    delete header;
    header = nullptr;
    return false;
}

// Accepts a record length from 1 to kLimit and a non-negative user header length; otherwise the
// header is dropped, after which the object refuses every operation that needs it.
bool CL_PrivateSlottedFile::Create(long length, short userLength) {
    if (header == nullptr || stream == nullptr || length <= 0 || length > kLimit ||
        userLength < 0) {
        Fail();
        IOError("constructor: header write", 0);
        return false;
    }
    header->recordLength = static_cast<int32_t>(length);
    header->userHeaderLength = userLength;
    recordLength = header->recordLength;
    userHeaderLength = userLength;
    opened = true;
    RebuildImage();
    // The header goes to disk at once, so the new file opens as a slotted file from now on.
    if (!_WriteHeader(*header) || !WriteImage(true)) {
        IOError("constructor: header write", 0);
        return false;
    }
    return true;
}

void CL_PrivateSlottedFile::Reconcile() {
    // A map bit whose record would end beyond the end of the file (one cut short, or a damaged
    // header) names no record: the place counts as free, so the count, the walks and IsValid
    // agree on the records the file holds, and a record added there later is whole.
    const long length = stream->Size();
    // An unknown size bounds nothing beyond kLimit.
    const int64_t size = length >= 0 ? length : kLimit;
    int32_t count = 0;
    bool changed = false;
    for (long i = 0; i < kIndices; ++i) {
        bool used = header->usedMap.Includes(i);
        bool full = header->fullMap.Includes(i);
        if (i < kDirect) {
            const int64_t at = IndexStart(i);
            if (used && (at < 0 || at + recordLength > size))
                header->usedMap.Remove(i), used = false, changed = true;
            // A direct index's full bit follows its used bit.
            if (full != used)
                changed = true, used ? header->fullMap.Add(i) : header->fullMap.Remove(i);
            count += used ? 1 : 0;
            continue;
        }
        SlotMap map;
        if (used) {
            const int64_t p = IndexStart(i);
            const int64_t first = p + BlockMapSize();
            // held counts the block's slots whose records fit in the file; example: recordLength
            // 100 and 1050 bytes after the map give held 10.
            Block(i).held = static_cast<int32_t>(
                p < 0 || size < first
                    ? 0
                    : std::min<int64_t>(kBlockSlots, (size - first) / recordLength));
        }
        // An empty or unreadable map, or one whose bits all lie past the file's end, takes the
        // block out of the used map.
        const bool keep = used && ReadSlotMap(i, map) && !map.IsEmpty();
        if (keep)
            LearnBlock(i, std::move(map));
        if (used && !keep)
            header->usedMap.Remove(i), changed = true;
        const int32_t members = keep ? Block(i).members : 0;
        const bool nowFull = members >= kBlockSlots;
        // A block is full exactly when all 65536 slots are taken.
        if (full != nowFull)
            changed = true, nowFull ? header->fullMap.Add(i) : header->fullMap.Remove(i);
        count += members;
    }
    // The count is rebuilt from the maps.
    if (count != header->recordCount) {
        header->recordCount = count;
        changed = true;
    }
    // Written whole, and only when something changed.
    if (changed) {
        RebuildImage();
        WriteImage(true);
    }
}

// The private file's header lives in memory, so reading copies it; asked for the member itself,
// nothing is copied.
bool CL_PrivateSlottedFile::_ReadHeader(CL_SlottedFileHeader& h) {
    if (header == nullptr)
        return false;
    if (&h != header)
        h = *header;
    return true;
}

// Copying a different header rebuilds the image, marking it all dirty; the member itself was
// patched already through NoteIndexChanged, so only its changed span is written.
bool CL_PrivateSlottedFile::_WriteHeader(const CL_SlottedFileHeader& h) {
    if (header == nullptr)
        return false;
    if (&h != header) {
        *header = h;
        RebuildImage();
    }
    return WriteImage(false);
}

// ---------------------------------------------------------------------------------------------
// The iterator

CL_SlottedFileIterator::CL_SlottedFileIterator(CL_SlottedFile& f)
    : usedMap(kIndices), file(&f), header(new (std::nothrow) CL_SlottedFileHeader) {}

// A copy shares the file but starts with an empty used map of its own; the position is not copied.
CL_SlottedFileIterator::CL_SlottedFileIterator(const CL_SlottedFileIterator& it)
    : usedMap(kIndices), file(it.file), header(new (std::nothrow) CL_SlottedFileHeader) {}

CL_SlottedFileIterator::~CL_SlottedFileIterator() {
    delete header;
}

// Snapshots the used map, so the walk ignores indices used later; block maps are copied one at a
// time as the walk reaches them.
void CL_SlottedFileIterator::Reset() {
    if (header == nullptr || !file->_ReadHeader(*header)) {
        file->IOError("Reset: root bitmap read", 0);
        return;
    }
    usedMap = header->usedMap;
    file->DropAhead(); // a new walk sees the file as it is now
    blockMap.words.clear();
    usedNext = 0;
    blockNext = 0;
    current = -1;
}

// Returns the next record's handle and bytes, or 0 at the end or on failure. usedNext and
// blockNext are one past the index and slot last returned, so Successor(x - 1) resumes exactly at
// them.
long CL_SlottedFileIterator::Next(unsigned char* buffer) {
    long s = -1;
    // The current block is continued first.
    if (current >= kDirect && !blockMap.words.empty())
        s = blockMap.Successor(blockNext - 1);
    while (s < 0) {
        const long i = usedMap.Successor(usedNext - 1);
        if (i < 0 || i >= kIndices)
            return 0;
        current = i;
        usedNext = i + 1;
        // A direct index yields its one record; the cleared block map sends the next call on to
        // the next used index.
        if (i < kDirect) {
            blockMap.words.clear();
            s = i;
            break;
        }
        if (!file->CopyBlockMap(i, blockMap)) {
            blockMap.words.clear();
            file->IOError("Next: level-1 map read failed", 0);
            return 0;
        }
        // An empty copied map yields -1, and the loop tries the next index.
        s = blockMap.Smallest();
    }
    if (current >= kDirect)
        blockNext = s + 1;
    const long h = file->HandleOf(current, s);
    const int64_t at = file->RecordOffset(h);
    if (!file->ReadAhead(at, buffer)) {
        file->IOError("Next: record read failed", h);
        return 0;
    }
    return h;
}
