#ifndef KOVA_DIALOGS_MESSAGE_BOX_H
#define KOVA_DIALOGS_MESSAGE_BOX_H

// WinMessageBox's hooks for tests and scripts: answers queued in advance (taken instead of
// showing the box), the log of every box asked for, and the box showing now.

#include "platform/pm.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kova::pm::dialogs {

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    ULONG windowId = 0;
    ULONG style = 0;
    ULONG answer = 0;
    bool shown = false; // false: answered from the queue or by default without showing
};

// The next WinMessageBox answers `answer` (an MBID_* value) at once, without showing.
void QueueMessageBoxAnswer(ULONG answer);
void ClearMessageBoxAnswers();

// The latest boxes asked for, oldest first; at most kMessageBoxLogLimit of them.
constexpr size_t kMessageBoxLogLimit = 256;
const std::vector<MessageBoxRecord>& MessageBoxLog();
void ClearMessageBoxLog();

// The frame of the innermost message box showing now, or 0; its text and its buttons (window
// handles with their texts as shown, without '~').
HWND ActiveMessageBox();
std::string ActiveMessageBoxText();
// A box's text with its line breaks as blanks, as a script may write it on one line.
std::string LineBreaksAsBlanks(std::string text);
std::vector<std::pair<HWND, std::string>> ActiveMessageBoxButtons();

// The script steps "check message" and "answer" (registered with the button class).
void RegisterMessageBoxScriptCommands();

} // namespace kova::pm::dialogs

#endif
