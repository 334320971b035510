/*
 * Exercises the CL_Map family, sorted key-value maps for long, string and pointer keys and values,
 * with their iterator. It covers insertion without replacement, key order and rank queries, and
 * removal. It also covers clearing versus deleting pointed-to objects, text and stored forms, and
 * reading back damaged or unordered stored data. Changes are counted with kova_test::Watcher, and
 * a randomized run checks the map against a sorted std::vector model.
 */
#include "base/map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "base/bytarray.h"
#include "base/integer.h"
#include "base/stream.h"
#include "base/string.h"
#include "tests/base/watcher.h"

using kova_test::Reports;
using kova_test::Watcher;

namespace {

using B = std::vector<unsigned char>;

// Copies the bytes of a CL_ByteString into a vector so that gtest can compare and print them; an
// empty string skips CopyTo.
B Bytes(const CL_ByteString& s) {
    B v(static_cast<size_t>(s.Size()));
    if (!v.empty())
        s.CopyTo(v.data(), s.Size(), 0);
    return v;
}

// Counts destructions, to see what a map deletes.
struct Counted : CL_Object {
    // Each destruction adds one to the counter it points at, so that counter must outlive the
    // object.
    explicit Counted(int* d) : deaths(d) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};

} // namespace

TEST(Map, AddNeverReplacesAndNotifiesOnlyOnInsertion) {
    CL_Integer p(1), q(2);
    CL_IntPtrMap m;
    Watcher w;
    w.Watch(m);
    EXPECT_TRUE(m.Add(5, &p));
    // A second Add under key 5 returns false, keeps &p rather than replacing it, and makes no
    // notification.
    EXPECT_FALSE(m.Add(5, &q));
    EXPECT_EQ(m[5], &p);
    EXPECT_EQ(w.changes, 1);

    // Looking up a missing key gives the value type's default, here nullptr, and adds nothing, as
    // the size of 1 shows.
    EXPECT_EQ(m[9], nullptr);
    EXPECT_EQ(m.Size(), 1);
    EXPECT_FALSE(m.IncludesKey(9));

    Watcher guard;
    // A refusing guard makes Add fail and leaves the size at 1.
    guard.Guard(m, false);
    EXPECT_FALSE(m.Add(6, &q));
    EXPECT_EQ(m.Size(), 1);
}

TEST(Map, KeyOrderRankAndIteration) {
    CL_IntIntMap m;
    for (long k : {30L, 10L, 20L})
        m.Add(k, k * 10);
    // The iterator walks keys in ascending order whatever the insertion order.
    CL_IntIntMapIterator it(m);
    std::vector<long> keys;
    while (it.More())
        keys.push_back(it.Next().key);
    EXPECT_EQ(keys, (std::vector<long>{10, 20, 30}));
    EXPECT_EQ(it.Next().key, 0); // past the end: a default pair
    // A start key below every stored key places the iterator on the first pair, 10.
    it.StartAt(-4);
    EXPECT_EQ(it.Next().key, 10);

    // RankOf counts the keys smaller than its argument: 10 and 20 are below 25, nothing is below
    // 5, and only 10 is below 20.
    EXPECT_EQ(m.RankOf(25), 2);
    EXPECT_EQ(m.RankOf(5), 0);
    EXPECT_EQ(m.RankOf(20), 1);
    // Out-of-range ranks are clamped: 5 gives the last pair and -1 the first, while an empty map
    // gives a default pair.
    EXPECT_EQ(m.ElementAtRank(5).key, 30);
    EXPECT_EQ(m.ElementAtRank(-1).key, 10);
    CL_IntIntMap empty;
    EXPECT_EQ(empty.ElementAtRank(0).key, 0);

    // Enough pairs for the binary search, inserted in a scrambled order.
    CL_IntIntMap big;
    // 7919 shares no factor with 200, so (i * 7919) % 200 visits each of 0 through 199 once, in a
    // scrambled order.
    for (long i = 0; i < 200; i++)
        big.Add((i * 7919) % 200, i);
    for (long i = 0; i < 200; i++) {
        ASSERT_TRUE(big.IncludesKey(i));
        EXPECT_EQ(big.ElementAtRank(i).key, i);
        EXPECT_EQ(big.RankOf(i), i);
    }
}

TEST(Map, RemoveReturnsACopyOfThePair) {
    CL_IntStringMap m;
    m.Add(10, CL_String("ten"));
    m.Add(20, CL_String("twenty"));
    Watcher w;
    w.Watch(m);
    // Remove hands back the removed pair by value, so its string stays readable after the map
    // drops it.
    CL_IntStringAssoc a = m.Remove(10);
    EXPECT_EQ(a.key, 10);
    EXPECT_STREQ(a.value.Text(), "ten");
    EXPECT_EQ(w.changes, 1);
    EXPECT_FALSE(m.IncludesKey(10));
    // A missing key gives a default pair, key 0 and empty text, and makes no notification.
    CL_IntStringAssoc none = m.Remove(10);
    EXPECT_EQ(none.key, 0);
    EXPECT_STREQ(none.value.Text(), "");
    EXPECT_EQ(w.changes, 1);
}

TEST(Map, ClearLeavesObjectsDestroyContentsDeletesThem) {
    int deaths = 0;
    CL_IntPtrMap m;
    m.Add(1, new Counted(&deaths));
    m.Add(2, nullptr);
    CL_Object* kept = new Counted(&deaths);
    m.Add(3, kept);
    // The copy holds the same pointers, and clearing it deletes none of their objects.
    CL_IntPtrMap copy(m);
    copy.Clear();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(copy.Size(), 0);
    Watcher w;
    w.Watch(m);
    // DestroyContents deletes the two Counted values and empties the map with a single
    // notification; the null value adds no death.
    m.DestroyContents();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(m.Size(), 0);
    EXPECT_EQ(w.changes, 1);

    CL_PtrIntMap byPointer;
    byPointer.Add(new Counted(&deaths), 1);
    // For a pointer-keyed map, DestroyContents deletes the keys.
    byPointer.DestroyContents();
    EXPECT_EQ(deaths, 3);
}

TEST(Map, TextOfPairs) {
    CL_IntIntMap m;
    m.Add(2, 20);
    m.Add(1, 10);
    std::ostringstream out;
    // PrintOn writes one "key --> value" line per pair, in key order.
    m.PrintOn(out);
    EXPECT_EQ(out.str(), "1 --> 10\n2 --> 20\n");

    CL_IntPtrMap p;
    p.Add(3, nullptr);
    EXPECT_STREQ(p.ElementAtRank(0).AsString().Text(), "3 --> 0x0");
    CL_StringPtrMap sp;
    sp.Add(CL_String("k"), nullptr);
    EXPECT_STREQ(sp.ElementAtRank(0).AsString().Text(), "k --> 0x0");

    CL_Integer seven(7);
    CL_IntPtrMap q;
    q.Add(1, &seven);
    std::string text = q.ElementAtRank(0).AsString().Text();
    char address[64];
    // A non-null pointer value prints as its address formatted like "%8lx", then " -> " and the
    // pointed-to object's text, while a null one prints as 0x0.
    std::snprintf(address, sizeof address, "%8lx", reinterpret_cast<unsigned long>(&seven));
    EXPECT_EQ(text, std::string("1 --> ") + address + " -> 7");
}

TEST(Map, StringKeysOrderBytewiseUnsigned) {
    CL_StringIntMap m;
    // Keys compare byte by byte as unsigned values. The empty key sorts first, "B" comes before
    // "b", and the key whose first byte is above 0x7F sorts last.
    m.Add(CL_String("\xE9t\xE9"), 3);
    m.Add(CL_String("b"), 2);
    m.Add(CL_String("B"), 1);
    m.Add(CL_String(""), 0);
    EXPECT_STREQ(m.ElementAtRank(0).key.Text(), "");
    EXPECT_STREQ(m.ElementAtRank(1).key.Text(), "B");
    EXPECT_STREQ(m.ElementAtRank(2).key.Text(), "b");
    EXPECT_EQ(m.ElementAtRank(3).value, 3);
    EXPECT_EQ(m[CL_String("b")], 2);
}

TEST(Map, AssignmentCopiesPairsAndChecksTheClass) {
    Reports reports;
    CL_StringStringMap a, b;
    a.Add(CL_String("x"), CL_String("1"));
    b.Add(CL_String("y"), CL_String("2"));
    b.Add(CL_String("z"), CL_String("3"));
    Watcher w;
    w.Watch(a);
    // Assignment replaces all of a's pairs with copies of b's and makes one notification;
    // assigning a map to itself makes none.
    a = b;
    EXPECT_EQ(a.Size(), 2);
    EXPECT_STREQ(a[CL_String("z")].Text(), "3");
    EXPECT_EQ(w.changes, 1);
    CL_StringStringMap& alias = a;
    a = alias;
    EXPECT_EQ(w.changes, 1);

    CL_IntIntMap other;
    // Through a CL_Object reference, a map of another class is reported and a keeps its two pairs.
    static_cast<CL_Object&>(a) = other;
    EXPECT_EQ(reports.Last(), "CL_Map::op=: Invalid class 'CL_IntIntMap'");
    EXPECT_EQ(a.Size(), 2);

    std::unique_ptr<CL_Object> clone(b.Clone());
    EXPECT_STREQ(clone->ClassName(), "CL_StringStringMap");
    EXPECT_EQ(static_cast<CL_StringStringMap*>(clone.get())->Size(), 2);
    EXPECT_EQ(b.StorableSize(), 12);
}

TEST(Map, StoredForms) {
    CL_IntIntMap ii;
    ii.Add(7, 70);
    CL_ByteString bytes;
    CL_ByteStream s(bytes);
    ASSERT_TRUE(ii.WriteTo(s));
    // The stored form is a four-byte pair count followed by each key and value, here 1, then 7,
    // then 70, each low byte first.
    EXPECT_EQ(Bytes(bytes), (B{1, 0, 0, 0, 7, 0, 0, 0, 70, 0, 0, 0}));

    CL_StringIntMap si;
    si.Add(CL_String("b"), 2);
    si.Add(CL_String("a"), 1);
    CL_ByteString sb;
    CL_ByteStream ss(sb);
    ASSERT_TRUE(si.WriteTo(ss));
    // A string is stored as identifier 6, a length of 2 that counts the terminating zero, and the
    // bytes 'a' and 0. Pairs go out in key order, so "a" precedes "b" though it was added second.
    B expected{2, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0,   0, 'a', 0, 1, 0,
               0, 0, 6, 0, 0, 0, 2, 0, 0, 0, 'b', 0, 2,   0, 0, 0};
    EXPECT_EQ(Bytes(sb), expected);

    CL_StringIntMap back;
    back.Add(CL_String("old"), 9);
    Watcher w;
    w.Watch(back);
    ss.SeekTo(0);
    // Reading replaces the old contents, dropping "old", and notifies once for the whole read.
    ASSERT_TRUE(back.ReadFrom(ss));
    EXPECT_EQ(back.Size(), 2);
    EXPECT_EQ(back[CL_String("a")], 1);
    EXPECT_FALSE(back.IncludesKey(CL_String("old")));
    EXPECT_EQ(w.changes, 1);
}

TEST(Map, BadStoredFormsKeepOnlyWholePairs) {
    struct Case {
        const char* what;
        B bytes;
        long pairs;
    };
    // Each damaged form makes ReadFrom return false with no notification. In these cases the map
    // also ends empty, with its earlier pair under key 100 gone.
    const Case cases[] = {
        {"no count", {1, 0}, 0},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"count beyond the input", {0xFF, 0xFF, 0xFF, 0x0F, 1, 0, 0, 0, 2, 0, 0, 0}, 0},
        {"second pair cut", {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CL_ByteString in(c.bytes.data(), static_cast<long>(c.bytes.size()));
        CL_ByteStream s(static_cast<const CL_ByteString&>(in));
        CL_IntIntMap m;
        m.Add(100, 1);
        Watcher w;
        w.Watch(m);
        EXPECT_FALSE(m.ReadFrom(s));
        EXPECT_EQ(m.Size(), c.pairs);
        EXPECT_EQ(w.changes, 0);
        for (long i = 0; i < m.Size(); i++)
            EXPECT_EQ(m.ElementAtRank(i).key, 1); // usable: no empty slots
    }

    // A string key of another class ends the read after the first pair.
    B secondBad{2, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0,   0, 'a', 0, 1, 0,
                0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 'b', 0, 2,   0, 0, 0};
    CL_ByteString bad(secondBad.data(), static_cast<long>(secondBad.size()));
    CL_ByteStream bs(static_cast<const CL_ByteString&>(bad));
    CL_StringIntMap partial;
    EXPECT_FALSE(partial.ReadFrom(bs));
    // Unlike the integer cases above, the pair read before the bad key stays in the map.
    ASSERT_EQ(partial.Size(), 1);
    EXPECT_EQ(partial[CL_String("a")], 1);

    // Keys stored out of order (pointer keys get new addresses) still find their pairs.
    B unordered{3, 0, 0,  0, 9, 0, 0, 0, 90, 0, 0,  0, 1, 0,
                0, 0, 10, 0, 0, 0, 5, 0, 0,  0, 50, 0, 0, 0};
    // The stored pairs (9, 90), (1, 10) and (5, 50) come back sorted, so rank 0 is key 1 and
    // lookups still find each value.
    CL_ByteString in(unordered.data(), static_cast<long>(unordered.size()));
    CL_ByteStream s(static_cast<const CL_ByteString&>(in));
    CL_IntIntMap m;
    ASSERT_TRUE(m.ReadFrom(s));
    EXPECT_EQ(m[5], 50);
    EXPECT_EQ(m[9], 90);
    EXPECT_EQ(m.ElementAtRank(0).key, 1);
}

TEST(Map, PointerKeysRoundTripThroughTheObjectLayer) {
    CL_Integer one(1), two(2);
    CL_PtrIntMap m;
    m.Add(&one, 10);
    m.Add(&two, 20);
    CL_ByteString bytes;
    CL_ByteStream s(bytes);
    ASSERT_TRUE(m.WriteTo(s));
    s.SeekTo(0);
    CL_PtrIntMap back;
    ASSERT_TRUE(back.ReadFrom(s));
    ASSERT_EQ(back.Size(), 2);
    // Integer keys of one class compare by value, so the pairs come back in value order.
    auto* k0 = static_cast<CL_Integer*>(back.ElementAtRank(0).key);
    auto* k1 = static_cast<CL_Integer*>(back.ElementAtRank(1).key);
    EXPECT_EQ(k0->Value(), 1);
    EXPECT_EQ(back.ElementAtRank(1).value, 20);
    EXPECT_EQ(back[k1], 20);
    // DestroyContents deletes the key objects that the read made; one and two themselves were
    // never put under the map's ownership.
    back.DestroyContents();
}

// Random additions and removals against a sorted model: order, ranks, positional access and
// lookups must agree after every step, across the tree's rebalancing.
TEST(Map, RandomAddsAndRemovesKeepOrderAndRanks) {
    CL_IntIntMap m;
    std::vector<long> model;
    unsigned long state = 12345;
    // A fixed-seed linear congruential generator keeps the run repeatable. Taking high bits modulo
    // 500 keeps keys few enough that additions often meet present keys and removals often find
    // theirs.
    auto next = [&state] {
        state = state * 6364136223846793005UL + 1442695040888963407UL;
        return static_cast<long>((state >> 33) % 500);
    };
    for (int step = 0; step < 4000; step++) {
        long k = next();
        auto at = std::lower_bound(model.begin(), model.end(), k);
        bool present = at != model.end() && *at == k;
        const long rank = at - model.begin(); // the same before and after the step
        // Every third step removes and the others add; Add must return true only for an absent
        // key, and Remove must give key 0 for an absent one.
        if (step % 3 == 2) {
            EXPECT_EQ(m.Remove(k).key, present ? k : 0);
            if (present)
                model.erase(at);
        } else {
            EXPECT_EQ(m.Add(k, -k), !present);
            if (!present)
                model.insert(at, k);
        }
        ASSERT_EQ(m.Size(), static_cast<long>(model.size()));
        // For present and absent keys alike, RankOf equals the number of smaller keys, which is
        // the model's lower_bound position.
        EXPECT_EQ(m.RankOf(k), rank);
    }
    CL_IntIntMapIterator it(m);
    for (long i = 0; i < m.Size(); i++) {
        ASSERT_EQ(m.ElementAtRank(i).key, model[static_cast<size_t>(i)]);
        EXPECT_EQ(m[model[static_cast<size_t>(i)]], -model[static_cast<size_t>(i)]);
        EXPECT_EQ(it.Next().key, model[static_cast<size_t>(i)]);
    }
    EXPECT_FALSE(it.More());
}

// Equal keys can come only from a stored form; they keep their stored order, and the first of
// them is the one found and removed.
TEST(Map, EqualStoredKeysKeepTheirOrder) {
    // The stored pairs are (5, 1), (2, 9), (5, 2) and (5, 3); sorting keeps the three 5s in that
    // order after key 2.
    const B stored{4, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 9, 0,
                   0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0};
    CL_ByteString in(stored.data(), static_cast<long>(stored.size()));
    CL_ByteStream s(static_cast<const CL_ByteString&>(in));
    CL_IntIntMap m;
    ASSERT_TRUE(m.ReadFrom(s));
    std::vector<std::pair<long, long>> pairs;
    for (long i = 0; i < m.Size(); i++)
        pairs.emplace_back(m.ElementAtRank(i).key, m.ElementAtRank(i).value);
    EXPECT_EQ(pairs, (std::vector<std::pair<long, long>>{{2, 9}, {5, 1}, {5, 2}, {5, 3}}));
    EXPECT_EQ(m[5], 1);
    EXPECT_EQ(m.RankOf(5), 1);
    // Add of a key already present fails even among duplicates. Remove takes (5, 1), the first,
    // which leaves (5, 2) as the one found.
    EXPECT_FALSE(m.Add(5, 7));
    EXPECT_EQ(m.Remove(5).value, 1);
    EXPECT_EQ(m[5], 2);

    CL_ByteString out;
    CL_ByteStream w(out);
    ASSERT_TRUE(m.WriteTo(w));
    // The written form has the count 3 and the remaining pairs in their kept order.
    EXPECT_EQ(Bytes(out), (B{3, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 5, 0,
                             0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0}));
}
