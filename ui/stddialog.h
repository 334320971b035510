#ifndef KOVA_UI_STDDIALOG_H
#define KOVA_UI_STDDIALOG_H

// The standard dialogs: a message box with a choice of buttons and icon, and a file-open dialog.

#include "base/string.h"

class UI_VisualObject;

/// Buttons codes of UI_MessageBox; any other code shows OK and Cancel.
enum UI_MessageBoxButtons : short {
    UI_MB_Ok = 0,
    UI_MB_OkCancel = 1,
    UI_MB_YesNo = 2,
    UI_MB_YesNoCancel = 3
};

/// Icon codes of UI_MessageBox; any other code shows no icon.
enum UI_MessageBoxIcon : short {
    UI_MB_Information = 0,
    UI_MB_Warning = 1,
    UI_MB_Error = 2,
    UI_MB_Query = 3
};

/// Answers of UI_MessageBox; any other answer of the window system (its error value included) is
/// passed on unchanged.
enum UI_MessageBoxAnswer : long {
    UI_MB_AnswerOk = 1,
    UI_MB_AnswerCancel = 2,
    UI_MB_AnswerYes = 3,
    UI_MB_AnswerNo = 4
};

/// A modal, movable message box over the owner's window (the desktop without an owner).
long UI_MessageBox(const CL_String& text, const CL_String& title, UI_VisualObject* owner = nullptr,
                   short buttons = UI_MB_Ok, short icon = UI_MB_Information);

/// A modal file-open dialog listing initialDirectory (the pattern "\*.*" is appended to it as
/// given). The full path of the chosen file, or "" when the user cancels or the dialog cannot
/// run.
CL_String UI_FileDialog(UI_VisualObject* owner, const CL_String& initialDirectory,
                        const CL_String& title);

#endif
