// The application object: environment, program name, instance names, the library's main() run
// in-process, start-up and shut-down, and the reports of wrong use.

#include "ui/application.h"
#include "ui/controller.h"

#include "event_probe.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// Restores the default report hooks after a test that made its own application object.
struct HookGuard {
    // The destructor runs when the test's scope ends, even after an assertion returns early, so
    // later tests report through the default hooks again.
    ~HookGuard() {
        SetWarningHook(CL_DefaultReportHook);
        SetFatalHook(CL_DefaultReportHook);
    }
};

TEST(ApplicationTest, CopiesTheEnvironmentSplittingAtTheFirstEquals) {
    HookGuard guard;
    // The value itself holds an equals sign; only the first one separates name from value, so the
    // copy keeps "B=C".
    setenv("KOVA_UI_TEST_ENV", "B=C", 1);
    // An empty value must still produce its key in the copied map.
    setenv("KOVA_UI_TEST_EMPTY", "", 1);
    {
        UI_Application app;
        // A directly constructed application makes itself the instance for as long as it lives;
        // once the block ends, the instance is null again.
        EXPECT_EQ(UI_Application::Instance(), &app);
        CL_StringStringMap env = app.Environment();
        ASSERT_TRUE(env.IncludesKey("KOVA_UI_TEST_ENV"));
        EXPECT_EQ(env["KOVA_UI_TEST_ENV"], CL_String("B=C"));
        ASSERT_TRUE(env.IncludesKey("KOVA_UI_TEST_EMPTY"));
        EXPECT_EQ(env["KOVA_UI_TEST_EMPTY"].Length(), 0);
        EXPECT_EQ(app.Controller(), nullptr);
        EXPECT_EQ(app.MainWindow(), nullptr);
        // Without a controller these do nothing.
        app.End();
        app.DestroyView(nullptr);
        app.Run();
    }
    EXPECT_EQ(UI_Application::Instance(), nullptr);
    // The variables are removed so that later tests see the environment as it was before.
    unsetenv("KOVA_UI_TEST_ENV");
    unsetenv("KOVA_UI_TEST_EMPTY");
}

// The program exits with code 1 when a second application object is made while the first is alive.
// EXPECT_EXIT runs this in a child process, so the test binary survives.
TEST(ApplicationDeathTest, ASecondApplicationObjectEndsTheProgram) {
    EXPECT_EXIT(
        {
            UI_Application first;
            UI_Application second;
        },
        testing::ExitedWithCode(1), "");
}

class AppTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The probe log is cleared so that the counts and sequences seen by each test come from
        // that test alone.
        ProbeLog::Get().Clear();
    }
};

TEST_F(AppTest, InitRecordsNameAndProcessAndOpensTheSession) {
    // The name comes from argv[0], and the title is the same name with its first letter raised, so
    // "kova_ui_tests" becomes "Kova_ui_tests".
    EXPECT_EQ(app->ProgramName(), CL_String("kova_ui_tests"));
    EXPECT_EQ(app->ProgramTitle(), CL_String("Kova_ui_tests"));
    EXPECT_EQ(app->ProcessId(), static_cast<long>(getpid()));
    EXPECT_EQ(UI_Controller::Instance(), app->Controller());
    EXPECT_EQ(UI_Controller::Application(), app);
    // The library's window class is registered.
    HWND w = WinCreateWindow(HWND_DESKTOP, UI_WindowClassName, "", 0, 0, 0, 10, 10, 0, HWND_BOTTOM,
                             0, nullptr, nullptr);
    // Creating a window of the library's class succeeds only if initialisation registered that
    // class.
    EXPECT_NE(w, 0u);
    WinDestroyWindow(w);
}

// A single counter serves every class and every call: main gets 1, view gets 2, and main gets 3 on
// its second request.
TEST_F(AppTest, InstanceNamesCountOverTheWholeProgram) {
    auto* main = new ProbeComposite(nullptr, UI_Rectangle(10, 10, 200, 100), 0, "main");
    auto* view = new ProbeView(main, UI_Rectangle(0, 0, 10, 10), 1, "view");
    EXPECT_EQ(app->InstanceName(*main), CL_String("UI_CompositeVObject_1"));
    EXPECT_EQ(app->InstanceName(*view), CL_String("UI_VisualObject_2"));
    EXPECT_EQ(app->InstanceName(*main), CL_String("UI_CompositeVObject_3"));
    app->SetMainWindow(main);
    Pump();
}

TEST_F(AppTest, ReportPMErrorShowsThePlatformsLastError) {
    // No platform error is pending yet, so this first report stays silent.
    app->ReportPMError();
    EXPECT_TRUE(Warnings().empty());
    // Destroying a handle that is no window fails and leaves a platform error record for the next
    // report.
    EXPECT_FALSE(WinDestroyWindow(0x7777));
    app->ReportPMError();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0].rfind("PM Error: ", 0), 0u);
    // The warning is longer than the bare prefix plus a newline, so it carries the error's own
    // text.
    EXPECT_GT(Warnings()[0].size(), std::string("PM Error: \n").size());
    EXPECT_EQ(Warnings()[0].back(), '\n');
    // The record was released: nothing more to say.
    app->ReportPMError();
    EXPECT_EQ(Warnings().size(), 1u);
}

// For a window 50 high, the rectangle with x 10..30 and y 5..20 becomes top (50 + 1) - 20 = 31,
// width 30 - 10 + 1 = 21 and height 20 - 5 + 1 = 16.
TEST_F(AppTest, ScreenRectangleTurnsAPlatformRectangleTopDown) {
    HWND w = WinCreateWindow(HWND_DESKTOP, UI_WindowClassName, "", 0, 0, 0, 100, 50, 0, HWND_BOTTOM,
                             0, nullptr, nullptr);
    ASSERT_NE(w, 0u);
    // Height 50 + 1 by the library's arithmetic.
    EXPECT_EQ(app->ScreenRectangle(RECTL{10, 5, 30, 20}, w), UI_Rectangle(10, 31, 21, 16));
    WinDestroyWindow(w);
}

TEST_F(AppTest, DestroyAndEndBeforeARootDoNothingAndRunWarns) {
    app->DestroyView(nullptr);
    app->End();
    // With no main window, neither call posted anything to the controller.
    EXPECT_EQ(Controller().PendingEvents(), 0);
    // Run warns and returns instead of blocking on an empty loop.
    app->Run();
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "UI_Controller::Run: no root window");
}

TEST_F(AppTest, MainUsesAnExistingApplicationAndKeepsIt) {
    // It is static so that the captureless lambda can reach it.
    static UI_Application* seen;
    seen = nullptr;
    char name[] = "other";
    char* argv[] = {name, nullptr};
    // UI_Main reuses the application that already exists and passes argc and argv through to the
    // callback. It returns the callback's result and leaves the application alive.
    const int result = UI_Main(1, argv, [](UI_Application& a, int argc, char* v[]) {
        seen = &a;
        EXPECT_EQ(argc, 1);
        EXPECT_STREQ(v[0], "other");
        return 3;
    });
    EXPECT_EQ(result, 3);
    EXPECT_EQ(seen, app);
    EXPECT_EQ(UI_Application::Instance(), app);
    // The program name is taken again from the new argv[0].
    EXPECT_EQ(app->ProgramName(), CL_String("other"));
}

TEST_F(AppTest, EndInsideAHandlerTakesEffectAfterTheHandler) {
    auto* main = new ProbeComposite(nullptr, UI_Rectangle(10, 10, 300, 200), 0, "main");
    auto* view = new ProbeView(main, UI_Rectangle(10, 10, 50, 50), 1, "view");
    app->SetMainWindow(main);
    bool rootDuringHandler = false;
    view->behaviour.handles = {UIE_Button1Down};
    view->behaviour.onEvent = [&](UI_Event& e) {
        if (e.type == UIE_Button1Down) {
            app->End();
            // The main window is still set while the handler runs, so End only requests the
            // shutdown.
            rootDuringHandler = app->MainWindow() != nullptr;
            RecordEvent("after-end", e);
        }
    };
    // While the main window exists, each idle turn clicks at (5, 5) inside view, converted to
    // desktop coordinates.
    PlxSetIdleHook([&]() {
        if (app->MainWindow() == nullptr)
            return false;
        const POINTL p = DesktopPoint(view->ViewHandle(), 5, 5);
        PlxInjectClick(p.x, p.y, 1);
        return true;
    });
    app->Run();
    EXPECT_TRUE(rootDuringHandler);
    EXPECT_EQ(app->MainWindow(), nullptr);
    // The child is destroyed before its parent.
    EXPECT_EQ(ProbeLog::Get().destroyed, (std::vector<std::string>{"view", "main"}));
    // The handler finished (its record follows its event) before anything was destroyed, and
    // the button release never arrived.
    EXPECT_EQ(ProbeLog::Get().Sequence({UIE_Button1Down, UIE_Button1Up}),
              (std::vector<std::string>{"view:2", "after-end:2"}));
}

// A whole program, run in-process through the library's main(): the main window is created,
// shown and painted, the user closes it, Run returns and main() deletes the application.
int ProgramWithOneWindow(UI_Application& app, int, char*[]) {
    auto* main = new ProbeComposite(nullptr, UI_Rectangle(40, 30, 320, 200), 0, "main");
    main->Title() = "Probe";
    app.SetMainWindow(main);
    bool checked = false;
    // The checked flag makes the checks and the close request happen on the first idle turn only.
    PlxSetIdleHook([&]() {
        if (checked || app.MainWindow() == nullptr)
            return false;
        checked = true;
        EXPECT_TRUE(main->IsCreated());
        EXPECT_NE(main->FrameHandle(), 0u);
        EXPECT_TRUE(WinIsWindowVisible(main->ViewHandle()));
        EXPECT_EQ(PlxFindWindow(HWND_DESKTOP, "Probe", WC_FRAME), main->FrameHandle());
        EXPECT_GE(ProbeLog::Get().Count("main", UIE_Paint), 1);
        // The close button of the frame posts this to the client.
        WinPostMsg(main->ViewHandle(), WM_CLOSE, 0, 0);
        return true;
    });
    app.Run();
    // The hook captures locals by reference, so it is cleared before this function returns and
    // they go out of scope.
    PlxSetIdleHook({});
    EXPECT_TRUE(checked);
    EXPECT_EQ(app.MainWindow(), nullptr);
    // The test checks that UI_Main returns this value unchanged.
    return 7;
}

TEST(ProgramTest, MainWindowCreatedShownPaintedAndClosedThroughRun) {
    HookGuard guard;
    ProbeLog::Get().Clear();
    // There is no fixture here, so the test opens its own headless session before UI_Main runs.
    ASSERT_TRUE(PlxOpenHeadless(800, 600));
    char name[] = "probe";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(UI_Main(1, argv, ProgramWithOneWindow), 7);
    // A null instance afterwards shows that UI_Main deleted the application it created.
    EXPECT_EQ(UI_Application::Instance(), nullptr);
    EXPECT_EQ(ProbeLog::Get().created, (std::vector<std::string>{"main"}));
    EXPECT_EQ(ProbeLog::Get().destroyed, (std::vector<std::string>{"main"}));
    // The single WM_CLOSE posted by the idle hook led to exactly one close request.
    EXPECT_EQ(ProbeLog::Get().Count("main", UIE_CloseRequest), 1);
}

} // namespace
