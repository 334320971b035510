#ifndef KOVA_BASE_BITSET_H
#define KOVA_BASE_BITSET_H

// A dense set of small non-negative integers over a fixed universe 0 .. u-1, one bit per
// possible member in 32-bit words (member i is bit i mod 32 of word i / 32). The universe never
// grows by itself: values outside it are refused. Stored form: class identifier 21, the word
// count, the member count, then the words, all 32-bit little-endian.

#include <cstdint>

#include "base/object.h"

class CL_ByteString;
class CL_IntegerSet;
class CL_String;

/// A set of small non-negative integers over a fixed universe, one bit per possible member.
class CL_BitSet : public CL_Object {
public:
    /// An empty set over ceil(n / 32) words. A negative n is refused (an empty universe).
    explicit CL_BitSet(long n = 128);
    /// Over ceil(n / 32) words (4 when n is negative), holding max(low, 0) .. high.
    CL_BitSet(long low, long high, long n);
    /// A copy of s's universe and members.
    CL_BitSet(const CL_BitSet& s);
    /// Read from the stored form in b.
    explicit CL_BitSet(const CL_ByteString& b);

    ~CL_BitSet() override;                              // 0
    const char* ClassName() const override;             // 1
    long ClassId() const override;                      // 2
    bool operator==(const CL_Object& o) const override; // 5
    CL_BitSet& operator=(const CL_Object& o) override;  // 13
    CL_String AsString() const override;                // 14
    long StorableSize() const override;                 // 17
    bool ReadFrom(CL_Stream& s) override;               // 18
    bool WriteTo(CL_Stream& s) const override;          // 19
    /// Adds i; false when it is a member already, lies outside the universe or the change was
    /// refused.
    virtual bool Add(long i); // 20
    /// i, or -1 when i was not a member, lies outside the universe or the change was refused.
    virtual long Remove(long i); // 21
    /// The number of members.
    virtual long Size() const; // 22
    /// Removes every member.
    virtual void Clear(); // 23
    /// Makes every value of the universe a member.
    virtual void MakeUniversal(); // 24
    /// Takes s's universe and members.
    virtual CL_BitSet& operator=(const CL_BitSet& s); // 25
    /// Becomes the union with s.
    virtual CL_BitSet& operator+=(const CL_BitSet& s); // 26
    /// Drops the members of s.
    virtual CL_BitSet& operator-=(const CL_BitSet& s); // 27
    /// Becomes the intersection with s.
    virtual CL_BitSet& operator*=(const CL_BitSet& s); // 28
    /// Keeps the values in exactly one of the two sets.
    virtual CL_BitSet& operator^=(const CL_BitSet& s); // 29

    /// Whether i is a member; false outside the universe.
    bool Includes(long i) const {
        return i >= 0 && i < Universe() && ((words[i / 32] >> (i % 32)) & 1u) != 0;
    }
    /// The least member, or -1 when the set is empty.
    long Smallest() const;
    /// The greatest member, or -1 when the set is empty.
    long Largest() const;
    /// The least member above i, or -1 when there is none.
    long Successor(long i) const;
    /// The least value of the universe not in the set; Universe() when it is full.
    long SmallestNonMember() const;
    /// The number of members less than i.
    long RankOf(long i) const;
    /// The member of rank k (clamped to 0 .. Size() - 1), or -1 when the set is empty.
    long ElementAtRank(long k) const;
    /// Whether every value of the universe is a member.
    bool IsUniversal() const { return count == Universe(); }
    /// The number of values the set can hold: 32 per word.
    long Universe() const { return 32L * wordCount; }

    /// A copy with i added.
    CL_BitSet operator+(long i) const;
    /// The union, over the larger of the two universes.
    CL_BitSet operator+(const CL_BitSet& s) const;
    /// The members not in s.
    CL_BitSet operator-(const CL_BitSet& s) const;
    /// The intersection.
    CL_BitSet operator*(const CL_BitSet& s) const;
    /// The members in exactly one of the two sets.
    CL_BitSet operator^(const CL_BitSet& s) const;
    /// The complement within the universe.
    CL_BitSet operator~() const;

    /// The members as an integer set.
    CL_IntegerSet AsSet() const;
    /// Same members (words beyond the shorter universe count as empty).
    bool operator==(const CL_BitSet& s) const;
    /// Same members as t.
    bool operator==(const CL_IntegerSet& t) const;
    /// Whether every member of s is a member.
    bool IncludesAll(const CL_BitSet& s) const;
    /// Whether every member of t is a member.
    bool IncludesAll(const CL_IntegerSet& t) const;

private:
    friend class CL_BitSetIterator;
    enum class Op { Or, And, AndNot, Xor };

    /// Takes ownership of words; count from the words' bits.
    CL_BitSet(long wordCount, uint32_t* words);
    CL_BitSet Combine(const CL_BitSet& s, Op op) const;
    static long Bits(uint32_t w);
    /// Position of the set bit of rank r (0-based) within w, which has more than r bits.
    static long NthBit(uint32_t w, long r);
    /// Replaces the words with a zeroed array of n words; false (word count 0) without memory.
    bool Reallocate(long n);

    uint32_t* words = nullptr;
    int32_t count = 0;
    int32_t wordCount = 0;
};

/// Delivers the members of a bit set in increasing order.
class CL_BitSetIterator : public CL_Object {
public:
    /// An iterator over s, which must outlive it.
    CL_BitSetIterator(const CL_BitSet& s);
    ~CL_BitSetIterator() override;

    /// Starts again at the smallest member.
    virtual void Reset(); // 20
    /// Whether members are left to deliver.
    virtual bool More() const; // 21
    /// The next member, or -1 when none is left.
    virtual const long& Next(); // 22

    /// Positions the iterator so that the next member delivered is the one of rank k.
    void StartAt(long k);

private:
    const CL_BitSet* set;
    long word = 0;
    long delivered = 0;
    long bit = 0;
    long last = -1;
};

#endif
