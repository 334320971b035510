/*
 * Tests CL_String, a growable NUL-terminated text with change notification and a stored binary
 * form. A fixture sends warning and fatal reports into a shared vector and declines the fatal
 * ones, so tests keep running and can check what a failing call returns. The fixture can also
 * attach a Watcher as a change client, or as a pre-change client whose verdict can refuse a
 * change. The tests pin exact capacities and the results of parsing, searching, splitting,
 * comparing and stream reads and writes. The last test checks every operation against a
 * std::string model across both storage forms without leaking memory.
 */
#include "base/string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/binding.h"
#include "base/bytarray.h"
#include "base/memory.h"
#include "base/sequence.h"
#include "base/stream.h"

namespace {

// Counts the changes of the objects it watches and, as a pre-change client, answers with its
// verdict.
class Watcher : public CL_Object {
public:
    // Change-client callback: counts each notification and accepts it.
    bool Changed() {
        ++changes;
        return true;
    }
    // Pre-change callback: counts each query. A false verdict makes the string refuse the change,
    // as RefusedChangesLeaveTheStringSilent shows.
    bool Asked() {
        ++asked;
        return verdict;
    }
    int changes = 0;
    int asked = 0;
    bool verdict = true;
};

// Shared by Collect and the fixture, and cleared in SetUp so that each test sees only its own
// reports.
std::vector<std::string> reports;

// Returns false for both hooks. For the fatal hook that lets the program go on after the report.
bool Collect(const char* message) {
    reports.emplace_back(message);
    return false;
}

// Captures warnings and fatal reports (a fatal hook that declines lets the program go on).
class StringTest : public ::testing::Test {
protected:
    void SetUp() override {
        reports.clear();
        // The previous hooks are saved here and restored in TearDown, so the capture does not
        // outlive the test.
        oldWarning = SetWarningHook(Collect);
        oldFatal = SetFatalHook(Collect);
    }
    void TearDown() override {
        SetWarningHook(oldWarning);
        SetFatalHook(oldFatal);
    }
    // Watch counts notifications after a change. Guard is asked before a change and can veto it
    // through guard.verdict.
    void Watch(CL_String& s) { s.AddClient(CL_Binding0<Watcher>(&watcher, &Watcher::Changed)); }
    void Guard(CL_String& s) {
        s.AddPreChangeClient(CL_Binding0<Watcher>(&guard, &Watcher::Asked));
    }

    Watcher watcher;
    Watcher guard;
    CL_ReportHook oldWarning = nullptr;
    CL_ReportHook oldFatal = nullptr;
};

std::string Str(const CL_String& s) {
    return std::string(s.Text(), s.Length());
}

// Copies each element, by index from 0 to Length-1, as a std::string.
std::vector<std::string> Elements(CL_Sequence<CL_String>& seq) {
    std::vector<std::string> out;
    for (long i = 0; i < seq.Length(); ++i)
        out.push_back(Str(seq[i]));
    return out;
}

} // namespace

// A C string gets its length plus 13 bytes ("hello" gets 18, the copied "abc" 16). The
// first-n-bytes form gets its length plus 12 ("abc" gets 15). The repeated form gets exactly n+1
// bytes, and an integer field of width 20 gets 21.
TEST_F(StringTest, ConstructorsChooseTheirCapacities) {
    struct Case {
        const char* name;
        CL_String s;
        const char* text;
        long capacity;
    };
    const char bytes[] = "abcdef";
    Case cases[] = {
        {"empty", CL_String(), "", 12},
        {"C string", CL_String("hello"), "hello", 18},
        {"null C string", CL_String(static_cast<const char*>(nullptr)), "", 13},
        {"copy", CL_String(CL_String("abc")), "abc", 16},
        {"integer", CL_String(7L), "7", 13},
        {"wide integer", CL_String(5L, 20, ' '), "                   5", 21},
        {"width 12 integer", CL_String(5L, 12, ' '), "           5", 13},
        {"repeated", CL_String('x', 4), "xxxx", 5},
        {"repeated NUL", CL_String('\0', 4), "", 5},
        {"first n bytes", CL_String(bytes, 3), "abc", 15},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Str(c.s), c.text);
        EXPECT_EQ(c.s.Capacity(), c.capacity);
        // Text()[Length()] must be the NUL in every form, so Text can always be used as a C
        // string.
        EXPECT_EQ(c.s.Text()[c.s.Length()], '\0');
    }
}

TEST_F(StringTest, FirstBytesStopAtTheEndOfAShortText) {
    // Asking for more bytes than the text holds never reads past its NUL.
    CL_String s("ab", 1000);
    EXPECT_EQ(Str(s), "ab");
    // A negative count and a null pointer both give the empty text.
    EXPECT_EQ(Str(CL_String("abc", -5)), "");
    EXPECT_EQ(Str(CL_String(static_cast<const char*>(nullptr), 5)), "");
}

TEST_F(StringTest, IntegerText) {
    struct Case {
        long value;
        short width;
        char pad;
        const char* text;
    } cases[] = {
        {0, 3, '0', "000"},         {0, 1, ' ', "0"},
        {0, 0, ' ', "0"},           {7, 1, ' ', "7"},
        {-42, 6, ' ', "   -42"},    {-42, 6, '0', "-00042"},
        {123456, 3, ' ', "123456"}, {5, 2, '0', "05"},
        {-7, -3, ' ', "-7"},        {LONG_MIN, 1, ' ', "-9223372036854775808"},
    };
    // The width is a minimum. With '0' padding the zeros go after the sign ("-00042"), with ' '
    // padding the spaces go before it ("   -42"). A value wider than the width, a width of 0 or a
    // negative width just prints the digits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CL_String s(c.value, c.width, c.pad);
        EXPECT_EQ(Str(s), c.text);
        EXPECT_GE(s.Capacity(), s.Length() + 1);
    }
    // Any width fits: the field is built in the string's own block.
    CL_String wide(-1L, 30000, '0');
    ASSERT_EQ(wide.Length(), 30000);
    EXPECT_EQ(wide.Text()[0], '-');
    EXPECT_EQ(wide.Text()[29999], '1');
    // The block is exactly the width plus one byte for the NUL: 30001.
    EXPECT_EQ(wide.Capacity(), 30001);
}

// AsLong skips only leading spaces and takes only a minus sign, so "+5" gives 0, and "   -17xyz"
// stops at 'x' with -17.
TEST_F(StringTest, AsLongAndAsDouble) {
    struct Case {
        const char* text;
        long value;
    } cases[] = {
        {"   -17xyz", -17},
        {"+5", 0},
        {"", 0},
        {"   ", 0},
        {"42", 42},
        {"\t5", 0},        // only the space is skipped
        {"4294967297", 1}, // 32-bit arithmetic wraps
        {"-2147483648", -2147483647L - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CL_String(c.text).AsLong(), c.value);
    }
    // AsDouble skips any leading whitespace and accepts a plus sign and a leading or trailing
    // point (".5", "7."). Text that is not a number ("abc", "--1") gives 0.
    struct Real {
        const char* text;
        double value;
    } reals[] = {
        {"  -2.5e3xyz", -2500.0},
        {"abc", 0.0},
        {"+1.5", 1.5},
        {"\t 0.25", 0.25},
        {"--1", 0.0},
        {"", 0.0},
        {".5", 0.5},
        {"7.", 7.0},
    };
    for (const Real& r : reals) {
        SCOPED_TRACE(r.text);
        EXPECT_DOUBLE_EQ(CL_String(r.text).AsDouble(), r.value);
    }
    // An exponent too large for a double gives HUGE_VAL and no report.
    EXPECT_EQ(CL_String("1e999").AsDouble(), HUGE_VAL);
}

// With the default 12-byte block the text carries 11 significant digits, so pi becomes
// "3.1415926536" and 9.99999999999999 rounds up to "10". Very large or small values switch to
// exponent form with a capital E, and trailing zeros are dropped ("100", "0.05").
TEST_F(StringTest, DoubleAssignmentUsesTheCapacityAsPrecision) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {3.14159265358979, "3.1415926536"},
        {1e20, "1E+020"},
        {0.05, "0.05"},
        {100.0, "100"},
        {-2.5e-7, "-2.5E-007"},
        {0.0, "0"},
        {0.0001, "0.0001"},
        {9.99999999999999, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CL_String s;
        // The precision depends on this starting capacity, so it is pinned first.
        ASSERT_EQ(s.Capacity(), 12);
        s = c.value;
        EXPECT_EQ(Str(s), c.text);
        EXPECT_GE(s.Capacity(), s.Length() + 1);
    }
    // A small block is first raised to 12 bytes.
    CL_String small('a', 2);
    small = 1.5;
    EXPECT_EQ(Str(small), "1.5");
    // 'a' repeated twice has a 3-byte block, which is raised to 12 before "1.5" is written.
    EXPECT_EQ(small.Capacity(), 12);
}

TEST_F(StringTest, IntegerAssignment) {
    CL_String small('a', 1);
    // One repeated character needs only 2 bytes; assigning -123 raises the block to 12.
    ASSERT_EQ(small.Capacity(), 2);
    small = -123L;
    EXPECT_EQ(Str(small), "-123");
    EXPECT_EQ(small.Capacity(), 12);
    small = 5;
    EXPECT_EQ(Str(small), "5");
    // A value beyond 32 bits still prints in full, unlike the 32-bit parse in AsLong.
    small = 9000000000L;
    EXPECT_EQ(Str(small), "9000000000");
}

// Assignment reuses the block while the text and its NUL fit, so "xyz" keeps 19 bytes. 19
// characters need 20 bytes, so a new block of 19 + 13 = 32 is taken, and shrinking back to "q"
// keeps 32.
TEST_F(StringTest, AssignmentKeepsOrGrowsTheBlock) {
    CL_String s("abcdef"); // capacity 19
    s = "xyz";
    EXPECT_EQ(Str(s), "xyz");
    EXPECT_EQ(s.Capacity(), 19);
    s = "0123456789012345678"; // 19 characters: n + 1 exceeds the capacity
    EXPECT_EQ(s.Capacity(), 32);
    s = CL_String("q");
    EXPECT_EQ(Str(s), "q");
    EXPECT_EQ(s.Capacity(), 32);
    // A suffix of the string's own text.
    s = "hello world";
    // The source points into the string's own block, and the result must still be "world".
    s = s.Text() + 6;
    EXPECT_EQ(Str(s), "world");
}

TEST_F(StringTest, AppendGrowsWithFourteenBytesOfSlack) {
    CL_String s("ab"); // capacity 15
    Watch(s);
    s += "cdefghijklmn"; // 14 characters and the NUL fill the block exactly
    EXPECT_EQ(Str(s), "abcdefghijklmn");
    EXPECT_EQ(s.Capacity(), 15);
    // 15 characters plus the NUL no longer fit in 15 bytes, so the block becomes the new length 15
    // plus 14 = 29.
    s += "o";
    EXPECT_EQ(Str(s), "abcdefghijklmno");
    EXPECT_EQ(s.Capacity(), 15 + 14);
    EXPECT_EQ(watcher.changes, 2);
    // Appending "" or null changes nothing and sends no notification. Appending an empty CL_String
    // still notifies, which takes the count to 3.
    s += "";
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(watcher.changes, 2);
    s += CL_String();
    EXPECT_EQ(watcher.changes, 3);
    // The string's own text is appended in full even though the block must grow to hold 30
    // characters.
    s += s;
    EXPECT_EQ(Str(s), "abcdefghijklmnoabcdefghijklmno");
    s = "xy";
    s += s.Text();
    EXPECT_EQ(Str(s), "xyxy");
}

TEST_F(StringTest, Concatenation) {
    CL_String a("abc");
    CL_String r = a + "de";
    EXPECT_EQ(Str(r), "abcde");
    // a + "de" builds a new string sized like a C string of the result, 5 + 13 = 18, and leaves a
    // as "abc".
    EXPECT_EQ(r.Capacity(), 18);
    EXPECT_EQ(Str(a + CL_String("x")), "abcx");
    EXPECT_EQ(Str(a + -12L), "abc-12");
    EXPECT_EQ(Str(a + static_cast<const char*>(nullptr)), "abc");
    EXPECT_EQ(Str(a), "abc");
}

// Insert places the text after the character at pos. -1 inserts before the first character and 2,
// the last index, appends. Any pos outside -1 to Length-1 fails with no change and no
// notification. Inserting "" at a valid pos succeeds and notifies.
TEST_F(StringTest, Insert) {
    struct Case {
        const char* insert;
        long pos;
        bool result;
        const char* text;
    } cases[] = {
        {"XY", -1, true, "XYabc"},      {"XY", 0, true, "aXYbc"}, {"XY", 2, true, "abcXY"},
        {"XY", 3, false, "abc"},        {"XY", -2, false, "abc"}, {"", 1, true, "abc"},
        {"XY", LONG_MIN, false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.insert) + " at " + std::to_string(c.pos));
        CL_String s("abc");
        Watcher w;
        s.AddClient(CL_Binding0<Watcher>(&w, &Watcher::Changed));
        EXPECT_EQ(s.Insert(c.insert, c.pos), c.result);
        EXPECT_EQ(Str(s), c.text);
        EXPECT_EQ(w.changes, c.result ? 1 : 0);
    }
    // On an empty string -1 is still a valid position.
    CL_String empty;
    EXPECT_TRUE(empty.Insert('z', -1));
    EXPECT_EQ(Str(empty), "z");
}

TEST_F(StringTest, InsertCapacity) {
    CL_String s("abc");                       // capacity 16
    EXPECT_TRUE(s.Insert("0123456789ab", 0)); // length 15 stays below the capacity
    EXPECT_EQ(s.Capacity(), 16);
    EXPECT_EQ(Str(s), "a0123456789abbc");
    EXPECT_TRUE(s.Insert('!', 14)); // length + 1 is not below the capacity
    // The new block is the new length 16, plus 1, plus 12: 29.
    EXPECT_EQ(s.Capacity(), 16 + 1 + 12);
    EXPECT_EQ(Str(s), "a0123456789abbc!");
    // Inserting part of the string's own text.
    CL_String t("hello");
    // The source "lo" lies inside t's own block; inserting it after 'h' gives "hloello".
    EXPECT_TRUE(t.Insert(t.Text() + 3, 0));
    EXPECT_EQ(Str(t), "hloello");
}

// PadTo fills with the pad character at the front or at the end up to the width. A width not above
// the length fails and leaves the text unchanged, and so does LONG_MAX. A successful pad leaves a
// block of width + 13, for example 18 for width 5.
TEST_F(StringTest, PadTo) {
    struct Case {
        long width;
        bool atEnd;
        bool result;
        const char* text;
    } cases[] = {
        {5, false, true, "***ab"}, {5, true, true, "ab***"},      {2, true, false, "ab"},
        {-1, true, false, "ab"},   {LONG_MAX, true, false, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CL_String s("ab");
        Watcher w;
        s.AddClient(CL_Binding0<Watcher>(&w, &Watcher::Changed));
        EXPECT_EQ(s.PadTo(c.width, '*', c.atEnd), c.result);
        EXPECT_EQ(Str(s), c.text);
        EXPECT_EQ(w.changes, c.result ? 1 : 0);
        if (c.result) {
            EXPECT_EQ(s.Capacity(), c.width + 13);
        }
    }
}

// ToUpper and ToLower return how many letters they changed: 8 lower-case letters, then 10
// upper-case ones. Digits, punctuation and the byte \xe4 stay as they are.
TEST_F(StringTest, CaseConversion) {
    CL_String s("Hello, World 42 \xe4");
    Watch(s);
    EXPECT_EQ(s.ToUpper(), 8);
    EXPECT_EQ(Str(s), "HELLO, WORLD 42 \xe4");
    EXPECT_EQ(s.ToUpper(), 0);
    EXPECT_EQ(watcher.changes, 2); // notifies even without a change
    EXPECT_EQ(s.ToLower(), 10);
    EXPECT_EQ(Str(s), "hello, world 42 \xe4");
    // InUpperCase and InLowerCase return converted copies.
    EXPECT_EQ(Str(CL_String("aBc").InUpperCase()), "ABC");
    EXPECT_EQ(Str(CL_String("aBc").InLowerCase()), "abc");

    struct Case {
        const char* before;
        bool result;
        const char* after;
    } cases[] = {
        {"hELLO wORLD", true, "Hello wORLD"},
        {"1abc", false, "1abc"},
        {"", false, ""},
        {"x", true, "X"},
    };
    // Capitalize upper-cases the first letter and lower-cases the rest of the first word ("hELLO
    // wORLD" becomes "Hello wORLD"). It returns false when the text is empty or starts with
    // something other than a letter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CL_String t(c.before);
        EXPECT_EQ(t.Capitalize(), c.result);
        EXPECT_EQ(Str(t), c.after);
    }
}

// Replace(s1, s2, start, n) replaces up to n occurrences of s1 found from start onward and returns
// how many it replaced. A null s2 deletes, just as "" does. A negative start counts from 0; a
// start past the end, or a count of 0 or less, replaces nothing.
TEST_F(StringTest, Replace) {
    struct Case {
        const char* text;
        const char* s1;
        const char* s2;
        long start;
        long n;
        long count;
        const char* result;
    } cases[] = {
        {"&File", "&", "~", 0, 1, 1, "~File"}, {"aXbXc", "X", "--", 0, 5, 2, "a--b--c"},
        {"aXbXc", "X", "", 0, 5, 2, "abc"},    {"aXbXc", "X", nullptr, 0, 5, 2, "abc"},
        {"aXbXc", "X", "-", 2, 5, 1, "aXb-c"}, {"aXbXc", "X", "-", 0, 1, 1, "a-bXc"},
        {"aaaa", "aa", "a", 0, 10, 2, "aa"}, // replacements never overlap
        {"aa", "a", "aa", 0, 10, 2, "aaaa"}, // replaced text is not rescanned
        {"abc", "b", "x", -5, 10, 1, "axc"},   {"abc", "b", "x", 99, 10, 0, "abc"},
        {"abc", "b", "x", 0, 0, 0, "abc"},     {"abc", "b", "x", 0, -3, 0, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        CL_String s(c.text);
        EXPECT_EQ(s.Replace(c.s1, c.s2, c.start, c.n), c.count);
        EXPECT_EQ(Str(s), c.result);
    }
}

TEST_F(StringTest, ReplaceCapacityAndNotification) {
    CL_String s("aXbXc"); // capacity 18
    Watch(s);
    EXPECT_EQ(s.ReplaceAll("X", "--"), 2);
    EXPECT_EQ(s.Capacity(), 18 + 1 * 5);
    EXPECT_EQ(watcher.changes, 1);
    // An empty or null pattern returns 0 without notifying, while a search that finds nothing does
    // notify.
    EXPECT_EQ(s.Replace("", "x", 0, 5), 0);
    EXPECT_EQ(s.Replace(nullptr, "x", 0, 5), 0);
    EXPECT_EQ(watcher.changes, 1);
    EXPECT_EQ(s.Replace("zz", "x", 0, 5), 0); // nothing found still notifies
    EXPECT_EQ(watcher.changes, 2);
    // A huge count asks for no more room than the occurrences in the text can use.
    CL_String t("abab");
    EXPECT_EQ(t.Replace("b", "xxxxxxxx", 0, LONG_MAX), 2);
    EXPECT_EQ(Str(t), "axxxxxxxxaxxxxxxxx");
}

// A start below 0 is treated as 0, and a start past the end gives -1. FindOtherChar finds the
// first character that differs from the given one. A null set gives 0 whatever the start, while an
// empty set passed to FindNoneOf gives the start itself.
TEST_F(StringTest, Searches) {
    CL_String s("hello world");
    EXPECT_EQ(s.FindChar('o', 0), 4);
    EXPECT_EQ(s.FindChar('o', 5), 7);
    EXPECT_EQ(s.FindChar('o', -100), 4);
    EXPECT_EQ(s.FindChar('o', 100), -1);
    EXPECT_EQ(s.FindChar('z', 0), -1);
    EXPECT_EQ(s.FindOtherChar('h', 0), 1);
    EXPECT_EQ(s.FindOtherChar('h', -3), 1);
    EXPECT_EQ(CL_String("aaa").FindOtherChar('a', 0), -1);
    EXPECT_EQ(s.FindAnyOf(" w", 0), 5);
    EXPECT_EQ(s.FindAnyOf("xyz", 0), -1);
    EXPECT_EQ(s.FindAnyOf(nullptr, 3), 0);
    EXPECT_EQ(s.FindNoneOf("hel", 0), 4);
    EXPECT_EQ(s.FindNoneOf("helo wrd", 0), -1);
    EXPECT_EQ(s.FindNoneOf(nullptr, 3), 0);
    EXPECT_EQ(s.FindNoneOf("", 3), 3);
    EXPECT_EQ(s.FindAnyOf("h", -7), 0);
}

// Find(s, start, n) returns the position of the nth occurrence at or after start, counting
// overlaps: "aa" occurs in "aaa" at 0 and 1, so n=2 gives 1 and n=3 gives -1. A count of 0 or less
// gives the start, a negative start is treated as 0, and a null pattern gives -1.
TEST_F(StringTest, FindOccurrences) {
    struct Case {
        const char* text;
        const char* s;
        long start;
        long n;
        long result;
    } cases[] = {
        {"aaa", "aa", 0, 2, 1},     {"aaa", "aa", 2, 1, -1},   {"aaa", "aa", 0, 3, -1},
        {"abcabc", "bc", 0, 1, 1},  {"abcabc", "bc", 2, 1, 4}, {"abcabc", "bc", 0, 2, 4},
        {"abc", nullptr, 0, 1, -1}, {"abc", "b", 0, 0, 0},     {"abc", "b", 2, -1, 2},
        {"abc", "c", -4, 1, 2},     {"abc", "abcd", 0, 1, -1}, {"", "", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + (c.s ? c.s : "null"));
        EXPECT_EQ(CL_String(c.text).Find(c.s, c.start, c.n), c.result);
    }
}

// IsPrefixOf asks whether this string begins the argument, and a null argument is never matched.
// Before returns the text ahead of the first occurrence of its argument, or the whole text when
// the argument is absent or null.
TEST_F(StringTest, PrefixAndBefore) {
    CL_String s("abc");
    EXPECT_TRUE(s.IsPrefixOf("abcdef"));
    EXPECT_TRUE(s.IsPrefixOf("abc"));
    EXPECT_FALSE(s.IsPrefixOf("ab"));
    EXPECT_FALSE(s.IsPrefixOf("abd"));
    EXPECT_FALSE(s.IsPrefixOf(nullptr));
    EXPECT_EQ(Str(CL_String("key=value").Before("=")), "key");
    EXPECT_EQ(Str(CL_String("key").Before("=")), "key");
    EXPECT_EQ(Str(CL_String("key").Before(nullptr)), "key");
}

// Fields count from 1, with runs of separators skipped. Field 0 is the whole text and a number out
// of range gives "". Split on a set also drops empty fields, so "   " gives none.
TEST_F(StringTest, Fields) {
    CL_String s("  one  two three");
    struct Case {
        long n;
        const char* field;
    } cases[] = {{2, "two"}, {4, ""}, {0, "  one  two three"}, {1, "one"}, {3, "three"}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Str(s.Field(c.n, " ")), c.field);
    }
    EXPECT_EQ(Str(CL_String().Field(0, " ")), "");

    CL_StringSequence words = s.Split(" ");
    EXPECT_EQ(Elements(words), (std::vector<std::string>{"one", "two", "three"}));
    CL_StringSequence none = CL_String("   ").Split(" ");
    EXPECT_EQ(none.Length(), 0);
}

// Split on one character keeps every empty field, so k separators give k+1 fields and "" gives one
// empty field.
TEST_F(StringTest, SplitOnOneCharacterKeepsEmptyFields) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"", {""}},
        {"abc", {"abc"}},
        {",", {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CL_StringSequence fields = CL_String(c.text).Split(',');
        EXPECT_EQ(Elements(fields), c.fields);
    }
}

// Split(out, n, set) fills n slots. The first n-1 slots get fields and the last gets the rest of
// the text unsplit, leading separator included (" b c"). Once the fields run out, the slots left
// up to n are set to "", and slots beyond n keep "-". It returns how many slots got text: 0 for
// "", for n of 0 or for a null array.
TEST_F(StringTest, SplitIntoAnArray) {
    struct Case {
        const char* text;
        long n;
        long result;
        std::vector<std::string> out;
    } cases[] = {
        {"a b c", 2, 2, {"a", " b c"}},
        {"a b c", 3, 3, {"a", "b", " c"}},
        {"a b c", 4, 3, {"a", "b", "c", ""}},
        {"a b c", 5, 3, {"a", "b", "c", "", "-"}},
        {"a b", 1, 1, {"a b"}},
        {"", 1, 0, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " n=" + std::to_string(c.n));
        CL_String out[5] = {"-", "-", "-", "-", "-"};
        EXPECT_EQ(CL_String(c.text).Split(out, c.n, " "), c.result);
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(Str(out[i]), c.out[i]) << i;
    }
    CL_String out[1] = {"-"};
    EXPECT_EQ(CL_String("a").Split(out, 0, " "), 0);
    EXPECT_EQ(CL_String("a").Split(nullptr, 3, " "), 0);
    EXPECT_EQ(Str(out[0]), "-");
}

// Text compares by unsigned bytes and a proper prefix orders first, so "\xe4" follows "abc".
// Through a CL_Object reference the operators still compare the text.
TEST_F(StringTest, RelationalOperators) {
    CL_String abc("abc");
    CL_String abd("abd");
    CL_String ab("ab");
    CL_String high("\xe4");
    const CL_Object& o = abd;
    EXPECT_TRUE(abc < o);
    EXPECT_TRUE(abc <= o);
    EXPECT_FALSE(abc > o);
    EXPECT_FALSE(abc >= o);
    EXPECT_FALSE(abc == o);
    EXPECT_TRUE(abc != o);
    EXPECT_TRUE(ab < static_cast<const CL_Object&>(abc));   // a proper prefix orders first
    EXPECT_TRUE(abc < static_cast<const CL_Object&>(high)); // unsigned bytes
    EXPECT_EQ(abc.Compare(abd), -1);
    EXPECT_EQ(abd.Compare(abc), 1);
    EXPECT_EQ(abc.Compare(CL_String("abc")), 0);
    EXPECT_TRUE(abc == CL_String("abc"));
    EXPECT_TRUE(abc != abd);

    // Against another class every operator is false, != included.
    CL_Object other;
    EXPECT_FALSE(abc < other);
    EXPECT_FALSE(abc <= other);
    EXPECT_FALSE(abc > other);
    EXPECT_FALSE(abc >= other);
    EXPECT_FALSE(abc == other);
    EXPECT_FALSE(abc != other);
    // Compare against another class falls back on address order: -1 when this string's address is
    // the lower.
    const short expected = std::less<const void*>()(&abc, &other) ? -1 : 1;
    EXPECT_EQ(abc.Compare(other), expected);
    EXPECT_FALSE(abc.CompareWith(other, CmpNotEqual));

    // Against C strings; null is the empty text.
    EXPECT_TRUE(abc == "abc");
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE(abc <= "abc");
    EXPECT_TRUE(abc > "ab");
    EXPECT_TRUE(abc >= "abc");
    const char* null = nullptr;
    CL_String empty;
    // A null C string compares as empty text.
    EXPECT_TRUE(empty == null);
    EXPECT_TRUE(empty <= null);
    EXPECT_FALSE(empty != null);
    EXPECT_TRUE(abc != null);
    EXPECT_TRUE(abc > null);
    EXPECT_FALSE(abc < null);
    EXPECT_TRUE(abc >= null);
}

// CmpPrefix asks whether the other text begins this one ("ab" does for "abc"), and CmpContains
// whether the other text occurs in it, "" included. Each case runs once with a CL_String and once
// through a CL_Object reference.
TEST_F(StringTest, CompareWith) {
    CL_String abc("abc");
    struct Case {
        const char* other;
        CL_CompareOp op;
        bool result;
    } cases[] = {
        {"ab", CmpPrefix, true},          {"abcd", CmpPrefix, false},
        {"bc", CmpPrefix, false},         {"bc", CmpContains, true},
        {"", CmpContains, true},          {"abcd", CmpContains, false},
        {"abc", CmpEqual, true},          {"abd", CmpLess, true},
        {"abd", CmpGreater, false},       {"abc", CmpLessOrEqual, true},
        {"abb", CmpGreaterOrEqual, true}, {"abc", CmpNotEqual, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.other) + " op " + std::to_string(int(c.op)));
        EXPECT_EQ(abc.CompareWith(CL_String(c.other), c.op), c.result);
        const CL_Object& o = CL_String(c.other);
        EXPECT_EQ(abc.CompareWith(o, c.op), c.result);
    }
    EXPECT_TRUE(reports.empty());
    // An operator value outside the enumeration raises a fatal report naming the value, and the
    // call returns false.
    EXPECT_FALSE(abc.CompareWith(CL_String("abc"), static_cast<CL_CompareOp>(8)));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "CL_String::CompareWith: bad operator 8");
}

TEST_F(StringTest, AssignmentFromAnObjectChecksTheClass) {
    CL_String s("keep");
    Watch(s);
    CL_Object other;
    CL_Object& target = s;
    // Assigning through a CL_Object reference rejects any other class with a fatal report, leaving
    // the text and the clients untouched. A CL_String source is copied and notifies.
    target = other;
    EXPECT_EQ(Str(s), "keep");
    EXPECT_EQ(watcher.changes, 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "CL_String::op=: Invalid class 'CL_Object'");

    CL_String source("new");
    target = static_cast<const CL_Object&>(source);
    EXPECT_EQ(Str(s), "new");
    EXPECT_EQ(watcher.changes, 1);
}

TEST_F(StringTest, AssignmentNotifiesUnlessItIsSelfAssignment) {
    CL_String s("abc");
    Watch(s);
    s = "x";
    s = CL_String("y");
    s = 3L;
    s = 2.5;
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(Str(s), "");
    // Five assignments of different kinds, the last one null, give five notifications and leave
    // the text empty.
    EXPECT_EQ(watcher.changes, 5);
    s = "z";
    CL_String& same = s;
    // Assigning the string to itself, or its own Text, sends no notification, so only "z" takes
    // the count from 5 to 6.
    s = same;
    s = s.Text();
    EXPECT_EQ(watcher.changes, 6);
    EXPECT_EQ(Str(s), "z");
}

// Each mutator asks the guard first. When the guard refuses, every call returns its failure value
// and neither the text nor the watcher changes.
TEST_F(StringTest, RefusedChangesLeaveTheStringSilent) {
    CL_String s("abc");
    Watch(s);
    Guard(s);
    guard.verdict = false;
    s = "x";
    s += "x";
    s += CL_String("x");
    s = 1L;
    s = 1.0;
    EXPECT_FALSE(s.Insert("x", 0));
    EXPECT_FALSE(s.PadTo(10, ' ', true));
    EXPECT_EQ(s.ToUpper(), 0);
    EXPECT_EQ(s.ToLower(), 0);
    EXPECT_FALSE(s.Capitalize());
    EXPECT_EQ(s.Replace("a", "b", 0, 1), 0);
    s.AssignWithFormat("%d", 5);
    std::istringstream in("word\nline\n");
    s.FromStream(in);
    s.ReadLine(in);
    CL_StringSlice slice = s.Slice(0, 1);
    slice = "Q";
    EXPECT_EQ(Str(s), "abc");
    EXPECT_EQ(watcher.changes, 0);
    // Fifteen mutating calls are made above, and each asks at least once.
    EXPECT_GE(guard.asked, 15);
    guard.verdict = true;
    s = "x";
    EXPECT_EQ(watcher.changes, 1);
}

TEST_F(StringTest, AssignWithFormat) {
    CL_String s("old");
    Watch(s);
    EXPECT_TRUE(s.AssignWithFormat("%s=%ld (%08x)", "n", 42L, 255u));
    EXPECT_EQ(Str(s), "n=42 (000000ff)");
    EXPECT_EQ(watcher.changes, 1);

    // 1023 characters are accepted. 1024 are refused with a fatal report, the previous text stays,
    // and the refused call does not notify, so the count stays at 2.
    std::string fits(1023, 'x');
    EXPECT_TRUE(s.AssignWithFormat("%s", fits.c_str()));
    EXPECT_EQ(s.Length(), 1023);
    EXPECT_TRUE(reports.empty());

    std::string tooLong(1024, 'y');
    EXPECT_FALSE(s.AssignWithFormat("%s", tooLong.c_str()));
    EXPECT_EQ(Str(s), fits);
    EXPECT_EQ(watcher.changes, 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "CL_String::AssignWithFormat: arg too large, possible memory corruption");
}

// An index that is negative or not below the length raises a fatal report with the index and the
// size, and the call returns '\0'.
TEST_F(StringTest, BadIndexIsFatalAndReadsNothingOutside) {
    CL_String s("abc");
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[2], 'c');
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(s[3], '\0');
    EXPECT_EQ(s[-1], '\0');
    EXPECT_EQ(s[LONG_MAX], '\0');
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], "CL_String::operator[]: invalid index 3 string size 3");
    EXPECT_EQ(reports[1], "CL_String::operator[]: invalid index -1 string size 3");
}

// Clone yields a separate, equal CL_String that the caller deletes. Copies and AsString results
// carry no clients, so changing them never reaches the watcher.
TEST_F(StringTest, IdentityAndCopies) {
    CL_String s("abc");
    Watch(s);
    EXPECT_STREQ(s.ClassName(), "CL_String");
    EXPECT_EQ(s.ClassId(), 6);
    EXPECT_EQ(s.StorableSize(), 12);
    CL_Object* clone = s.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(*clone == s);
    delete clone;
    CL_String copy(s);
    copy = "changed";
    CL_String text = s.AsString();
    text = "changed";
    EXPECT_EQ(watcher.changes, 0); // copies have no clients
    EXPECT_EQ(Str(s), "abc");
}

// FromStream skips leading spaces and reads up to the next space, which it leaves in the stream.
// ReadLine reads the rest of the line without its newline, and at the end of input it gives "".
TEST_F(StringTest, ReadingCharacterStreams) {
    std::istringstream in("   first second\nthe whole line\nlast");
    CL_String s;
    Watch(s);
    s.FromStream(in);
    EXPECT_EQ(Str(s), "first");
    EXPECT_EQ(in.peek(), ' '); // the delimiter is pushed back
    s.ReadLine(in);            // the rest of the first line
    EXPECT_EQ(Str(s), " second");
    in >> s; // only the fill character delimits a word
    EXPECT_EQ(Str(s), "the");
    s.ReadLine(in);
    EXPECT_EQ(Str(s), " whole line");
    s.ReadLine(in);
    EXPECT_EQ(Str(s), "last");
    s.ReadLine(in);
    EXPECT_EQ(Str(s), "");
    // Each of the six reads notifies, the empty one included.
    EXPECT_EQ(watcher.changes, 6);

    std::ostringstream out;
    out << CL_String("shown");
    EXPECT_EQ(out.str(), "shown");
}

// A slice tracks the span it last wrote. After "XY" replaces "bcd" the slice covers two
// characters, so "123" replaces "XY".
TEST_F(StringTest, SlicesWriteBackIntoTheirParent) {
    CL_String s("abcdef");
    Watch(s);
    CL_StringSlice x = s.Slice(1, 3);
    EXPECT_EQ(Str(x), "bcd");
    EXPECT_STREQ(x.ClassName(), "CL_String");
    EXPECT_EQ(x.ClassId(), 6);
    x = "XY";
    EXPECT_EQ(Str(s), "aXYef");
    x = "123";
    EXPECT_EQ(Str(s), "a123ef");
    EXPECT_EQ(watcher.changes, 2);
    // ToUpper, += and Insert act on the slice's text and write it back. The slice then covers
    // "-123zz", which 7L replaces.
    x.ToUpper();
    x += "zz";
    EXPECT_EQ(Str(s), "a123zzef");
    EXPECT_TRUE(x.Insert('-', -1));
    EXPECT_EQ(Str(s), "a-123zzef");
    x = 7L;
    EXPECT_EQ(Str(s), "a7ef");

    // A slice beyond the end covers nothing at the end.
    s.Slice(10, 2) = "Z";
    EXPECT_EQ(Str(s), "a7efZ");
    // A negative start is treated as 0, and a length past the end stops at the end.
    s.Slice(-3, 1) = "<";
    EXPECT_EQ(Str(s), "<7efZ");
    s.Slice(4, 100) = "END";
    EXPECT_EQ(Str(s), "<7efEND");

    // A copy covers the same span with its own write-back.
    CL_StringSlice a = s.Slice(0, 1);
    CL_StringSlice b(a);
    b = "[";
    EXPECT_EQ(Str(s), "[7efEND");
    // Growing past the parent's capacity takes a new block.
    CL_String small("ab");
    // 41 characters need a new block of 41 + 13 = 54.
    small.Slice(1, 1) = std::string(40, 'q').c_str();
    EXPECT_EQ(small.Length(), 41);
    EXPECT_EQ(small.Capacity(), 54);
}

// The slice start 3 lies past the shrunken parent "ab", so the write lands at the end.
TEST_F(StringTest, SliceKeepsInsideAParentThatShrank) {
    CL_String s("abcdef");
    CL_StringSlice x = s.Slice(3, 3);
    s = "ab";
    x = "XY";
    EXPECT_EQ(Str(s), "abXY");
}

// A slice write-back goes through the parent's pre-change check like any other change.
TEST_F(StringTest, SliceWriteBackCanBeRefusedByTheParent) {
    CL_String s("abcdef");
    Watch(s);
    Guard(s);
    CL_StringSlice x = s.Slice(0, 2);
    guard.verdict = false;
    x = "zz";
    EXPECT_EQ(Str(s), "abcdef");
    EXPECT_EQ(watcher.changes, 0);
}

TEST_F(StringTest, StoredForm) {
    CL_ByteString bytes;
    CL_ByteStream stream(bytes);
    CL_String hi("hi");
    ASSERT_TRUE(hi.WriteTo(stream));
    // The expected bytes fix the whole stored form of "hi": 11 bytes in all.
    const unsigned char expected[] = {6, 0, 0, 0, 3, 0, 0, 0, 'h', 'i', 0};
    ASSERT_EQ(bytes.Size(), 11);
    EXPECT_EQ(std::memcmp(bytes.Data(), expected, sizeof expected), 0);

    ASSERT_TRUE(stream.SeekTo(0));
    CL_String back("something longer");
    Watch(back);
    ASSERT_TRUE(back.ReadFrom(stream));
    EXPECT_EQ(Str(back), "hi");
    // Reading sizes the block to the stored text, 2 + 13 = 15, and notifies once.
    EXPECT_EQ(back.Capacity(), 15);
    EXPECT_EQ(watcher.changes, 1);
}

// Each malformed form makes ReadFrom fail without changing the text or notifying.
TEST_F(StringTest, UnreadableStoredFormsChangeNothing) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        long offsetAfter;
    } cases[] = {
        {"other class", {7, 0, 0, 0, 3, 0, 0, 0, 'h', 'i', 0}, 0},
        {"short class", {6, 0}, -1},
        {"short count", {6, 0, 0, 0, 3, 0}, -1},
        {"zero count", {6, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"negative count", {6, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, -1},
        {"count beyond the bytes", {6, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 'a'}, -1},
        {"short text", {6, 0, 0, 0, 5, 0, 0, 0, 'a', 'b'}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CL_ByteString bytes(c.bytes.data(), static_cast<long>(c.bytes.size()));
        CL_ByteStream stream(bytes);
        CL_String s("keep");
        Watch(s);
        EXPECT_FALSE(s.ReadFrom(stream));
        EXPECT_EQ(Str(s), "keep");
        // The offset is checked only in the wrong-class case, where the stream is still at 0.
        if (c.offsetAfter >= 0) {
            EXPECT_EQ(stream.Offset(), c.offsetAfter);
        }
    }
    EXPECT_EQ(watcher.changes, 0);
}

// The count covers three bytes with no NUL among them. The last counted byte gives way to the
// terminator, so the text reads "ab" and stays terminated.
TEST_F(StringTest, StoredTextWithoutItsNulStaysTerminated) {
    const unsigned char raw[] = {6, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
    CL_ByteString bytes(raw, sizeof raw);
    CL_ByteStream stream(bytes);
    CL_String s;
    ASSERT_TRUE(s.ReadFrom(stream));
    EXPECT_EQ(s.Length(), 2);
    EXPECT_STREQ(s.Text(), "ab");
}

// Construction from a byte array stops at the first NUL, giving "ab" from four bytes, and sizes
// the block like the first-n-bytes form: 1 + 12 = 13.
TEST_F(StringTest, FromByteArray) {
    unsigned char data[] = {'a', 'b', 0, 'c'};
    CL_ByteArray whole(data, 4);
    EXPECT_EQ(Str(CL_String(whole)), "ab");
    CL_ByteArray part(data, 1);
    CL_String s(part);
    EXPECT_EQ(Str(s), "a");
    EXPECT_EQ(s.Capacity(), 13);
    EXPECT_EQ(Str(CL_String(CL_ByteArray())), "");
}

// A short text lives inside the string object and a longer one in a block of its own. Every
// operation must give the same text whatever form it starts from and ends in: each case runs
// twice (the second time from the form the first left) on texts on both sides of the boundary,
// starting from a fresh string, from a large block that holds a short text, from a copy and
// from a string grown by appending; a copy of the result must read the same.
TEST_F(StringTest, OperationsAcrossTheInlineAndHeapForms) {
    // Each case applies one operation to the CL_String and the same edit to a std::string model.
    struct Case {
        const char* name;
        std::function<void(CL_String&, std::string&)> apply;
    };
    // After each replacement the model search resumes past the inserted text, so that text is
    // never rescanned. With an empty replacement it resumes at the same place.
    auto replaceAll = [](std::string& m, const std::string& from, const std::string& to) {
        for (size_t at = m.find(from); at != std::string::npos; at = m.find(from, at + to.size()))
            m.replace(at, from.size(), to);
    };
    // Writes a fresh string holding the stored text into a byte stream, rewinds it, reads it into
    // s and sets the model to match.
    auto readBack = [](CL_String& s, std::string& m, const char* stored) {
        CL_ByteString bytes;
        CL_ByteStream stream(bytes);
        ASSERT_TRUE(CL_String(stored).WriteTo(stream));
        ASSERT_TRUE(stream.SeekTo(0));
        ASSERT_TRUE(s.ReadFrom(stream));
        m = stored;
    };
    const Case cases[] = {
        {"assign a short text", [](CL_String& s, std::string& m) { s = "xyz", m = "xyz"; }},
        {"assign 19 bytes",
         [](CL_String& s, std::string& m) { m = std::string(19, 'n'), s = m.c_str(); }},
        {"assign 20 bytes",
         [](CL_String& s, std::string& m) { m = std::string(20, 'n'), s = m.c_str(); }},
        {"assign a long text",
         [](CL_String& s, std::string& m) { m = std::string(50, 'n'), s = m.c_str(); }},
        {"assign a string",
         [](CL_String& s, std::string& m) {
             m = "0123456789abcdefghij";
             s = CL_String(m.c_str());
         }},
        {"assign its own tail",
         [](CL_String& s, std::string& m) {
             // The empty text has no tail to assign.
             if (s.Length() > 0)
                 s = s.Text() + 1, m.erase(0, 1);
         }},
        {"append", [](CL_String& s, std::string& m) { s += "0123456", m += "0123456"; }},
        {"append itself", [](CL_String& s, std::string& m) { s += s, m += m; }},
        {"append its own text", [](CL_String& s, std::string& m) { s += s.Text(), m += m; }},
        {"concatenate after", [](CL_String& s, std::string& m) { s = s + "tail", m += "tail"; }},
        {"concatenate before",
         [](CL_String& s, std::string& m) { s = CL_String("head") + s, m = "head" + m; }},
        {"insert at the front",
         [](CL_String& s, std::string& m) {
             ASSERT_TRUE(s.Insert("0123456789", -1));
             m.insert(0, "0123456789");
         }},
        {"insert its own text",
         [](CL_String& s, std::string& m) {
             ASSERT_TRUE(s.Insert(s.Text(), -1));
             m += m;
         }},
        {"replace with more",
         [&](CL_String& s, std::string& m) {
             s.ReplaceAll("n", "NNN");
             replaceAll(m, "n", "NNN");
         }},
        {"replace with nothing",
         [&](CL_String& s, std::string& m) {
             s.ReplaceAll("e", "");
             replaceAll(m, "e", "");
         }},
        {"pad",
         [](CL_String& s, std::string& m) {
             ASSERT_TRUE(s.PadTo(s.Length() + 9, '.', true));
             m.append(9, '.');
         }},
        {"write back a slice",
         [](CL_String& s, std::string& m) {
             s.Slice(0, 1) = "0123456789";
             // On the empty text the slice covers nothing, so the model replaces zero characters.
             m.replace(0, std::min<size_t>(1, m.size()), "0123456789");
         }},
        {"read a short stored form",
         [&](CL_String& s, std::string& m) { readBack(s, m, "stored"); }},
        {"read a long stored form",
         [&](CL_String& s, std::string& m) { readBack(s, m, "a stored text of thirty bytes"); }},
        {"assign an integer", [](CL_String& s, std::string& m) { s = 1234567L, m = "1234567"; }},
        {"assign a double", [](CL_String& s, std::string& m) { s = 2.5, m = "2.5"; }},
        {"upper case",
         [](CL_String& s, std::string& m) {
             s.ToUpper();
             std::transform(m.begin(), m.end(), m.begin(), [](char c) {
                 return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
             });
         }},
    };
    // The lengths run from empty through 3, the 19/20 pair and up to 45, so every case meets short
    // and long texts.
    const std::string texts[] = {"",
                                 "eee",
                                 std::string(19, 'e'),
                                 std::string(20, 'e'),
                                 std::string(31, 'e'),
                                 std::string(45, 'e')};
    struct Start {
        const char* name;
        std::function<std::unique_ptr<CL_String>(const std::string&)> make;
    };
    // Four ways to reach the same text: fresh, a 60-character text replaced by t so the block is
    // larger than needed, a copy, and an empty string grown by +=.
    const Start starts[] = {
        {"fresh", [](const std::string& t) { return std::make_unique<CL_String>(t.c_str()); }},
        {"roomy",
         [](const std::string& t) {
             auto s = std::make_unique<CL_String>(std::string(60, '#').c_str());
             *s = t.c_str();
             return s;
         }},
        {"copy",
         [](const std::string& t) {
             const CL_String original(t.c_str());
             return std::make_unique<CL_String>(original);
         }},
        {"grown",
         [](const std::string& t) {
             auto s = std::make_unique<CL_String>();
             *s += t.c_str();
             return s;
         }},
    };
    for (const Case& c : cases)
        for (const Start& start : starts)
            for (const std::string& t : texts) {
                SCOPED_TRACE(std::string(c.name) + ", " + start.name + " string of " +
                             std::to_string(t.size()));
                // Memory in use is sampled before the string is made and compared after it is
                // destroyed at the end of the inner block.
                const long used = CurrentMemoryUsage();
                {
                    std::unique_ptr<CL_String> s = start.make(t);
                    std::string m = t;
                    // The second round applies the case again to whatever form the first round
                    // left, so changes in both directions are covered.
                    for (int round = 0; round < 2; ++round) {
                        c.apply(*s, m);
                        ASSERT_EQ(Str(*s), m);
                        // strlen must agree with Length, so the NUL ends the text and none hides
                        // inside it. Length must stay below Capacity to leave room for that NUL.
                        ASSERT_EQ(std::strlen(s->Text()), static_cast<size_t>(s->Length()));
                        ASSERT_LT(s->Length(), s->Capacity());
                        const CL_String copy(*s);
                        ASSERT_EQ(Str(copy), m);
                    }
                }
                ASSERT_EQ(CurrentMemoryUsage(), used); // every block taken was given back
            }
}
