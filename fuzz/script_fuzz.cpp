// Parses arbitrary bytes as a script and, when they parse, runs them against a small program on
// the headless display: a frame with a menu bar (a pull-down with a cascade, a plain item), a
// list box, an entry field and a push button whose press shows a message box, plus a second
// frame without a menu bar. Whatever the bytes, the parser and every step either work or fail
// with a message: no crash, no access out of range, no hang.
//
// Scripts that would write files (snapshot) or run for long (random with many actions) are
// only parsed.

#include "platform/display/backend.h"
#include "platform/pm.h"
#include "platform/script/runner.h"
#include "platform/script/script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kova::pm;

constexpr size_t kMaxSteps = 64;
constexpr unsigned long long kMaxRandomActions = 200;
constexpr int kMaxMessages = 20000;

constexpr USHORT kHello = 310, kSub = 311, kDeep = 312, kQuit = 313, kPlain = 320;
constexpr USHORT kList = 101, kEntry = 102, kButton = 103;

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND: {
        const auto id = static_cast<USHORT>(MPLO(mp1));
        if (id == kQuit)
            WinPostMsg(0, WM_QUIT, 0, 0);
        else if (id == kHello || id == kButton || id == kDeep)
            WinMessageBox(HWND_DESKTOP, hwnd, "Hello\nthere: 42", "Greeting", 0,
                          id == kButton ? MB_YESNOCANCEL : MB_OK);
        return 0;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void Insert(HWND menu, USHORT id, const char* text, HWND sub = 0) {
    MENUITEM mi{MIT_END, static_cast<USHORT>(sub ? MIS_TEXT | MIS_SUBMENU : MIS_TEXT), 0, id, sub,
                0};
    WinSendMsg(menu, MM_INSERTITEM, MPFROMP(&mi), MPFROMP(text));
}

HWND Submenu(HWND owner, const char* text) {
    return WinCreateWindow(owner, WC_MENU, text, WS_VISIBLE, 0, 0, 0, 0, owner, HWND_BOTTOM,
                           FID_MENU, nullptr, nullptr);
}

HWND Frame(HAB hab, const char* title, LONG x, LONG y, HWND& client) {
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "FuzzClient", title, 0, 0, 0, &client);
    (void)hab;
    if (frame)
        WinSetWindowPos(frame, HWND_TOP, x, y, 360, 260,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    return frame;
}

void BuildProgram(HAB hab) {
    HWND otherClient = 0;
    Frame(hab, "Other", 380, 40, otherClient);
    HWND client = 0;
    const HWND frame = Frame(hab, "Fuzz Frame", 20, 60, client);
    if (!frame)
        return;
    const HWND bar = WinCreateWindow(frame, WC_MENU, "", WS_VISIBLE | MS_ACTIONBAR, 0, 0, 0, 0,
                                     frame, HWND_TOP, FID_MENU, nullptr, nullptr);
    const HWND file = Submenu(bar, "~File");
    Insert(bar, 1, "~File", file);
    Insert(file, kHello, "~Hello");
    const HWND sub = Submenu(file, "~More");
    Insert(file, kSub, "~More", sub);
    Insert(sub, kDeep, "~Deep");
    Insert(file, kQuit, "~Quit");
    Insert(bar, kPlain, "~Plain");
    WinSendMsg(bar, MM_SETITEMATTR, MP2(kPlain, TRUE), MP2(MIA_DISABLED, MIA_DISABLED));
    const HWND list = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL, 10, 60,
                                      150, 120, client, HWND_TOP, kList, nullptr, nullptr);
    for (const char* item : {"Atlanta", "Boston", "Chicago", "Denver", "El Paso", "Fresno", "Gary",
                             "Houston", "Irvine", "Juneau",
                             "\x8E"
                             "lborg"})
        WinSendMsg(list, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(item));
    WinCreateWindow(client, WC_ENTRYFIELD, "edit me", WS_VISIBLE | ES_MARGIN, 170, 150, 150, 24,
                    client, HWND_TOP, kEntry, nullptr, nullptr);
    WinCreateWindow(client, WC_BUTTON, "Press", WS_VISIBLE | BS_PUSHBUTTON, 170, 60, 100, 30,
                    client, HWND_TOP, kButton, nullptr, nullptr);
}

// Whether the parsed script may run here: no files written, no long random runs.
bool Runnable(const std::vector<script::ParsedStep>& steps) {
    if (steps.size() > kMaxSteps)
        return false;
    for (const script::ParsedStep& p : steps) {
        std::vector<std::string> words;
        std::string error;
        if (!script::SplitScriptLine(p.source, words, error) || words.empty())
            return false;
        if (words[0] == "snapshot")
            return false;
        if (words[0] == "random" &&
            (words.size() < 2 || std::strtoull(words[1].c_str(), nullptr, 10) > kMaxRandomActions))
            return false;
    }
    return true;
}

void Run(const std::string& text) {
    display::DisplayOptions options;
    options.screen = {800, 600};
    display::Backend* backend = display::OpenDisplayWith(options);
    if (!backend)
        return;
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "FuzzClient", ClientProc, CS_SIZEREDRAW, 0);
    BuildProgram(hab);
    std::string error;
    if (script::ScriptRunner* runner =
            script::AttachScript(*backend, "fuzz.kvs", text, nullptr, &error)) {
        runner->SetFailureHandler([](const std::string&) {});
        QMSG q;
        for (int n = 0; n < kMaxMessages && WinGetMsg(hab, &q, 0, 0, 0); ++n)
            WinDispatchMsg(hab, &q);
    }
    script::DetachScript();
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    display::CloseDisplay();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<script::ParsedStep> steps;
    std::string error;
    if (!script::ParseScript(text, steps, error) || !Runnable(steps))
        return 0;
    Run(text);
    return 0;
}
