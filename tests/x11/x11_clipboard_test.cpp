// The clipboard between the entry field and another X program (xclip) on a private Xvfb: text
// copied in the field reaches the other program as UTF-8 or Latin-1, text the other program
// holds pastes into the field as code page 850, and what the code page or the protocol cannot
// carry is refused in the documented way.

// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "tests/x11/x11_session_fixture.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace kova::x11test;

namespace {

// "Crème brûlée ñ" in both encodings.
const std::string kDessertUtf8 = "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                                 "e \xc3\xb1";
const std::string kDessertCp850 = "Cr\x8ame br\x96l\x82"
                                  "e \xa4";

class ClipboardTest : public SessionOnXvfb {
protected:
    void SetUp() override {
        SessionOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!Installed("xclip"))
            GTEST_SKIP() << "xclip not installed (scripts/install-deps.sh installs it): "
                            "clipboard test skipped";
        clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    }

    struct Outcome {
        int status = -1;
        std::string output;
    };

    // Runs xclip reading the clipboard as `target` while this thread's loop serves it.
    Outcome ReadWithXclip(const std::string& target) {
        const std::string command =
            "timeout 10 xclip -selection clipboard -o -t " + target + " 2>/dev/null";
        Outcome o;
        std::atomic<bool> done{false};
        std::thread reader([&] {
            if (FILE* f = ::popen(command.c_str(), "r")) {
                char buf[4096];
                size_t n = 0;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                    o.output.append(buf, n);
                const int status = ::pclose(f);
                o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 20000)) << command;
        reader.join();
        return o;
    }

    // xclip takes the clipboard with `utf8` (and keeps serving it in the background).
    void OfferWithXclip(const std::string& utf8) {
        const std::string file = std::filesystem::temp_directory_path() /
                                 ("kova_clip_" + std::to_string(::getpid()) + ".txt");
        std::ofstream(file, std::ios::binary) << utf8;
        const ::Window before = XGetSelectionOwner(dpy, clipboard);
        ASSERT_EQ(kova::x11test::Run({"xclip", "-selection", "clipboard", "-i", file}), 0);
        // xclip takes the selection in its background process.
        ASSERT_TRUE(PumpUntil([&] {
            const ::Window owner = XGetSelectionOwner(dpy, clipboard);
            return owner != 0 && owner != before;
        }));
        std::filesystem::remove(file);
    }

    Atom clipboard = 0;
};

TEST_F(ClipboardTest, CopiedTextReachesAnotherProgramInTheFormItAsksFor) {
    Prepare(entry, kDessertCp850);
    WinSendMsg(entry, EM_SETSEL, MP2(0, kDessertCp850.size()), 0);
    ASSERT_TRUE(Xdotool({"key", "ctrl+Insert"}));
    ASSERT_TRUE(PumpUntil([&] { return XGetSelectionOwner(dpy, clipboard) != 0; }));
    struct Case {
        const char* target;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"UTF8_STRING", 0, kDessertUtf8},
        {"STRING", 0,
         "Cr\xe8me br\xfbl\xe9"
         "e \xf1"},           // Latin-1
        {"image/png", 1, ""}, // a form the clipboard does not offer is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const Outcome o = ReadWithXclip(c.target);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.output, c.output);
    }
    const std::string targets = ReadWithXclip("TARGETS").output;
    for (const char* offered : {"TARGETS", "UTF8_STRING", "STRING", "TIMESTAMP"})
        EXPECT_NE(targets.find(offered), std::string::npos) << offered << " in " << targets;
}

TEST_F(ClipboardTest, TextTooLargeForOneRequestIsRefusedAndTheNextCopyServed) {
    // Served in one piece only: 2 MiB is over the limit and is refused, not sent in part.
    Backend().SetClipboardText(std::string(size_t{2} << 20, 'x'));
    const Outcome big = ReadWithXclip("UTF8_STRING");
    EXPECT_NE(big.status, 0);
    EXPECT_EQ(big.output, "");
    Backend().SetClipboardText(kDessertCp850);
    EXPECT_EQ(ReadWithXclip("UTF8_STRING").output, kDessertUtf8);
}

TEST_F(ClipboardTest, AnotherProgramsTextPastesAsCodePage850) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string pasted;
        int beeps;
    };
    const Case cases[] = {
        {"accented letters", kDessertUtf8, kDessertCp850, 0},
        // c acute and the euro sign are not in the code page: marked, and the beep says so.
        {"letters the code page lacks", "\xc4\x87\xe2\x82\xac ok", "?? ok", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferWithXclip(c.utf8);
        Prepare(entry, "");
        const LONG beeps = PlxBeepCount();
        ASSERT_TRUE(Xdotool({"key", "shift+Insert"}));
        EXPECT_TRUE(PumpUntil([&] { return !Text(entry).empty(); })) << "nothing was pasted";
        EXPECT_EQ(Text(entry), c.pasted);
        EXPECT_EQ(PlxBeepCount() - beeps, c.beeps);
    }
}

} // namespace
