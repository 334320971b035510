#ifndef KOVA_UI_APPLICATION_H
#define KOVA_UI_APPLICATION_H

// The program-wide anchor: the command-line program name, the process identifier and the
// environment, the controller, and a few services. The library's main() (ui/main.cpp) makes
// one unless the program defined its own, and calls the program's ApplicationMain.

#include "base/map.h"
#include "base/object.h"
#include "base/string.h"
#include "platform/pm.h"
#include "ui/geometry.h"

class UI_Controller;
class UI_VisualObject;

/// The program-wide anchor: program name, process, environment and the controller.
class UI_Application : public CL_Object {
public:
    /// Installs the message-box reporter as the warning and fatal hook, refuses a second
    /// application object and copies the environment.
    UI_Application();
    /// Deletes the controller (remaining windows, queue, session). The hooks stay installed.
    ~UI_Application() override;
    UI_Application(const UI_Application&) = delete;
    UI_Application& operator=(const UI_Application&) = delete;

    /// Records the program name and process identifier and makes the controller.
    virtual void Init(int argc, char* argv[]); // 20
    /// Queues the destruction of v (done when the queue is next flushed).
    virtual void DestroyView(UI_VisualObject* v); // 21
    /// Runs the controller: flushes the queue and loops until the root window is gone.
    virtual void Run(); // 22
    /// Queues the destruction of the root window, which ends the loop.
    virtual void End(); // 23
    /// ClassName "_" count, counting over the whole program.
    virtual CL_String InstanceName(UI_VisualObject& v); // 24
    /// The program name as it was started (argv[0]).
    virtual CL_String ProgramName(); // 25
    /// The program name, capitalized.
    virtual CL_String ProgramTitle(); // 26

    /// The program's application object, or null.
    static UI_Application* Instance();

    /// Makes w the root window.
    void SetMainWindow(UI_VisualObject* w);
    /// The root window; null for none.
    UI_VisualObject* MainWindow();
    /// The platform's last error, as the warning "PM Error: %s\n"; nothing without one.
    void ReportPMError();
    /// A platform rectangle of window w (origin bottom left) in the library's convention.
    UI_Rectangle ScreenRectangle(const RECTL& r, HWND w);

    /// The controller made by Init; null before.
    UI_Controller* Controller() const { return controller; }
    /// The environment variables, by name.
    const CL_StringStringMap& Environment() const { return environment; }
    /// The process identifier recorded by Init.
    long ProcessId() const { return processId; }

    /// The message-box reporter installed as both hooks.
    static bool MessageBoxReporter(const char* message);

private:
    UI_Controller* controller = nullptr;
    CL_StringStringMap environment;
    long processId = 0;
    CL_String programName;
    short instanceCount = 0;
};

/// Every program defines it; the library's main() calls it once, after Init.
int ApplicationMain(UI_Application& app, int argc, char* argv[]);

/// The type of a program's main function, as UI_Main() runs it.
typedef int (*UI_MainFunction)(UI_Application& app, int argc, char* argv[]);

/// The exit status of a program that cannot start because its session cannot be opened (as for
/// a script that cannot run).
constexpr int UI_CannotStart = 2;

/// What the library's main() does, with the program's function given: take the application
/// object (or make one), Init, run the function, delete the application if made here. Tests
/// run whole programs in-process through it. When Init opens no session the function is not
/// run and the answer is UI_CannotStart.
int UI_Main(int argc, char* argv[], UI_MainFunction function);

#endif
