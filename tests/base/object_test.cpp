/*
 * Tests CL_Object, the base of the library's value classes. It covers the client lists behind the
 * change protocol, default comparisons by identity and address, warnings from operations a class
 * does not implement, class checks on assignment and stored identifiers, and the class registry.
 * Named's Rename asks pre-change clients through ApproveChange, changes the name, then tells
 * clients through NotifyClients. Watcher objects bound through CL_Binding0 and CL_Binding2 log
 * each call into a shared vector and return a fixed answer, while the ObjectTest fixture collects
 * warnings into seen instead of letting them reach the default hook.
 */
#include "base/object.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/binding.h"
#include "base/bytarray.h"
#include "base/classid.h"
#include "base/memory.h"
#include "base/stream.h"
#include "base/string.h"

namespace {

// Points at the running test's vector and is null between tests, so a warning issued then is
// dropped.
std::vector<std::string>* warnings = nullptr;

// Always answers true, so a warning never stops the code that issued it.
bool CollectWarning(const char* message) {
    if (warnings != nullptr)
        warnings->push_back(message);
    return true;
}

// Collects the warnings issued during a test instead of printing them.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        warnings = &seen;
        old = SetWarningHook(CollectWarning);
    }
    void TearDown() override {
        SetWarningHook(old);
        warnings = nullptr;
    }
    std::vector<std::string> seen;
    CL_ReportHook old = nullptr;
};

// An object with a text form and one modifying operation that follows the change protocol.
class Named : public CL_Object {
public:
    explicit Named(const char* n) : name(n) {}
    // Passing o to CL_Object's copy constructor still leaves the new object without o's clients.
    Named(const Named& o) : CL_Object(o), name(o.name) {}
    // Copies only the name, so the target's own clients stay attached.
    Named& operator=(const Named& o) {
        name = o.name;
        return *this;
    }
    const char* ClassName() const override { return "Named"; }
    long ClassId() const override { return 9001; }
    CL_String AsString() const override { return CL_String(name.c_str()); }

    // Returns false without touching the name when a pre-change client refuses; otherwise it
    // changes the name before notifying.
    bool Rename(const char* n) {
        if (!ApproveChange())
            return false;
        name = n;
        NotifyClients();
        return true;
    }
    std::string name;
};

// Records the order in which its bindings run and answers as told.
class Watcher : public CL_Object {
public:
    Watcher(std::vector<std::string>& log, const char* tag, bool answer = true)
        : log(&log), tag(tag), answer(answer) {}
    // Target of CL_Binding0: logs the tag alone.
    bool Changed() {
        log->push_back(tag);
        return answer;
    }
    // Target of CL_Binding2: logs the tag with the class name of the changed object; the long
    // argument is ignored.
    bool Seen(CL_Object& o, long) {
        log->push_back(std::string(tag) + ":" + o.ClassName());
        return answer;
    }
    std::vector<std::string>* log;
    const char* tag;
    bool answer;
};

TEST_F(ObjectTest, FreshObjectHasNoClients) {
    Named n("x");
    Watcher w(seen, "w");
    CL_Binding0<Watcher> b(&w, &Watcher::Changed);
    // With no clients, lookups and removals find nothing, ApproveChange agrees and NotifyClients
    // calls no one.
    EXPECT_FALSE(n.HasClient(b));
    EXPECT_FALSE(n.HasPreChangeClient(b));
    EXPECT_FALSE(n.RemoveClient(b));
    EXPECT_FALSE(n.RemovePreChangeClient(b));
    EXPECT_TRUE(n.ApproveChange());
    n.NotifyClients();
    EXPECT_TRUE(seen.empty());
}

TEST_F(ObjectTest, ChangeClientsRunNewestFirstAndAllRunWhateverTheyAnswer) {
    std::vector<std::string> log;
    Named n("x");
    Watcher first(log, "first", false), second(log, "second"), third(log, "third", false);
    EXPECT_TRUE(n.AddClient(CL_Binding0<Watcher>(&first, &Watcher::Changed)));
    EXPECT_TRUE(n.AddClient(CL_Binding2<Watcher>(&second, &Watcher::Seen)));
    EXPECT_TRUE(n.AddClient(CL_Binding0<Watcher>(&third, &Watcher::Changed)));
    // All three clients run, newest first, although first and third answer false, and Rename still
    // succeeds.
    EXPECT_TRUE(n.Rename("y"));
    EXPECT_EQ(log, (std::vector<std::string>{"third", "second:Named", "first"}));

    log.clear();
    EXPECT_TRUE(n.RemoveClient(CL_Binding0<Watcher>(&third, &Watcher::Changed)));
    EXPECT_FALSE(n.HasClient(CL_Binding0<Watcher>(&third, &Watcher::Changed)));
    EXPECT_TRUE(n.HasClient(CL_Binding0<Watcher>(&first, &Watcher::Changed)));
    n.NotifyClients();
    EXPECT_EQ(log, (std::vector<std::string>{"second:Named", "first"}));
}

TEST_F(ObjectTest, RefusingPreChangeClientLeavesTheObjectUnchangedAndSilent) {
    std::vector<std::string> log;
    Named n("before");
    Watcher yes(log, "yes"), no(log, "no", false), after(log, "after"), told(log, "told");
    // Pre-change clients, like change clients, run newest first.
    n.AddPreChangeClient(CL_Binding0<Watcher>(&after, &Watcher::Changed));
    n.AddPreChangeClient(CL_Binding0<Watcher>(&no, &Watcher::Changed));
    n.AddPreChangeClient(CL_Binding0<Watcher>(&yes, &Watcher::Changed));
    n.AddClient(CL_Binding0<Watcher>(&told, &Watcher::Changed));

    EXPECT_FALSE(n.Rename("after"));
    EXPECT_EQ(n.name, "before");
    // Newest first: yes agrees, no refuses, and the walk stops before the oldest.
    EXPECT_EQ(log, (std::vector<std::string>{"yes", "no"}));

    log.clear();
    // With the refusing client gone, every pre-change client agrees, and the change clients run
    // only after the name has changed.
    EXPECT_TRUE(n.RemovePreChangeClient(CL_Binding0<Watcher>(&no, &Watcher::Changed)));
    EXPECT_TRUE(n.Rename("after"));
    EXPECT_EQ(n.name, "after");
    EXPECT_EQ(log, (std::vector<std::string>{"yes", "after", "told"}));
}

TEST_F(ObjectTest, ACopyStartsWithoutClientsAndAssignmentKeepsTheTargetsOwn) {
    std::vector<std::string> log;
    Named original("a");
    Watcher w(log, "w");
    CL_Binding0<Watcher> b(&w, &Watcher::Changed);
    original.AddClient(b);

    Named copy(original);
    EXPECT_FALSE(copy.HasClient(b));
    EXPECT_TRUE(original.HasClient(b));

    Named other("b");
    // Assignment copies the name but not the client list: original keeps its binding and other
    // gains none.
    original = other;
    EXPECT_TRUE(original.HasClient(b));
    EXPECT_FALSE(other.HasClient(b));
}

// Three objects of one class at increasing addresses.
TEST_F(ObjectTest, DefaultComparisonsFollowIdentityAndAddressOrder) {
    // Array elements lie at increasing addresses, so o[0] orders before o[1], and an object is
    // equal only to itself.
    CL_Object o[2];
    struct Case {
        int left, right;
        bool less, equal, lessEq, greater, greaterEq, notEq;
        short compare;
    } cases[] = {
        {0, 1, true, false, true, false, false, true, -1},
        {1, 0, false, false, false, true, true, true, 1},
        {1, 1, false, true, true, false, true, false, 0},
    };
    for (const Case& c : cases) {
        const CL_Object& l = o[c.left];
        const CL_Object& r = o[c.right];
        SCOPED_TRACE(std::to_string(c.left) + " vs " + std::to_string(c.right));
        EXPECT_EQ(l < r, c.less);
        EXPECT_EQ(l == r, c.equal);
        EXPECT_EQ(l <= r, c.lessEq);
        EXPECT_EQ(l > r, c.greater);
        EXPECT_EQ(l >= r, c.greaterEq);
        EXPECT_EQ(l != r, c.notEq);
        EXPECT_EQ(l.Compare(r), c.compare);
        // CompareWith gives, for each of the six ordering operators, the same answer as the
        // matching operator.
        EXPECT_EQ(l.CompareWith(r, CmpEqual), c.compare == 0);
        EXPECT_EQ(l.CompareWith(r, CmpLess), c.compare < 0);
        EXPECT_EQ(l.CompareWith(r, CmpGreater), c.compare > 0);
        EXPECT_EQ(l.CompareWith(r, CmpLessOrEqual), c.compare <= 0);
        EXPECT_EQ(l.CompareWith(r, CmpGreaterOrEqual), c.compare >= 0);
        EXPECT_EQ(l.CompareWith(r, CmpNotEqual), c.compare != 0);
    }
    EXPECT_TRUE(seen.empty());
}

TEST_F(ObjectTest, DerivedObjectsCompareThroughTheVirtualOperations) {
    Named a("same"), b("same");
    EXPECT_TRUE(a == a);
    // Named overrides no comparison, so two objects with the same name are still unequal: equality
    // stays identity, across classes as well.
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    CL_Object plain;
    EXPECT_FALSE(a == plain);
    EXPECT_TRUE(plain != a);
}

TEST_F(ObjectTest, ObjectsOfDifferentClassesCompareByAddress) {
    // Members of one struct lie in declaration order, so plain sits at the lower address and
    // orders before named.
    struct Pair {
        CL_Object plain;
        Named named{"n"};
    } p;
    EXPECT_TRUE(p.plain.CompareWith(p.named, CmpLess));
    EXPECT_FALSE(p.plain.CompareWith(p.named, CmpEqual));
    EXPECT_TRUE(p.named.CompareWith(p.plain, CmpGreater));
    EXPECT_TRUE(p.named.CompareWith(p.plain, CmpNotEqual));
}

TEST_F(ObjectTest, PrefixAndContainsCompareTheTexts) {
    struct Case {
        const char* left;
        const char* right;
        CL_CompareOp op;
        bool result;
    } cases[] = {
        {"abcd", "ab", CmpPrefix, true},
        {"abcd", "bc", CmpContains, true},
        {"abcd", "bc", CmpPrefix, false},
        {"abcd", "xy", CmpContains, false},
    };
    for (const Case& c : cases) {
        Named l(c.left), r(c.right);
        // Prefix and contains compare the AsString texts, so they give the same result against a
        // CL_String holding the same text.
        EXPECT_EQ(l.CompareWith(r, c.op), c.result) << c.left << " " << int(c.op) << " " << c.right;
        EXPECT_EQ(l.CompareWith(CL_String(c.right), c.op), c.result) << c.left << " " << c.right;
    }
}

TEST_F(ObjectTest, BadComparisonOperatorIsReportedAndFalse) {
    CL_Object a, b;
    // Values outside the operator set warn with their number and give false, even when an object
    // is compared with itself.
    EXPECT_FALSE(a.CompareWith(b, static_cast<CL_CompareOp>(9)));
    EXPECT_FALSE(a.CompareWith(a, static_cast<CL_CompareOp>(255)));
    EXPECT_EQ(seen, (std::vector<std::string>{"CL_Object::CompareWith: bad operator 9",
                                              "CL_Object::CompareWith: bad operator 255"}));
}

TEST_F(ObjectTest, OperationsOnlyAConcreteClassCanPerformWarnAndDoNothing) {
    Named n("text");
    CL_Object plain;
    EXPECT_EQ(plain.Clone(), nullptr);
    EXPECT_EQ(plain.AsString().Length(), 0);
    // In CL_Object, assignment, FromStream, Clone and AsString each warn and do nothing, while
    // StorableSize returns 0 without a warning. Named inherits Clone, so that warning names Named.
    plain = n;
    std::istringstream in("42");
    plain.FromStream(in);
    EXPECT_EQ(plain.StorableSize(), 0);
    EXPECT_EQ(n.Clone(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "Class 'CL_Object' does not implement method 'Clone'\n",
                        "Class 'CL_Object' does not implement method 'CL_Object::AsString'\n",
                        "Class 'CL_Object' does not implement method 'op= (const CL_Object&)'\n",
                        "Class 'CL_Object' does not implement method 'FromStream (istream&)'\n",
                        "Class 'Named' does not implement method 'Clone'\n",
                    }));
}

TEST_F(ObjectTest, IdentityAndTextForm) {
    CL_Object plain;
    EXPECT_STREQ(plain.ClassName(), "CL_Object");
    EXPECT_EQ(plain.ClassId(), 1);
    std::ostringstream out;
    // The stream operator writes the AsString text.
    out << Named("shown") << '|';
    EXPECT_EQ(out.str(), "shown|");
}

TEST_F(ObjectTest, CheckClassAcceptsOnlyTheSameClassIdentifier) {
    Named a("a"), b("b");
    CL_Object plain;
    // CheckClass compares class identifiers and, on a mismatch, warns with the given prefix and
    // the other object's class name.
    EXPECT_TRUE(a.CheckClass(b, "Named::op="));
    EXPECT_FALSE(a.CheckClass(plain, "Named::op="));
    EXPECT_EQ(seen, std::vector<std::string>{"Named::op=: Invalid class 'CL_Object'"});
}

TEST_F(ObjectTest, ReadAndCheckClassIdLeavesAForeignIdentifierInTheStream) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool result;
        long offsetAfter;
    } cases[] = {
        {"own identifier 9001", {0x29, 0x23, 0x00, 0x00, 0x07}, true, 4},
        {"string identifier 6", {0x06, 0x00, 0x00, 0x00, 0x07}, false, 0},
        {"negative identifier", {0xff, 0xff, 0xff, 0xff}, false, 0},
    };
    // The identifier is four bytes, low byte first, and 9001 is 0x2329, stored 29 23 00 00. A
    // match leaves the stream after it, while any other identifier, a negative one included,
    // rewinds to offset 0.
    for (const Case& c : cases) {
        CL_ByteString bytes(c.bytes.data(), long(c.bytes.size()));
        CL_ByteStream stream(static_cast<const CL_ByteString&>(bytes));
        Named n("reader");
        EXPECT_EQ(n.ReadAndCheckClassId(stream), c.result) << c.what;
        EXPECT_EQ(stream.Offset(), c.offsetAfter) << c.what;
    }
    const unsigned char shortData[] = {0x29, 0x23};
    CL_ByteString shortBytes(shortData, 2);
    CL_ByteStream shortStream(static_cast<const CL_ByteString&>(shortBytes));
    Named n("reader");
    // Two bytes cannot hold an identifier, so the check fails.
    EXPECT_FALSE(n.ReadAndCheckClassId(shortStream));
}

CL_Object* MakeNamed() {
    return new Named("made");
}

TEST(ClassRegistry, RegistrarEntersCreatorsAndUnknownIdentifiersGiveNothing) {
    EXPECT_EQ(CL_ClassRegistrar::Lookup(9001), nullptr);
    {
        // While the registrar exists, Lookup returns its creator for 9001, and calling that
        // creator yields a new Named that the caller deletes.
        CL_ClassRegistrar registrar(9001, MakeNamed);
        CL_Creator creator = CL_ClassRegistrar::Lookup(9001);
        ASSERT_NE(creator, nullptr);
        CL_Object* made = creator();
        EXPECT_EQ(made->ClassId(), 9001);
        delete made;
    }
    // Identifiers with no registration give nullptr.
    EXPECT_EQ(CL_ClassRegistrar::Lookup(3), nullptr);
    EXPECT_EQ(CL_ClassRegistrar::Lookup(18), nullptr);
}

} // namespace
