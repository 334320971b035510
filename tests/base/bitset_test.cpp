/*
 * Tests CL_BitSet: a universe fixed at construction and rounded to a multiple of 32, and bounds on
 * membership. Also tested: ordered queries with out-of-range arguments, algebra that widens to the
 * larger universe, and comparison with CL_IntegerSet. Assignment, iteration, the 16-byte stored
 * form and rejection of bad stored forms complete the set. Watcher counts change notifications,
 * and Reports captures the texts the class reports.
 */
#include "base/bitset.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/bytarray.h"
#include "base/set.h"
#include "base/stream.h"
#include "base/string.h"
#include "tests/base/watcher.h"

using kova_test::Reports;
using kova_test::Watcher;

namespace {

using B = std::vector<unsigned char>;

// Members outside the universe are dropped silently, because Add refuses them.
CL_BitSet Of(long universe, std::initializer_list<long> members) {
    CL_BitSet s(universe);
    for (long m : members)
        s.Add(m);
    return s;
}

// Gathers the members through the iterator, which yields them in ascending order.
std::vector<long> Members(const CL_BitSet& s) {
    std::vector<long> v;
    CL_BitSetIterator it(s);
    while (it.More())
        v.push_back(it.Next());
    return v;
}

using V = std::vector<long>;

} // namespace

TEST(BitSet, UniverseIsFixed) {
    CL_BitSet s(40);
    // A universe of 40 is rounded up to 64. 32 stays 32, and a negative value gives 0.
    EXPECT_EQ(s.Universe(), 64);
    Watcher w;
    w.Watch(s);
    // Only the first Add changes the set. 64 is outside the universe, -1 is negative, and the
    // second 63 is a duplicate, so changes stays at 1.
    EXPECT_TRUE(s.Add(63));
    EXPECT_FALSE(s.Add(64));
    EXPECT_FALSE(s.Add(-1));
    EXPECT_FALSE(s.Add(63));
    EXPECT_EQ(w.changes, 1);
    // Remove answers the element it removed, or -1 when the element is absent or out of range.
    // Only the removal of 63 notifies.
    EXPECT_EQ(s.Remove(64), -1);
    EXPECT_EQ(s.Remove(5), -1);
    EXPECT_EQ(s.Remove(63), 63);
    EXPECT_EQ(w.changes, 2);
    EXPECT_FALSE(s.Includes(1000));

    EXPECT_EQ(CL_BitSet(-5).Universe(), 0);
    EXPECT_EQ(CL_BitSet(32).Universe(), 32);
    EXPECT_EQ(CL_BitSet(0, 3, -1).Universe(), 128);
    // Low bounds below 0 are clipped, so -3 to 3 gives 0, 1, 2, 3.
    EXPECT_EQ(Members(CL_BitSet(-3, 3, 10)), (V{0, 1, 2, 3}));
}

TEST(BitSet, Queries) {
    CL_BitSet s = Of(64, {3, 40, 41});
    struct Case {
        const char* what;
        long got, expected;
    };
    // With members {3, 40, 41}, Successor of a negative value gives the smallest member, and past
    // the last member it gives -1. RankOf counts members below its argument: 40 has only 3 below
    // it, giving 1. ElementAtRank clamps its rank, so 99 gives 41 and -1 gives 3.
    const Case cases[] = {
        {"Smallest", s.Smallest(), 3},
        {"Largest", s.Largest(), 41},
        {"Successor(3)", s.Successor(3), 40},
        {"Successor(41)", s.Successor(41), -1},
        {"Successor(-5)", s.Successor(-5), 3},
        {"Successor(31)", s.Successor(31), 40},
        {"Successor(63)", s.Successor(63), -1},
        {"Successor(1000)", s.Successor(1000), -1},
        {"RankOf(40)", s.RankOf(40), 1},
        {"RankOf(41)", s.RankOf(41), 2},
        {"RankOf(1000)", s.RankOf(1000), 3},
        {"RankOf(0)", s.RankOf(0), 0},
        {"ElementAtRank(2)", s.ElementAtRank(2), 41},
        {"ElementAtRank(99)", s.ElementAtRank(99), 41},
        {"ElementAtRank(-1)", s.ElementAtRank(-1), 3},
        {"SmallestNonMember", s.SmallestNonMember(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    CL_BitSet empty(64);
    // An empty set answers -1 to every element query, but 0 as its smallest non-member.
    EXPECT_EQ(empty.Smallest(), -1);
    EXPECT_EQ(empty.Largest(), -1);
    EXPECT_EQ(empty.Successor(0), -1);
    EXPECT_EQ(empty.ElementAtRank(0), -1);
    EXPECT_EQ(empty.SmallestNonMember(), 0);

    CL_BitSet low = Of(32, {0, 1, 2, 4});
    // {0, 1, 2, 4} first lacks 3. A universal set has no non-member inside the universe, so the
    // answer equals the universe, 32.
    EXPECT_EQ(low.SmallestNonMember(), 3);
    low.MakeUniversal();
    EXPECT_EQ(low.SmallestNonMember(), 32);
    EXPECT_TRUE(low.IsUniversal());
    EXPECT_EQ(low.Size(), 32);
    EXPECT_EQ(low.Largest(), 31);
    low.Clear();
    EXPECT_EQ(low.Size(), 0);
}

TEST(BitSet, AlgebraTakesTheLargerUniverse) {
    CL_BitSet a = Of(32, {1, 2});
    CL_BitSet b = Of(64, {40, 2});
    // Each result takes the larger universe, 64. The complement stays within universe 32, so
    // removing 0 leaves 31 members. a + 7L adds a single element.
    CL_BitSet u = a + b;
    EXPECT_EQ(u.Universe(), 64);
    EXPECT_EQ(Members(u), (V{1, 2, 40}));
    EXPECT_EQ(Members(a * b), (V{2}));
    EXPECT_EQ(Members(a - b), (V{1}));
    EXPECT_EQ(Members(b - a), (V{40}));
    EXPECT_EQ(Members(a ^ b), (V{1, 40}));
    EXPECT_EQ((~Of(32, {0})).Size(), 31);
    EXPECT_EQ(Members(a + 7L), (V{1, 2, 7}));

    Watcher w;
    w.Watch(a);
    // Compound operators widen a in place: to 64 at +=, then to 96 at ^= with 70. Each of the four
    // notifies once.
    a += b;
    EXPECT_EQ(a.Universe(), 64);
    EXPECT_EQ(Members(a), (V{1, 2, 40}));
    a *= Of(64, {2, 40});
    a -= Of(32, {2});
    a ^= Of(96, {70});
    EXPECT_EQ(Members(a), (V{40, 70}));
    EXPECT_EQ(w.changes, 4);
}

TEST(BitSet, ComparisonsAndIntegerSets) {
    // Equality looks only at members, not at universe size. IncludesAll also works across
    // universes, but {1, 2} in 32 lacks 40.
    EXPECT_TRUE(Of(32, {1, 2}) == Of(96, {1, 2}));
    EXPECT_FALSE(Of(32, {1, 2}) == Of(96, {1, 70}));
    EXPECT_TRUE(Of(64, {1, 2, 40}).IncludesAll(Of(32, {2})));
    EXPECT_FALSE(Of(32, {1, 2}).IncludesAll(Of(64, {2, 40})));
    EXPECT_FALSE(Of(32, {1}).IncludesAll(Of(32, {1, 2})));

    CL_IntegerSet t;
    t.Add(2);
    t.Add(7);
    CL_BitSet s = Of(32, {2, 7});
    EXPECT_TRUE(s == t);
    EXPECT_TRUE(s.IncludesAll(t));
    t.Add(100);
    // 100 lies outside universe 32, so the bit set cannot match the integer set.
    EXPECT_FALSE(s == t);
    EXPECT_FALSE(s.IncludesAll(t));
    EXPECT_STREQ(s.AsString().Text(), "{2, 7}");
    EXPECT_STREQ(CL_BitSet(32).AsString().Text(), "{}");
    EXPECT_EQ(s.AsSet().Size(), 2);

    const CL_Object& o = s;
    CL_BitSet same = Of(64, {2, 7});
    EXPECT_TRUE(o == same);
    // Seen through CL_Object&, a bit set equals another bit set but not the integer set that
    // compared equal directly.
    EXPECT_FALSE(o == t);
}

TEST(BitSet, AssignmentCloneAndClassChecks) {
    Reports reports;
    CL_BitSet a = Of(32, {5});
    CL_BitSet b = Of(128, {100});
    Watcher w;
    w.Watch(a);
    // Assignment takes over b's universe of 128 and notifies once.
    a = b;
    EXPECT_EQ(a.Universe(), 128);
    EXPECT_EQ(Members(a), (V{100}));
    EXPECT_EQ(w.changes, 1);

    // Assigning another class through the base is reported and leaves a as it was. Clone is
    // reported as not implemented and answers nullptr.
    static_cast<CL_Object&>(a) = CL_String("x");
    EXPECT_EQ(reports.Last(), "CL_BitSet::op= (CL_Object&): Invalid class 'CL_String'");
    EXPECT_EQ(a.Clone(), nullptr);
    EXPECT_EQ(reports.Last(), "Class 'CL_BitSet' does not implement method 'Clone'\n");
}

TEST(BitSet, Iteration) {
    CL_BitSet s = Of(64, {5, 33});
    CL_BitSetIterator it(s);
    EXPECT_EQ(it.Next(), 5);
    EXPECT_EQ(it.Next(), 33);
    // Next answers -1 past the last member. StartAt(1) resumes at 33, the member of rank 1, and
    // StartAt(-3) goes back to the first.
    EXPECT_EQ(it.Next(), -1);
    EXPECT_FALSE(it.More());
    it.StartAt(1);
    EXPECT_EQ(it.Next(), 33);
    it.StartAt(-3);
    EXPECT_EQ(it.Next(), 5);
    it.Reset();
    // These members sit on both sides of the 32-bit word boundaries.
    EXPECT_EQ(Members(Of(96, {31, 32, 63, 64, 95})), (V{31, 32, 63, 64, 95}));
}

TEST(BitSet, StoredForm) {
    CL_BitSet s = Of(32, {0, 3});
    // Four little-endian 32-bit fields: class id 21, one word, member count 2, then the word 9,
    // which holds bits 0 and 3.
    EXPECT_EQ(s.StorableSize(), 16);
    CL_ByteString bytes;
    CL_ByteStream out(bytes);
    ASSERT_TRUE(s.WriteTo(out));
    const unsigned char expected[] = {21, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0};
    ASSERT_EQ(bytes.Size(), 16);
    EXPECT_TRUE(bytes == expected);

    // The universe comes back as 32 from the single stored word.
    CL_BitSet back(bytes);
    EXPECT_EQ(back.Universe(), 32);
    EXPECT_EQ(Members(back), (V{0, 3}));

    CL_BitSet other(256);
    Watcher w;
    w.Watch(other);
    CL_ByteStream in(static_cast<const CL_ByteString&>(bytes));
    // Reading replaces a universe of 256 with the stored 32 and notifies once.
    ASSERT_TRUE(other.ReadFrom(in));
    EXPECT_EQ(other.Universe(), 32);
    EXPECT_EQ(w.changes, 1);
}

TEST(BitSet, BadStoredFormsLeaveTheSetAlone) {
    struct Case {
        const char* what;
        B bytes;
    };
    // Each bad form is refused before the set changes. The cases are a wrong class id, counts cut
    // short, a word count too large or negative, and fewer words than stated. Membership, universe
    // and notifications all stay as they were.
    const Case cases[] = {
        {"another class", {5, 0, 0, 0, 1, 0, 0, 0}},
        {"no counts", {21, 0, 0, 0, 1, 0}},
        {"huge word count", {21, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"negative word count", {21, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"words cut", {21, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CL_ByteString in(c.bytes.data(), static_cast<long>(c.bytes.size()));
        CL_ByteStream s(static_cast<const CL_ByteString&>(in));
        CL_BitSet set = Of(64, {9});
        Watcher w;
        w.Watch(set);
        EXPECT_FALSE(set.ReadFrom(s));
        EXPECT_EQ(Members(set), (V{9}));
        EXPECT_EQ(set.Universe(), 64);
        EXPECT_EQ(w.changes, 0);
    }

    // A stored member count that disagrees with the words is not trusted.
    B lying{21, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 0};
    CL_ByteString in(lying.data(), static_cast<long>(lying.size()));
    CL_BitSet set(in);
    // The member count is recomputed from the words. The stored 30 is ignored, and word 1 yields
    // only member 0.
    EXPECT_EQ(set.Size(), 1);
    EXPECT_EQ(Members(set), (V{0}));
}
