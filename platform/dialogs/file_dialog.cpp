// WinFileDlg: a modal dialog with a file-name field, the directories and the matching files of
// the current directory, OK and Cancel. It lists directories itself (file_dialog_files.cpp) and
// never hands a name to a shell.

#include "platform/dialogs/file_dialog.h"

#include "platform/core/handles.h"
#include "platform/core/wm.h"
#include "platform/dialogs/dialog_util.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <sys/stat.h>

using namespace kova::pm;

namespace kova::pm::dialogs {
namespace {

constexpr const char* kClientClass = "KovaFileDialogClient";
constexpr LONG kClientW = 440;
constexpr LONG kClientH = 320;
constexpr LONG kMargin = 10;
constexpr LONG kButtonW = 90;
constexpr LONG kButtonH = 28;
constexpr LONG kListTop = 240;
// The lists span from just above the button row (10 + 28 + 12 = 50) up to 240.
constexpr LONG kListBottom = kMargin + kButtonH + 12;

struct Answer {
    std::string path;
    bool cancel = false;
};

// Answers for dialogs that cannot show; WinFileDlg takes one from the front per call.
std::deque<Answer>& Answers() {
    static std::deque<Answer> answers;
    return answers;
}

// State of one running dialog: its control handles, the directory and pattern now listed, and the
// outcome. It lives on RunDialog's stack, and ClientProc reaches it only through Showing().
struct Dialog {
    HWND frame = 0;
    HWND client = 0;
    HWND name = 0;
    HWND dirText = 0;
    HWND dirs = 0;
    HWND files = 0;
    HWND ok = 0;
    HWND cancel = 0;
    std::string directory;
    std::string pattern;
    bool open = true;
    bool done = false;
    // Stays DID_CANCEL until Finish sets it; chosen is filled only together with DID_OK.
    LONG result = DID_CANCEL;
    std::string chosen;
};

// The dialogs running now, innermost last; ClientProc finds its Dialog here by client handle.
std::vector<Dialog*>& Showing() {
    static std::vector<Dialog*> showing;
    return showing;
}

Dialog* DialogOfClient(HWND client) {
    for (Dialog* d : Showing())
        if (d->client == client)
            return d;
    return nullptr;
}

void Refuse() {
    DosBeep(440, 100);
}

bool HasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

std::string WindowText(HWND hwnd) {
    const LONG n = WinQueryWindowTextLength(hwnd);
    if (n <= 0)
        return {};
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    // The buffer holds the queried length plus the terminating zero.
    WinQueryWindowText(hwnd, n + 1, buf.data());
    return std::string(buf.data());
}

std::string SelectedText(HWND lb) {
    // The index of the first selected item; a negative value means nothing is selected.
    const LONG i = LONGFROMMP(WinSendMsg(lb, LM_QUERYSELECTION, MPFROMLONG(LIT_FIRST), 0));
    if (i < 0)
        return {};
    const LONG n = LONGFROMMP(WinSendMsg(lb, LM_QUERYITEMTEXTLENGTH, MPFROMLONG(i), 0));
    if (n < 0)
        return {};
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    WinSendMsg(lb, LM_QUERYITEMTEXT, MP2(static_cast<ULONG>(i), n + 1), MPFROMP(buf.data()));
    return std::string(buf.data());
}

void Fill(HWND lb, const std::vector<std::string>& items) {
    // The list is emptied first, so each listing replaces the previous one instead of appending to
    // it.
    WinSendMsg(lb, LM_DELETEALL, 0, 0);
    for (const std::string& s : items)
        WinSendMsg(lb, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(s.c_str()));
}

// Lists `directory` with `pattern`; on failure (unreadable) keeps what is shown and refuses.
bool ShowDirectory(Dialog& d, const std::string& directory, const std::string& pattern,
                   bool quiet = false) {
    std::vector<std::string> dirs, files;
    std::string error;
    // The dialog's fields change only after a successful listing, so a failed directory leaves the
    // previous directory, pattern and lists in place.
    if (!ListDirectory(directory, pattern, dirs, files, error)) {
        if (!quiet)
            Refuse();
        return false;
    }
    d.directory = directory;
    d.pattern = pattern;
    Fill(d.dirs, dirs);
    Fill(d.files, files);
    WinSetWindowText(d.dirText, directory.c_str());
    return true;
}

void SetName(Dialog& d, const std::string& text) {
    WinSetWindowText(d.name, text.c_str());
    // Selects the whole field so that typing replaces it.
    WinSendMsg(d.name, EM_SETSEL, MP2(0, 0xFFFF), 0);
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Setting done ends the modal loop in RunDialog, which reads this flag by reference.
void Finish(Dialog& d, LONG result, std::string chosen = {}) {
    d.result = result;
    d.chosen = std::move(chosen);
    d.done = true;
}

// OK, Enter in the name field, or a double click on a file: a pattern filters, a directory is
// entered, a file is chosen.
void Accept(Dialog& d) {
    std::string text = WindowText(d.name);
    // Spaces and tabs are trimmed from both ends; an empty field falls back to the file selected
    // in the list.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    if (text.empty())
        text = SelectedText(d.files);
    if (text.empty()) {
        Refuse();
        return;
    }
    if (HasWildcard(text)) {
        const size_t cut = text.find_last_of("/\\");
        const std::string dir =
            cut == std::string::npos ? d.directory : JoinPath(d.directory, text.substr(0, cut + 1));
        const std::string pattern = cut == std::string::npos ? text : text.substr(cut + 1);
        // On success the field shows the new pattern, so pressing Enter again lists the same
        // directory again.
        if (ShowDirectory(d, dir, pattern.empty() ? "*" : pattern))
            SetName(d, d.pattern);
        return;
    }
    // Otherwise the text is a name relative to the current directory, or an absolute one; a
    // directory is entered and keeps the current pattern.
    const std::string path = JoinPath(d.directory, text);
    if (IsDirectory(path)) {
        if (ShowDirectory(d, path, d.pattern))
            SetName(d, d.pattern);
        return;
    }
    // The record holds CCHMAXPATH bytes with the terminating zero.
    if (path.size() >= CCHMAXPATH || (d.open && !Exists(path))) {
        Refuse();
        WinSendMsg(d.name, EM_SETSEL, MP2(0, 0xFFFF), 0); // typing replaces the refused name
        return;
    }
    Finish(d, DID_OK, path);
}

void EnterSelectedDirectory(Dialog& d) {
    const std::string name = SelectedText(d.dirs);
    if (name.empty())
        return;
    // A failed listing beeps and leaves the dialog where it was.
    ShowDirectory(d, JoinPath(d.directory, name), d.pattern);
}

void MoveFocus(Dialog& d, bool backwards) {
    const HWND order[] = {d.name, d.dirs, d.files, d.ok, d.cancel};
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    int at = -1;
    for (int i = 0; i < 5; ++i)
        if (order[i] == focus)
            at = i;
    // Tab order wraps: adding 4 modulo 5 steps back by one, so Back-Tab from the name field (0)
    // reaches Cancel (4). Focus outside the five controls restarts at the name field.
    const int next = at < 0 ? 0 : (at + (backwards ? 4 : 1)) % 5;
    WinSetFocus(HWND_DESKTOP, order[next]);
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // d is null for messages that arrive before RunDialog adds the dialog to Showing() or after it
    // removes it, so each handler checks it.
    Dialog* d = DialogOfClient(hwnd);
    switch (msg) {
    case WM_PAINT: {
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, &r);
        // Puts the presentation space into RGB mode so that the fill value is read as an RGB
        // colour.
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        WinFillRect(hps, &r, 0xC0C0C0);
        WinEndPaint(hps);
        return 0;
    }
    // WM_PAINT paints the whole background, so erasing is skipped.
    case WM_ERASEBACKGROUND:
        return 0;
    case WM_CONTROL:
        if (!d)
            return 0;
        // LN_ENTER in the directory list enters the selected directory. Any notification from the
        // file list copies its selection into the name field, and LN_ENTER there also accepts it.
        if (MPLO(mp1) == kFileDlgDirectories && MPHI(mp1) == LN_ENTER) {
            EnterSelectedDirectory(*d);
        } else if (MPLO(mp1) == kFileDlgFiles) {
            const std::string name = SelectedText(d->files);
            if (!name.empty())
                WinSetWindowText(d->name, name.c_str());
            if (MPHI(mp1) == LN_ENTER)
                Accept(*d);
        }
        return 0;
    case WM_COMMAND:
        if (d && MPLO(mp1) == DID_OK)
            Accept(*d);
        else if (d && MPLO(mp1) == DID_CANCEL)
            Finish(*d, DID_CANCEL);
        return 0;
    case WM_CHAR: {
        const USHORT kc = MPLO(mp1);
        // The virtual key in mp2 means something only when KC_VIRTUALKEY is set; otherwise it is
        // 0.
        const USHORT vk = (kc & KC_VIRTUALKEY) ? MPHI(mp2) : 0;
        // Key releases, and keys reaching a client with no dialog, return FALSE so they are left
        // unhandled.
        if (!d || (kc & KC_KEYUP))
            return FALSE;
        if (vk == VK_TAB || vk == VK_BACKTAB) {
            MoveFocus(*d, vk == VK_BACKTAB || (kc & KC_SHIFT));
            return TRUE;
        }
        if (vk == VK_ESC) {
            Finish(*d, DID_CANCEL);
            return TRUE;
        }
        if (vk == VK_ENTER || vk == VK_NEWLINE) {
            Accept(*d);
            return TRUE;
        }
        return FALSE;
    }
    // Closing the frame counts as Cancel.
    case WM_CLOSE:
        if (d)
            Finish(*d, DID_CANCEL);
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

HWND Child(HWND client, CLASS cls, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
           ULONG id) {
    // The client owns every control, so their notifications reach ClientProc as WM_CONTROL and
    // WM_COMMAND.
    return WinCreateWindow(client, cls, text, WS_VISIBLE | style, x, y, cx, cy, client, HWND_BOTTOM,
                           id, nullptr, nullptr);
}

// Builds, shows and runs the dialog; false when it could not be made.
bool RunDialog(HWND owner, FILEDLG& rec, const std::string& directory, const std::string& pattern,
               const std::string& initialName) {
    if (!WinRegisterClass(core::S().hab, kClientClass, ClientProc, 0, 0))
        return false;
    Dialog d;
    // Only FDS_SAVEAS_DIALOG makes a Save As dialog; any other flags give an Open dialog, which
    // demands an existing file.
    d.open = !(rec.fl & FDS_SAVEAS_DIALOG);
    const char* title = rec.pszTitle ? rec.pszTitle : d.open ? "Open" : "Save As";
    ULONG fcf = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    HWND client = 0;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, kClientClass, title, 0, 0, 0, &client);
    if (!frame || !client)
        return false;
    d.frame = frame;
    d.client = client;
    // Two list columns share the width left after three margins: (440 - 30) / 2 = 205 each.
    const LONG half = (kClientW - 3 * kMargin) / 2;
    Child(client, WC_STATIC, "File name:", SS_TEXT | DT_LEFT | DT_VCENTER, kMargin, 288, 80, 22, 0);
    d.name = Child(client, WC_ENTRYFIELD, "", WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN, 95, 288,
                   kClientW - 95 - kMargin, 22, kFileDlgNameField);
    d.dirText = Child(client, WC_STATIC, "", SS_TEXT | DT_LEFT | DT_VCENTER, kMargin, 262,
                      kClientW - 2 * kMargin, 20, kFileDlgDirectoryText);
    Child(client, WC_STATIC, "Directories:", SS_TEXT | DT_LEFT | DT_VCENTER, kMargin, kListTop,
          half, 20, 0);
    Child(client, WC_STATIC, "Files:", SS_TEXT | DT_LEFT | DT_VCENTER, 2 * kMargin + half, kListTop,
          half, 20, 0);
    d.dirs = Child(client, WC_LISTBOX, "", WS_TABSTOP | LS_HORZSCROLL, kMargin, kListBottom, half,
                   kListTop - kListBottom, kFileDlgDirectories);
    d.files = Child(client, WC_LISTBOX, "", WS_TABSTOP | LS_HORZSCROLL, 2 * kMargin + half,
                    kListBottom, half, kListTop - kListBottom, kFileDlgFiles);
    // With a 440-wide client the two button edges come out at 125 and 225.
    const auto xs = CenteredButtonRow(kClientW, 2, kButtonW, kMargin);
    d.ok = Child(client, WC_BUTTON, rec.pszOKButton ? rec.pszOKButton : "OK",
                 WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT, xs[0], kMargin, kButtonW,
                 kButtonH, DID_OK);
    d.cancel = Child(client, WC_BUTTON, "Cancel", WS_TABSTOP | BS_PUSHBUTTON, xs[1], kMargin,
                     kButtonW, kButtonH, DID_CANCEL);
    if (!d.name || !d.dirs || !d.files || !d.ok || !d.cancel || !d.dirText) {
        WinDestroyWindow(frame);
        return false;
    }
    // Typing is limited to CCHMAXPATH - 1 characters, leaving room for the zero in szFullFile.
    WinSendMsg(d.name, EM_SETTEXTLIMIT, MP2(CCHMAXPATH - 1, 0), 0);
    // A directory that is gone or unreadable opens its nearest readable ancestor instead.
    std::string start = directory;
    // The listing runs quiet so that walking upward does not beep. Each ".." drops one component,
    // so "/a/b" becomes "/a" and then "/", and the dialog gives up once the root itself fails.
    while (!ShowDirectory(d, start, pattern, true)) {
        if (start == "/") {
            WinDestroyWindow(frame);
            return false;
        }
        start = JoinPath(start, "..");
    }
    SetName(d, initialName.empty() ? pattern : initialName);

    RECTL rect{0, 0, kClientW, kClientH};
    // Turns the client size into the frame size, including title bar and border, for centring and
    // placing.
    WinCalcFrameRect(frame, &rect, FALSE);
    const LONG frameW = rect.xRight - rect.xLeft, frameH = rect.yTop - rect.yBottom;
    // Without FDS_CENTER the dialog centres on the desktop instead of on the owner.
    const POINTL at = (rec.fl & FDS_CENTER) ? CenterDialog(owner, frameW, frameH)
                                            : CenterDialog(HWND_DESKTOP, frameW, frameH);
    // Added before the frame is shown, so ClientProc finds the dialog from the first input it
    // handles.
    Showing().push_back(&d);
    {
        // The scope ends only after the frame is destroyed, so the owner is enabled and focus
        // restored once the dialog is gone.
        ModalScope scope(frame, owner);
        WinSetWindowPos(frame, HWND_TOP, at.x, at.y, frameW, frameH,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, d.name);
        // A Quit or Idle end from RunModalLoop leaves done false, which below yields DID_CANCEL. A
        // frame destroyed from elsewhere also ends the loop.
        while (!d.done && WinIsWindow(0, frame))
            if (RunModalLoop(d.done) != ModalEnd::Done)
                break;
        // Removed before the frame is destroyed and before d goes out of scope, so no later
        // message reaches this Dialog.
        Showing().erase(std::find(Showing().begin(), Showing().end(), &d));
        if (WinIsWindow(0, frame))
            WinDestroyWindow(frame);
    }
    rec.lReturn = d.done ? d.result : DID_CANCEL;
    if (rec.lReturn == DID_OK) {
        // Zeroing the whole field first leaves the copied path terminated; Accept refused paths of
        // CCHMAXPATH bytes or more, so the copy fits.
        std::memset(rec.szFullFile, 0, CCHMAXPATH);
        std::memcpy(rec.szFullFile, d.chosen.data(), d.chosen.size());
    }
    return true;
}

} // namespace

void QueueFileDialogAnswer(const std::string& path, bool cancel) {
    Answers().push_back(Answer{path, cancel});
}

void ClearFileDialogAnswers() {
    Answers().clear();
}

HWND ActiveFileDialog() {
    // With nested dialogs this is the innermost one.
    return Showing().empty() ? 0 : Showing().back()->frame;
}

} // namespace kova::pm::dialogs

HWND WinFileDlg(HWND, HWND owner, FILEDLG* dlg) {
    using namespace kova::pm::dialogs;
    if (!dlg)
        return Fail<HWND>(0, PMERR_INVALID_PARAMETER, "WinFileDlg: no record");
    // szFullFile must hold a zero within its bounds before it is read as a string.
    if (dlg->cbSize != sizeof(FILEDLG) ||
        std::memchr(dlg->szFullFile, '\0', sizeof dlg->szFullFile) == nullptr) {
        dlg->lSRC = FDS_ERR_BAD_RECORD;
        return Fail<HWND>(0, PMERR_INVALID_PARAMETER, "WinFileDlg: the record is malformed");
    }
    if (!core::HasQueue())
        return Fail<HWND>(0, PMERR_NO_MSG_QUEUE, "WinFileDlg: no message queue");
    dlg->lSRC = FDS_ERR_NONE;
    dlg->lReturn = DID_CANCEL;
    // A dialog that cannot show answers from the queue. An empty queue or a cancel answer leaves
    // DID_CANCEL, and a path too long to fit sets FDS_ERR_PATH_TOO_LONG and also leaves
    // DID_CANCEL. Each of these cases returns 1.
    if (!CanShowDialog()) {
        if (!Answers().empty()) {
            const auto [path, cancel] = Answers().front();
            Answers().pop_front();
            if (!cancel && path.size() >= CCHMAXPATH) {
                dlg->lSRC = FDS_ERR_PATH_TOO_LONG;
            } else if (!cancel) {
                std::memset(dlg->szFullFile, 0, CCHMAXPATH);
                std::memcpy(dlg->szFullFile, path.data(), path.size());
                dlg->lReturn = DID_OK;
            }
        }
        return 1;
    }
    std::string directory, pattern, initialName;
    SplitFullFile(dlg->szFullFile, directory, pattern);
    if (!HasWildcard(pattern)) {
        initialName = pattern;
        pattern.assign(1, '*');
    }
    if (!RunDialog(owner, *dlg, directory, pattern, initialName))
        return Fail<HWND>(0, PMERR_INVALID_PARAMETER,
                          "WinFileDlg: the dialog could not be made (is the directory readable?)");
    return 1;
}
