/*
 * Exercises CL_Sequence and its named forms (string, integer and object sequences) through gtest:
 * storage growth across segments, positional edits checked against a std::vector model, ordered
 * insertion and search, sorting, moving elements between sequences, and the stored byte form read
 * back through CL_ByteStream. Most tests pair each change with Watcher clients bound as change or
 * pre-change clients, so they check how often a sequence notifies and that a refused pre-change
 * leaves it untouched. Warnings go through a hook that the SequenceTest fixture installs in SetUp
 * and restores in TearDown, so each test can compare the exact warning texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/binding.h"
#include "base/bytarray.h"
#include "base/memory.h"
#include "base/sequence.h"
#include "base/set.h"
#include "base/stream.h"
#include "base/string.h"
#include "tests/base/watcher.h"

namespace {

// Set only while a SequenceTest runs; the hook is a plain function with no context argument, so
// this is how it reaches the fixture's vector.
std::vector<std::string>* warnings = nullptr;

// Records the warning when a fixture is active and always returns true, so warnings outside the
// fixture are dropped.
bool RecordWarning(const char* message) {
    if (warnings != nullptr)
        warnings->push_back(message);
    return true;
}

// Counts change notifications; refuses changes when told to.
struct Watcher {
    int hits = 0;
    bool approve = true;
    // Change client: counts the call and always accepts.
    bool Hit() {
        ++hits;
        return true;
    }
    // Pre-change client: counts the call and answers approve, so clearing approve makes every
    // guarded change on the object fail.
    bool Approve() {
        ++hits;
        return approve;
    }
};

// An element whose comparison is counted, to see how much work the sorting does.
class Key : public CL_Object {
public:
    explicit Key(long v) : value(v) {}
    long ClassId() const override { return 9001; }
    short Compare(const CL_Object& o) const override {
        // Static counter, reset by the sort test before each sort; every comparison through any
        // Key adds one.
        ++comparisons;
        // Assumes the other object is a Key too; the tests only ever sort Keys against Keys.
        long w = static_cast<const Key&>(o).value;
        return value < w ? -1 : (value > w ? 1 : 0);
    }
    long value;
    static long comparisons;
};
long Key::comparisons = 0;

// Counts its destructions, to see which objects a sequence deletes.
class Counted : public CL_Object {
public:
    explicit Counted(int* deaths) : deaths(deaths) {}
    // Only bumps the shared counter, so a test can tell how many Counted objects were deleted and
    // by whom.
    ~Counted() override { ++*deaths; }
    int* deaths;
};

class SequenceTest : public ::testing::Test {
protected:
    // Installs RecordWarning and keeps the hook it replaces, which TearDown puts back before
    // clearing warnings.
    void SetUp() override {
        warnings = &seen;
        previous = SetWarningHook(RecordWarning);
    }
    void TearDown() override {
        SetWarningHook(previous);
        warnings = nullptr;
    }
    // Each notified change adds one to watcher.hits.
    void Watch(CL_Object& o) { o.AddClient(CL_Binding0<Watcher>(&watcher, &Watcher::Hit)); }
    // Clears approve before binding, so from here on every guarded change on o is refused;
    // vetoer.hits still counts each request.
    void Veto(CL_Object& o) {
        vetoer.approve = false;
        o.AddPreChangeClient(CL_Binding0<Watcher>(&vetoer, &Watcher::Approve));
    }

    std::vector<std::string> seen;
    CL_ReportHook previous = nullptr;
    Watcher watcher;
    Watcher vetoer;
};

std::vector<long> Values(const CL_Sequence<long>& s) {
    std::vector<long> v;
    // UncheckedItem is called through a non-const view of s.
    CL_Sequence<long>& q = const_cast<CL_Sequence<long>&>(s);
    for (long i = 0; i < s.Length(); i++)
        v.push_back(q.UncheckedItem(i));
    return v;
}

std::vector<std::string> Texts(CL_Sequence<CL_String>& s) {
    std::vector<std::string> v;
    for (long i = 0; i < s.Length(); i++)
        v.push_back(s[i].Text());
    return v;
}

// The addresses of the elements, in address order: a sort that only exchanges slots keeps them.
std::vector<const CL_String*> ElementAddresses(CL_Sequence<CL_String>& s) {
    std::vector<const CL_String*> v;
    for (long i = 0; i < s.Length(); i++)
        v.push_back(&s[i]);
    std::sort(v.begin(), v.end());
    return v;
}

CL_Sequence<long> Make(const std::vector<long>& v) {
    // Copies count elements from the array; an empty vector gives count 0 and an empty sequence.
    return CL_Sequence<long>(v.data(), static_cast<long>(v.size()));
}

// Builds the position set that MoveElements, Extract and Remove take; duplicates collapse in the
// set.
CL_IntegerSet Positions(std::initializer_list<long> list) {
    CL_IntegerSet s;
    for (long p : list)
        s.Add(p);
    return s;
}

TEST_F(SequenceTest, StorageGrowsBySegmentsAndKeepsSlackOnSmallShrinks) {
    // Expected capacities: 8 when empty, 16 after 9 elements, then 8192 + 8 = 8200 once element
    // 8193 opens a second segment whose size is 8.
    CL_Sequence<long> s;
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Capacity(), 8);
    for (long i = 0; i < 9; i++)
        s.Add(i);
    EXPECT_EQ(s.Capacity(), 16);
    for (long i = 9; i < 8193; i++)
        s.Add(i);
    ASSERT_EQ(s.Storage()->SegmentCount(), 2);
    EXPECT_EQ(s.Storage()->SegmentSize(0), 8192);
    EXPECT_EQ(s.Storage()->SegmentSize(1), 8);
    EXPECT_EQ(s.Capacity(), 8200);
    // Every value must survive the step from one segment to two.
    for (long i = 0; i < 8193; i++)
        ASSERT_EQ(s[i], i);

    // Shrinking by less than a segment keeps the storage; by more, the last segment is cut
    // unless it holds at most twice what is needed.
    CL_Sequence<long> big(20000);
    // 20000 elements fill two 8192-slot segments and leave 3616 for the third, which is expected
    // to hold 4096.
    EXPECT_EQ(big.Capacity(), 2 * 8192 + 4096);
    ASSERT_TRUE(big.SetSize(19000));
    EXPECT_EQ(big.Capacity(), 2 * 8192 + 4096);
    ASSERT_TRUE(big.SetSize(12000));
    EXPECT_EQ(big.Capacity(), 2 * 8192);
    ASSERT_TRUE(big.SetSize(100));
    EXPECT_EQ(big.Capacity(), 128);
    // Clear empties the sequence but keeps the 128 slots left by the last SetSize.
    big.Clear();
    EXPECT_EQ(big.Capacity(), 128);
    EXPECT_EQ(big.Length(), 0);
}

TEST_F(SequenceTest, ShiftsAcrossSegmentBoundariesKeepEveryElement) {
    CL_Sequence<long> s;
    // Reference result: every edit on s is mirrored on this vector, and the two must match at the
    // end.
    std::vector<long> model;
    for (long i = 0; i < 20000; i++) {
        s.Add(i);
        model.push_back(i);
    }
    struct Step {
        long at;
        long n;
    };
    // Gaps at the front, just below the first segment end, at the last slot of the second segment
    // and just before the last element, each shifting elements over segment edges.
    for (Step step : {Step{0, 3}, Step{8190, 5}, Step{16383, 1}, Step{19999, 2}}) {
        ASSERT_TRUE(s.OpenGap(step.at, step.n));
        model.insert(model.begin() + step.at, step.n, 0);
    }
    // The second argument is the position to insert after, so the new element lands at index 8192
    // in the model.
    ASSERT_TRUE(s.Insert(-7, 8191));
    model.insert(model.begin() + 8192, -7);
    // Removes the 900 elements just before index 9000, that is indices 8100 through 8999.
    ASSERT_TRUE(s.RemoveBefore(9000, 900));
    model.erase(model.begin() + 8100, model.begin() + 9000);
    // The first slot holds a zero from the first OpenGap, and Remove answers the removed value.
    EXPECT_EQ(s.Remove(0L), 0);
    model.erase(model.begin());
    EXPECT_EQ(Values(s), model);
}

// Add appends in place while the storage stays as it is; every other change may move or cut
// the storage under it, and the next Add must still land after the last element.
TEST_F(SequenceTest, AddAfterOtherChangesAppendsAtTheEnd) {
    CL_Sequence<long> s;
    std::vector<long> model;
    long next = 0;
    auto add = [&](long n) {
        for (long i = 0; i < n; i++, next++) {
            // Add must answer the new element's index, which equals the model's length before the
            // push.
            ASSERT_EQ(s.Add(next), static_cast<long>(model.size()));
            model.push_back(next);
        }
    };
    std::vector<std::vector<long>> held;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Each step changes the sequence in a different way, then 8200 more Adds cross at least one
    // 8192-slot segment edge behind it.
    const Step steps[] = {
        // The storage is replaced, and the count ends where it was. A block of the old last
        // segment's size is held meanwhile, so that the new one cannot take its address.
        {"grow and shrink back",
         [&] {
             s.OpenGap(0, 20000);
             held.emplace_back(128);
             // Net zero change, so the model is left as it is.
             s.RemoveBefore(20000, 20000);
         }},
        {"remove most",
         [&] {
             // Keeps only the first 500 elements.
             s.RemoveBefore(s.Length(), s.Length() - 500);
             model.resize(500);
         }},
        {"open a gap",
         [&] {
             s.OpenGap(0, 9000);
             model.insert(model.begin(), 9000, 0);
         }},
        {"cut",
         [&] {
             // Shrinks to three elements, well below a segment, so the storage is cut before the
             // next Adds.
             s.SetSize(3);
             model.resize(3);
         }},
        {"remove the first",
         [&] {
             s.Remove(0L);
             model.erase(model.begin());
         }},
        {"insert in front",
         [&] {
             s.Insert(-1, -1);
             model.insert(model.begin(), -1);
         }},
        {"clear",
         [&] {
             s.Clear();
             model.clear();
         }},
    };
    add(100);
    for (const Step& step : steps) {
        step.change();
        // The model check after each step catches an Add that writes into a slot beyond the
        // current count.
        add(8200);
        ASSERT_EQ(Values(s), model) << step.what;
    }

    // Emptied without giving storage back: the next Add resizes it as it always did.
    CL_ObjectSequence objects;
    for (long i = 0; i < 20000; i++)
        objects.Add(nullptr);
    // DestroyContents deletes each non-null element, so adding null pointers gives it nothing to
    // delete; it empties the sequence but keeps the 20480 slots.
    objects.DestroyContents();
    EXPECT_EQ(objects.Capacity(), 2 * 8192 + 4096);
    // The first Add after emptying lands at index 0 and brings the storage back to 8 slots.
    EXPECT_EQ(objects.Add(nullptr), 0);
    EXPECT_EQ(objects.Capacity(), 8);
}

// Add takes one of two ways, in place or through a new storage size; each asks the pre-change
// clients once, tells the change clients once and answers the position, across every storage
// step from the first slot to the third segment.
TEST_F(SequenceTest, AddAsksAndTellsClientsOnceOnEitherWay) {
    CL_Sequence<long> longs;
    CL_StringSequence strings;
    // One pre-change counter shared by both sequences, so each loop pass adds two to it.
    Watcher asked;
    longs.AddPreChangeClient(CL_Binding0<Watcher>(&asked, &Watcher::Approve));
    strings.AddPreChangeClient(CL_Binding0<Watcher>(&asked, &Watcher::Approve));
    Watch(longs);
    Watch(strings);
    // 16404 elements: two full segments and 20 more, so the loop passes the first slot, the first
    // growth and both segment edges.
    const long n = 2 * 8192 + 20;
    for (long i = 0; i < n; i++) {
        ASSERT_EQ(longs.Add(i), i);
        ASSERT_EQ(strings.Add(CL_String(i)), i);
        // Two Adds per pass, one per sequence, so after pass i both counters read 2 * (i + 1).
        ASSERT_EQ(watcher.hits, 2 * (i + 1)) << "after Add " << i;
        ASSERT_EQ(asked.hits, 2 * (i + 1)) << "after Add " << i;
    }
    for (long i = 0; i < n; i++) {
        ASSERT_EQ(longs[i], i);
        ASSERT_EQ(strings[i], CL_String(i));
    }

    // A refusal on the way through a new storage size leaves the storage and the count alone.
    asked.approve = false;
    const long capacity = longs.Capacity();
    // A refused Add answers -1 instead of a position.
    EXPECT_EQ(longs.Add(-1), -1);
    EXPECT_EQ(longs.Length(), n);
    EXPECT_EQ(longs.Capacity(), capacity);
    // No change notification was sent for the refused Add.
    EXPECT_EQ(watcher.hits, 2 * n);
}

TEST_F(SequenceTest, CheckedAccessOutsideGivesWarningAndDetachedDummy) {
    // Three default strings, so the valid indices are 0..2.
    CL_StringSequence s(3);
    s[0] = "a";
    struct Case {
        long index;
        const char* message;
    };
    for (Case c : {Case{5, "CL_Sequence::op[]: index 5 out of range 0..2"},
                   Case{-1, "CL_Sequence::op[]: index -1 out of range 0..2"}}) {
        seen.clear();
        // Out-of-range access gives a reference to a dummy string rather than failing.
        CL_String& dummy = s[c.index];
        EXPECT_STREQ(dummy.Text(), "");
        // Writes to the dummy must not reach the sequence and must not log a second warning.
        dummy = "written";
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.message);
        EXPECT_STREQ(s[c.index].Text(), "") << "the dummy is reset on every use";
    }
    // Only the in-range write to s[0] shows; the dummy writes left the sequence as it was.
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"a", "", ""}));
}

TEST_F(SequenceTest, InsertChecksThePositionAndNotifiesOnSuccessOnly) {
    struct Case {
        std::vector<long> before;
        long after;
        bool ok;
        std::vector<long> result;
    };
    // after is the index to insert after: -1 puts the element first, Length() - 1 appends, and 3
    // or -2 on three elements fails and leaves the sequence as it is.
    const Case cases[] = {
        {{}, -1, true, {9}},
        {{1, 2, 3}, -1, true, {9, 1, 2, 3}},
        {{1, 2, 3}, 0, true, {1, 9, 2, 3}},
        {{1, 2, 3}, 2, true, {1, 2, 3, 9}},
        {{1, 2, 3}, 3, false, {1, 2, 3}},
        {{1, 2, 3}, -2, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        CL_Sequence<long> s = Make(c.before);
        Watcher w;
        s.AddClient(CL_Binding0<Watcher>(&w, &Watcher::Hit));
        EXPECT_EQ(s.Insert(9, c.after), c.ok) << c.after;
        EXPECT_EQ(Values(s), c.result) << c.after;
        // Exactly one notification for a successful insertion and none for a refused one.
        EXPECT_EQ(w.hits, c.ok ? 1 : 0) << c.after;
    }
}

TEST_F(SequenceTest, InsertInOrderGoesBeforeEqualElements) {
    struct Case {
        std::vector<long> before;
        long v;
        long position;
    };
    // On unsorted input such as {5, 1, 9} or {1, 9, 2, ...} the expected position is that of the
    // first element not less than v.
    const Case cases[] = {{{1, 2, 4, 5}, 3, 2},
                          {{1, 2}, 9, 2},
                          {{1, 2, 2}, 2, 1},
                          {{}, 4, 0},
                          {{5, 6}, 1, 0},
                          {{5, 1, 9}, 3, 0},
                          {{1, 9, 2, 3, 4, 5, 6, 7, 8}, 3, 1}};
    for (const Case& c : cases) {
        CL_Sequence<long> s = Make(c.before);
        EXPECT_EQ(s.InsertInOrder(c.v), c.position);
        std::vector<long> expected = c.before;
        expected.insert(expected.begin() + c.position, c.v);
        EXPECT_EQ(Values(s), expected);
    }
    // The new element precedes the old equal ones.
    CL_ObjectSequence objects;
    // All three keys compare equal, so only the insertion rule decides where n goes.
    Key a(2), b(2), n(2);
    objects.Add(&a);
    objects.Add(&b);
    EXPECT_EQ(objects.InsertInOrder(&n), 0);
    // Object sequences hold pointers, so the comparison is by address: n itself is now first.
    EXPECT_EQ(objects[0], &n);
}

TEST_F(SequenceTest, LocateFindsFirstEqualOrThePlaceBefore) {
    struct Case {
        std::vector<long> values;
        long v;
        bool found;
        long position;
    };
    const std::vector<long> nine = {1, 2, 4, 4, 4, 7, 8, 9, 10};
    const std::vector<long> five = {1, 3, 3, 5, 9};
    // A hit gives the first equal element (4 in nine is at 2, 3, 4; the answer is 2); a miss gives
    // the index of the last smaller element, or -1 when none is smaller or the sequence is empty.
    const Case cases[] = {
        {nine, 4, true, 2},   {nine, 5, false, 4},  {nine, 0, false, -1}, {nine, 10, true, 8},
        {nine, 11, false, 8}, {nine, 1, true, 0},   {five, 3, true, 1},   {five, 4, false, 2},
        {five, 0, false, -1}, {five, 10, false, 4}, {{}, 3, false, -1},
    };
    for (const Case& c : cases) {
        CL_Sequence<long> s = Make(c.values);
        // Starts at 99 so the test sees that Locate wrote the position in every case.
        long position = 99;
        EXPECT_EQ(s.Locate(c.v, position), c.found) << c.v;
        EXPECT_EQ(position, c.position) << c.v;
    }
}

TEST_F(SequenceTest, SortReportsReorderingAndNotifiesOnlyThen) {
    CL_Sequence<long> sorted = Make({1, 2, 2, 3});
    Watch(sorted);
    // Already sorted input answers false and sends no notification.
    EXPECT_FALSE(sorted.Sort(0, 4));
    EXPECT_EQ(watcher.hits, 0);

    CL_Sequence<long> s = Make({3, 1, 2});
    Watcher w;
    s.AddClient(CL_Binding0<Watcher>(&w, &Watcher::Hit));
    EXPECT_TRUE(s.Sort(0, 3));
    EXPECT_EQ(w.hits, 1);
    EXPECT_EQ(Values(s), (std::vector<long>{1, 2, 3}));

    // A part of the sequence, cut at the last element; a start outside fails.
    CL_Sequence<long> part = Make({9, 5, 4, 3, 0});
    // The count of 100 from index 1 is cut at the last element, so indices 1..4 are sorted and 9
    // stays first.
    EXPECT_TRUE(part.Sort(1, 100));
    EXPECT_EQ(Values(part), (std::vector<long>{9, 0, 3, 4, 5}));
    EXPECT_TRUE(part.Sort(0, 2));
    EXPECT_EQ(Values(part), (std::vector<long>{0, 9, 3, 4, 5}));
    // Start 5 on five elements, a negative start and a zero count all answer false.
    EXPECT_FALSE(part.Sort(5, 1));
    EXPECT_FALSE(part.Sort(-1, 3));
    EXPECT_FALSE(part.Sort(2, 0));
    // The 9 at index 1 leaves the whole sequence unsorted after the partial sorts.
    EXPECT_TRUE(part.IsSorted() == false);
}

TEST_F(SequenceTest, SortExchangesSlotsWithoutCopyingElements) {
    CL_StringSequence s;
    const char* words[] = {"pear", "apple", "fig", "kiwi", "banana", "apple", "date"};
    for (const char* w : words)
        s.Add(w);
    const std::vector<const CL_String*> before = ElementAddresses(s);
    // The seven words include two equal ones, so the sort must also cope with ties.
    ASSERT_TRUE(s.Sort(0, s.Length()));
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"apple", "apple", "banana", "date", "fig", "kiwi",
                                                  "pear"}));
    // Same set of addresses means the element objects stayed where they were and only the slots
    // pointing at them changed places.
    EXPECT_EQ(ElementAddresses(s), before);
}

// Inputs that make a quicksort with a fixed pivot position quadratic.
std::vector<long> Pattern(const std::string& kind, long n) {
    std::vector<long> v(n);
    // Fixed seed, so each shape gives the same values on every run.
    std::mt19937 random(42);
    for (long i = 0; i < n; i++) {
        if (kind == "random")
            v[i] = static_cast<long>(random() % 1000000);
        else if (kind == "reverse")
            v[i] = n - i;
        else if (kind == "organ pipe")
            v[i] = i < n / 2 ? i : n - i;
        else if (kind == "few distinct")
            v[i] = static_cast<long>(random() % 4);
        else if (kind == "all equal")
            v[i] = 7;
        else if (kind == "sawtooth")
            v[i] = i % 97;
        else if (kind == "sorted but last")
            v[i] = i == n - 1 ? -1 : i;
    }
    return v;
}

TEST_F(SequenceTest, SortStaysNearNLogNOnEveryInputShape) {
    const long n = 20000;
    for (const char* kind : {"random", "reverse", "organ pipe", "few distinct", "all equal",
                             "sawtooth", "sorted but last"}) {
        std::vector<long> values = Pattern(kind, n);
        std::vector<Key*> keys;
        CL_ObjectSequence s;
        for (long v : values) {
            // Keys are heap objects because the object sequence holds pointers; DestroyContents
            // deletes them at the end of each shape.
            keys.push_back(new Key(v));
            s.Add(keys.back());
        }
        Key::comparisons = 0;
        bool moved = s.Sort(0, n);
        // Sort must answer true exactly when the input was out of order; only for all equal is it
        // already sorted.
        EXPECT_EQ(moved, !std::is_sorted(values.begin(), values.end())) << kind;
        // With n = 20000, log2 truncates to 14, so the limit is 4 * 20000 * 14 = 1,120,000
        // comparisons.
        EXPECT_LT(Key::comparisons, 4 * n * static_cast<long>(std::log2(n))) << kind;
        std::sort(values.begin(), values.end());
        for (long i = 0; i < n; i++)
            ASSERT_EQ(static_cast<Key*>(s[i])->value, values[i]) << kind << " at " << i;
        s.DestroyContents();
    }
}

TEST_F(SequenceTest, SortMatchesStandardSortOnLongs) {
    // Sizes on each side of 16 and 128, and past the 8192-slot segment, with four input shapes
    // each.
    for (long n : {2L, 15L, 17L, 129L, 1000L, 8193L, 30000L}) {
        for (const char* kind : {"random", "reverse", "organ pipe", "few distinct"}) {
            std::vector<long> values = Pattern(kind, n);
            CL_Sequence<long> s = Make(values);
            // The return value is not checked here; only the resulting order is compared with
            // std::sort.
            s.Sort(0, n);
            std::sort(values.begin(), values.end());
            ASSERT_EQ(Values(s), values) << kind << " " << n;
        }
    }
}

// Strings sort through a table of their first bytes: texts that differ only past those bytes,
// at their very edge, by length, by a control byte or by a byte above 0x7F still come out in
// bytewise order, every string object kept (only slots move), over part of a sequence too.
TEST_F(SequenceTest, StringSortMatchesBytewiseOrderAcrossTheKeyEdges) {
    // Includes bytes at or above 0x80, which must order after the ASCII letters under an unsigned
    // compare.
    std::vector<std::string> texts = {"",     "a",     "a\x01", "a\x01b", "ab",
                                      "\xff", "\x80z", "Zebra", "zebra"};
    const std::string stem = "0123456789abcdef"; // 16 bytes: the whole key
    // Each tail is appended to stems of 7, 8, 15, 16 and 32 bytes, so texts that agree up to and
    // past those lengths end differently.
    for (const char* tail : {"", "0", "1", "10", "\xff", "\x01"}) {
        texts.push_back(stem.substr(0, 7) + tail); // around the first word's edge
        texts.push_back(stem.substr(0, 8) + tail);
        texts.push_back(stem.substr(0, 15) + tail); // around the key's end
        texts.push_back(stem + tail);
        texts.push_back(stem + stem + tail); // ties on the key, decided far behind it
    }
    std::mt19937 random(7);
    for (int k = 0; k < 200; k++) { // duplicates and random bytes
        // Random length below 20, each byte chosen from a four-entry set; every text is pushed
        // twice so ties are common.
        std::string t(random() % 20, 'a');
        for (char& c : t)
            c = static_cast<char>("ab\x01\xfe"[random() % 4]);
        texts.push_back(t);
        texts.push_back(t);
    }
    std::shuffle(texts.begin(), texts.end(), random);
    // Reference order: lexicographic by unsigned byte, with a shorter prefix first.
    const auto bytewise = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
    };
    const auto textsOf = [](CL_StringSequence& seq) {
        std::vector<std::string> out;
        for (long i = 0; i < seq.Length(); i++)
            out.emplace_back(seq[i].Text(), static_cast<size_t>(seq[i].Length()));
        return out;
    };
    struct Case {
        const char* name;
        long start, n;
    };
    const long all = static_cast<long>(texts.size());
    // The part case sorts from index 5 and leaves the first 5 and last 35 texts in place.
    for (const Case& c : {Case{"whole", 0, all}, Case{"part", 5, all - 40}}) {
        SCOPED_TRACE(c.name);
        CL_StringSequence s;
        for (const std::string& t : texts)
            s.Add(CL_String(t.data(), static_cast<long>(t.size())));
        const std::vector<const CL_String*> before = ElementAddresses(s);
        EXPECT_TRUE(s.Sort(c.start, c.n));
        std::vector<std::string> expected = texts;
        std::sort(expected.begin() + c.start, expected.begin() + c.start + c.n, bytewise);
        EXPECT_EQ(textsOf(s), expected);
        EXPECT_EQ(ElementAddresses(s), before);
        // A second sort of the same range finds nothing to move and answers false.
        EXPECT_FALSE(s.Sort(c.start, c.n)) << "sorted already";
    }
}

TEST_F(SequenceTest, RemovalReturnsTheElementOrTheDefault) {
    CL_StringSequence s;
    for (const char* w : {"a", "b", "c", "d"})
        s.Add(w);
    Watch(s);
    // The long literal picks the single-position Remove rather than the one taking a position set.
    EXPECT_STREQ(s.Remove(1L).Text(), "b");
    EXPECT_STREQ(s.RemoveFirst().Text(), "a");
    EXPECT_STREQ(s.RemoveLast().Text(), "d");
    EXPECT_EQ(watcher.hits, 3);
    // Out of range: the default string comes back and no notification is sent.
    EXPECT_STREQ(s.Remove(5L).Text(), "");
    EXPECT_STREQ(s.Remove(-1L).Text(), "");
    EXPECT_STREQ(s.RemoveFirst().Text(), "c");
    // On an empty sequence both ends answer the default string without notifying, so the count
    // stays at 4 successful removals.
    EXPECT_STREQ(s.RemoveFirst().Text(), "");
    EXPECT_STREQ(s.RemoveLast().Text(), "");
    EXPECT_EQ(watcher.hits, 4);
}

TEST_F(SequenceTest, RemoveBeforeAndOpenGapRejectBadRanges) {
    struct Case {
        long end;
        long n;
        bool ok;
        std::vector<long> result;
    };
    // end is the index just past the removed run and n its length: {3, 2} removes indices 1 and 2.
    // A zero count is allowed at a valid end, but end 0, an end past the length, n above end and
    // negative values all fail.
    const Case removals[] = {
        {3, 2, true, {1, 4}},         {4, 4, true, {}},
        {3, 0, true, {1, 2, 3, 4}},   {0, 0, false, {1, 2, 3, 4}},
        {5, 1, false, {1, 2, 3, 4}},  {2, 3, false, {1, 2, 3, 4}},
        {3, -1, false, {1, 2, 3, 4}}, {-1, 1, false, {1, 2, 3, 4}},
    };
    for (const Case& c : removals) {
        CL_Sequence<long> s = Make({1, 2, 3, 4});
        EXPECT_EQ(s.RemoveBefore(c.end, c.n), c.ok) << c.end << "," << c.n;
        EXPECT_EQ(Values(s), c.result) << c.end << "," << c.n;
    }
    // A gap may open at any index up to the length, {2, 1} appending one slot; positions past the
    // end and negative or overflowing counts fail.
    const Case gaps[] = {
        {0, 2, true, {0, 0, 1, 2}},   {2, 1, true, {1, 2, 0}}, {1, 0, true, {1, 2}},
        {3, 1, false, {1, 2}},        {-1, 1, false, {1, 2}},  {1, -5, false, {1, 2}},
        {1, LONG_MAX, false, {1, 2}},
    };
    for (const Case& c : gaps) {
        CL_Sequence<long> s = Make({1, 2});
        EXPECT_EQ(s.OpenGap(c.end, c.n), c.ok) << c.end << "," << c.n;
        EXPECT_EQ(Values(s), c.result) << c.end << "," << c.n;
    }
}

TEST_F(SequenceTest, SetSizeNotifiesOnlyWhenTheSizeChanges) {
    CL_StringSequence s(2);
    Watch(s);
    // Same size: success but no notification.
    EXPECT_TRUE(s.SetSize(2));
    EXPECT_EQ(watcher.hits, 0);
    EXPECT_TRUE(s.SetSize(4));
    EXPECT_EQ(s.Length(), 4);
    // Growth fills the new slots with default strings.
    EXPECT_STREQ(s[3].Text(), "");
    EXPECT_TRUE(s.SetSize(1));
    EXPECT_EQ(watcher.hits, 2);
    EXPECT_FALSE(s.SetSize(-1));
    // Negative and overflowing sizes fail, keep the length and send nothing.
    EXPECT_FALSE(s.SetSize(LONG_MAX));
    EXPECT_EQ(s.Length(), 1);
    EXPECT_EQ(watcher.hits, 2);
}

TEST_F(SequenceTest, MoveElementsTakesPositionsInsideOnly) {
    CL_StringSequence s, target;
    for (const char* w : {"a", "b", "c", "d", "e", "f"})
        s.Add(w);
    target.Add("x");
    const CL_String* moved = &s[1];
    Watcher other;
    Watch(s);
    target.AddClient(CL_Binding0<Watcher>(&other, &Watcher::Hit));
    // Positions 7 and -2 lie outside and are skipped; the two valid elements go to the end of
    // target in position order, and the answer is the count moved.
    EXPECT_EQ(s.MoveElements(Positions({1, 5, 7, -2}), target), 2);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"a", "c", "d", "e"}));
    EXPECT_EQ(Texts(target), (std::vector<std::string>{"x", "b", "f"}));
    EXPECT_EQ(&target[1], moved) << "elements change owner, they are not copied";
    // One notification for each sequence, whatever the number of elements moved.
    EXPECT_EQ(watcher.hits, 1);
    EXPECT_EQ(other.hits, 1);

    // Nothing valid to move: answers 0 and sends no notification.
    EXPECT_EQ(s.MoveElements(Positions({9, 10}), target), 0);
    EXPECT_EQ(watcher.hits, 1);

    // Extract returns a new sequence of the elements at the given positions and removes them from
    // s.
    CL_Sequence<CL_String> taken = s.Extract(Positions({0, 3}));
    EXPECT_EQ(Texts(taken), (std::vector<std::string>{"a", "e"}));
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"c", "d"}));
    s.Remove(Positions({0}));
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"d"}));

    // Moving to the end of the same sequence.
    CL_Sequence<long> self = Make({0, 1, 2, 3});
    // Moving within one sequence takes out positions 0 and 2 and appends them, giving {1, 3, 0,
    // 2}.
    EXPECT_EQ(self.MoveElements(Positions({0, 2}), self), 2);
    EXPECT_EQ(Values(self), (std::vector<long>{1, 3, 0, 2}));
}

TEST_F(SequenceTest, AssignmentAndAppendCopyAndNotify) {
    CL_StringSequence a, b;
    a.Add("one");
    b.Add("two");
    b.Add("three");
    Watch(a);
    // Assignment copies the elements: the texts match but the element objects are distinct.
    a = b;
    EXPECT_EQ(Texts(a), Texts(b));
    EXPECT_NE(&a[0], &b[0]);
    CL_StringSequence& alias = a;
    // Self-assignment is not counted as a change, so hits stays at 1.
    a = alias;
    EXPECT_EQ(watcher.hits, 1);
    // Appending a sequence to itself doubles it from the two elements it held before the call.
    a += a;
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"two", "three", "two", "three"}));
    a += CL_StringSequence();
    // Appending an empty sequence still notifies, taking hits from 2 to 3.
    EXPECT_EQ(watcher.hits, 3);

    // Assignment from any object checks the class, and the element type with it.
    CL_Sequence<long> longs = Make({1, 2});
    CL_Sequence<CL_String> strings;
    strings.Add("s");
    seen.clear();
    // The source has the same class name but a different element type; it is refused with a
    // warning and longs is kept.
    longs = static_cast<const CL_Object&>(strings);
    longs = static_cast<const CL_Object&>(CL_String("x"));
    EXPECT_EQ(Values(longs), (std::vector<long>{1, 2}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "CL_Sequence::op=: Invalid class 'CL_Sequence'");
    EXPECT_EQ(seen[1], "CL_Sequence::op=: Invalid class 'CL_String'");
    CL_Sequence<long> other = Make({7});
    // A sequence of the same element type passes the check and replaces the contents.
    longs = static_cast<const CL_Object&>(other);
    EXPECT_EQ(Values(longs), (std::vector<long>{7}));
}

TEST_F(SequenceTest, RefusedChangeLeavesTheSequenceAlone) {
    CL_StringSequence s;
    s.Add("keep");
    Veto(s);
    Watch(s);
    // A source of three elements, so a successful assignment, append or move would show in the
    // result.
    CL_StringSequence other(3);
    EXPECT_FALSE(s.Insert("x", -1));
    EXPECT_EQ(s.Add("x"), -1);
    EXPECT_EQ(s.InsertInOrder("x"), -1);
    EXPECT_STREQ(s.Remove(0L).Text(), "");
    EXPECT_FALSE(s.SetSize(3));
    EXPECT_FALSE(s.OpenGap(0, 1));
    EXPECT_FALSE(s.RemoveBefore(1, 1));
    // Assignment, append and Clear give no answer, so only the final contents show that they did
    // nothing.
    s = other;
    s += other;
    s.Clear();
    EXPECT_EQ(s.MoveElements(Positions({0}), other), 0);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(watcher.hits, 0);
    // Proves the pre-change client was really asked.
    EXPECT_GT(vetoer.hits, 0);
}

TEST_F(SequenceTest, NamedSequencesKeepTheirIdentity) {
    CL_StringSequence strings(2);
    CL_IntegerSequence integers(3);
    CL_ObjectSequence objects(1);
    struct Case {
        CL_Object* object;
        const char* name;
        long id;
        const char* cloneName;
    };
    const Case cases[] = {
        {&strings, "CL_StringSequence", 25, "CL_Sequence"},
        {&integers, "CL_IntegerSequence", 23, "CL_IntegerSequence"},
        {&objects, "CL_ObjectSequence", 24, "CL_Sequence"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.object->ClassName(), c.name);
        EXPECT_EQ(c.object->ClassId(), c.id);
        CL_Object* clone = c.object->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_STREQ(clone->ClassName(), c.cloneName);
        // Clones of the string and object sequences come back as plain CL_Sequence with id 22; the
        // integer sequence clone keeps its own name and id.
        EXPECT_EQ(clone->ClassId(), std::string(c.cloneName) == "CL_Sequence" ? 22 : c.id);
        delete clone;
    }
    // 20 bytes: a four-byte class identifier, a four-byte count and four bytes for each of the
    // three elements.
    EXPECT_EQ(integers.StorableSize(), 20);
    EXPECT_EQ(Values(integers), (std::vector<long>{0, 0, 0}));
    EXPECT_EQ(objects[0], nullptr);
}

TEST_F(SequenceTest, StringSequenceFromCStrings) {
    const char* words[] = {"a", "bc", nullptr, "z"};
    // A count of -1 reads strings until the first null pointer, so "z" is not reached.
    CL_StringSequence upToNull(words, -1);
    EXPECT_EQ(Texts(upToNull), (std::vector<std::string>{"a", "bc"}));
    CL_StringSequence counted(words, 2);
    EXPECT_EQ(Texts(counted), (std::vector<std::string>{"a", "bc"}));
    CL_StringSequence copy(counted);
    EXPECT_EQ(Texts(copy), Texts(counted));
    // Copy construction keeps the named class, unlike Clone in the identity test.
    EXPECT_STREQ(copy.ClassName(), "CL_StringSequence");

    const long numbers[] = {4, 5, 6};
    CL_IntegerSequence integers(numbers, 3);
    EXPECT_EQ(Values(integers), (std::vector<long>{4, 5, 6}));
}

TEST_F(SequenceTest, DestroyContentsDeletesThePointedObjects) {
    int deaths = 0;
    CL_ObjectSequence s;
    s.Add(new Counted(&deaths));
    // A null slot is skipped by DestroyContents, so only two objects die.
    s.Add(nullptr);
    s.Add(new Counted(&deaths));
    Watch(s);
    s.DestroyContents();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(s.Length(), 0);
    // DestroyContents deletes, empties and notifies once.
    EXPECT_EQ(watcher.hits, 1);

    // Without DestroyContents the objects are not the sequence's.
    Counted kept(&deaths);
    {
        CL_ObjectSequence borrowed;
        // The sequence ends with the scope, and kept must not be deleted by it.
        borrowed.Add(&kept);
    }
    EXPECT_EQ(deaths, 2);
}

TEST_F(SequenceTest, SizesBeyondTheStorageFailCleanly) {
    // A size the storage cannot hold leaves an empty sequence with no storage at all.
    CL_Sequence<long> huge(LONG_MAX);
    EXPECT_EQ(huge.Length(), 0);
    EXPECT_EQ(huge.Storage(), nullptr);
    EXPECT_EQ(huge.Add(1), -1);
    EXPECT_FALSE(huge.SetSize(3));
    // Indexing a sequence without storage gives the zero dummy and, unlike an out-of-range index,
    // logs no warning.
    EXPECT_EQ(huge[0], 0);
    long position = 5;
    EXPECT_FALSE(huge.Locate(1, position));
    // Locate fails without writing the position.
    EXPECT_EQ(position, 5);
    EXPECT_TRUE(seen.empty()) << "a sequence without storage answers with the dummy quietly";

    CL_Sequence<long> s = Make({1, 2});
    // A gap of MaxSlots on top of two elements exceeds the storage limit and fails without change.
    EXPECT_FALSE(s.OpenGap(1, CL_SegmentedArray::MaxSlots));
    EXPECT_EQ(Values(s), (std::vector<long>{1, 2}));
    // A range set from 0 to LONG_MAX is too large to build and comes out empty.
    EXPECT_EQ(CL_IntegerSet(0, LONG_MAX).Size(), 0);
}

TEST_F(SequenceTest, SortRangeOutsideTheElementsIsCut) {
    CL_Sequence<long> s = Make({5, 4, 3});
    // Both ends lie outside the three elements and are cut to them, so the whole sequence is
    // sorted.
    EXPECT_TRUE(s.SortRange(-10, 100));
    EXPECT_EQ(Values(s), (std::vector<long>{3, 4, 5}));
    // After the first call the sequence is sorted, and this call answers false.
    EXPECT_FALSE(s.SortRange(2, 1));
}

// ---------------------------------------------------------------------------------------------
// Stored form

using Bytes = std::vector<unsigned char>;

// Writes o into a fresh byte string through a stream and returns the bytes; a failed write fails
// the calling test.
Bytes Stored(const CL_Object& o) {
    CL_ByteString out;
    CL_ByteStream s(out);
    EXPECT_TRUE(o.WriteTo(s));
    return Bytes(out.Data(), out.Data() + out.Size());
}

// Copies the bytes into a byte string that a CL_ByteStream can read.
CL_ByteString Input(const Bytes& b) {
    return CL_ByteString(b.data(), static_cast<long>(b.size()));
}

std::vector<std::string> Strings(CL_Sequence<CL_String>& s) {
    std::vector<std::string> v;
    for (long i = 0; i < s.Length(); i++)
        v.push_back(s[i].Text());
    return v;
}

TEST(SequenceStoredForm, ExactBytes) {
    const char* texts[] = {"a", "bc"};
    CL_StringSequence strings(texts, 2);
    // The whole stored form, compared byte for byte.
    const Bytes stringBytes = {25, 0,   0, 0, 2, 0, 0, 0, 6, 0, 0, 0,   2,   0, 0,
                               0,  'a', 0, 6, 0, 0, 0, 3, 0, 0, 0, 'b', 'c', 0};
    EXPECT_EQ(Stored(strings), stringBytes);
    // StorableSize must equal the stored length, so the size computation and the writer agree.
    EXPECT_EQ(strings.StorableSize(), static_cast<long>(stringBytes.size()));

    const long values[] = {1, -2, 70000};
    CL_IntegerSequence integers(values, 3);
    const Bytes integerBytes = {23, 0, 0,    0,    3,    0,    0,    0,    1,    0,
                                0,  0, 0xFE, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00};
    EXPECT_EQ(Stored(integers), integerBytes);
    EXPECT_EQ(integers.StorableSize(), 20);

    CL_Sequence<long> plain;
    // An empty sequence stores its class identifier and a zero count, eight bytes in all.
    EXPECT_EQ(Stored(plain), (Bytes{22, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(SequenceStoredForm, RoundTripsReplaceWhateverWasThere) {
    // Targets shorter and longer than the stored sequence, and an empty one.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"x"}, {"", "one", "two words", "three"}, std::vector<std::string>(40, "many")};
    for (const auto& stored : cases) {
        // Targets already holding 0, 2 or 50 default strings must end with exactly the stored
        // elements.
        for (long before : {0L, 2L, 50L}) {
            SCOPED_TRACE(std::to_string(stored.size()) + " into " + std::to_string(before));
            CL_StringSequence source;
            for (const auto& text : stored)
                source.Add(CL_String(text.c_str()));
            CL_ByteString bytes(Input(Stored(source)));
            CL_ByteStream in(static_cast<const CL_ByteString&>(bytes));
            CL_StringSequence target(before);
            kova_test::Watcher w;
            w.Watch(target);
            w.Guard(target, true);
            // One approval and one change per read, whatever the target held before.
            ASSERT_TRUE(target.ReadFrom(in));
            EXPECT_EQ(Strings(target), stored);
            EXPECT_EQ(in.Remaining(), 0);
            EXPECT_EQ(w.approvals, 1);
            EXPECT_EQ(w.changes, 1);
        }
    }

    // The 32-bit extremes, read into a target of seven elements that must shrink to four.
    const long values[] = {-2147483647L - 1, -1, 0, 2147483647L};
    CL_IntegerSequence integers(values, 4);
    CL_ByteString bytes(Input(Stored(integers)));
    CL_ByteStream in(static_cast<const CL_ByteString&>(bytes));
    CL_IntegerSequence back(7);
    ASSERT_TRUE(back.ReadFrom(in));
    EXPECT_EQ(Values(back), (std::vector<long>{-2147483647L - 1, -1, 0, 2147483647L}));
}

TEST(SequenceStoredForm, ObjectSequenceStoresObjectRecords) {
    CL_String first("first");
    CL_String second("second");
    CL_ObjectSequence source;
    source.Add(&first);
    source.Add(nullptr);
    source.Add(&second);
    // Each non-null element is stored as a record of its own class and form.
    CL_ByteString bytes(Input(Stored(source)));
    // Class identifier, count, then an object record (flag 'O', class 6, the string's form).
    EXPECT_EQ(bytes[0], 24);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[8], 'O');
    EXPECT_EQ(bytes[10], 6);

    CL_ByteStream in(static_cast<const CL_ByteString&>(bytes));
    CL_ObjectSequence back;
    // The read builds new objects, so back owns them and must delete them with DestroyContents.
    ASSERT_TRUE(back.ReadFrom(in));
    ASSERT_EQ(back.Length(), 3);
    EXPECT_EQ(back[1], nullptr);
    ASSERT_NE(back[0], nullptr);
    ASSERT_NE(back[2], nullptr);
    // A new object with equal contents, not the original pointer.
    EXPECT_NE(back[0], &first);
    EXPECT_EQ(back[0]->Compare(first), 0);
    EXPECT_EQ(back[2]->Compare(second), 0);
    back.DestroyContents();
}

// The stored form written number by number, as the documented layout reads.
void Put32(Bytes& b, long v) {
    // The cast to uint32_t keeps the low 32 bits in two's complement, and the loop emits them low
    // byte first, so -1 becomes four 0xFF bytes.
    const auto u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; k++)
        b.push_back(static_cast<unsigned char>(u >> (8 * k)));
}

// An integer sequence that stores each element one higher: its own element form is kept.
class ShiftedSequence : public CL_IntegerSequence {
public:
    // Writes each element plus one; the stored bytes for {1, -1} then hold 2 and 0.
    bool WriteElement(CL_Stream& s, long i) const override {
        return s.WriteInt32(static_cast<int32_t>(Item(i) + 1));
    }
};

TEST(SequenceStoredForm, LongSequencesKeepTheirFormAcrossManyRuns) {
    // Integers and strings go out (and integers come back) in runs of several kilobytes; counts
    // and lengths around the run sizes must give the same bytes as one element at a time.
    for (long n : {0L, 1L, 1023L, 1024L, 1025L, 5000L}) {
        SCOPED_TRACE(n);
        CL_IntegerSequence integers;
        Bytes expected;
        Put32(expected, 23);
        Put32(expected, n);
        for (long i = 0; i < n; i++) {
            // The product wraps in 32 bits before the signed cast, so the values differ from one
            // another and many are negative.
            const long v = static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u);
            integers.Add(v);
            Put32(expected, v);
        }
        ASSERT_EQ(Stored(integers), expected);
        CL_ByteString bytes(Input(expected));
        CL_ByteStream in(static_cast<const CL_ByteString&>(bytes));
        CL_IntegerSequence back(3);
        ASSERT_TRUE(back.ReadFrom(in));
        EXPECT_EQ(Values(back), Values(integers));
        EXPECT_EQ(in.Remaining(), 0);
    }

    // Short strings by the thousand, and single strings just below, at and above a run.
    std::vector<std::string> texts;
    for (long i = 0; i < 3000; i++)
        texts.push_back(std::string(static_cast<size_t>(i % 41), static_cast<char>('a' + i % 26)));
    // With the class 6 and length words (eight bytes) and the trailing zero, a text of 8183
    // characters makes a record of exactly 8192 bytes; its neighbours fall one byte short or over.
    for (size_t length : {8182u, 8183u, 8184u, 20000u})
        texts.push_back(std::string(length, 'z'));
    texts.push_back("");
    CL_StringSequence strings;
    Bytes expected;
    Put32(expected, 25);
    Put32(expected, static_cast<long>(texts.size()));
    for (const std::string& t : texts) {
        strings.Add(CL_String(t.c_str()));
        Put32(expected, 6);
        // The stored length counts the trailing zero byte.
        Put32(expected, static_cast<long>(t.size() + 1));
        expected.insert(expected.end(), t.begin(), t.end());
        expected.push_back(0);
    }
    ASSERT_EQ(Stored(strings), expected);
    CL_ByteString bytes(Input(expected));
    CL_ByteStream in(static_cast<const CL_ByteString&>(bytes));
    CL_StringSequence back;
    ASSERT_TRUE(back.ReadFrom(in));
    EXPECT_EQ(Strings(back), texts);

    // A class with its own element form keeps it.
    ShiftedSequence shifted;
    shifted.Add(1);
    shifted.Add(-1);
    // Stored through ShiftedSequence::WriteElement, not the base element form.
    EXPECT_EQ(Stored(shifted), (Bytes{23, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
}

class SequenceBadStoredForm : public ::testing::Test {
protected:
    // A target of three elements with a client that counts the change protocol.
    void SetUp() override {
        const long values[] = {7, 8, 9};
        // Assigned in SetUp so that every test starts from {7, 8, 9}.
        target = CL_IntegerSequence(values, 3);
        watcher.Watch(target);
        watcher.Guard(target, true);
    }
    bool Read(const Bytes& b) {
        // The old stream goes first, before the byte string it was built on is replaced.
        stream.reset();
        bytes = std::make_unique<CL_ByteString>(b.data(), static_cast<long>(b.size()));
        stream = std::make_unique<CL_ByteStream>(static_cast<const CL_ByteString&>(*bytes));
        return target.ReadFrom(*stream);
    }
    CL_IntegerSequence target;
    kova_test::Watcher watcher;
    std::unique_ptr<CL_ByteString> bytes;
    std::unique_ptr<CL_ByteStream> stream;
};

TEST_F(SequenceBadStoredForm, RefusedInputLeavesTheSequenceAlone) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each input is short, malformed or of another class, and must be refused.
    const Case cases[] = {
        {"nothing", {}},
        {"another class", {25, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}},
        {"class identifier cut", {23, 0}},
        {"count cut", {23, 0, 0, 0, 1, 0}},
        {"negative count", {23, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0}},
        {"count beyond the bytes left", {23, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"huge count", {23, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        long capacity = target.Capacity();
        // Only changes are reset; approvals may still be asked before the input is judged.
        watcher.changes = 0;
        EXPECT_FALSE(Read(c.bytes));
        EXPECT_EQ(Values(target), (std::vector<long>{7, 8, 9}));
        // Nothing was allocated for the stored count.
        EXPECT_EQ(target.Capacity(), capacity);
        EXPECT_EQ(watcher.changes, 0);
    }
}

TEST_F(SequenceBadStoredForm, VetoedReadConsumesNothing) {
    // The watcher now refuses the change.
    watcher.answer = false;
    EXPECT_FALSE(Read({23, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}));
    // A refused read leaves the stream at offset 0, so the caller can still read those bytes.
    EXPECT_EQ(stream->Offset(), 0);
    EXPECT_EQ(Values(target), (std::vector<long>{7, 8, 9}));
    EXPECT_EQ(watcher.changes, 0);
}

TEST(SequenceStoredForm, ElementsCutShortLeaveDefaultsAfterTheOnesRead) {
    const char* before[] = {"p", "q", "r"};
    CL_StringSequence strings(before, 3);
    kova_test::Watcher w;
    w.Watch(strings);
    // Two strings stored, the second cut inside its characters.
    const Bytes cut = {25, 0, 0, 0, 2,  0, 0, 0, 6,   0,   0,   0,   2,   0,   0,   0,   'a', 0,
                       6,  0, 0, 0, 12, 0, 0, 0, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    CL_ByteString in(Input(cut));
    CL_ByteStream s(static_cast<const CL_ByteString&>(in));
    // The read fails, yet the sequence was already resized to the stored count of two.
    EXPECT_FALSE(strings.ReadFrom(s));
    EXPECT_EQ(Strings(strings), (std::vector<std::string>{"a", ""}));
    // The change is reported once even though the read fails.
    EXPECT_EQ(w.changes, 1);
}

} // namespace
