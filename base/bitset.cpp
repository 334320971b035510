/*
 * Implements the bit set over a heap array of wordCount 32-bit words, with count caching the
 * number of set bits; every change keeps the two in step. Changes ask ApproveChange first and call
 * NotifyClients only when something changed. The binary operators go through Combine, which fills
 * a new array sized to the larger operand and hands it to the private constructor that recounts
 * the bits; the compound forms assign that result. The iterator reads the words directly as a
 * friend.
 */
#include "base/bitset.h"

#include <bit>
#include <cstring>
#include <new>

#include "base/bytarray.h"
#include "base/sequence.h"
#include "base/set.h"
#include "base/stream.h"
#include "base/string.h"

namespace {

// Largest word count accepted: the universe 32 * words must stay a signed 32-bit number.
constexpr long MaxWords = 0x7FFFFFFF / 32;

// Ceiling division: n = 32 gives 1 word and n = 33 gives 2; a count over MaxWords gives -1, which
// Reallocate turns into an empty universe.
long WordsFor(long n) {
    long w = n / 32 + (n % 32 != 0 ? 1 : 0);
    return w > MaxWords ? -1 : w;
}

} // namespace

long CL_BitSet::Bits(uint32_t w) {
    return std::popcount(w);
}

// Clears the lowest set bit r times, then answers the index of the lowest one left: w = 22 (bits
// 1, 2, 4) with r = 1 gives 2.
long CL_BitSet::NthBit(uint32_t w, long r) {
    for (long k = 0; k < r; k++)
        w &= w - 1;
    return std::countr_zero(w);
}

// The old words are freed first, so even a failed call leaves an empty universe; the new array is
// zeroed, and count is left for the caller to set.
bool CL_BitSet::Reallocate(long n) {
    delete[] words;
    words = nullptr;
    wordCount = 0;
    if (n <= 0)
        return n == 0;
    words = new (std::nothrow) uint32_t[static_cast<size_t>(n)]();
    if (words == nullptr)
        return false;
    wordCount = static_cast<int32_t>(n);
    return true;
}

// n = 100 gives 4 words, a universe of 128.
CL_BitSet::CL_BitSet(long n) {
    // A negative size would name an enormous universe; it gives an empty one instead.
    if (n > 0)
        Reallocate(WordsFor(n));
}

// Each value goes through Add; low = -5, high = 40, n = 32 gives a universe of 32 holding 0 .. 31.
CL_BitSet::CL_BitSet(long low, long high, long n) {
    Reallocate(n < 0 ? 4 : WordsFor(n));
    for (long i = low < 0 ? 0 : low; i <= high && i < Universe(); i++)
        Add(i);
}

// When the allocation fails the copy stays empty with count 0.
CL_BitSet::CL_BitSet(const CL_BitSet& s) : CL_Object(s) {
    if (Reallocate(s.wordCount)) {
        if (wordCount > 0)
            std::memcpy(words, s.words, sizeof(uint32_t) * static_cast<size_t>(wordCount));
        count = s.count;
    }
}

// A failed read leaves the default empty universe.
CL_BitSet::CL_BitSet(const CL_ByteString& b) {
    CL_ByteStream s(b);
    ReadFrom(s);
}

CL_BitSet::CL_BitSet(long n, uint32_t* w) : words(w), wordCount(static_cast<int32_t>(n)) {
    if (words == nullptr)
        wordCount = 0;
    for (long i = 0; i < wordCount; i++)
        count += static_cast<int32_t>(Bits(words[i]));
}

CL_BitSet::~CL_BitSet() {
    delete[] words;
}

const char* CL_BitSet::ClassName() const {
    return "CL_BitSet";
}

long CL_BitSet::ClassId() const {
    return 21;
}

// Besides the dynamic type, the class identifier must be 21, so a derived class answering another
// identifier compares unequal.
bool CL_BitSet::operator==(const CL_Object& o) const {
    const auto* s = dynamic_cast<const CL_BitSet*>(&o);
    return s != nullptr && o.ClassId() == 21 && *this == *s;
}

CL_BitSet& CL_BitSet::operator=(const CL_Object& o) {
    if (!CheckClass(o, "CL_BitSet::op= (CL_Object&)"))
        return *this;
    const auto* s = dynamic_cast<const CL_BitSet*>(&o);
    if (s != nullptr)
        *this = *s;
    return *this;
}

CL_String CL_BitSet::AsString() const {
    return AsSet().AsString();
}

// Three 32-bit header fields plus 4 bytes per word: the default 4 words give 28.
long CL_BitSet::StorableSize() const {
    return 12 + 4L * wordCount;
}

bool CL_BitSet::ReadFrom(CL_Stream& s) {
    if (!ApproveChange())
        return false;
    if (!ReadAndCheckClassId(s))
        return false;
    int32_t n, c;
    if (!s.ReadInt32(n) || !s.ReadInt32(c))
        return false;
    // Refused before anything is allocated: a word count the rest of the input cannot hold.
    if (n < 0 || n > MaxWords || n > s.Remaining() / 4)
        return false;
    // The words go into a fresh array first, so a stream that ends early leaves the set as it was;
    // by the size check above, 10 remaining bytes allow at most 2 words.
    uint32_t* fresh = n > 0 ? new (std::nothrow) uint32_t[static_cast<size_t>(n)] : nullptr;
    if (n > 0 && fresh == nullptr)
        return false;
    for (long i = 0; i < n; i++) {
        int32_t w;
        if (!s.ReadInt32(w)) {
            delete[] fresh;
            return false;
        }
        fresh[i] = static_cast<uint32_t>(w);
    }
    delete[] words;
    words = fresh;
    wordCount = n;
    // The member count is recomputed from the words: a stored count that disagrees with them
    // would break every query that trusts it.
    count = 0;
    for (long i = 0; i < wordCount; i++)
        count += static_cast<int32_t>(Bits(words[i]));
    (void)c;
    NotifyClients();
    return true;
}

bool CL_BitSet::WriteTo(CL_Stream& s) const {
    if (!s.WriteInt32(21) || !s.WriteInt32(wordCount) || !s.WriteInt32(count))
        return false;
    for (long i = 0; i < wordCount; i++)
        if (!s.WriteInt32(static_cast<int32_t>(words[i])))
            return false;
    return true;
}

// ApproveChange is asked before the range check. i = 37 sets bit 5 of word 1; a value already
// present returns false without notifying.
bool CL_BitSet::Add(long i) {
    if (!ApproveChange())
        return false;
    if (i < 0 || i >= Universe())
        return false;
    uint32_t mask = 1u << (i % 32);
    if (words[i / 32] & mask)
        return false;
    words[i / 32] |= mask;
    count++;
    NotifyClients();
    return true;
}

// A non-member answers -1 with no notification.
long CL_BitSet::Remove(long i) {
    if (!ApproveChange())
        return -1;
    if (!Includes(i))
        return -1;
    words[i / 32] &= ~(1u << (i % 32));
    count--;
    NotifyClients();
    return i;
}

long CL_BitSet::Size() const {
    return count;
}

void CL_BitSet::Clear() {
    if (!ApproveChange())
        return;
    if (wordCount > 0)
        std::memset(words, 0, sizeof(uint32_t) * static_cast<size_t>(wordCount));
    count = 0;
    NotifyClients();
}

// With zero words the count becomes 0, matching the empty universe.
void CL_BitSet::MakeUniversal() {
    if (!ApproveChange())
        return;
    if (wordCount > 0)
        std::memset(words, 0xFF, sizeof(uint32_t) * static_cast<size_t>(wordCount));
    count = static_cast<int32_t>(Universe());
    NotifyClients();
}

// Self-assignment returns without asking for approval. The array is replaced only when the word
// counts differ; if that allocation fails the set is left empty and no clients are notified.
CL_BitSet& CL_BitSet::operator=(const CL_BitSet& s) {
    if (&s == this || !ApproveChange())
        return *this;
    if (wordCount != s.wordCount && !Reallocate(s.wordCount)) {
        count = 0;
        return *this;
    }
    if (wordCount > 0)
        std::memcpy(words, s.words, sizeof(uint32_t) * static_cast<size_t>(wordCount));
    count = s.count;
    NotifyClients();
    return *this;
}

// The result of Combine spans the larger universe, so a 32-value set after += with a 128-value set
// can hold 128 values.
CL_BitSet& CL_BitSet::operator+=(const CL_BitSet& s) {
    return *this = Combine(s, Op::Or);
}
CL_BitSet& CL_BitSet::operator-=(const CL_BitSet& s) {
    return *this = Combine(s, Op::AndNot);
}
CL_BitSet& CL_BitSet::operator*=(const CL_BitSet& s) {
    return *this = Combine(s, Op::And);
}
CL_BitSet& CL_BitSet::operator^=(const CL_BitSet& s) {
    return *this = Combine(s, Op::Xor);
}

// Scans words from the lowest: a first nonzero word 2 of 0x10 gives 64 + 4 = 68.
long CL_BitSet::Smallest() const {
    if (count == 0)
        return -1;
    for (long w = 0; w < wordCount; w++)
        if (words[w] != 0)
            return 32 * w + NthBit(words[w], 0);
    ReportWarning("CL_BitSet::Smallest: internal error");
    return 0;
}

long CL_BitSet::Largest() const {
    if (count == 0)
        return -1;
    for (long w = wordCount - 1; w >= 0; w--) {
        if (words[w] == 0)
            continue;
        for (long b = 31; b >= 0; b--)
            if ((words[w] >> b) & 1u)
                return 32 * w + b;
    }
    ReportWarning("CL_BitSet::Largest: internal error");
    return -1;
}

long CL_BitSet::Successor(long i) const {
    if (count == 0)
        return -1;
    if (i < 0)
        return Smallest();
    if (i / 32 >= wordCount)
        return -1;
    // Bit 31 is handled apart because shifting a 32-bit value by 32 is undefined; otherwise the
    // mask keeps the bits above b, so i = 5 in a word with bits 3, 5 and 9 gives 9.
    long w = i / 32;
    long b = i % 32;
    // The bits above b in word w, then the following words.
    uint32_t rest = b == 31 ? 0 : (words[w] & (~0u << (b + 1)));
    if (rest != 0)
        return 32 * w + NthBit(rest, 0);
    for (w++; w < wordCount; w++)
        if (words[w] != 0)
            return 32 * w + NthBit(words[w], 0);
    return -1;
}

// The lowest set bit of a word's complement is its first gap: a word 0x7 gives 3.
long CL_BitSet::SmallestNonMember() const {
    if (count == 0)
        return 0;
    if (count == Universe())
        return Universe();
    for (long w = 0; w < wordCount; w++)
        if (words[w] != ~0u)
            return 32 * w + NthBit(~words[w], 0);
    return Universe();
}

// Whole words below i are counted, then the mask (1 << b) - 1 keeps the bits under b: i = 35 adds
// bits 0 .. 2 of word 1 to word 0's count.
long CL_BitSet::RankOf(long i) const {
    if (count == 0 || i <= 0)
        return 0;
    if (i >= Universe())
        return count;
    long rank = 0;
    long w = i / 32;
    for (long k = 0; k < w; k++)
        rank += Bits(words[k]);
    long b = i % 32;
    if (b > 0)
        rank += Bits(words[w] & ((1u << b) - 1));
    return rank;
}

// Walks cumulative counts: with words 0x3 and 0x5, k = 2 passes word 0 (2 bits) and lands on rank
// 0 of word 1, giving 32.
long CL_BitSet::ElementAtRank(long k) const {
    if (count == 0)
        return -1;
    if (k < 0)
        k = 0;
    if (k > count - 1)
        k = count - 1;
    long total = 0;
    for (long w = 0; w < wordCount; w++) {
        long bits = Bits(words[w]);
        if (total + bits > k)
            return 32 * w + NthBit(words[w], k - total);
        total += bits;
    }
    return -1;
}

CL_BitSet CL_BitSet::operator+(long i) const {
    CL_BitSet r(*this);
    r.Add(i);
    return r;
}

// Words missing from the shorter operand count as zero, so And clears this set's higher words
// while AndNot keeps them; two empty operands or a failed allocation give an empty set.
CL_BitSet CL_BitSet::Combine(const CL_BitSet& s, Op op) const {
    long n = wordCount > s.wordCount ? wordCount : s.wordCount;
    uint32_t* w = n > 0 ? new (std::nothrow) uint32_t[static_cast<size_t>(n)]() : nullptr;
    if (w == nullptr)
        return CL_BitSet(0L, nullptr);
    if (wordCount > 0)
        std::memcpy(w, words, sizeof(uint32_t) * static_cast<size_t>(wordCount));
    for (long k = 0; k < n; k++) {
        uint32_t other = k < s.wordCount ? s.words[k] : 0;
        switch (op) {
        case Op::Or:
            w[k] |= other;
            break;
        case Op::And:
            w[k] &= other;
            break;
        case Op::AndNot:
            w[k] &= ~other;
            break;
        case Op::Xor:
            w[k] ^= other;
            break;
        }
    }
    return CL_BitSet(n, w);
}

CL_BitSet CL_BitSet::operator+(const CL_BitSet& s) const {
    return Combine(s, Op::Or);
}
CL_BitSet CL_BitSet::operator-(const CL_BitSet& s) const {
    return Combine(s, Op::AndNot);
}
CL_BitSet CL_BitSet::operator*(const CL_BitSet& s) const {
    return Combine(s, Op::And);
}
CL_BitSet CL_BitSet::operator^(const CL_BitSet& s) const {
    return Combine(s, Op::Xor);
}

// A copy that could not allocate its words is answered unchanged; otherwise a universe of 64 with
// 5 members gives 59.
CL_BitSet CL_BitSet::operator~() const {
    CL_BitSet r(*this);
    if (r.wordCount != wordCount)
        return r;
    for (long k = 0; k < r.wordCount; k++)
        r.words[k] = ~r.words[k];
    r.count = static_cast<int32_t>(Universe() - count);
    return r;
}

CL_IntegerSet CL_BitSet::AsSet() const {
    CL_IntegerSet t;
    for (long i = Smallest(); i >= 0; i = Successor(i))
        t.Add(i);
    return t;
}

// Counts are compared first; missing words count as zero, so a 32-value and a 128-value set with
// the same members are equal.
bool CL_BitSet::operator==(const CL_BitSet& s) const {
    if (count != s.count)
        return false;
    long n = wordCount > s.wordCount ? wordCount : s.wordCount;
    for (long k = 0; k < n; k++) {
        uint32_t a = k < wordCount ? words[k] : 0;
        uint32_t b = k < s.wordCount ? s.words[k] : 0;
        if (a != b)
            return false;
    }
    return true;
}

bool CL_BitSet::operator==(const CL_IntegerSet& t) const {
    if (count != t.Size())
        return false;
    for (long i = Smallest(); i >= 0; i = Successor(i))
        if (!t.Includes(i))
            return false;
    return true;
}

// Members of s beyond this universe fail at once; in common words, an OR that leaves this word
// unchanged means s adds no bit, as 0b0011 into 0b1011.
bool CL_BitSet::IncludesAll(const CL_BitSet& s) const {
    if (s.count > count)
        return false;
    for (long k = wordCount; k < s.wordCount; k++)
        if (s.words[k] != 0)
            return false;
    long common = wordCount < s.wordCount ? wordCount : s.wordCount;
    for (long k = 0; k < common; k++)
        if ((words[k] | s.words[k]) != words[k])
            return false;
    return true;
}

// Includes is false outside the universe, so a member of t beyond it fails the test.
bool CL_BitSet::IncludesAll(const CL_IntegerSet& t) const {
    for (long k = 0; k < t.Size(); k++)
        if (!Includes(t.ElementAtRank(k)))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// CL_BitSetIterator

CL_BitSetIterator::CL_BitSetIterator(const CL_BitSet& s) : set(&s) {}

CL_BitSetIterator::~CL_BitSetIterator() = default;

void CL_BitSetIterator::Reset() {
    word = 0;
    bit = 0;
    delivered = 0;
}

// Compares against the set's current size, so changing the set during iteration changes the
// answer.
bool CL_BitSetIterator::More() const {
    return delivered < set->Size();
}

// Answers a reference to the last field, valid until the next call; each scan resumes at the saved
// word and bit.
const long& CL_BitSetIterator::Next() {
    last = -1;
    if (delivered >= set->Size())
        return last;
    for (; word < set->wordCount; word++, bit = 0) {
        uint32_t w = set->words[word];
        for (; bit < 32; bit++) {
            if ((w >> bit) & 1u) {
                last = 32 * word + bit;
                delivered++;
                // The cursor moves past the found bit, carrying into the next word at 32: bit 31
                // of word 0 leaves the cursor at word 1, bit 0.
                if (++bit == 32) {
                    bit = 0;
                    word++;
                }
                return last;
            }
        }
    }
    return last;
}

// ElementAtRank clamps its rank, so a k at or past the size is caught here and puts the cursor
// past the last word; k = 1 in {3, 40} starts at word 1, bit 8.
void CL_BitSetIterator::StartAt(long k) {
    delivered = k < 0 ? 0 : k;
    long e = set->ElementAtRank(delivered);
    if (delivered >= set->Size() || e < 0) {
        word = set->wordCount;
        bit = 0;
        return;
    }
    word = e / 32;
    bit = e % 32;
}
