// Scripts: the parser, the input each step queues, waiting on the clock, checks, snapshots, the
// failure message and the extension point, run against the headless display as a program's loop
// would.

#include "platform/display/headless.h"
#include "platform/display/png.h"
#include "platform/pm_win.h"
#include "platform/script/runner.h"
#include "platform/script/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kova::pm;
using namespace kova::pm::display;
using namespace kova::pm::script;

// Windows known by text, in screen coordinates.
class FakeHost : public ScriptHost {
public:
    // Exercises the script layer against a HeadlessBackend with no real windows. FakeHost answers
    // window, close and focus queries from a map and a string the test fills, Describe turns each
    // display event into a short string, and Loop stands in for a program's loop, waiting on the
    // backend, optionally with a repeating timer, until it reports Idle. Attach gives the runner a
    // FakeHost and collects failures, so each test compares the recorded events and failure texts
    // with expected values. ScriptTest detaches the active runner after each test, since one
    // runner at a time is active. Tests cover the parser's words and errors, pointer and key
    // events, host checks, waits, snapshots, registered commands and how the program's end is
    // judged.
    std::map<std::string, RECTL> windows;
    // Exact text lookup; r is left untouched when no window has that text.
    bool FindWindowByText(const std::string& text, RECTL& r) override {
        auto it = windows.find(text);
        if (it == windows.end())
            return false;
        r = it->second;
        return true;
    }
    std::vector<std::string> closed;
    // Only records the close; the window stays in the map, so later lookups still find it.
    bool CloseWindowByText(const std::string& text) override {
        if (!windows.count(text))
            return false;
        closed.push_back(text);
        return true;
    }
    std::string focus;
    bool QueryFocusText(std::string& text) override {
        // An empty focus string stands for no focus window.
        if (focus.empty())
            return false;
        text = focus;
        return true;
    }
};

std::string Describe(const Event& e) {
    char buf[96];
    switch (e.type) {
    case EventType::PointerMoved:
        std::snprintf(buf, sizeof buf, "move %d,%d", e.pos.x, e.pos.y);
        break;
    case EventType::ButtonPressed:
    case EventType::ButtonReleased:
        // Button events show the button number, the position and the modifier bits after "m".
        std::snprintf(buf, sizeof buf, "%s%d %d,%d m%u",
                      e.type == EventType::ButtonPressed ? "down" : "up", e.button, e.pos.x,
                      e.pos.y, e.modifiers);
        break;
    case EventType::Wheel:
        std::snprintf(buf, sizeof buf, "wheel %d", e.wheel);
        break;
    case EventType::KeyPressed:
    case EventType::KeyReleased: {
        std::string text;
        // Key text is NUL-terminated and printed as hex bytes, so code page 850 characters such as
        // 0x82 compare plainly.
        for (const char* p = e.text; *p; ++p) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(*p));
            text += hex;
        }
        std::snprintf(buf, sizeof buf, "%s vk%X '%s' m%u",
                      e.type == EventType::KeyPressed ? "press" : "release", e.key, text.c_str(),
                      e.modifiers);
        break;
    }
    default:
        std::snprintf(buf, sizeof buf, "other");
    }
    return buf;
}

// A program's loop reduced to what the display sees: wait for events (with a timer deadline
// when one is set), and record what arrived, until the display says no more input comes.
struct Loop {
    // A 200 by 100 screen at 96 dpi.
    HeadlessBackend backend{SIZEL{200, 100}, 96, true};
    FakeHost* host = nullptr;
    std::vector<std::string> seen;
    std::vector<std::string> failures;
    uint64_t timerPeriod = 0; // a repeating timer when non-zero
    // The absolute time at which the next timer message is due.
    uint64_t nextTimer = 0;
    int timersFired = 0;
    ScriptRunner* runner = nullptr;

    bool Attach(const std::string& text, std::string* error = nullptr) {
        auto h = std::make_unique<FakeHost>();
        host = h.get();
        runner = AttachScript(backend, "test.kvs", text, std::move(h), error);
        if (runner)
            runner->SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
        return runner != nullptr;
    }

    // Runs until the display reports Idle; answers the number of waits.
    int Run(int limit = 1000) {
        int waits = 0;
        // The first timer is due one period after the loop starts.
        if (timerPeriod)
            nextTimer = backend.Now() + timerPeriod;
        while (waits++ < limit) {
            Event e;
            // A deadline is given only when a timer is set; otherwise the wait has none.
            const WaitResult r = backend.WaitEvent(e, timerPeriod ? nextTimer : kNoDeadline);
            // Idle means no more input will come, which the backend reports after the script's
            // last step.
            if (r == WaitResult::Idle)
                break;
            if (r == WaitResult::Event)
                seen.push_back(Describe(e));
            // Checked after every wait, whether it returned an event or reached the deadline.
            if (timerPeriod && backend.Now() >= nextTimer) {
                // One message per due timer; periods already missed are skipped.
                ++timersFired;
                seen.push_back("timer@" + std::to_string(backend.Now()));
                // For example, with a period of 100, nextTimer 400 and the clock at 950, one
                // message is recorded and nextTimer becomes 1000.
                while (nextTimer <= backend.Now())
                    nextTimer += timerPeriod;
            }
        }
        // The count includes the wait that answered Idle.
        return waits;
    }
};

class ScriptTest : public ::testing::Test {
protected:
    // Detached after every test so the next one does not inherit the runner.
    void TearDown() override { DetachScript(); }
};

TEST(ScriptParser, SplitsWordsAndQuotedTexts) {
    std::vector<std::string> words;
    std::string error;
    // Inside quotes, backslash escapes a quote or a backslash; "#1" after other words is an
    // ordinary word.
    ASSERT_TRUE(SplitScriptLine("  click  \"Save \\\"all\\\"\" right #1", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"click", "Save \"all\"", "right", "#1"}));
    // A # that starts the line makes the rest a comment, even an unclosed quote.
    ASSERT_TRUE(SplitScriptLine("  # a comment \"x", words, error));
    EXPECT_TRUE(words.empty());
    ASSERT_TRUE(SplitScriptLine("type \"a # b\\\\\"", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"type", "a # b\\"}));
    // An empty quoted text is kept as an empty word.
    ASSERT_TRUE(SplitScriptLine("type \"\"", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"type", ""}));
    // A quote left open fails the line.
    EXPECT_FALSE(SplitScriptLine("type \"open", words, error));
}

TEST(ScriptParser, NamesTheLineOfEveryMistake) {
    struct Case {
        const char* text;
        const char* error; // empty: parses
    };
    // Each error starts with the line number; the check below matches that prefix, so only the
    // start of each message is pinned.
    const Case cases[] = {
        {"# only a comment\n\n   \n", ""},
        {"move 10 20\nclick 5 5 right\ndouble-click \"OK\"\nkey ctrl+s tab shift+tab f4\n"
         "type \"abc\"\nwait timer\nwait 250\ncheck window \"Main\"\ncheck no-window \"Gone\"\n"
         "snapshot out.png\ndrag 1 1 50 50\nwheel 3 3 -2\npress 1 1 shift\nrelease 1 1\n"
         "check pixel 3 4 #00FF00\nclose \"Main\"\n",
         ""},
        {"close\n", "1: close: the window's title is needed"},
        {"move 10\n", "1: move: a position needs X and Y"},
        {"\nclick 1 2 sideways\n", "2: click: unexpected \"sideways\""},
        {"fly 1 2\n", "1: unknown command \"fly\""},
        {"check\n", "1: \"check\" needs what to check"},
        {"check listbox 1\n", "1: unknown command \"check listbox\""},
        {"key\n", "1: key: a key is needed"},
        {"key hyper+x\n", "1: key: unknown modifier \"hyper\""},
        {"key tabulator\n", "1: key: unknown key \"tabulator\""},
        {"type a b\n", "1: type: one quoted text is needed"},
        {"type \"\xE2\x82\xAC\"\n", "1: type: the text holds a character that code page 850"},
        {"type \"\xC3\"\n", "1: type: the text is not valid UTF-8"},
        {"wait forever\n", "1: wait: write \"wait timer\""},
        {"wait -5\n", "1: wait: write \"wait timer\""},
        {"wheel 1 1 0\n", "1: wheel: the number of notches"},
        {"check pixel 1 1 red\n", "1: check pixel: the colour is six hexadecimal digits"},
        {"snapshot\n", "1: snapshot: one file name is needed"},
        {"check pixel 1 1 -00001\n", "1: check pixel: the colour is six hexadecimal digits"},
        {"check pixel 1 1 +FFFFF\n", "1: check pixel: the colour is six hexadecimal digits"},
        {"expect\n", "1: expect: write \"expect end\""},
        {"expect quit\n", "1: expect: write \"expect end\""},
        {"move 1 1\nexpect end\n\n# done\nclick 1 1\n",
         "5: nothing can follow \"expect end\" (line 2)"},
        {"move 1 1\nmove 1 \"open\n", "2: a quoted text is not closed"},
    };
    for (const Case& c : cases) {
        std::vector<ParsedStep> steps;
        std::string error;
        const bool ok = ParseScript(c.text, steps, error);
        SCOPED_TRACE(c.text);
        // An empty expected error means the text must parse.
        if (!*c.error) {
            EXPECT_TRUE(ok) << error;
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
    std::vector<ParsedStep> steps;
    std::string error;
    // Steps keep the line they came from and their text without leading and trailing spaces;
    // comment and blank lines make no steps.
    ASSERT_TRUE(ParseScript("# header\nmove 1 2   \n\n  click 3 4\n", steps, error));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[0].source, "move 1 2");
    EXPECT_EQ(steps[1].line, 4);
    EXPECT_EQ(steps[1].source, "click 3 4");
}

TEST_F(ScriptTest, PointerStepsQueueTheirEventsOneStepPerWait) {
    Loop loop;
    ASSERT_TRUE(loop.Attach("click 10 20\n"
                            "click 10 20 right\n"
                            "double-click 30 40\n"
                            "press 1 2 ctrl\n"
                            "release 1 2\n"
                            "wheel 5 5 -1\n"
                            "drag 0 0 8 4 middle\n"));
    loop.Run();
    // A click is a move, a down and an up; right is button 2 and middle button 3. "press 1 2 ctrl"
    // holds ctrl (m2) down until the release step lets it go; the drag reaches 8,4 in four moves
    // of 2,1.
    const std::vector<std::string> expected = {
        "move 10,20", "down1 10,20 m0",   "up1 10,20 m0", "down2 10,20 m0",     "up2 10,20 m0",
        "move 30,40", "down1 30,40 m0",   "up1 30,40 m0", "down1 30,40 m0",     "up1 30,40 m0",
        "move 1,2",   "press vk21 '' m0", "down1 1,2 m2", "release vk21 '' m2", "up1 1,2 m0",
        "move 5,5",   "wheel -1",         "move 0,0",     "down3 0,0 m0",       "move 2,1",
        "move 4,2",   "move 6,3",         "move 8,4",     "up3 8,4 m0",
    };
    EXPECT_EQ(loop.seen, expected);
    EXPECT_TRUE(loop.runner->Finished());
    EXPECT_TRUE(loop.failures.empty());
    // Every input step starts one step gap later, so separate clicks never pair up.
    EXPECT_EQ(loop.backend.Now(), 7 * ScriptContext::kStepGap);
}

TEST_F(ScriptTest, KeysCarryModifiersAndCodePage850Text) {
    Loop loop;
    ASSERT_TRUE(loop.Attach("key shift+tab enter ctrl+a\ntype \"aé \"\n"));
    loop.Run();
    // A modifier wraps its key: shift+tab presses shift (m0), sends tab with m1, and releases
    // both. Typed characters carry vk0 except space, which carries vk7.
    const std::vector<std::string> expected = {
        "press vk20 '' m0",   "press vk3 '09' m1",   "release vk3 '09' m1",
        "release vk20 '' m1", "press vk5 '0D' m0",   "release vk5 '0D' m0",
        "press vk21 '' m0",   "press vk0 '61' m2",   "release vk0 '61' m2",
        "release vk21 '' m2", "press vk0 '61' m0",   "release vk0 '61' m0", // a
        "press vk0 '82' m0",  "release vk0 '82' m0", // e acute in code page 850
        "press vk7 '20' m0",  "release vk7 '20' m0", // space
    };
    EXPECT_EQ(loop.seen, expected);
    // Pins the key numbers the expected strings above use.
    static_assert(VK_TAB == 3 && VK_NEWLINE == 5 && VK_SHIFT == 0x20 && VK_CTRL == 0x21);
}

TEST_F(ScriptTest, WindowTargetsAndChecksUseTheHost) {
    Loop loop;
    ASSERT_TRUE(loop.Attach("check window \"OK\"\n"
                            "click \"OK\"\n"
                            "check no-window \"Cancel\"\n"
                            "close \"OK\"\n"
                            "check window \"Cancel\"\n"
                            "click 1 1\n"));
    // Filled after Attach: steps run only inside Run, so the host can still be set up. The
    // rectangle's centre is 120,20, where the click lands.
    loop.host->windows["OK"] = {100, 10, 140, 30};
    loop.Run();
    EXPECT_EQ(loop.host->closed, std::vector<std::string>{"OK"});
    EXPECT_EQ(loop.seen,
              (std::vector<std::string>{"move 120,20", "down1 120,20 m0", "up1 120,20 m0"}));
    ASSERT_EQ(loop.failures.size(), 1u);
    EXPECT_EQ(loop.failures[0], "script test.kvs:5: step 5 \"check window \"Cancel\"\" failed: "
                                "no showing window has the text \"Cancel\"");
    EXPECT_TRUE(loop.runner->HasFailed());
    // Step 6 stays unperformed after the failure of step 5.
    EXPECT_FALSE(loop.runner->Finished()); // the step after the failure never ran
}

TEST_F(ScriptTest, FocusAndPointerChecks) {
    struct Case {
        const char* script;
        const char* focus;
        ULONG pointer;
        const char* failure; // empty: passes
    };
    // The shapes the cases use: 0 passes "hidden", 3 passes "wait", and 2 fails "arrow" as "text".
    const Case cases[] = {
        {"check focus \"Name\"\n", "Name", 1, ""},
        {"check focus \"Name\"\n", "Other", 1, "the focus window has the text \"Other\""},
        {"check focus \"Name\"\n", "", 1, "no window has the focus"},
        {"check pointer wait\n", "", 3, ""},
        {"check pointer hidden\n", "", 0, ""},
        {"check pointer arrow\n", "", 2, "the pointer is text"},
    };
    for (const Case& c : cases) {
        Loop loop;
        ASSERT_TRUE(loop.Attach(c.script));
        loop.host->focus = c.focus;
        loop.backend.SetPointerShape(c.pointer);
        loop.Run();
        SCOPED_TRACE(c.script);
        if (!*c.failure) {
            EXPECT_TRUE(loop.failures.empty());
        } else {
            ASSERT_EQ(loop.failures.size(), 1u);
            EXPECT_NE(loop.failures[0].find(c.failure), std::string::npos) << loop.failures[0];
        }
    }
    std::vector<ParsedStep> steps;
    std::string error;
    // An unknown pointer name and a focus check with no text fail at parse time.
    EXPECT_FALSE(ParseScript("check pointer hourglass\n", steps, error));
    EXPECT_FALSE(ParseScript("check focus\n", steps, error));
}

TEST_F(ScriptTest, ClickOnAMissingWindowFailsNamingTheStep) {
    Loop loop;
    ASSERT_TRUE(loop.Attach("\n\nclick \"Nowhere\"\n"));
    loop.Run();
    ASSERT_EQ(loop.failures.size(), 1u);
    EXPECT_NE(loop.failures[0].find("test.kvs:3: step 1 \"click \"Nowhere\"\""), std::string::npos)
        << loop.failures[0];
    // The failed click queued no events.
    EXPECT_TRUE(loop.seen.empty());
}

TEST_F(ScriptTest, WaitsLetTheClockRunThroughTimers) {
    Loop loop;
    loop.timerPeriod = 100;
    ASSERT_TRUE(loop.Attach("wait timer\nwait 250\nwait 0\nclick 1 1\n"));
    loop.Run();
    // The loop starts with a timer due at 100: "wait timer" lets it fire, "wait 250" runs to
    // 350 through the timers at 200 and 300, the click comes one step gap later (the timers on
    // the way fire after it), and after the last step the display ends the loop although
    // timers are pending.
    std::vector<std::string> expected = {"timer@100", "timer@200",    "timer@300", "move 1,1",
                                         "timer@950", "down1 1,1 m0", "up1 1,1 m0"};
    EXPECT_EQ(loop.seen, expected);
    EXPECT_TRUE(loop.failures.empty());
}

TEST_F(ScriptTest, WaitTimerWithoutATimerFails) {
    Loop loop;
    // Without timerPeriod the loop waits with no deadline, so no timer is pending.
    ASSERT_TRUE(loop.Attach("wait timer\n"));
    loop.Run();
    ASSERT_EQ(loop.failures.size(), 1u);
    EXPECT_NE(loop.failures[0].find("no timer is pending"), std::string::npos);
}

TEST_F(ScriptTest, SnapshotWritesTheScreenAndPixelChecksReadIt) {
    Loop loop;
    // A frame surface from 10,10 to 20,20, filled with a 10 by 10 green picture whose rows are 10
    // pixels apart.
    const SurfaceId s = loop.backend.CreateSurface(SurfaceKind::Frame, {10, 10, 20, 20});
    std::vector<uint32_t> pixels(100, 0x00FF00);
    loop.backend.Present(s, WindowSurface{pixels.data(), 10, 10, 10}, {0, 0, 10, 10});
    loop.backend.ShowSurface(s);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kova_script_" + std::to_string(::getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(loop.Attach("check pixel 15 15 00FF00\nsnapshot \"" + path +
                            "\"\ncheck pixel 5 5 #00FF00\n"));
    loop.Run();
    Picture p;
    std::string error;
    ASSERT_TRUE(ReadPng(path, p, &error)) << error;
    EXPECT_EQ(p.width, 200);
    EXPECT_EQ(p.height, 100);
    // 10,10 is the surface's top-left pixel; 9,10 just left of it is background.
    EXPECT_EQ(p.At(10, 10), 0x00FF00u);
    EXPECT_EQ(p.At(9, 10), HeadlessBackend::kBackground);
    ASSERT_EQ(loop.failures.size(), 1u);
    EXPECT_NE(loop.failures[0].find("step 3"), std::string::npos);
    EXPECT_NE(loop.failures[0].find("the pixel is 008080, not 00FF00"), std::string::npos)
        << loop.failures[0];
    std::filesystem::remove(path);
}

TEST_F(ScriptTest, ModulesAddTheirOwnCommands) {
    struct CountStep : Step {
        int* counter;
        explicit CountStep(int* c) : counter(c) {}
        StepStatus Perform(ScriptContext&, uint64_t, std::string& message) override {
            if (++*counter > 1) {
                message = "counted twice";
                return StepStatus::Failed;
            }
            return StepStatus::Done;
        }
    };
    // Static so the capture-free factory can reach it; reset in case the test runs more than once.
    static int counter = 0;
    counter = 0;
    // Registration lasts for the process, and a two-word name is looked up like the built-in check
    // commands.
    RegisterScriptCommand(
        "check counter",
        [](const std::vector<std::string>& args, std::string& error) -> std::unique_ptr<Step> {
            if (!args.empty()) {
                error = "no arguments";
                return nullptr;
            }
            return std::make_unique<CountStep>(&counter);
        });
    EXPECT_TRUE(IsScriptCommand("check counter"));
    Loop loop;
    std::string error;
    EXPECT_FALSE(loop.Attach("check counter 3\n", &error));
    // The factory's error is prefixed with the script name, the line and the command.
    EXPECT_EQ(error, "script test.kvs:1: check counter: no arguments");
    ASSERT_TRUE(loop.Attach("check counter\ncheck counter\n"));
    // The first step counts once and passes; the second fails with its own message.
    loop.Run();
    ASSERT_EQ(loop.failures.size(), 1u);
    EXPECT_NE(loop.failures[0].find("step 2 \"check counter\" failed: counted twice"),
              std::string::npos);
}

// The program ends after `waits` waits for input: what the run says of that end.
struct EndCase {
    const char* script;
    int waits;
    const char* report;  // empty: every step was performed
    const char* failure; // empty: no step failed
};

TEST_F(ScriptTest, ARunPassesOnlyWhenEveryStepWasPerformed) {
    // Waits stand for how long the program lives: after 1 wait only the first click ran; with 2
    // waits the program ends where "expect end" stands; with 100 it is still waiting, so "expect
    // end" fails. A "wait 1000" cut short is "not completed", and a failed check leaves no end
    // report.
    const EndCase cases[] = {
        {"click 1 1\nclick 2 2\n", 100, "", ""},
        {"click 1 1\nclick 2 2\n", 1,
         "script test.kvs:2: step 2 \"click 2 2\" was not performed: the program ended", ""},
        {"click 1 1\nexpect end\n", 2, "", ""},
        {"click 1 1\nexpect end\n", 100, "",
         "step 2 \"expect end\" failed: the program did not end: it is waiting for input"},
        {"wait 1000\nclick 1 1\n", 1,
         "script test.kvs:1: step 1 \"wait 1000\" was not completed: the program ended", ""},
        {"check window \"gone\"\nclick 1 1\n", 100, "", "no showing window has the text"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.script);
        Loop loop;
        // A timer gives every wait a deadline, so "wait 1000" can span several waits.
        loop.timerPeriod = 100;
        ASSERT_TRUE(loop.Attach(c.script));
        loop.Run(c.waits);
        EXPECT_EQ(loop.runner->EndReport(), c.report);
        if (!*c.failure) {
            // front() is read only when the expectation fails.
            EXPECT_TRUE(loop.failures.empty()) << loop.failures.front();
        } else {
            ASSERT_EQ(loop.failures.size(), 1u);
            EXPECT_NE(loop.failures[0].find(c.failure), std::string::npos) << loop.failures[0];
        }
    }
}

// Steps that go wrong inside: a step that makes the program wait for input (a modal loop opened
// while the step runs) and a step that raises an error fail by name instead of hanging or
// ending the program.
TEST_F(ScriptTest, AStepThatWaitsForInputOrRaisesFails) {
    struct NestedWaitStep : Step {
        StepStatus Perform(ScriptContext& context, uint64_t, std::string&) override {
            Event e;
            // Waits inside Perform, as a modal loop opened by a step would.
            context.backend().WaitEvent(e, kNoDeadline);
            return StepStatus::Done;
        }
    };
    struct ThrowingStep : Step {
        StepStatus Perform(ScriptContext&, uint64_t, std::string&) override {
            // The exception's message ends the failure text.
            throw std::length_error("basic_string::_M_create");
        }
    };
    RegisterScriptCommand(
        "nested-wait", [](const std::vector<std::string>&, std::string&) -> std::unique_ptr<Step> {
            return std::make_unique<NestedWaitStep>();
        });
    RegisterScriptCommand(
        "throw", [](const std::vector<std::string>&, std::string&) -> std::unique_ptr<Step> {
            return std::make_unique<ThrowingStep>();
        });
    const std::pair<const char*, const char*> cases[] = {
        {"nested-wait\nclick 1 1\n",
         "step 1 \"nested-wait\" failed: the program waited for input while the step was being "
         "performed"},
        {"throw\nclick 1 1\n",
         "step 1 \"throw\" failed: the step could not be performed: basic_string::_M_create"},
    };
    for (const auto& [script, failure] : cases) {
        SCOPED_TRACE(script);
        Loop loop;
        ASSERT_TRUE(loop.Attach(script));
        loop.Run();
        ASSERT_EQ(loop.failures.size(), 1u);
        EXPECT_NE(loop.failures[0].find(failure), std::string::npos) << loop.failures[0];
        EXPECT_TRUE(loop.seen.empty());          // the click after it never came
        // The failure was already told through the handler, so the end report stays empty.
        EXPECT_EQ(loop.runner->EndReport(), ""); // the failure has been told already
    }
}

TEST_F(ScriptTest, DetachingStopsTheScript) {
    Loop loop;
    ASSERT_TRUE(loop.Attach("click 1 1\n"));
    EXPECT_EQ(ActiveScript(), loop.runner);
    // Attaching installs an idle hook on the backend, and detaching removes it.
    EXPECT_TRUE(loop.backend.HasIdleHook());
    DetachScript();
    EXPECT_EQ(ActiveScript(), nullptr);
    EXPECT_FALSE(loop.backend.HasIdleHook());
    // With the runner gone the loop sees no events.
    loop.Run();
    EXPECT_TRUE(loop.seen.empty());
}

TEST_F(ScriptTest, TheScriptGoesWithItsDisplay) {
    auto backend = std::make_unique<HeadlessBackend>(SIZEL{10, 10}, 96, true);
    ASSERT_NE(AttachScript(*backend, "a", "click 1 1\n", std::make_unique<FakeHost>(), nullptr),
              nullptr);
    // Destroying the backend ends its runner as well.
    backend.reset();
    EXPECT_EQ(ActiveScript(), nullptr);
    DetachScript(); // must not touch the closed display
    // Attaching to a new display replaces the runner of the old one.
    HeadlessBackend first(SIZEL{10, 10}, 96, true), second(SIZEL{10, 10}, 96, true);
    AttachScript(first, "a", "click 1 1\n", std::make_unique<FakeHost>(), nullptr);
    // Attaching to the second display takes the hook off the first.
    ScriptRunner* r =
        AttachScript(second, "b", "click 1 1\n", std::make_unique<FakeHost>(), nullptr);
    EXPECT_FALSE(first.HasIdleHook());
    EXPECT_TRUE(second.HasIdleHook());
    EXPECT_EQ(ActiveScript(), r);
}

TEST_F(ScriptTest, MissingScriptFileIsReported) {
    HeadlessBackend backend(SIZEL{10, 10}, 96, true);
    std::string error;
    EXPECT_FALSE(AttachScriptFile(backend, "/nonexistent/tour.kvs", &error));
    // The reason after "cannot be read" is the system's text for the error.
    EXPECT_EQ(error, "script /nonexistent/tour.kvs: cannot be read: No such file or directory");
    // A script that cannot be read installs no hook.
    EXPECT_FALSE(backend.HasIdleHook());
}

} // namespace
