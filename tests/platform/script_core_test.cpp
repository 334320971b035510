// Scripts driving a real window tree: the runner attached to the session's display performs its
// steps while the program sits in its message loop, and the loop ends after the last step.

#include "core_fixture.h"
#include "platform/display/backend.h"
#include "platform/display/png.h"
#include "platform/script/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace kova::pm;

// Tests that a script attached to the session's display drives a real window tree from inside the
// program's own message loop. TempFile gives per-process names under the temporary directory. The
// fixture builds a frame whose client holds a visible child "Press me" with the focus, then clears
// the message log so each test sees only what its script caused. Attach hooks a runner to the
// active display and gathers every reported failure in `failures`, and RunLoop spins WinGetMsg
// until it returns false. TearDown detaches the script before the base fixture ends the session,
// and the death tests check the exit status of a process whose script fails, cannot run or
// outlives the program.
std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("kova_script_core_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

class ScriptCoreTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // A sizable frame with a title bar and system menu; the script finds it by its title
        // "Script Frame".
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Recorder", "Script Frame", 0, 0, 42,
                                   &client);
        ASSERT_NE(frame, 0u);
        // Placed at 100,100 with size 300 by 200, and shown and activated, so it counts as a
        // showing top-level window for "check window" and "close".
        ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200,
                                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE));
        // The child sits at 10,10 with size 80 by 30 in client coordinates. Its centre in its own
        // coordinates is 40,15, which is the click position the first test expects.
        target = WinCreateWindow(client, "Recorder", "Press me", WS_VISIBLE, 10, 10, 80, 30, client,
                                 HWND_BOTTOM, 7, nullptr, nullptr);
        ASSERT_NE(target, 0u);
        // The focus goes to the child so "check focus" passes and typed characters reach it.
        ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, target));
        // Pump dispatches what creation and positioning queued; clearing the log afterwards keeps
        // that traffic out of Take().
        Pump();
        MessageLog().clear();
    }

    // The program's own loop; answers the number of messages dispatched.
    int RunLoop() {
        QMSG q;
        int n = 0;
        // Report lines the runner writes to stderr are captured and kept in stderrText instead of
        // reaching the test output.
        testing::internal::CaptureStderr();
        // The cap of 100000 dispatches bounds the test if WinGetMsg never returns false.
        while (WinGetMsg(hab, &q, 0, 0, 0) && n < 100000) {
            WinDispatchMsg(hab, &q);
            ++n;
        }
        stderrText = testing::internal::GetCapturedStderr();
        return n;
    }

    script::ScriptRunner* Attach(const std::string& text) {
        // The session opened by CoreTest owns the display; no host is passed, yet the steps below
        // still reach the real windows by their text.
        display::Backend* b = display::ActiveDisplay();
        EXPECT_NE(b, nullptr);
        std::string error;
        script::ScriptRunner* r = script::AttachScript(*b, "core.kvs", text, nullptr, &error);
        EXPECT_NE(r, nullptr) << error;
        if (r)
            r->SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
        return r;
    }

    void TearDown() override {
        // Detaching first takes the runner off the display before the base fixture ends the
        // session.
        script::DetachScript();
        CoreTest::TearDown();
    }

    HWND frame = 0, client = 0, target = 0;
    std::vector<std::string> failures;
    std::string stderrText;
};

TEST_F(ScriptCoreTest, StepsReachTheWindowsAndTheLoopEndsAfterTheLastOne) {
    const std::string shot = TempFile("shot.png");
    ASSERT_NE(Attach("check window \"Script Frame\"\n"
                     "check window \"Press me\"\n"
                     "check focus \"Press me\"\n"
                     "click \"Press me\"\n"
                     "type \"hi\"\n"
                     "snapshot \"" +
                     shot +
                     "\"\n"
                     "check no-window \"Gone\"\n"),
              nullptr);
    RunLoop();
    // The streamed message is evaluated only when the expectation fails, so failures[0] is read
    // only when it exists.
    EXPECT_TRUE(failures.empty()) << failures[0];
    EXPECT_TRUE(script::ActiveScript()->Finished());

    // The click hit the centre of the window found by its text; typed characters went to the
    // focus window.
    std::vector<Logged> downs;
    std::string typed;
    for (const Logged& l : Take()) {
        if (l.msg == WM_BUTTON1DOWN)
            downs.push_back(l);
        // Both press and release arrive as WM_CHAR; only the press with KC_CHAR set counts, so
        // each typed character is counted once.
        if (l.msg == WM_CHAR && l.hwnd == target && !(MPLO(l.mp1) & KC_KEYUP) &&
            (MPLO(l.mp1) & KC_CHAR))
            typed += static_cast<char>(MPLO(l.mp2));
    }
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, target);
    // Target is 80 by 30, so its centre is 40,15 in its own coordinates.
    EXPECT_EQ(downs[0].mp1, MP2(40, 15));
    EXPECT_EQ(typed, "hi");

    // The picture on disk is the screen.
    display::Picture fromFile, screen;
    std::string error;
    ASSERT_TRUE(display::ReadPng(shot, fromFile, &error)) << error;
    ASSERT_TRUE(PlxCaptureDesktop(&screen));
    // The snapshot covers the whole screen of the session's display, which is 640 pixels wide.
    EXPECT_EQ(fromFile.width, 640);
    EXPECT_EQ(fromFile.pixels, screen.pixels);
    std::filesystem::remove(shot);
}

TEST_F(ScriptCoreTest, AFailedCheckNamesItsStepAndEndsTheLoop) {
    ASSERT_NE(Attach("check window \"Script Frame\"\n"
                     "# the dialog never opens\n"
                     "check window \"Save changes?\"\n"
                     "click \"Press me\"\n"),
              nullptr);
    RunLoop();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "script core.kvs:3: step 2 \"check window \"Save changes?\"\" failed: "
                           "no showing window has the text \"Save changes?\"");
    // The click after the failed check never ran.
    EXPECT_TRUE(Take(WM_BUTTON1DOWN).empty());
}

TEST_F(ScriptCoreTest, HiddenWindowsAreNotFound) {
    // Hidden before the script starts: "check no-window" passes for a hidden window, and the click
    // then fails as step 2 because only showing windows are found.
    ASSERT_TRUE(WinShowWindow(target, FALSE));
    ASSERT_NE(Attach("check no-window \"Press me\"\nclick \"Press me\"\n"), nullptr);
    RunLoop();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("step 2"), std::string::npos) << failures[0];
}

TEST_F(ScriptCoreTest, CloseAsksTheFrameWhichTellsItsClient) {
    ASSERT_NE(Attach("close \"Script Frame\"\nclose \"Press me\"\n"), nullptr);
    RunLoop();
    const auto closes = Take(WM_CLOSE);
    // Closing the frame delivers WM_CLOSE to its client.
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].hwnd, client);
    // Only top-level windows can be closed this way.
    ASSERT_EQ(failures.size(), 1u);
    // Step 2 names a child window, which the close step refuses.
    EXPECT_NE(failures[0].find("step 2"), std::string::npos) << failures[0];
}

TEST_F(ScriptCoreTest, WaitTimerFiresTheProgramsTimer) {
    // Timer 5 with a period of 1000 ms; WinStartTimer answers the timer's id.
    ASSERT_EQ(WinStartTimer(hab, client, 5, 1000), 5u);
    ASSERT_NE(Attach("wait timer\nwait timer\n"), nullptr);
    const ULONG start = PlxClock();
    RunLoop();
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Take(WM_TIMER).size(), 2u);
    // Exactly 2000: the clock moves only as the two waits advance it, 1000 per firing.
    EXPECT_EQ(PlxClock() - start, 2000u);
}

TEST(ScriptFromEnvironment, KovaScriptDrivesTheProgramOnAVirtualClock) {
    // WinInitialize below must open its own display, because that is where KOVA_SCRIPT is read.
    if (display::ActiveDisplay())
        GTEST_SKIP() << "a display is open in this process";
    const std::string path = TempFile("env.kvs");
    {
        std::ofstream out(path);
        out << "# a script given through the environment\nwait 5000\nkey esc\n";
    }
    // A headless display, the script file, and KOVA_CLOCK unset; with a script given, the display
    // then runs on a virtual clock, as checked below.
    setenv("KOVA_DISPLAY", "headless", 1);
    setenv("KOVA_SCRIPT", path.c_str(), 1);
    unsetenv("KOVA_CLOCK");
    const HAB hab = WinInitialize(0);
    // Unset at once so later sessions in this process do not pick up the same script.
    unsetenv("KOVA_SCRIPT");
    ASSERT_NE(hab, 0u);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(display::ActiveDisplay(), nullptr);
    EXPECT_TRUE(display::ActiveDisplay()->IsVirtualClock());
    ASSERT_NE(script::ActiveScript(), nullptr);
    QMSG q;
    testing::internal::CaptureStderr();
    // No cap is needed: the loop ends on its own once the script's steps are done.
    while (WinGetMsg(hab, &q, 0, 0, 0))
        WinDispatchMsg(hab, &q);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(script::ActiveScript()->Finished());
    // "wait 5000" advanced the virtual clock by at least 5000 without that much real time passing.
    EXPECT_GE(PlxClock(), 5000u);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // Ending the session closes the display and takes its script with it.
    EXPECT_EQ(display::ActiveDisplay(), nullptr);
    EXPECT_EQ(script::ActiveScript(), nullptr);
    std::filesystem::remove(path);
}

using ScriptDeathTest = ::testing::Test;

TEST(ScriptDeathTest, AFailedCheckEndsTheProgramWithStatusOne) {
    // The threadsafe style runs the death statement in a freshly started copy of the test binary,
    // where this process's state, such as an open display, does not exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        display::DisplayOptions o;
        display::Backend* b = display::OpenDisplayWith(o);
        // No host and no failure handler, so a failing step ends the process.
        script::AttachScript(*b, "death.kvs", "check pixel 0 0 123456\n", nullptr, nullptr);
        display::Event e;
        // The wait lets the runner perform its step; the failing pixel check exits with status 1
        // before std::exit(0) is reached.
        b->WaitEvent(e, display::kNoDeadline);
        std::exit(0);
    };
    // The expected text is a regular expression matched against the child's stderr.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1),
                "script death.kvs:1: step 1 \"check pixel 0 0 123456\" failed: the pixel is");
}

TEST(ScriptDeathTest, AScriptThatCannotRunEndsTheProgramWithStatusTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A name without the process id, so the death test's child writes and reads the same file.
    const std::string bad = "script_core_bad.kvs";
    {
        std::ofstream out(bad);
        out << "click 1 1\nclick 1\n";
    }
    struct Case {
        std::string path;
        std::string message;
    };
    const std::string folder = std::filesystem::temp_directory_path().string();
    // A missing file, a directory, and a file whose second line lacks the Y of its position.
    const Case cases[] = {
        {"/nonexistent/tour.kvs", "script /nonexistent/tour.kvs: cannot be read"},
        {folder, "script " + folder + ": cannot be read: Is a directory"},
        {bad, "script script_core_bad.kvs:2: click: a position needs X and Y"},
    };
    for (const Case& c : cases) {
        const auto run = [&c] {
            setenv("KOVA_DISPLAY", "headless", 1);
            setenv("KOVA_SCRIPT", c.path.c_str(), 1);
            // Closing any display first makes OpenDisplay read KOVA_SCRIPT again; it ends the
            // process with status 2 before returning.
            display::CloseDisplay();
            display::OpenDisplay();
            std::exit(0);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(2), c.message);
    }
    std::filesystem::remove(bad);
}

// A program that ends before its script's last step fails the run, naming the first step not
// performed; `expect end` is the step that the program's end performs.
TEST(ScriptDeathTest, TheProgramsEndIsPartOfTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        const char* text;
        int status;
        const char* message;
    };
    // The first script ends with step 2 still pending and must fail with status 1; the second ends
    // exactly where "expect end" stands and passes, and its empty pattern matches any output.
    const Case cases[] = {
        {"script_core_early.kvs", "key esc\ncheck window \"Main\"\n", 1,
         "script script_core_early.kvs:2: step 2 \"check window \"Main\"\" was not performed: "
         "the program ended"},
        {"script_core_end.kvs", "key esc\nexpect end\n", 0, ""},
    };
    for (const Case& c : cases) {
        {
            std::ofstream out(c.name);
            out << c.text;
        }
        const auto run = [&c] {
            setenv("KOVA_DISPLAY", "headless", 1);
            setenv("KOVA_SCRIPT", c.name, 1);
            display::CloseDisplay();
            display::Backend* b = display::OpenDisplay();
            display::Event e;
            b->WaitEvent(e, display::kNoDeadline); // the program takes one key, then ends
            // The status the test expects comes from the run's judgement at the program's end, not
            // from this exit(0) alone.
            std::exit(0);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(c.status), c.message);
        std::filesystem::remove(c.name);
    }
}

} // namespace
