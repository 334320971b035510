// The "random" script step against a small program with a menu bar, a message box, an entry
// field and things it must never touch: an item that ends the program, a command item of the
// menu bar reachable by its mnemonic, a button, and closing the main frame.

#include "core_fixture.h"
#include "platform/display/backend.h"
#include "platform/script/runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kova::pm;

// A small program for "random" steps: one shared ProgramState records what its client procedure
// receives, and the fixture builds a frame with a menu bar (File holding Hello and Quit, plus Exit
// on the bar itself), an entry field and a Danger button. The constants are the command ids of
// those items. Quit, Exit and closing the frame post WM_QUIT, and Hello opens a message box the
// random input must answer before the run can go on. Run attaches a script, spins the loop until
// WinGetMsg returns false, then keeps Finished and EndReport before detaching. The tests check
// that avoided items are never chosen, that a seed replays the same trail, that heap growth fails
// the step, and that bad arguments are named at parse time.
constexpr USHORT kHello = 20, kQuit = 22, kExit = 23, kDanger = 30;

// Shared through State() because ClientProc is a plain function with no per-window data; SetUp
// resets it for every test.
struct ProgramState {
    bool quitChosen = false;
    bool exitChosen = false;
    bool closed = false;
    bool dangerPressed = false;
    int hellos = 0;
    int chars = 0;
    int buttonDowns = 0;
    int commands = 0;
    std::vector<uint32_t> trail; // what the client saw, in order (for reproducibility)
    // When set, each key press keeps a 4096-byte block in `kept`, so the heap in use grows with
    // every key.
    bool leak = false;
    std::vector<std::unique_ptr<char[]>> kept; // "leaked" until the test ends
};

ProgramState& State() {
    // One instance per process; tests reset it by assignment rather than by making a new one.
    static ProgramState s;
    return s;
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    ProgramState& s = State();
    switch (msg) {
    case WM_PAINT: {
        RECTL r;
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        WinFillRect(hps, &r, CLR_WHITE);
        WinEndPaint(hps);
        return 0;
    }
    case WM_COMMAND: {
        const auto id = static_cast<USHORT>(MPLO(mp1));
        ++s.commands;
        // Each trail entry is tagged with its kind: commands add 0x10000 to the id (Hello gives
        // 0x10014), characters add 0x20000 to the character code, and button downs put the message
        // above bit 20 and xor in the position.
        s.trail.push_back(0x10000u + id);
        if (id == kQuit || id == kExit) {
            (id == kQuit ? s.quitChosen : s.exitChosen) = true;
            // Posting with no window puts WM_QUIT in the queue, so WinGetMsg in Run returns false
            // and the program ends.
            WinPostMsg(0, WM_QUIT, 0, 0);
        } else if (id == kDanger) {
            s.dangerPressed = true;
        } else if (id == kHello) {
            ++s.hellos;
            // The box runs its own modal loop until answered; Hello is not avoided, so the random
            // input must get past it for the run to finish.
            WinMessageBox(HWND_DESKTOP, hwnd, "Hello there", "Greeting", 0, MB_OK);
        }
        return 0;
    }
    case WM_CLOSE:
        s.closed = true;
        WinPostMsg(0, WM_QUIT, 0, 0);
        return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN:
        ++s.buttonDowns;
        s.trail.push_back(msg << 20 ^ static_cast<uint32_t>(mp1));
        // Falls through to WinDefWindowProc so the default handling of the button still happens.
        break;
    case WM_CHAR:
        ++s.chars;
        s.trail.push_back(0x20000u + static_cast<uint32_t>(MPLO(mp2)));
        // Only presses allocate, so a press and release pair grows the heap once.
        if (s.leak && !(MPLO(mp1) & KC_KEYUP))
            s.kept.push_back(std::make_unique<char[]>(4096));
        break;
    default:
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ScriptRandomTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Fresh state before building so counts and the trail of an earlier test or run do not
        // carry over.
        State() = ProgramState{};
        ASSERT_TRUE(WinRegisterClass(hab, "RandomClient", ClientProc, 0, 0));
        Build();
    }

    void Build() {
        // The minimize and maximize buttons give the random input more frame controls to hit.
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "RandomClient", "Random Frame", 0, 0,
                                   42, &client);
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 60, 60, 400, 300,
                                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE));
        // The action bar becomes the frame's menu by taking FID_MENU as its id.
        const HWND bar = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0,
                                         frame, HWND_TOP, FID_MENU, nullptr, nullptr);
        ASSERT_NE(bar, 0u);
        // The File pulldown is created as a child of the bar and becomes item 1's submenu through
        // Insert.
        const HWND file = WinCreateWindow(bar, WC_MENU, "~File", WS_VISIBLE, 0, 0, 0, 0, bar,
                                          HWND_BOTTOM, FID_MENU, nullptr, nullptr);
        Insert(bar, 1, "~File", file);
        Insert(file, kHello, "~Hello");
        Insert(file, kQuit, "~Quit");
        // Exit is a command item on the bar itself, reached through its mnemonic x as well as by
        // the pointer.
        Insert(bar, kExit, "E~xit");
        // An entry field with id 31 gives typed characters somewhere to go.
        ASSERT_NE(WinCreateWindow(client, WC_ENTRYFIELD, "", WS_VISIBLE | ES_MARGIN, 20, 20, 200,
                                  24, client, HWND_TOP, 31, nullptr, nullptr),
                  0u);
        // Pressing the button sends WM_COMMAND with kDanger, which the test requires never to
        // happen.
        ASSERT_NE(WinCreateWindow(client, WC_BUTTON, "Danger", WS_VISIBLE | BS_PUSHBUTTON, 250, 20,
                                  100, 30, client, HWND_TOP, kDanger, nullptr, nullptr),
                  0u);
        Pump();
    }

    static void Insert(HWND menu, USHORT id, const char* text, HWND sub = 0) {
        // Appended at the end of the menu; the submenu style and handle are set only when a
        // pulldown is given.
        MENUITEM mi{
            MIT_END, static_cast<USHORT>(sub ? MIS_TEXT | MIS_SUBMENU : MIS_TEXT), 0, id, sub, 0};
        // The item's text goes in the second parameter of MM_INSERTITEM.
        WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
    }

    // Runs the script in the program's loop until its end; answers the failure, if any.
    std::string Run(const std::string& text) {
        display::Backend* b = display::ActiveDisplay();
        EXPECT_NE(b, nullptr);
        std::string error;
        script::ScriptRunner* r = script::AttachScript(*b, "random.kvs", text, nullptr, &error);
        EXPECT_NE(r, nullptr) << error;
        if (!r)
            return error;
        std::string failure;
        r->SetFailureHandler([&failure](const std::string& m) { failure = m; });
        QMSG q;
        // The loop ends when the program posts WM_QUIT or the runner ends it after its last step.
        while (WinGetMsg(hab, &q, 0, 0, 0))
            WinDispatchMsg(hab, &q);
        // Read before detaching, because DetachScript removes the runner these come from.
        finished = r->Finished();
        endReport = r->EndReport();
        script::DetachScript();
        return failure;
    }

    void TearDown() override {
        script::DetachScript();
        // The blocks kept by the leak case are freed before the base fixture ends the session.
        State().kept.clear();
        CoreTest::TearDown();
    }

    HWND frame = 0, client = 0;
    bool finished = false;
    std::string endReport;
};

TEST_F(ScriptRandomTest, ManyActionsReachTheProgramAndNeverWhatIsAvoided) {
    testing::internal::CaptureStderr();
    // 3000 actions from seed 11, never on Quit, Exit or Danger, never closing "Random Frame", with
    // at most 2 MB of heap growth; the check after it proves the frame survived.
    const std::string failure = Run("random 3000 seed 11 avoid \"Quit\" avoid \"Exit\" "
                                    "avoid \"Danger\" keep \"Random Frame\" heap-growth 2m\n"
                                    "check window \"Random Frame\"\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(finished);
    const ProgramState& s = State();
    EXPECT_FALSE(s.quitChosen);
    EXPECT_FALSE(s.exitChosen);
    EXPECT_FALSE(s.closed);
    EXPECT_FALSE(s.dangerPressed);
    // Every kind of input arrived: pointer, keys, menu commands that show a message box (and
    // the box was answered, or the run would have stalled in its loop).
    EXPECT_GT(s.buttonDowns, 100);
    EXPECT_GT(s.chars, 300);
    EXPECT_GT(s.hellos, 3);
    // The run writes its summary to stderr, including the count and the seed.
    EXPECT_NE(err.find("random input: 3000 actions (seed 11)"), std::string::npos) << err;
    EXPECT_NE(err.find("message boxes answered"), std::string::npos) << err;
}

// Without "avoid", the random input soon chooses Quit and the program ends: the run is not
// complete, and the report says how far it came.
TEST_F(ScriptRandomTest, AProgramThatEndsDuringTheRunFailsWithItsProgress) {
    testing::internal::CaptureStderr();
    // An end during the random input is not reported as a step failure; it shows only in
    // EndReport.
    EXPECT_EQ(Run("random 100000 seed 2 keep \"Random Frame\"\n"), "");
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(State().quitChosen || State().exitChosen);
    // rfind with position 0 answers 0 only when the report starts with this text.
    EXPECT_EQ(endReport.rfind("script random.kvs:1: step 1 \"random 100000 seed 2 keep \"Random "
                              "Frame\"\" was not completed: the program ended during the random "
                              "input, after ",
                              0),
              0u)
        << endReport;
    // The number of actions done is not fixed, so only the part after it is matched.
    EXPECT_NE(endReport.find(" of 100000 actions (seed 2)"), std::string::npos) << endReport;
}

TEST_F(ScriptRandomTest, TheSameSeedGivesTheSameRun) {
    // Each run in a fresh session, as each run of a program is.
    auto run = [this](const char* seed) {
        // A full TearDown and SetUp give each run a fresh session with the same windows in the
        // same places.
        TearDown();
        SetUp();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(std::string("random 400 seed ") + seed +
                      " avoid \"Quit\" avoid \"Exit\" keep \"Random Frame\"\n"),
                  "");
        testing::internal::GetCapturedStderr();
        // The trail is copied out before the next run's SetUp resets State().
        return State().trail;
    };
    const std::vector<uint32_t> first = run("3");
    const std::vector<uint32_t> second = run("3");
    const std::vector<uint32_t> other = run("4");
    // A long trail keeps the equality from passing trivially on a few entries.
    ASSERT_GT(first.size(), 50u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
}

TEST_F(ScriptRandomTest, AHeapThatGrowsFailsTheStepWithItsFigures) {
    State().leak = true;
    testing::internal::CaptureStderr();
    // Every key press leaks 4096 bytes, far beyond the 256k allowed over 1500 actions; warm-up 100
    // stays within the action count as the parser requires.
    const std::string failure =
        Run("random 1500 seed 5 warm-up 100 avoid \"Quit\" avoid \"Exit\" keep \"Random Frame\" "
            "heap-growth 256k\n");
    testing::internal::GetCapturedStderr();
    EXPECT_NE(failure.find("the heap in use grew by"), std::string::npos) << failure;
    // 256k is reported in megabytes: 256 / 1024 = 0.25.
    EXPECT_NE(failure.find("more than the 0.25 MB allowed"), std::string::npos) << failure;
}

TEST_F(ScriptRandomTest, BadArgumentsAreNamedWhenTheScriptIsParsed) {
    struct Case {
        const char* line;
        const char* error;
    };
    // A missing, zero or negative count all give the same error, and a warm-up larger than the
    // count is refused.
    const Case cases[] = {
        {"random", "the number of actions is needed"},
        {"random 0", "the number of actions is needed"},
        {"random -5", "the number of actions is needed"},
        {"random 10 seed", "\"seed\" needs a value"},
        {"random 10 seed x", "bad value \"x\" for seed"},
        {"random 10 warm-up 11", "bad value \"11\" for warm-up"},
        {"random 10 heap-growth 3q", "bad value \"3q\" for heap-growth"},
        {"random 10 colour red", "unexpected \"colour\""},
    };
    for (const Case& c : cases) {
        std::vector<script::ParsedStep> steps;
        std::string error;
        EXPECT_FALSE(script::ParseScript(c.line, steps, error)) << c.line;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.line << ": " << error;
    }
    std::vector<script::ParsedStep> steps;
    std::string error;
    // Every option at once parses, including rss-growth, which no other test uses.
    EXPECT_TRUE(script::ParseScript("random 10 seed 2 warm-up 5 avoid \"A b\" keep \"T\" "
                                    "heap-growth 512k rss-growth 8m",
                                    steps, error))
        << error;
}

} // namespace
