// The file dialog: parsing of its full-file field, pattern matching and listing, and the modal
// dialog driven by the pointer and keys (through the idle hook, as a script would).

#include "listbox_fixture.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/display/reference.h"
#include "platform/script/runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kova::pm::dialogs::JoinPath;
using kova::pm::dialogs::ListDirectory;
using kova::pm::dialogs::MatchFilePattern;
using kova::pm::dialogs::SplitFullFile;
using Names = std::vector<std::string>;

// Backslashes count as separators, repeated separators collapse, "." and ".." are resolved, and an
// input ending in a separator (or just "/") yields the pattern "*".
TEST(FileDialogFiles, SplitsDirectoryAndPattern) {
    struct Case {
        const char* in;
        const char* dir;
        const char* pattern;
    };
    const Case cases[] = {
        {"/home/user\\*.*", "/home/user", "*.*"},
        {"/home/user/\\*.*", "/home/user", "*.*"}, // a separator appended after a trailing one
        {"\\\\tmp\\\\docs\\*.txt", "/tmp/docs", "*.txt"},
        {"/tmp/a/../b/./c/", "/tmp/b/c", "*"},
        {"/", "/", "*"},
        {"/notes.txt", "/", "notes.txt"},
    };
    for (const Case& c : cases) {
        std::string dir, pattern;
        SplitFullFile(c.in, dir, pattern);
        EXPECT_EQ(dir, c.dir) << c.in;
        EXPECT_EQ(pattern, c.pattern) << c.in;
    }
    // A relative input resolves against the working directory, so the expected value is built from
    // getcwd with JoinPath rather than written out; the assertion stops the test if getcwd failed.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string dir, pattern;
    SplitFullFile("sub\\*.c", dir, pattern);
    EXPECT_EQ(dir, JoinPath(cwd, "sub"));
    // Three ".." steps from "/a/b" go b to a to the root, and the third stays at "/", giving "/c";
    // an absolute second argument replaces the base, with doubled and trailing separators dropped.
    EXPECT_EQ(JoinPath("/a/b", "../../../c"), "/c");
    EXPECT_EQ(JoinPath("/a/b", "/x//y/"), "/x/y");
}

// The whole name must match ("a.txt.bak" fails "*.txt"), "*" may match nothing ("**x" against
// "x"), "?" takes exactly one character, case matters, and "*.*" also accepts a name with no dot.
TEST(FileDialogFiles, MatchesWildcards) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.*", "Makefile", true},
        {"*.*", "a.b.c", true},
        {"*", ".hidden", true},
        {"*.txt", "a.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "txt", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*a", "banana", true},
        {"data", "data", true},
        {"data", "Data", false},
        {"**x", "x", true},
        {"", "", true},
    };
    // The streamed pattern and name label a failing case.
    for (const Case& c : cases)
        EXPECT_EQ(MatchFilePattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// A scratch directory tree: a.txt b.txt c.dat .hidden.txt, sub/d.txt, sub/deeper/, zdir/.
class ScratchTree {
public:
    // mkdtemp fills in the XXXXXX in place; on failure root stays empty, which tests check before
    // use. Directories are made before files so sub/d.txt has its parent; mkdir and fopen results
    // go unchecked.
    ScratchTree() {
        char tmpl[] = "/tmp/kova_filedlg_XXXXXX";
        const char* made = mkdtemp(tmpl);
        root = made ? made : "";
        for (const char* d : {"/sub", "/sub/deeper", "/zdir"})
            mkdir((root + d).c_str(), 0700);
        for (const char* f : {"/a.txt", "/b.txt", "/c.dat", "/.hidden.txt", "/sub/d.txt"})
            if (FILE* fp = std::fopen((root + f).c_str(), "w"))
                std::fclose(fp);
    }
    // Files go first, then sub/deeper before sub, and the root (empty suffix) last, since rmdir
    // removes only empty directories.
    ~ScratchTree() {
        for (const char* f : {"/a.txt", "/b.txt", "/c.dat", "/.hidden.txt", "/sub/d.txt"})
            std::remove((root + f).c_str());
        for (const char* d : {"/sub/deeper", "/sub", "/zdir", ""})
            rmdir((root + d).c_str());
    }
    // Absolute path of the scratch directory with no trailing separator, or empty when mkdtemp
    // failed.
    std::string root;
};

TEST(FileDialogFiles, ListsDirectoriesAndMatchingFiles) {
    ScratchTree tree;
    ASSERT_FALSE(tree.root.empty());
    Names dirs, files;
    std::string error;
    ASSERT_TRUE(ListDirectory(tree.root, "*.txt", dirs, files, error)) << error;
    // Directories come sorted with ".." first and no "."; the hidden file is skipped by "*.txt"
    // and by "*.*".
    EXPECT_EQ(dirs, (Names{"..", "sub", "zdir"}));
    EXPECT_EQ(files, (Names{"a.txt", "b.txt"}));
    // The vectors are reused without clearing, so ListDirectory is expected to replace their
    // contents, not append.
    ASSERT_TRUE(ListDirectory(tree.root, "*.*", dirs, files, error));
    EXPECT_EQ(files, (Names{"a.txt", "b.txt", "c.dat"}));
    // A pattern starting with a dot is what lists hidden files.
    ASSERT_TRUE(ListDirectory(tree.root, ".*", dirs, files, error));
    EXPECT_EQ(files, (Names{".hidden.txt"}));
    ASSERT_TRUE(ListDirectory("/", "*", dirs, files, error));
    // At "/" there is no parent, so ".." must not lead the list.
    EXPECT_TRUE(dirs.empty() || dirs[0] != "..");
    // A missing directory fails and the error text names it.
    EXPECT_FALSE(ListDirectory(tree.root + "/missing", "*", dirs, files, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

// Drives the dialog: each time the modal loop waits, the next action runs (it injects input);
// when none is left, the hook answers false and the dialog ends as cancelled.
class FileDialogTest : public ListBoxTest {
protected:
    // The hook and any queued answers are cleared before the base teardown so no later test
    // inherits them.
    void TearDown() override {
        PlxSetIdleHook({});
        kova::pm::dialogs::ClearFileDialogAnswers();
        ListBoxTest::TearDown();
    }

    // The hook captures this and reads actions_ and next_, so Drive must be called before
    // WinFileDlg and the fixture must outlive the dialog; each wait runs at most one action.
    void Drive(std::vector<std::function<void()>> actions) {
        actions_ = std::move(actions);
        next_ = 0;
        PlxSetIdleHook([this] {
            if (next_ >= actions_.size())
                return false;
            actions_[next_++]();
            return true;
        });
    }

    // memset zeroes the record, so strncpy limited to one byte less than the field always leaves a
    // terminator, even when fullFile is cut.
    static FILEDLG Record(const std::string& fullFile, ULONG flags = FDS_OPEN_DIALOG | FDS_CENTER) {
        FILEDLG fd;
        std::memset(&fd, 0, sizeof fd);
        fd.cbSize = sizeof fd;
        fd.fl = flags;
        std::strncpy(fd.szFullFile, fullFile.c_str(), sizeof fd.szFullFile - 1);
        return fd;
    }

    // The EXPECT flags a lookup made while no file dialog is up.
    static HWND Control(ULONG id) {
        const HWND frame = kova::pm::dialogs::ActiveFileDialog();
        EXPECT_NE(frame, 0u);
        return WinWindowFromID(WinWindowFromID(frame, FID_CLIENT), id);
    }

    static Names Items(ULONG id) { return ReadItemTexts(Control(id)); }

    // On a missing text this records a failure and returns 0, so the caller clicks the first row
    // rather than reading past the list.
    static LONG IndexOf(ULONG id, const std::string& text) {
        const Names items = Items(id);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == text)
                return static_cast<LONG>(i);
        ADD_FAILURE() << "no item " << text;
        return 0;
    }

    // Advancing the clock first separates these clicks from any click injected by an earlier
    // action; the two clicks that follow share one point and one clock value.
    static void DoubleClickItem(ULONG id, const std::string& text) {
        const POINTL p = RowPoint(Control(id), IndexOf(id, text));
        PlxAdvanceClock(1000);
        PlxInjectClick(p.x, p.y, 1);
        PlxInjectClick(p.x, p.y, 1);
    }

    static void ClickItem(ULONG id, const std::string& text) {
        const POINTL p = RowPoint(Control(id), IndexOf(id, text));
        PlxAdvanceClock(1000);
        PlxInjectClick(p.x, p.y, 1);
    }

    // RECTL's two corners are read as two POINTLs so one call maps both to desktop coordinates;
    // the click lands in the middle, e.g. a rect of 100,50 to 180,74 gives 140,62.
    static void ClickButton(ULONG id) {
        RECTL r{};
        const HWND b = Control(id);
        WinQueryWindowRect(b, &r);
        WinMapWindowPoints(b, HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
        PlxAdvanceClock(1000);
        PlxInjectClick((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2, 1);
    }

    std::vector<std::function<void()>> actions_;
    size_t next_ = 0;
};

// Everything the dialog shows is copied into locals inside the actions, because its controls are
// gone once WinFileDlg returns. The full file starts with a backslash before the pattern, yet the
// result must use "/" between the shown directory and the chosen file.
TEST_F(FileDialogTest, ListsFiltersMovesBetweenDirectoriesAndReturnsThePath) {
    ScratchTree tree;
    FILEDLG fd = Record(tree.root + "\\*.txt");
    Names firstDirs, firstFiles, subFiles, subDirs;
    std::string shownDir;
    bool ownerDisabled = false;
    Drive({
        [&] {
            firstDirs = Items(kova::pm::dialogs::kFileDlgDirectories);
            firstFiles = Items(kova::pm::dialogs::kFileDlgFiles);
            // The owner's state is sampled inside an action, while the modal loop runs; after
            // return it must be enabled again.
            ownerDisabled = !WinIsWindowEnabled(owner);
            DoubleClickItem(kova::pm::dialogs::kFileDlgDirectories, "sub");
        },
        [&] {
            subDirs = Items(kova::pm::dialogs::kFileDlgDirectories);
            subFiles = Items(kova::pm::dialogs::kFileDlgFiles);
            char buf[300] = {};
            WinQueryWindowText(Control(kova::pm::dialogs::kFileDlgDirectoryText), sizeof buf, buf);
            shownDir = buf;
            ClickItem(kova::pm::dialogs::kFileDlgFiles, "d.txt");
        },
        [&] { ClickButton(DID_OK); },
    });
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &fd), 1u);
    EXPECT_EQ(firstDirs, (Names{"..", "sub", "zdir"}));
    EXPECT_EQ(firstFiles, (Names{"a.txt", "b.txt"}));
    EXPECT_TRUE(ownerDisabled) << "the owner takes no input while the dialog runs";
    EXPECT_EQ(subDirs, (Names{"..", "deeper"}));
    EXPECT_EQ(subFiles, Names{"d.txt"});
    EXPECT_EQ(shownDir, tree.root + "/sub");
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(fd.lSRC, FDS_ERR_NONE);
    EXPECT_STREQ(fd.szFullFile, (tree.root + "/sub/d.txt").c_str());
    EXPECT_TRUE(WinIsWindowEnabled(owner));
    EXPECT_EQ(kova::pm::dialogs::ActiveFileDialog(), 0u);
}

// A typed pattern with Enter refilters the list and keeps the dialog open; a nonexistent name in
// an open dialog is refused; Escape, pressed and released, cancels.
TEST_F(FileDialogTest, TypedNamesPatternsAndCancel) {
    ScratchTree tree;
    FILEDLG fd = Record(tree.root + "/*.*");
    Names afterPattern;
    Drive({
        [&] { PlxInjectText("*.dat\n"); },
        [&] {
            afterPattern = Items(kova::pm::dialogs::kFileDlgFiles);
            // A missing file is refused with a beep; the dialog stays.
            PlxInjectText("nothere.txt\n");
        },
        [&] {
            PlxInjectKey(VK_ESC, "\x1b", 0, TRUE);
            PlxInjectKey(VK_ESC, "\x1b", 0, FALSE);
        },
    });
    // The beep counter is cumulative across tests, so only the increase is checked.
    const LONG beeps = PlxBeepCount();
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &fd), 1u);
    EXPECT_EQ(afterPattern, Names{"c.dat"});
    EXPECT_EQ(PlxBeepCount(), beeps + 1);
    EXPECT_EQ(fd.lReturn, DID_CANCEL);
    EXPECT_STREQ(fd.szFullFile, (tree.root + "/*.*").c_str()) << "untouched when cancelled";

    // Typing ".." and a directory's name moves there; a typed file name is chosen with Enter.
    FILEDLG again = Record(tree.root + "/sub/*");
    // Enter on an existing file name ends the dialog with OK, so no third action is needed after
    // b.txt.
    Drive({
        [&] { PlxInjectText("..\n"); },
        [&] { PlxInjectText("b.txt\n"); },
    });
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &again), 1u);
    EXPECT_EQ(again.lReturn, DID_OK);
    EXPECT_STREQ(again.szFullFile, (tree.root + "/b.txt").c_str());
}

TEST_F(FileDialogTest, MissingDirectoryOpensItsAncestorAndLongPathsAreRefused) {
    ScratchTree tree;
    FILEDLG fd = Record(tree.root + "/gone/away/*.txt", FDS_SAVEAS_DIALOG);
    Names files;
    const LONG beeps = PlxBeepCount();
    Drive({
        [&] {
            files = Items(kova::pm::dialogs::kFileDlgFiles);
            // Together with the directory the name passes the record's 259 bytes.
            PlxInjectText((std::string(255, 'n') + "\n").c_str());
        },
        [&] { PlxInjectText("new.txt\n"); },
    });
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &fd), 1u);
    EXPECT_EQ(files, (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(PlxBeepCount(), beeps + 1);
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_STREQ(fd.szFullFile, (tree.root + "/new.txt").c_str()) << "save-as takes a new name";
}

TEST_F(FileDialogTest, RecordChecksAndQueuedAnswers) {
    FILEDLG fd = Record("/tmp/*");
    // Any cbSize other than sizeof(FILEDLG) is refused with 0 and FDS_ERR_BAD_RECORD; a null
    // record also returns 0.
    fd.cbSize = 100;
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &fd), 0u);
    EXPECT_EQ(fd.lSRC, FDS_ERR_BAD_RECORD);
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, nullptr), 0u);

    // Nothing drives the headless display: queued answers, else Cancel, without showing.
    FILEDLG q = Record("/tmp/*");
    // With no hook set, each call takes the next queued answer: the first fits; the second, 300
    // bytes, exceeds szFullFile and answers Cancel with FDS_ERR_PATH_TOO_LONG; the third finds the
    // queue empty and answers Cancel.
    kova::pm::dialogs::QueueFileDialogAnswer("/tmp/chosen.txt");
    kova::pm::dialogs::QueueFileDialogAnswer(std::string(300, 'x'));
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &q), 1u);
    EXPECT_EQ(q.lReturn, DID_OK);
    EXPECT_STREQ(q.szFullFile, "/tmp/chosen.txt");
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &q), 1u);
    EXPECT_EQ(q.lReturn, DID_CANCEL);
    EXPECT_EQ(q.lSRC, FDS_ERR_PATH_TOO_LONG);
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &q), 1u);
    EXPECT_EQ(q.lReturn, DID_CANCEL);
}

// The script finds the dialog by its title "Pick"; id 262 is the list holding the file names and
// 261 the one holding "sub", as the items it checks show. AttachScript returns null and fills
// error when the text cannot be used.
TEST_F(FileDialogTest, DrivenByAScript) {
    ScratchTree tree;
    FILEDLG fd = Record(tree.root + "/*.txt");
    fd.pszTitle = "Pick";
    std::string error, failure;
    auto* runner = kova::pm::script::AttachScript(
        *kova::pm::display::ActiveDisplay(), "filedlg.kvs",
        "check list \"Pick\" 262 items \"a.txt\" \"b.txt\" selected none\n"
        "select-item \"Pick\" 261 \"sub\" double\n"
        "check list \"Pick\" 262 items \"d.txt\"\n"
        "select-item \"Pick\" 262 \"d.txt\"\n"
        "click \"OK\"\n",
        nullptr, &error);
    ASSERT_NE(runner, nullptr) << error;
    // The handler keeps the last failure message, so an empty failure after the run means every
    // check passed.
    runner->SetFailureHandler([&](const std::string& m) { failure = m; });
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &fd), 1u);
    kova::pm::script::DetachScript();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_STREQ(fd.szFullFile, (tree.root + "/sub/d.txt").c_str());
}

// Both changes are made in the first action and the capture in the second, so the picture shows
// them. LM_SELECTITEM with index 1 selects the second file, b.txt, so a selection highlight is
// part of the picture.
TEST_F(FileDialogTest, Picture) {
    ScratchTree tree;
    FILEDLG fd = Record(tree.root + "/*.txt");
    fd.pszTitle = "Open a text";
    kova::pm::display::Picture picture;
    Drive({
        [&] {
            // The scratch directory's name differs each run: show a fixed one.
            WinSetWindowText(Control(kova::pm::dialogs::kFileDlgDirectoryText), "/scratch");
            WinSendMsg(Control(kova::pm::dialogs::kFileDlgFiles), LM_SELECTITEM, 1, TRUE);
        },
        [&] {
            PlxCaptureWindow(kova::pm::dialogs::ActiveFileDialog(), &picture);
            PlxInjectKey(VK_ESC, "\x1b", 0, TRUE);
            PlxInjectKey(VK_ESC, "\x1b", 0, FALSE);
        },
    });
    EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &fd), 1u);
    std::string message;
    // The capture is compared with the stored reference image; message explains any mismatch.
    EXPECT_TRUE(kova::pm::display::MatchReferencePicture(
        picture, std::string(KOVA_REFERENCE_DIR) + "/filedlg_open.png", KOVA_PICTURE_OUT_DIR,
        &message))
        << message;
}

} // namespace
