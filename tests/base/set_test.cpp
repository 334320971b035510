/*
 * Exercises the sorted set template and its string, integer and object-pointer forms through what
 * they do: membership, order, ranks, set algebra, notifications, equality, assignment and the
 * stored byte form. SetTest sends library warnings into its own vector for each test, so a test
 * can check that a refused operation reported exactly one message. Members and Words flatten a set
 * through its iterator into standard vectors, so whole contents compare in one expectation. The
 * stored-form tests write sets onto byte strings and read them back through the read-only Reader,
 * checking bytes, order, change notifications and that refused input leaves a set untouched.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/binding.h"
#include "base/bytarray.h"
#include "base/integer.h"
#include "base/memory.h"
#include "base/set.h"
#include "base/stream.h"
#include "base/strgset.h"
#include "base/string.h"
#include "tests/base/watcher.h"

namespace {

// Points at the running test's warning list while a SetTest is active and is null otherwise, so
// RecordWarning drops messages raised outside a test.
std::vector<std::string>* warnings = nullptr;

// Warning hook installed by SetTest; it records the text and returns true for every message.
bool RecordWarning(const char* message) {
    if (warnings != nullptr)
        warnings->push_back(message);
    return true;
}

// Small notification target: Hit counts change notifications, and Approve counts pre-change
// questions and answers with approve, so setting approve to false vetoes every change.
struct Watcher {
    int hits = 0;
    bool approve = true;
    bool Hit() {
        ++hits;
        return true;
    }
    bool Approve() {
        ++hits;
        return approve;
    }
};

// A plain object with a name, ordered by address like every object that does not compare.
class Named : public CL_Object {
public:
    // Keeps only the pointer, so the text must outlive the object; the tests pass string literals.
    explicit Named(const char* n) : name(n) {}
    const char* name;
};

class SetTest : public ::testing::Test {
protected:
    // SetWarningHook hands back the hook it replaces, and TearDown puts that hook back and clears
    // warnings, so no test leaves its recorder installed.
    void SetUp() override {
        warnings = &seen;
        previous = SetWarningHook(RecordWarning);
    }
    void TearDown() override {
        SetWarningHook(previous);
        warnings = nullptr;
    }
    // Binds w.Hit as a post-change client of o, so w.hits counts every change notification o
    // sends.
    void Watch(CL_Object& o, Watcher& w) { o.AddClient(CL_Binding0<Watcher>(&w, &Watcher::Hit)); }

    std::vector<std::string> seen;
    CL_ReportHook previous = nullptr;
};

// Walks s from its first member with a fresh iterator, so the vector shows the order the set
// keeps: sorted for value sets, insertion order for an object set.
template <class T> std::vector<T> Members(const CL_Set<T>& s) {
    std::vector<T> v;
    CL_SetIterator<T> it(s);
    while (it.More())
        v.push_back(it.Next());
    return v;
}

std::vector<std::string> Words(const CL_Set<CL_String>& s) {
    std::vector<std::string> v;
    for (const CL_String& m : Members(s))
        v.push_back(m.Text());
    return v;
}

// Builds by repeated Add, so duplicates in list collapse and the result is sorted whatever order
// the values are given in.
CL_IntegerSet Ints(std::initializer_list<long> list) {
    CL_IntegerSet s;
    for (long v : list)
        s.Add(v);
    return s;
}

// Both clients hear of each real change, while a duplicate Add and the Remove of an absent member
// return false and an empty string and send nothing.
TEST_F(SetTest, StringSetNotifiesOnlyRealChanges) {
    CL_StringSet s;
    Watcher a, b;
    Watch(s, a);
    Watch(s, b);
    EXPECT_TRUE(s.Add("pear"));
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(b.hits, 1);
    EXPECT_FALSE(s.Add("pear"));
    EXPECT_STREQ(s.Remove("plum").Text(), "");
    EXPECT_EQ(a.hits, 1);
    EXPECT_STREQ(s.Remove("pear").Text(), "pear");
    EXPECT_EQ(a.hits, 2);
    // Clear notifies even though the set is already empty here, taking both counts from 2 to 3.
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(a.hits, 3);
    EXPECT_EQ(b.hits, 3);
}

TEST_F(SetTest, StringSetKeepsByteOrderAndRanks) {
    CL_StringSet s;
    for (const char* w : {"pear", "apple", "fig", "Zebra", "\xE9t\xE9"})
        s.Add(w);
    // Members compare byte by byte: the capital Z sorts before every lower-case word, and the word
    // starting with byte 0xE9 sorts after all of them.
    EXPECT_EQ(Words(s), (std::vector<std::string>{"Zebra", "apple", "fig", "pear", "\xE9t\xE9"}));
    s.Remove("Zebra");
    s.Remove("\xE9t\xE9");
    // With apple, fig and pear left, RankOf gives the number of members below the probe: banana
    // has one below it, fig sits at index 1, and zz comes after all three.
    EXPECT_EQ(s.RankOf("banana"), 1);
    EXPECT_EQ(s.RankOf("fig"), 1);
    EXPECT_EQ(s.RankOf("zz"), 3);
    // Out-of-range ranks clamp to the ends: 7 gives the last member and -3 the first.
    EXPECT_STREQ(s.ElementAtRank(7).Text(), "pear");
    EXPECT_STREQ(s.ElementAtRank(-3).Text(), "apple");
    EXPECT_TRUE(s.Includes("fig"));
    EXPECT_FALSE(s.Includes("figs"));

    CL_StringSet empty;
    // On an empty set both rank queries return their neutral values and, as the final check shows,
    // raise no warning.
    EXPECT_STREQ(empty.ElementAtRank(0).Text(), "");
    EXPECT_EQ(empty.RankOf("x"), 0);
    EXPECT_TRUE(seen.empty());
}

// An object set keeps members in insertion order, newest first, and spots a duplicate pointer;
// Lookup and Remove hand back the stored pointer.
TEST_F(SetTest, ObjectSetKeepsNewestFirstAndFindsByComparison) {
    Named a("A"), b("B"), c("C");
    CL_ObjectSet s;
    EXPECT_TRUE(s.Add(&a));
    EXPECT_TRUE(s.Add(&b));
    EXPECT_TRUE(s.Add(&c));
    EXPECT_FALSE(s.Add(&b));
    std::vector<CL_Object*> order = Members<CL_Object*>(s);
    EXPECT_EQ(order, (std::vector<CL_Object*>{&c, &b, &a}));
    EXPECT_EQ(s.Lookup(&b), &b);
    EXPECT_EQ(s.Remove(&b), &b);
    EXPECT_EQ(s.Lookup(&b), nullptr);
    EXPECT_EQ(s.Size(), 2);

    // A clone is a plain pointer set that still finds every member by binary search.
    std::vector<Named*> many;
    for (int i = 0; i < 12; i++) {
        many.push_back(new Named("n"));
        s.Add(many.back());
    }
    // The clone is a plain CL_Set of pointers whose order differs from s, yet Includes must find
    // each member of s in it.
    CL_Object* clone = s.Clone();
    auto* plain = dynamic_cast<CL_Set<CL_Object*>*>(clone);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(plain->ClassName(), "CL_Set");
    EXPECT_EQ(plain->Size(), s.Size());
    for (CL_Object* m : Members<CL_Object*>(s))
        EXPECT_TRUE(plain->Includes(m));
    // The members stay alive after the clone goes: each Named in many is then removed from s and
    // deleted.
    delete clone;
    for (Named* n : many)
        delete s.Remove(n);

    // Strings are equal by text, so the stored member answers a probe with the same text.
    CL_String stored("key"), probe("key");
    // The two strings compare equal by text, so a lookup with probe returns stored, and adding
    // probe is refused as a duplicate.
    s.Add(&stored);
    EXPECT_EQ(s.Lookup(&probe), &stored);
    EXPECT_FALSE(s.Add(&probe));
}

// The two-bound constructor fills every integer from the first bound to the second inclusive;
// reversed bounds give an empty set and equal bounds give one member. AsString lists members
// ascending, comma-separated, inside braces.
TEST_F(SetTest, IntegerSetRangeAndText) {
    EXPECT_EQ(Members<long>(CL_IntegerSet(3, 6)), (std::vector<long>{3, 4, 5, 6}));
    EXPECT_EQ(CL_IntegerSet(6, 3).Size(), 0);
    EXPECT_EQ(CL_IntegerSet(-2, -2).Size(), 1);
    EXPECT_STREQ(Ints({12, 1, 5}).AsString().Text(), "{1, 5, 12}");
    EXPECT_STREQ(CL_IntegerSet().AsString().Text(), "{}");
    EXPECT_STREQ(Ints({-4}).AsString().Text(), "{-4}");
}

// Each case gives x and y with the expected union (+), intersection (*), difference (-) and
// symmetric difference (^), all ascending; the empty-operand and equal-operand rows cover the edge
// cases.
TEST_F(SetTest, SetAlgebraMerges) {
    struct Case {
        std::vector<long> x, y;
        std::vector<long> sum, product, difference, symmetric;
    };
    const Case cases[] = {
        {{1, 2, 3}, {2, 3, 4, 5}, {1, 2, 3, 4, 5}, {2, 3}, {1}, {1, 4, 5}},
        {{3}, {1, 2}, {1, 2, 3}, {}, {3}, {1, 2, 3}},
        {{}, {1, 2}, {1, 2}, {}, {}, {1, 2}},
        {{1, 2}, {}, {1, 2}, {}, {1, 2}, {1, 2}},
        {{1, 9}, {1, 9}, {1, 9}, {1, 9}, {}, {}},
    };
    for (const Case& c : cases) {
        CL_IntegerSet x, y;
        for (long v : c.x)
            x.Add(v);
        for (long v : c.y)
            y.Add(v);
        EXPECT_EQ(Members<long>(x + y), c.sum);
        EXPECT_EQ(Members<long>(x * y), c.product);
        EXPECT_EQ(Members<long>(x - y), c.difference);
        EXPECT_EQ(Members<long>(x ^ y), c.symmetric);
        // Binary operators return a plain CL_Set whatever the derived class of the operands.
        EXPECT_STREQ((x + y).ClassName(), "CL_Set");

        // The in-place forms notify once, also when nothing changes.
        struct InPlace {
            // Pointer to an in-place operator of the base template; expected refers into the
            // current case, which outlives each pass.
            CL_Set<long>& (CL_Set<long>::*op)(const CL_Set<long>&);
            const std::vector<long>& expected;
        };
        for (InPlace p : {InPlace{&CL_Set<long>::operator+=, c.sum},
                          InPlace{&CL_Set<long>::operator*=, c.product},
                          InPlace{&CL_Set<long>::operator-=, c.difference},
                          InPlace{&CL_Set<long>::operator^=, c.symmetric}}) {
            // target starts as a copy of x so each operator sees the same left operand; in the
            // last case += and *= leave it unchanged yet still notify once.
            CL_IntegerSet target(x);
            Watcher w;
            Watch(target, w);
            (target.*p.op)(y);
            EXPECT_EQ(Members<long>(target), p.expected);
            EXPECT_EQ(w.hits, 1);
        }
    }
    CL_StringSet fruit, more;
    fruit.Add("fig");
    more.Add("apple");
    // The union of two string sets is a plain CL_Set<CL_String> and keeps byte order.
    CL_Set<CL_String> all = fruit + more;
    EXPECT_EQ(Words(all), (std::vector<std::string>{"apple", "fig"}));
    EXPECT_STREQ(all.ClassName(), "CL_Set");
}

TEST_F(SetTest, IncludesAll) {
    EXPECT_FALSE(Ints({1, 2, 3}).IncludesAll(Ints({2, 3, 4, 5})));
    EXPECT_TRUE(Ints({1, 2, 3}).IncludesAll(Ints({2, 3})));
    EXPECT_FALSE(Ints({1, 2, 4}).IncludesAll(Ints({2, 3})));
    // The empty set is included in every set.
    EXPECT_TRUE(Ints({1}).IncludesAll(CL_IntegerSet()));
}

TEST_F(SetTest, AssignmentFromSequenceDropsDuplicatesAndNotifiesPerInsertion) {
    CL_StringSet s;
    s.Add("old");
    Watcher w;
    Watch(s, w);
    CL_StringSequence q;
    for (const char* x : {"b", "a", "b"})
        q.Add(x);
    // Assigning from a sequence replaces the old member, drops the repeated "b" and sorts the
    // rest.
    s = static_cast<const CL_Sequence<CL_String>&>(q);
    EXPECT_EQ(Words(s), (std::vector<std::string>{"a", "b"}));
    // The watcher counts three notifications for this one assignment.
    EXPECT_EQ(w.hits, 3);
}

// SmallestNonMember returns the least non-negative integer missing from the set, and -1 for an
// empty set: {0, 1, 2, 5} gives 3, {-3, -2, 0, 1} gives 2 because negatives never count, and {4,
// 7} gives 0.
TEST_F(SetTest, SmallestNonMember) {
    struct Case {
        std::vector<long> members;
        long expected;
    };
    const Case cases[] = {{{}, -1}, {{4, 7}, 0},         {{0, 1, 2, 5}, 3}, {{0}, 1},
                          {{1}, 0}, {{-3, -2, 0, 1}, 2}, {{-5, -4}, 0}};
    for (const Case& c : cases) {
        CL_IntegerSet s;
        for (long v : c.members)
            s.Add(v);
        // The streamed text names the set that failed.
        EXPECT_EQ(s.SmallestNonMember(), c.expected) << s.AsString().Text();
    }
}

// Equality checks class identifiers first: a string set and a plain set of strings differ even
// with the same members, whether compared as objects or directly.
TEST_F(SetTest, EqualityNeedsTheSameClassIdentifier) {
    CL_StringSet strings;
    CL_Set<CL_String> plain;
    strings.Add("a");
    plain.Add("a");
    EXPECT_FALSE(strings == static_cast<const CL_Object&>(plain));
    EXPECT_FALSE(strings == plain);
    CL_StringSet other;
    other.Add("a");
    EXPECT_TRUE(strings == static_cast<const CL_Object&>(other));
    other.Add("b");
    EXPECT_FALSE(strings == other);

    CL_IntegerSet ints = Ints({1, 2});
    CL_Set<long> longs;
    longs.Add(2);
    longs.Add(1);
    // CL_IntegerSet shares the identifier of CL_Set<long>, so these compare by members, and the
    // order they were added in does not matter.
    EXPECT_TRUE(ints == static_cast<const CL_Object&>(longs));
    // Same identifier, other element type: unequal, and never taken for the wrong type.
    CL_Set<CL_Object*> pointers;
    EXPECT_FALSE(ints == static_cast<const CL_Object&>(pointers));
    EXPECT_FALSE(ints == static_cast<const CL_Object&>(CL_String("x")));
}

// Assignment from a CL_Object checks the class: a plain string set is refused with one warning,
// and strings keeps its member.
TEST_F(SetTest, AssignmentFromAnyObjectChecksTheClass) {
    CL_StringSet strings;
    strings.Add("keep");
    CL_Set<CL_String> plain;
    plain.Add("other");
    strings = static_cast<const CL_Object&>(plain);
    EXPECT_EQ(Words(strings), (std::vector<std::string>{"keep"}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "CL_Set::op=: Invalid class 'CL_Set'");

    CL_IntegerSet ints = Ints({1});
    CL_Set<long> longs;
    longs.Add(4);
    // A CL_Set<long> has the integer set's identifier and element type, so its members replace the
    // old ones.
    ints = static_cast<const CL_Object&>(longs);
    EXPECT_EQ(Members<long>(ints), (std::vector<long>{4}));

    CL_Set<CL_String> strs;
    strs.Add("s");
    seen.clear();
    // Same identifier but strings as elements: refused with a warning, and ints stays as it was.
    ints = static_cast<const CL_Object&>(strs);
    EXPECT_EQ(Members<long>(ints), (std::vector<long>{4}));
    EXPECT_EQ(seen.size(), 1u);
}

// The veto makes every mutator give up before changing anything: Add returns false, Remove returns
// 0, and Clear, both assignments and += all leave {1, 2}.
TEST_F(SetTest, RefusedChangeLeavesTheSetAlone) {
    CL_IntegerSet s = Ints({1, 2});
    Watcher veto, w;
    veto.approve = false;
    s.AddPreChangeClient(CL_Binding0<Watcher>(&veto, &Watcher::Approve));
    Watch(s, w);
    EXPECT_FALSE(s.Add(3));
    EXPECT_EQ(s.Remove(1), 0);
    s.Clear();
    s = Ints({7});
    s += Ints({8});
    CL_IntegerSequence q(2);
    s = static_cast<const CL_Sequence<long>&>(q);
    EXPECT_EQ(Members<long>(s), (std::vector<long>{1, 2}));
    // Post-change clients hear nothing because no change took place, while the veto was asked at
    // least once.
    EXPECT_EQ(w.hits, 0);
    EXPECT_GT(veto.hits, 0);
}

// Next past the end returns an empty string, StartAt clamps a negative rank to the first member, a
// copied iterator keeps its position, and Reset goes back to the start.
TEST_F(SetTest, IteratorWalksInOrderAndStopsAtTheEnd) {
    CL_StringSet s;
    s.Add("b");
    s.Add("a");
    CL_SetIterator<CL_String> it(s);
    EXPECT_STREQ(it.Next().Text(), "a");
    EXPECT_STREQ(it.Next().Text(), "b");
    EXPECT_FALSE(it.More());
    EXPECT_STREQ(it.Next().Text(), "");
    it.StartAt(-4);
    EXPECT_STREQ(it.Next().Text(), "a");
    it.StartAt(1);
    CL_SetIterator<CL_String> copy(it);
    EXPECT_STREQ(copy.Next().Text(), "b");
    it.Reset();
    EXPECT_TRUE(it.More());
    EXPECT_STREQ(it.ClassName(), "CL_SetIterator");
}

// The derived string and object sets clone to a plain CL_Set and lose their identifier, while an
// integer set clones to its own class.
TEST_F(SetTest, ClonesAndIdentity) {
    CL_StringSet strings;
    strings.Add("x");
    CL_IntegerSet ints = Ints({1});
    CL_ObjectSet objects;
    struct Case {
        CL_Object* set;
        const char* name;
        long id;
        const char* cloneName;
        long cloneId;
    };
    const Case cases[] = {
        {&strings, "CL_StringSet", 29, "CL_Set", 26},
        {&ints, "CL_IntegerSet", 26, "CL_IntegerSet", 26},
        {&objects, "CL_ObjectSet", 24, "CL_Set", 26},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.set->ClassName(), c.name);
        EXPECT_EQ(c.set->ClassId(), c.id);
        CL_Object* clone = c.set->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_STREQ(clone->ClassName(), c.cloneName);
        EXPECT_EQ(clone->ClassId(), c.cloneId);
        delete clone;
    }
    EXPECT_EQ(ints.StorableSize(), 16);
}

// 7919 shares no factor with 20000, so (i * 7919) % n visits each of 0..19999 exactly once in
// scattered order, and the set must end up with every value at its own rank.
TEST_F(SetTest, LargeSetsStayOrdered) {
    CL_IntegerSet s;
    const long n = 20000;
    for (long i = 0; i < n; i++)
        s.Add((i * 7919) % n);
    EXPECT_EQ(s.Size(), n);
    for (long i = 0; i < n; i += 997)
        EXPECT_EQ(s.ElementAtRank(i), i);
    for (long i = 0; i < n; i += 2)
        s.Remove(i);
    // Removing the even values leaves 10000 odd ones; 101 has the 50 odd numbers 1..99 below it,
    // hence rank 50.
    EXPECT_EQ(s.Size(), n / 2);
    EXPECT_TRUE(s.Includes(n - 1));
    EXPECT_FALSE(s.Includes(n - 2));
    EXPECT_EQ(s.RankOf(101), 50);
}

// ---------------------------------------------------------------------------------------------
// Stored form

using Bytes = std::vector<unsigned char>;

// Writes o onto a growing byte string and returns the bytes, failing the test if WriteTo fails.
Bytes Stored(const CL_Object& o) {
    CL_ByteString out;
    CL_ByteStream s(out);
    EXPECT_TRUE(o.WriteTo(s));
    return Bytes(out.Data(), out.Data() + out.Size());
}

// Reads b into o from a read-only stream; the stream is kept for a look at its position.
class Reader {
public:
    // bytes is declared before stream, so it is filled before the stream over it is built; the
    // stream sees it through a const reference and cannot write.
    explicit Reader(const Bytes& b) : bytes(b.data(), static_cast<long>(b.size())) {}
    CL_ByteStream& Stream() { return stream; }

private:
    CL_ByteString bytes;
    CL_ByteStream stream{static_cast<const CL_ByteString&>(bytes)};
};

// An object record of an integer: flag 'O', class 5, then the integer's own stored form.
void AppendIntegerRecord(Bytes& b, unsigned char v) {
    const Bytes record = {'O', 0, 5, 0, 0, 0, 5, 0, 0, 0, v, 0, 0, 0};
    b.insert(b.end(), record.begin(), record.end());
}

// Reads each member as a CL_Integer, with -1 standing for a null member.
std::vector<long> IntegerValues(const CL_Set<CL_Object*>& s) {
    std::vector<long> v;
    for (CL_Object* o : Members(s))
        v.push_back(o != nullptr ? static_cast<CL_Integer*>(o)->Value() : -1);
    return v;
}

// Members made by ReadFrom belong to the test, which frees them here.
void DeleteMembers(const CL_Set<CL_Object*>& s) {
    for (CL_Object* o : Members(s))
        delete o;
}

// The expected bytes begin with 26, the integer set's identifier per ClonesAndIdentity, then the
// member count, then the members in ascending order, so -1 comes before 2 and 3.
TEST(SetStoredForm, ExactBytesAndRoundTrip) {
    CL_IntegerSet s = Ints({3, -1, 2});
    const Bytes expected = {26,   0,    0, 0, 3, 0, 0, 0, 0xFF, 0xFF,
                            0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0,    0};
    EXPECT_EQ(Stored(s), expected);

    Reader r(expected);
    CL_IntegerSet back = Ints({100, 200, 300, 400});
    kova_test::Watcher w;
    w.Watch(back);
    // Guard with true approves every change, so w counts both the pre-change question and the
    // change.
    w.Guard(back, true);
    ASSERT_TRUE(back.ReadFrom(r.Stream()));
    EXPECT_EQ(Members<long>(back), (std::vector<long>{-1, 2, 3}));
    // Reading replaces all four old members in one change: one approval and one notification, not
    // one per member.
    EXPECT_EQ(w.approvals, 1);
    EXPECT_EQ(w.changes, 1);

    CL_StringSet words;
    words.Add("pear");
    words.Add("apple");
    Reader rw(Stored(words));
    CL_StringSet wordsBack;
    ASSERT_TRUE(wordsBack.ReadFrom(rw.Stream()));
    EXPECT_EQ(Words(wordsBack), (std::vector<std::string>{"apple", "pear"}));
    // The string set writes its own identifier, 29, not the plain set's.
    EXPECT_EQ(Stored(wordsBack)[0], 29);
}

// ReadFrom sorts the members again, so a stream holding them out of order still gives a searchable
// set.
TEST(SetStoredForm, MembersComeBackSorted) {
    // Stored out of order: "b" before "a".
    const Bytes strings = {29, 0, 0,   0, 2, 0, 0, 0, 6, 0, 0, 0, 2,   0,
                           0,  0, 'b', 0, 6, 0, 0, 0, 2, 0, 0, 0, 'a', 0};
    Reader r(strings);
    CL_StringSet s;
    ASSERT_TRUE(s.ReadFrom(r.Stream()));
    EXPECT_EQ(Words(s), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(s.Includes("a"));

    // Pointer members are new objects at new addresses; the order is made again.
    Bytes pointers = {26, 0, 0, 0, 3, 0, 0, 0};
    // Three integer records, stored as 3, 1, 2.
    AppendIntegerRecord(pointers, 3);
    AppendIntegerRecord(pointers, 1);
    AppendIntegerRecord(pointers, 2);
    Reader rp(pointers);
    CL_Set<CL_Object*> objects;
    ASSERT_TRUE(objects.ReadFrom(rp.Stream()));
    // Pointer members are sorted by comparing the objects, so 1, 2, 3 come back, and a separate
    // CL_Integer(2) is found by value.
    EXPECT_EQ(IntegerValues(objects), (std::vector<long>{1, 2, 3}));
    CL_Integer two(2);
    EXPECT_TRUE(objects.Includes(&two));
    DeleteMembers(objects);
}

// Without a builder, an object set writes its identifier and then the member sequence's own stored
// form.
TEST(SetStoredForm, ObjectSetStoresItsMemberSequence) {
    CL_Integer one(1), two(2);
    CL_ObjectSet s;
    s.Add(&one);
    s.Add(&two);
    Bytes bytes = Stored(s);
    ASSERT_GE(bytes.size(), 12u);
    // The set's class identifier, then the member sequence's form: 24 again and the count.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 12),
              (Bytes{24, 0, 0, 0, 24, 0, 0, 0, 2, 0, 0, 0}));

    Reader r(bytes);
    CL_ObjectSet back;
    kova_test::Watcher w;
    w.Watch(back);
    ASSERT_TRUE(back.ReadFrom(r.Stream()));
    // Insertion order is kept: newest first.
    EXPECT_EQ(IntegerValues(back), (std::vector<long>{2, 1}));
    // This read sends no change notification to w.
    EXPECT_EQ(w.changes, 0);
    DeleteMembers(back);
}

// Makes each member from the object layer, counting the members made.
class CountingBuilder : public CL_ObjectBuilder {
public:
    // Each member record is read by the stream's object reader; a failed read gives a null member,
    // and built counts every attempt.
    CL_Object* BuildFrom(CL_Stream& s) override {
        ++built;
        CL_Object* p = nullptr;
        return s.Read(p) ? p : nullptr;
    }
    int built = 0;
};

// With a builder, the set writes its identifier, the count, then one object record per member.
TEST(SetStoredForm, ObjectSetWithBuilder) {
    CountingBuilder builder;
    CL_Integer one(1), two(2), three(3);
    CL_ObjectSet s(&builder);
    s.Add(&two);
    s.Add(&three);
    s.Add(&one);
    Bytes bytes = Stored(s);
    // Class identifier, count, then the records.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), (Bytes{24, 0, 0, 0, 3, 0, 0, 0, 'O', 0}));

    Reader r(bytes);
    CL_ObjectSet back(&builder);
    ASSERT_TRUE(back.ReadFrom(r.Stream()));
    // The builder is asked once per stored member.
    EXPECT_EQ(builder.built, 3);
    EXPECT_EQ(IntegerValues(back), (std::vector<long>{1, 2, 3}));
    DeleteMembers(back);
}

// Each case must make ReadFrom fail before it touches the set: no bytes, another class, cut
// fields, or a count that is negative or larger than the bytes left.
TEST(SetStoredForm, RefusedInputLeavesTheSetAlone) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"another class", {29, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}},
        {"class identifier cut", {26, 0}},
        {"count cut", {26, 0, 0, 0, 1, 0}},
        {"negative count", {26, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0}},
        {"count beyond the bytes left", {26, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"huge count", {26, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CL_IntegerSet s = Ints({9});
        // The capacity is noted to show that a refused count does not grow the member storage.
        long capacity = s.Members()->Capacity();
        kova_test::Watcher w;
        w.Watch(s);
        Reader r(c.bytes);
        EXPECT_FALSE(s.ReadFrom(r.Stream()));
        EXPECT_EQ(Members<long>(s), (std::vector<long>{9}));
        // Nothing was allocated for the stored count.
        EXPECT_EQ(s.Members()->Capacity(), capacity);
        EXPECT_EQ(w.changes, 0);
    }

    // With the veto the read fails before consuming anything, so the stream offset stays 0.
    CL_IntegerSet vetoed = Ints({9});
    kova_test::Watcher w;
    w.Guard(vetoed, false);
    Reader r({26, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0});
    EXPECT_FALSE(vetoed.ReadFrom(r.Stream()));
    EXPECT_EQ(r.Stream().Offset(), 0);
    EXPECT_EQ(Members<long>(vetoed), (std::vector<long>{9}));
}

// The first string, "z", is read; the second fails inside its characters.
TEST(SetStoredForm, MembersCutShortLeaveDefaultsAfterTheOnesRead) {
    // Two strings stored, the second cut inside its characters.
    const Bytes cut = {29, 0, 0, 0, 2, 0,  0, 0, 6, 0,   0,   0,   2,   0,   0,   0,  'z',
                       0,  6, 0, 0, 0, 12, 0, 0, 0, 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    Reader r(cut);
    CL_StringSet s;
    s.Add("old");
    kova_test::Watcher w;
    w.Watch(s);
    EXPECT_FALSE(s.ReadFrom(r.Stream()));
    // The failure still replaces the old contents: the unread member stays a default empty string,
    // sorted before "z", and one change is sent.
    EXPECT_EQ(Words(s), (std::vector<std::string>{"", "z"}));
    EXPECT_TRUE(s.Includes("z"));
    EXPECT_EQ(w.changes, 1);
}

} // namespace
