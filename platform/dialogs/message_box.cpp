// WinMessageBox. Placeholder until the modal message box lands: writes "caption: text" to the
// standard error stream and answers the first button of the style's set.

#include "platform/pm.h"

#include <cstdio>

ULONG WinMessageBox(HWND, HWND, const char* text, const char* caption, ULONG, ULONG style) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    switch (style & 0xF) {
    case MB_OK:
    case MB_OKCANCEL:
        return MBID_OK;
    case MB_RETRYCANCEL:
        return MBID_RETRY;
    case MB_ABORTRETRYIGNORE:
        return MBID_ABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return MBID_YES;
    case MB_CANCEL:
        return MBID_CANCEL;
    case MB_ENTER:
    case MB_ENTERCANCEL:
        return MBID_ENTER;
    default:
        return MBID_ERROR;
    }
}
