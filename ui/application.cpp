/*
 * Implements the one program-wide application object and UI_Main around it. The constructor
 * installs the message-box reporter as both hooks, registers the object as the instance and copies
 * environ into a name-to-value map. Init records the program name and process identifier and makes
 * the controller, and most other methods forward to it and do nothing while it is null. Windows
 * are destroyed through queued UIE_Destroy events, not deleted here. UI_Main reuses or makes the
 * instance, calls Init, runs the program's function only once the controller has an anchor block,
 * and deletes the object only if it made it.
 */
#include "ui/application.h"

#include <cstring>
#include <new>
#include <unistd.h>

#include "ui/controller.h"
#include "ui/event.h"
#include "ui/vobject.h"

namespace {

UI_Application* theApplication = nullptr;

// The first message text of an error record, or null.
const char* FirstMessageText(const ERRINFO* info) {
    if (info == nullptr || info->cDetailLevel == 0)
        return nullptr;
    const char* base = reinterpret_cast<const char*>(info);
    ULONG offset = 0;
    std::memcpy(&offset, base + info->offaoffszMsg, sizeof offset);
    return base + offset;
}

// Inclusive height: yTop 299 and yBottom 0 give 300; widened to long before subtracting.
long HeightOf(HWND w) {
    RECTL r{0, 0, 0, 0};
    WinQueryWindowRect(w, &r);
    return static_cast<long>(r.yTop) - r.yBottom + 1;
}

} // namespace

bool UI_Application::MessageBoxReporter(const char* message) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, message != nullptr ? message : "", "KOVA", 501,
                  MB_OK | MB_ERROR | MB_MOVEABLE);
    return true;
}

UI_Application::UI_Application() {
    SetWarningHook(MessageBoxReporter);
    SetFatalHook(MessageBoxReporter);
    if (theApplication != nullptr) {
        ReportFatal("Application constructor: attempt to constructmore than one Application "
                    "object!");
    } else {
        // When the fatal report was declined the first object stays the program's.
        theApplication = this;
    }
    // Each entry splits at its first '=', so "A=b=c" gives name "A" and value "b=c"; entries
    // without '=' are skipped.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* text = *entry;
        const char* equals = std::strchr(text, '=');
        if (equals == nullptr)
            continue;
        environment.Add(CL_String(text, static_cast<long>(equals - text)), CL_String(equals + 1));
    }
    instanceCount = 0;
}

UI_Application::~UI_Application() {
    delete controller;
    controller = nullptr;
    // Only the registered object clears the instance, so destroying a refused second object leaves
    // the first in place.
    if (theApplication == this)
        theApplication = nullptr;
}

UI_Application* UI_Application::Instance() {
    return theApplication;
}

void UI_Application::Init(int argc, char* argv[]) {
    // An empty name when argv gives none; the process identifier below is 0 when the platform
    // returns no process block.
    programName = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "";
    TIB* tib = nullptr;
    PIB* pib = nullptr;
    DosGetInfoBlocks(&tib, &pib);
    processId = pib != nullptr ? static_cast<long>(pib->pib_ulpid) : 0;
    // A second Init keeps the session it has.
    if (controller == nullptr)
        controller = new (std::nothrow) UI_Controller(*this);
}

void UI_Application::DestroyView(UI_VisualObject* v) {
    // Nothing is queued without a controller and a root window.
    if (v == nullptr || controller == nullptr || controller->Root() == nullptr)
        return;
    controller->PostEvent(new (std::nothrow) UI_Event(UIE_Destroy, v, v));
}

void UI_Application::Run() {
    if (controller != nullptr)
        controller->Run();
}

void UI_Application::End() {
    if (controller == nullptr || controller->Root() == nullptr)
        return;
    UI_VisualObject* root = controller->Root();
    controller->PostEvent(new (std::nothrow) UI_Event(UIE_Destroy, root, root));
}

CL_String UI_Application::InstanceName(UI_VisualObject& v) {
    // One short counter for every class: after "UI_Window_1" and "UI_Button_2", the next window is
    // "UI_Window_3".
    instanceCount++;
    CL_String name;
    name.AssignWithFormat("%s_%d", v.ClassName(), static_cast<int>(instanceCount));
    return name;
}

CL_String UI_Application::ProgramName() {
    return programName;
}

CL_String UI_Application::ProgramTitle() {
    CL_String title(programName);
    title.Capitalize();
    return title;
}

void UI_Application::SetMainWindow(UI_VisualObject* w) {
    if (controller != nullptr)
        controller->SetRoot(w);
}

UI_VisualObject* UI_Application::MainWindow() {
    return controller != nullptr ? controller->Root() : nullptr;
}

void UI_Application::ReportPMError() {
    // With no controller yet the error is asked for with anchor block 0.
    ERRINFO* info = WinGetErrorInfo(controller != nullptr ? controller->AnchorBlock() : 0);
    if (info == nullptr)
        return;
    const char* text = FirstMessageText(info);
    ReportWarning("PM Error: %s\n", text != nullptr ? text : "");
    // Freed only after the warning is made, since the text points into the record.
    WinFreeErrorInfo(info);
}

UI_Rectangle UI_Application::ScreenRectangle(const RECTL& r, HWND w) {
    // Turns the bottom-left origin into a top-left one, with inclusive sizes: in a window 300
    // high, yBottom 10 and yTop 49 give y 251 and height 40.
    const long h = HeightOf(w);
    return UI_Rectangle(r.xLeft, h - r.yTop, static_cast<long>(r.xRight) - r.xLeft + 1,
                        static_cast<long>(r.yTop) - r.yBottom + 1);
}

int UI_Main(int argc, char* argv[], UI_MainFunction function) {
    UI_Application* app = UI_Application::Instance();
    bool made = false;
    if (app == nullptr) {
        app = new UI_Application;
        made = true;
    }
    app->Init(argc, argv);
    // Without a session every window would fail in turn: the program ends here instead, with the
    // status of a program that cannot start (the platform has said why on standard error).
    const bool started = app->Controller() != nullptr && app->Controller()->AnchorBlock() != 0;
    // Stays UI_CannotStart unless the session opened; a null function then answers 0.
    int result = UI_CannotStart;
    if (started)
        result = function != nullptr ? function(*app, argc, argv) : 0;
    // An application object the program made itself outlives UI_Main.
    if (made)
        delete app;
    return result;
}
