#ifndef KOVA_PLATFORM_CORE_HANDLES_H
#define KOVA_PLATFORM_CORE_HANDLES_H

// The one handle counter of the window system and the error record of the last failure.
// Every kind of handle (windows, presentation spaces, regions, bitmaps, pointers, ...) comes
// from IssueHandle, so a handle of one kind can never be mistaken for a live one of another.

#include "platform/pm_base.h"

namespace kova::pm {

// A new handle, never issued before during this run (starts at 0x00010000).
uint32_t IssueHandle();

// Records a failure for WinGetErrorInfo/WinGetLastError (the last one wins). `message` names the
// call and the cause, e.g. "WinCreateWindow: unknown window class".
void SetError(ULONG severity, ULONG code, const char* message);

// The same, returning `result` so a failing call can end with `return Fail(...)`.
template <class T> T Fail(T result, ULONG code, const char* message) {
    SetError(SEVERITY_ERROR, code, message);
    return result;
}

// Takes the last recorded failure (and clears it); false when there is none.
bool TakeLastError(ULONG& errorId, const char*& message);

} // namespace kova::pm

#endif
