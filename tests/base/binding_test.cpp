/*
 * Tests the CL_Binding0 and CL_Binding2 templates on a Target whose methods count calls and return
 * a settable answer. They check class names and ids, and that Invoke passes the bound method's
 * result through. They also check that virtual methods dispatch, that unbound bindings call
 * nothing, the equality rules, that clones and copies drop the client list, and the AsString text.
 */
#include "base/binding.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace {

// Every method returns answer, so a test can flip it and see Invoke answer the same value. Take
// records both arguments it receives.
class Target : public CL_Object {
public:
    bool Ping() {
        ++pings;
        return answer;
    }
    bool Pong() {
        ++pongs;
        return answer;
    }
    bool Take(CL_Object& changed, long value) {
        lastChanged = &changed;
        lastValue = value;
        return answer;
    }
    bool Other(CL_Object&, long) { return answer; }
    // Answers false here, so only a call that reaches DerivedTarget's override can answer true.
    virtual bool Hook() { return false; }

    int pings = 0;
    int pongs = 0;
    CL_Object* lastChanged = nullptr;
    long lastValue = 0;
    bool answer = true;
};

class DerivedTarget : public Target {
public:
    bool Hook() override { return true; }
};

TEST(Binding, IdentityOfTheBindingClasses) {
    Target t;
    CL_Binding0<Target> b0(&t, &Target::Ping);
    CL_Binding2<Target> b2(&t, &Target::Take, 5);
    EXPECT_STREQ(b0.ClassName(), "CL_Binding0");
    // The expected ids are 2 for CL_Binding0 and 4 for CL_Binding2.
    EXPECT_EQ(b0.ClassId(), 2);
    EXPECT_STREQ(b2.ClassName(), "CL_Binding2");
    EXPECT_EQ(b2.ClassId(), 4);
}

TEST(Binding, InvokeCallsTheBoundMethodAndReturnsItsAnswer) {
    Target t;
    CL_Object changed;
    CL_Binding0<Target> b0(&t, &Target::Ping);
    // Ping takes no arguments, so the changed object is not passed on. Two invokes bring pings to
    // 2.
    EXPECT_TRUE(b0.Invoke(changed));
    t.answer = false;
    EXPECT_FALSE(b0.Invoke(changed));
    EXPECT_EQ(t.pings, 2);

    CL_Binding2<Target> b2(&t, &Target::Take, 77);
    t.answer = true;
    // The changed object arrives as Take's first argument, and the value fixed at construction
    // (77) as its second.
    EXPECT_TRUE(b2.Invoke(changed));
    EXPECT_EQ(t.lastChanged, &changed);
    EXPECT_EQ(t.lastValue, 77);
}

TEST(Binding, VirtualMethodsReachTheTargetsOverride) {
    DerivedTarget d;
    CL_Object changed;
    // A pointer to Target::Hook bound to a DerivedTarget still runs the override.
    CL_Binding0<Target> b(&d, &Target::Hook);
    EXPECT_TRUE(b.Invoke(changed));
}

TEST(Binding, UnboundBindingsCallNothingAndAnswerFalse) {
    Target t;
    CL_Object changed;
    // Covers six cases, three per template: default constructed, null target, and null method.
    // None of them may call Target, which pings 0 and lastChanged null confirm.
    std::unique_ptr<CL_Binding> unbound[] = {
        std::make_unique<CL_Binding0<Target>>(),
        std::make_unique<CL_Binding0<Target>>(nullptr, &Target::Ping),
        std::make_unique<CL_Binding0<Target>>(&t, nullptr),
        std::make_unique<CL_Binding2<Target>>(),
        std::make_unique<CL_Binding2<Target>>(nullptr, &Target::Take, 1),
        std::make_unique<CL_Binding2<Target>>(&t, nullptr, 1),
    };
    for (auto& b : unbound) {
        EXPECT_FALSE(b->IsBound());
        EXPECT_FALSE(b->Invoke(changed));
    }
    EXPECT_EQ(t.pings, 0);
    EXPECT_EQ(t.lastChanged, nullptr);
    EXPECT_TRUE(CL_Binding0<Target>(&t, &Target::Ping).IsBound());
}

TEST(Binding, EqualityRules) {
    Target a, b;
    struct Case {
        const char* what;
        std::unique_ptr<CL_Binding> left, right;
        // Equality rules under test: CL_Binding0 compares only the target (Ping equals Pong).
        // CL_Binding2 compares target and method but not the value. Bindings of the two kinds
        // never match. Each case is checked in both directions and through Compare.
        bool equal;
    } cases[] = {
        {"0: same target, other method", std::make_unique<CL_Binding0<Target>>(&a, &Target::Ping),
         std::make_unique<CL_Binding0<Target>>(&a, &Target::Pong), true},
        {"0: other target", std::make_unique<CL_Binding0<Target>>(&a, &Target::Ping),
         std::make_unique<CL_Binding0<Target>>(&b, &Target::Ping), false},
        {"2: same target and method, other value",
         std::make_unique<CL_Binding2<Target>>(&a, &Target::Take, 1),
         std::make_unique<CL_Binding2<Target>>(&a, &Target::Take, 2), true},
        {"2: same target, other method", std::make_unique<CL_Binding2<Target>>(&a, &Target::Take),
         std::make_unique<CL_Binding2<Target>>(&a, &Target::Other), false},
        {"2: other target", std::make_unique<CL_Binding2<Target>>(&a, &Target::Take),
         std::make_unique<CL_Binding2<Target>>(&b, &Target::Take), false},
        {"0 vs 2 on one target", std::make_unique<CL_Binding0<Target>>(&a, &Target::Ping),
         std::make_unique<CL_Binding2<Target>>(&a, &Target::Take), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(*c.left == *c.right, c.equal) << c.what;
        EXPECT_EQ(*c.right == *c.left, c.equal) << c.what;
        EXPECT_EQ(c.left->Compare(*c.right) == 0, c.equal) << c.what;
    }
}

TEST(Binding, CloneAndCopyKeepTheFieldsButNotTheClients) {
    Target t, watcher;
    CL_Object changed;
    CL_Binding2<Target> original(&t, &Target::Take, 9);
    CL_Binding0<Target> client(&watcher, &Target::Ping);
    // Registers a client on the original only, so the test can see which copies carry it.
    original.AddClient(client);

    std::unique_ptr<CL_Object> clone(original.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->ClassName(), "CL_Binding2");
    EXPECT_TRUE(*clone == original);
    EXPECT_FALSE(clone->HasClient(client));
    // The clone keeps the value 9, which Take records as lastValue.
    EXPECT_TRUE(static_cast<CL_Binding&>(*clone).Invoke(changed));
    EXPECT_EQ(t.lastValue, 9);

    CL_Binding2<Target> copy(original);
    EXPECT_FALSE(copy.HasClient(client));
    CL_Binding2<Target> assigned;
    assigned = original;
    EXPECT_TRUE(assigned == original);
    // Copying and assigning leave the original's client in place.
    EXPECT_TRUE(original.HasClient(client));
}

TEST(Binding, TextNamesTheClassTargetAndMethod) {
    Target t;
    CL_Binding0<Target> b0(&t, &Target::Ping);
    CL_Binding2<Target> b2(&t, &Target::Take);
    // The expected text is the class name, then the target address in hex with at least 8 digits,
    // then the method in hex. The address is parsed back and compared with &t.
    const std::regex form("Class '(CL_Binding[02])': obj ([0-9a-f]{8,}) method ([0-9a-f]+)");
    std::smatch m;
    const std::string t0 = b0.AsString().Text();
    ASSERT_TRUE(std::regex_match(t0, m, form)) << t0;
    EXPECT_EQ(m[1], "CL_Binding0");
    EXPECT_EQ(std::stoull(m[2], nullptr, 16), reinterpret_cast<std::uintptr_t>(&t));
    const std::string t2 = b2.AsString().Text();
    ASSERT_TRUE(std::regex_match(t2, m, form)) << t2;
    EXPECT_EQ(m[1], "CL_Binding2");
}

} // namespace
