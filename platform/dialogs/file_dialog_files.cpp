// The file dialog's directory work: parsing its full-file field, pattern matching and listing.

#include "platform/dialogs/file_dialog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kova::pm::dialogs {
namespace {

std::string WorkingDirectory() {
    // A getcwd failure, including a working directory longer than the buffer, falls back to the
    // root.
    std::vector<char> buf(4096);
    if (getcwd(buf.data(), buf.size()))
        return std::string(buf.data());
    return "/";
}

// Splits on both separators and drops empty components, so "a//b\c/" gives a, b and c.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!cur.empty())
                parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(std::move(cur));
    return parts;
}

bool IsAbsolute(const std::string& path) {
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

} // namespace

std::string JoinPath(const std::string& directory, const std::string& name) {
    std::vector<std::string> out;
    // Each ".." removes the last kept component and is dropped at the root, so "/../x" gives "/x".
    const auto add = [&](const std::string& path) {
        for (std::string& c : Components(path)) {
            if (c == ".")
                continue;
            if (c == "..") {
                if (!out.empty())
                    out.pop_back();
                continue;
            }
            out.push_back(std::move(c));
        }
    };
    // An absolute name replaces the directory entirely; a relative directory is first made
    // absolute from the working directory.
    if (!IsAbsolute(name)) {
        add(IsAbsolute(directory) ? directory : JoinPath(WorkingDirectory(), directory));
    }
    add(name);
    std::string path;
    for (const std::string& c : out)
        path += "/" + c;
    // With no components left the result is the root.
    return path.empty() ? "/" : path;
}

void SplitFullFile(const std::string& fullFile, std::string& directory, std::string& pattern) {
    const size_t cut = fullFile.find_last_of("/\\");
    if (cut == std::string::npos) {
        directory = WorkingDirectory();
        pattern = fullFile;
    } else {
        const std::string dir = fullFile.substr(0, cut + 1);
        directory = JoinPath(WorkingDirectory(), dir);
        pattern = fullFile.substr(cut + 1);
    }
    if (pattern.empty())
        pattern.assign(1, '*');
}

bool MatchFilePattern(const std::string& pattern, const std::string& name) {
    // Both are shortcuts; without this, "*.*" would require a dot in the name.
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Greedy matching with one backtrack point: the last '*' seen.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    // Example: "a*c" against "abxc". 'a' matches, and '*' records star 1 and mark 1. 'c' then
    // fails on 'b' and on 'x', each failure moving mark and n on by one, until 'c' matches at n 3
    // and p reaches the end.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool ListDirectory(const std::string& directory, const std::string& pattern,
                   std::vector<std::string>& directories, std::vector<std::string>& files,
                   std::string& error) {
    directories.clear();
    files.clear();
    // The deleter calls closedir on every return path.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (!dir) {
        error = "cannot read " + directory + ": " + std::strerror(errno);
        return false;
    }
    const bool showHidden = !pattern.empty() && pattern[0] == '.';
    while (const dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (name[0] == '.' && !showHidden)
            continue;
        struct stat st {};
        // Listing the root avoids a doubled slash.
        const std::string full = directory == "/" ? "/" + name : directory + "/" + name;
        // stat follows links, so a link to a directory is listed as a directory.
        if (stat(full.c_str(), &st) != 0)
            continue; // a dangling link or a name gone meanwhile
        // Directories are listed whatever the pattern, and only files are filtered, though the dot
        // rule above applies to both.
        if (S_ISDIR(st.st_mode))
            directories.push_back(name);
        else if (MatchFilePattern(pattern, name))
            files.push_back(name);
    }
    std::sort(directories.begin(), directories.end());
    std::sort(files.begin(), files.end());
    // ".." is inserted after sorting so that it always heads the directory list.
    if (directory != "/")
        directories.insert(directories.begin(), "..");
    return true;
}

} // namespace kova::pm::dialogs
