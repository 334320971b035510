// The standard dialogs over the window system's message box and file dialog.

#include "ui/stddialog.h"

#include <cstring>

#include "platform/pm.h"
#include "ui/vobject.h"

namespace {

HWND OwnerWindow(UI_VisualObject* owner) {
    const HWND h = owner != nullptr ? owner->Handle() : 0;
    return h != 0 ? h : HWND_DESKTOP;
}

ULONG ButtonsStyle(short buttons) {
    switch (buttons) {
    case UI_MB_Ok:
        return MB_OK;
    case UI_MB_OkCancel:
        return MB_OKCANCEL;
    case UI_MB_YesNo:
        return MB_YESNO;
    case UI_MB_YesNoCancel:
        return MB_YESNOCANCEL;
    default:
        return MB_OKCANCEL;
    }
}

ULONG IconStyle(short icon) {
    switch (icon) {
    case UI_MB_Information:
        return MB_ICONASTERISK;
    case UI_MB_Warning:
        return MB_ICONEXCLAMATION;
    case UI_MB_Error:
        return MB_ICONHAND;
    case UI_MB_Query:
        return MB_ICONQUESTION;
    default:
        return MB_NOICON;
    }
}

// The pattern appended to the initial directory as given.
constexpr const char* FilePattern = "\\*.*";

} // namespace

long UI_MessageBox(const CL_String& text, const CL_String& title, UI_VisualObject* owner,
                   short buttons, short icon) {
    const ULONG style = MB_MOVEABLE | ButtonsStyle(buttons) | IconStyle(icon);
    const ULONG answer =
        WinMessageBox(HWND_DESKTOP, OwnerWindow(owner), text.Text(), title.Text(), 0, style);
    switch (answer) {
    case MBID_OK:
        return UI_MB_AnswerOk;
    case MBID_CANCEL:
        return UI_MB_AnswerCancel;
    case MBID_YES:
        return UI_MB_AnswerYes;
    case MBID_NO:
        return UI_MB_AnswerNo;
    default:
        return static_cast<long>(answer);
    }
}

CL_String UI_FileDialog(UI_VisualObject* owner, const CL_String& initialDirectory,
                        const CL_String& title) {
    FILEDLG dlg;
    std::memset(&dlg, 0, sizeof dlg);
    dlg.cbSize = sizeof dlg;
    dlg.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    dlg.pszTitle = title.Text();
    dlg.pszIDrive = nullptr;
    // The field holds the directory and the pattern with its terminator; a directory too long
    // for it is refused rather than cut, which would list some other directory.
    const size_t dirLength = std::strlen(initialDirectory.Text());
    const size_t patternLength = std::strlen(FilePattern);
    if (dirLength + patternLength + 1 > sizeof dlg.szFullFile)
        return CL_String();
    std::memcpy(dlg.szFullFile, initialDirectory.Text(), dirLength);
    std::memcpy(dlg.szFullFile + dirLength, FilePattern, patternLength + 1);
    if (WinFileDlg(HWND_DESKTOP, OwnerWindow(owner), &dlg) != 1 || dlg.lReturn != DID_OK)
        return CL_String();
    // The field is filled by the dialog; read no further than its end.
    return CL_String(dlg.szFullFile, static_cast<long>(sizeof dlg.szFullFile));
}
