/*
 * Exercises CL_StringSplitter, which walks a CL_String and hands out the fields between characters
 * of a separator set. Each test drives Next, Scan, Remaining, Position and Reset on one splitter
 * and compares the results as std::string. The splitter reads the string it was given at each
 * call, so edits to that string between calls show up in later fields.
 */
#include "base/strsplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/memory.h"

namespace {

// Copies exactly Length bytes, so comparisons do not depend on where a NUL falls.
std::string Str(const CL_String& s) {
    return std::string(s.Text(), s.Length());
}

// Collects fields until Next returns an empty one, so an empty field and exhaustion look alike and
// no case can expect an empty field. The guard caps the loop at 100 calls, so a splitter that
// never runs dry fails the comparison instead of hanging the test.
std::vector<std::string> AllFields(CL_StringSplitter& splitter) {
    std::vector<std::string> fields;
    for (int guard = 0; guard < 100; ++guard) {
        CL_String field = splitter.Next();
        if (field.Length() == 0)
            break;
        fields.push_back(Str(field));
    }
    return fields;
}

} // namespace

TEST(StringSplitter, HandsOutFieldsUntilExhausted) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> fields;
    } cases[] = {
        {"  one  two three", " ", {"one", "two", "three"}},
        {"", " ", {}},
        {"   ", " ", {}},
        {"a b", "", {"a b"}},
        {"a b", nullptr, {"a b"}},
        {"a,b;;c,", ",;", {"a", "b", "c"}},
        {"x", " ", {"x"}},
    };
    // Each case checks the fields, then that an exhausted splitter stays exhausted for every
    // accessor, then that Reset replays the same fields. With an empty or null separator set, "a
    // b" comes back as one field. Runs of separators such as ";;" and a trailing "," produce no
    // empty fields.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CL_String s(c.text);
        CL_StringSplitter splitter(s, c.separators);
        EXPECT_EQ(AllFields(splitter), c.fields);
        // Exhausted: every later call gives the empty string.
        EXPECT_EQ(Str(splitter.Next()), "");
        EXPECT_EQ(Str(splitter.Next(",")), "");
        EXPECT_EQ(Str(splitter.Remaining()), "");
        EXPECT_EQ(Str(splitter.Scan(" ")), "");
        // After the last field the position sits at the text's length.
        EXPECT_EQ(splitter.Position(), s.Length());
        splitter.Reset();
        EXPECT_EQ(AllFields(splitter), c.fields);
    }
}

TEST(StringSplitter, NewSeparatorsApplyFromTheCurrentPosition) {
    CL_String s("a,b;c");
    CL_StringSplitter splitter(s, ",");
    EXPECT_EQ(Str(splitter.Next()), "a");
    // The comma that ended "a" is still ahead and no longer a separator.
    EXPECT_EQ(Str(splitter.Next(";")), ",b");
    // A null separator set takes the rest of the text as one field.
    EXPECT_EQ(Str(splitter.Next(nullptr)), "c");
    EXPECT_EQ(Str(splitter.Next()), "");
}

TEST(StringSplitter, Remaining) {
    CL_String s("one two three");
    CL_StringSplitter splitter(s, " ");
    EXPECT_EQ(Str(splitter.Remaining()), "one two three");
    // Remaining hands out the rest and leaves the splitter at the end, so the following Next is
    // empty and Reset is needed to start over.
    EXPECT_EQ(Str(splitter.Next()), "");
    splitter.Reset();
    EXPECT_EQ(Str(splitter.Next()), "one");
    EXPECT_EQ(Str(splitter.Remaining()), " two three");
    EXPECT_EQ(Str(splitter.Next()), "");
    EXPECT_EQ(Str(splitter.Remaining()), "");
}

TEST(StringSplitter, ScanPicksUpTheSeparatorsBetweenFields) {
    CL_String s("key = value");
    CL_StringSplitter splitter(s, " =");
    EXPECT_EQ(Str(splitter.Next()), "key");
    // Scan returns the run of characters from its set that starts at the current position, here "
    // = " between "key" and "value", and moves past it.
    EXPECT_EQ(Str(splitter.Scan(" =")), " = ");
    EXPECT_EQ(Str(splitter.Next()), "value");

    splitter.Reset();
    EXPECT_EQ(Str(splitter.Next()), "key");
    long before = splitter.Position();
    EXPECT_EQ(Str(splitter.Scan("x")), ""); // the next character is not in the set
    EXPECT_EQ(splitter.Position(), before);
    // A null set gives nothing and does not move, just like a set that misses the next character.
    EXPECT_EQ(Str(splitter.Scan(nullptr)), "");
    EXPECT_EQ(splitter.Position(), before);
    // A run of the set that reaches the end of the text gives nothing and keeps the position.
    CL_String tail("ab   ");
    CL_StringSplitter t(tail, " ");
    EXPECT_EQ(Str(t.Next()), "ab");
    EXPECT_EQ(Str(t.Scan(" ")), "");
    EXPECT_EQ(t.Position(), 1);
}

TEST(StringSplitter, FollowsTheStringAsItChanges) {
    CL_String s("alpha beta gamma");
    CL_StringSplitter splitter(s, " ");
    EXPECT_EQ(Str(splitter.Next()), "alpha");
    // "xy" is shorter than the position reached after "alpha", so nothing is left to hand out.
    s = "xy"; // shorter than the position reached
    EXPECT_EQ(Str(splitter.Next()), "");
    EXPECT_EQ(Str(splitter.Remaining()), "");
    splitter.Reset();
    s = "one two";
    EXPECT_EQ(Str(splitter.Next()), "one");
    s = "one TWO three";
    // The position after "one" carries over into the edited text, so the next field is "TWO".
    EXPECT_EQ(Str(splitter.Next()), "TWO");
}

TEST(StringSplitter, Identity) {
    CL_String s("a");
    CL_StringSplitter splitter(s, " ");
    EXPECT_STREQ(splitter.ClassName(), "CL_StringSplitter");
    EXPECT_EQ(splitter.ClassId(), 1);
    std::vector<std::string> warnings;
    // The hook is a plain function pointer, so the lambda cannot capture anything; it reaches the
    // local vector through this static pointer.
    static std::vector<std::string>* sink = nullptr;
    sink = &warnings;
    CL_ReportHook old = SetWarningHook([](const char* m) {
        sink->emplace_back(m);
        return true;
    });
    // The splitter does not implement Clone. The call returns null and raises exactly one warning
    // that names the class and the method.
    EXPECT_EQ(splitter.Clone(), nullptr);
    SetWarningHook(old);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Class 'CL_StringSplitter' does not implement method 'Clone'\n");
}
