#ifndef KOVA_DIALOGS_FILE_DIALOG_H
#define KOVA_DIALOGS_FILE_DIALOG_H

// WinFileDlg's parts that tests and scripts reach: parsing the full-file field, matching
// names against its pattern, listing a directory, answers queued in advance, and the dialog
// showing now. Nothing here passes a name to a shell: directories are read with opendir/readdir
// and stat.

#include "platform/pm.h"

#include <string>
#include <vector>

namespace kova::pm::dialogs {

// Splits a full-file field ("directory" + separator + "pattern") into an absolute directory
// (relative ones are taken from the working directory) and a pattern. Both '/' and '\' separate
// and runs of separators count as one; an empty last component means every name.
void SplitFullFile(const std::string& fullFile, std::string& directory, std::string& pattern);

// Whether `name` matches `pattern` ('*' any run of characters, '?' one character; "*.*" matches
// every name, with or without a dot).
bool MatchFilePattern(const std::string& pattern, const std::string& name);

// The sub-directories (with ".." unless `directory` is the root) and the files matching
// `pattern`, each sorted by name; names starting with '.' are left out unless the pattern starts
// with '.'. False with `error` set when the directory cannot be read.
bool ListDirectory(const std::string& directory, const std::string& pattern,
                   std::vector<std::string>& directories, std::vector<std::string>& files,
                   std::string& error);

// `name` (absolute, or relative to `directory`) as a normalised absolute path: "." and ".."
// components resolved, single '/' separators.
std::string JoinPath(const std::string& directory, const std::string& name);

// The next WinFileDlg that cannot show (headless display that nothing drives) answers from this
// queue: a path chosen, or `cancel`.
void QueueFileDialogAnswer(const std::string& path, bool cancel = false);
void ClearFileDialogAnswers();

// The frame of the file dialog showing now, or 0.
HWND ActiveFileDialog();

// Ids of the dialog's controls.
constexpr ULONG kFileDlgNameField = 258;
constexpr ULONG kFileDlgDirectoryText = 259;
constexpr ULONG kFileDlgDirectories = 261;
constexpr ULONG kFileDlgFiles = 262;

} // namespace kova::pm::dialogs

#endif
