// The script steps of the menus: choosing a path by clicks while the program runs its loop, and
// checking an item's state.

#include "menu_fixture.h"
#include "platform/display/backend.h"
#include "platform/script/runner.h"

#include <gtest/gtest.h>

namespace {

using namespace kova::pm;

class MenuScriptTest : public MenuTest {
protected:
    void Run(const std::string& text) {
        display::Backend* b = display::ActiveDisplay();
        ASSERT_NE(b, nullptr);
        std::string error;
        script::ScriptRunner* r = script::AttachScript(*b, "menu.kvs", text, nullptr, &error);
        ASSERT_NE(r, nullptr) << error;
        r->SetFailureHandler([this](const std::string& m) { failures.push_back(m); });
        QMSG q;
        testing::internal::CaptureStderr(); // the loop's closing remark
        for (int n = 0; WinGetMsg(hab, &q, 0, 0, 0) && n < 100000; ++n)
            WinDispatchMsg(hab, &q);
        testing::internal::GetCapturedStderr();
    }
    void TearDown() override {
        script::DetachScript();
        MenuTest::TearDown();
    }
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const std::string& n : Notes())
            if (n.rfind("command", 0) == 0)
                out.push_back(n);
        return out;
    }
    std::vector<std::string> failures;
};

TEST_F(MenuScriptTest, ChoosesPathsThroughPullDownsAndCascades) {
    WinSendMsg(bar, MM_SETITEMATTR, MP2(313, TRUE), MP2(MIA_DISABLED, MIA_DISABLED));
    Run("menu \"One\" \"Mar\" \"A two\"\n"
        "check menu \"~One\" \"~Apr\" disabled\n"
        "check menu \"One\" \"Feb\" enabled\n"
        "check menu \"One\" \"June\" absent\n"
        "menu \"Two\" \"Wednesday\"\n"
        "menu \"~Help\"\n");
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(Commands(),
              (Seq{"command 302 src 2 ptr 1", "command 333 src 2 ptr 1", "command 3 src 2 ptr 1"}));
}

struct FailureCase {
    const char* script;
    const char* reason;
};

// One session per case: a failed script ends the program's input for good.
class MenuScriptFailureTest : public MenuScriptTest,
                              public ::testing::WithParamInterface<FailureCase> {};

TEST_P(MenuScriptFailureTest, NamesTheItem) {
    WinSendMsg(bar, MM_SETITEMATTR, MP2(313, TRUE), MP2(MIA_DISABLED, MIA_DISABLED));
    Run(GetParam().script);
    ASSERT_EQ(failures.size(), 1u) << GetParam().script;
    EXPECT_NE(failures[0].find(GetParam().reason), std::string::npos) << failures[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuScriptFailureTest,
    ::testing::Values(FailureCase{"menu \"One\" \"June\"\n", "no item \"June\""},
                      FailureCase{"menu \"One\" \"Apr\"\n", "\"Apr\" is disabled"},
                      FailureCase{"menu \"Help\" \"More\"\n", "opened no sub-menu"},
                      FailureCase{"check menu \"One\" \"Feb\" checked\n", "not checked"}));

// A window without a menu bar is active (a message box, a dialog): every menu step fails with a
// message instead of reaching for an item before the path's first.
TEST_F(MenuScriptTest, StepsFailWhenTheActiveWindowHasNoMenuBar) {
    const char* const steps[] = {"check menu \"One\" present\n", "check menu \"One\" absent\n",
                                 "check menu \"One\" \"Feb\" enabled\n", "menu \"One\" \"Feb\"\n"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // A failed script ends the session's input for good: a fresh session per step.
        TearDown();
        SetUp();
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU;
        HWND plainClient = 0;
        const HWND plain = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Recorder", "Plain Frame", 0,
                                              0, 43, &plainClient);
        ASSERT_NE(plain, 0u);
        ASSERT_TRUE(WinSetWindowPos(plain, HWND_TOP, 50, 50, 200, 100,
                                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE));
        Run(step);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("the active window has no menu bar"), std::string::npos)
            << failures[0];
        failures.clear();
    }
}

TEST_F(MenuScriptTest, BadArgumentsAreRefused) {
    std::string error;
    std::vector<script::ParsedStep> steps;
    EXPECT_FALSE(script::ParseScript("menu\n", steps, error));
    EXPECT_FALSE(script::ParseScript("check menu \"One\" open\n", steps, error));
}

} // namespace
