// WinFileDlg. Placeholder until the file dialog lands: fails cleanly.

#include "platform/core/handles.h"
#include "platform/pm.h"

using namespace kova::pm;

HWND WinFileDlg(HWND, HWND, FILEDLG*) {
    return Fail<HWND>(0, PMERR_INVALID_PARAMETER,
                      "WinFileDlg: the file dialog is not available yet");
}
