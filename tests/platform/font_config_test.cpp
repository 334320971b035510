#include "platform/core/trace.h"
#include "platform/fonts/catalogue.h"
#include "platform/fonts/glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace kova::pm::fonts;

namespace {

const char kMono[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Checked in a fresh process: the catalogue reads KOVA_FONTS once, at its first use.
bool OnlyTheMonospaceFaceIsSeen(const std::string& dir) {
    setenv("KOVA_FONTS", dir.c_str(), 1);
    const auto& listed = ListedFaces();
    bool ok = listed.size() == 5 && listed[4].realisedName == "DejaVu Sans Mono";
    for (const ResolvedFace& face : listed)
        ok = ok && face.file.rfind(dir, 0) == 0;
    // Every classic name, and any other, now lands on the one face there is.
    ok = ok && ResolveFace("Helv", false, false).family == "DejaVu Sans Mono";
    ok = ok && ResolveFace("Courier", false, false).matched;
    ok = ok && !ResolveFace("DejaVu Sans", false, false).matched;
    return ok;
}

// Checked in a fresh process: with KOVA_FONTS naming `path`, the line saying it offers no usable
// font is written once (fontconfig may add lines of its own), and the system's fonts are all
// there and draw text.
bool FallsBackToTheSystemsFontsSayingSo(const std::string& path) {
    setenv("KOVA_FONTS", path.c_str(), 1);
    testing::internal::CaptureStderr();
    bool ok = ResolveFace("Courier", false, false).family == "DejaVu Sans Mono" &&
              ListedFaces().size() > 5;
    const Glyph& glyph = Realise(SystemFace(), 13, 13)->GlyphOf('A');
    ok = ok && std::any_of(glyph.coverage.begin(), glyph.coverage.end(),
                           [](uint8_t c) { return c != 0; });
    const std::string printed = testing::internal::GetCapturedStderr();
    std::fputs(printed.c_str(), stderr); // shown by the parent when the check fails
    const std::string line =
        "KOVA: KOVA_FONTS=" + path + ": no usable fonts there; using the system's fonts\n";
    int times = 0;
    for (size_t at = printed.find(line); at != std::string::npos; at = printed.find(line, at + 1))
        ++times;
    return ok && times == 1;
}

int Occurrences(const std::string& text, const std::string& part) {
    int times = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++times;
    return times;
}

// Checked in a fresh process: drawing with the classic names asks fontconfig for their matches
// only; the list of every installed face is made once, when the enumeration or a name that is
// no alias first needs it.
bool TheListOfFacesIsMadeOnlyWhenNeeded() {
    setenv("KOVA_TRACE", "fonts", 1);
    kova::pm::ReloadTraceChannels();
    testing::internal::CaptureStderr();
    bool ok = !ResolveFace("System", false, false).file.empty() &&
              ResolveFace("Courier", false, false).matched &&
              Realise(SystemFace(), 13, 13)->GlyphOf('A').advance > 0;
    const std::string drawing = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    ok = ok && ListedFaces().size() > 4 && ResolveFace("DejaVu Sans", false, false).matched &&
         ListedFaces().size() > 4;
    const std::string listing = testing::internal::GetCapturedStderr();
    std::fputs((drawing + listing).c_str(), stderr); // shown by the parent when the check fails
    return ok && Occurrences(drawing, "catalogue:") == 0 && Occurrences(listing, "catalogue:") == 1;
}

} // namespace

TEST(FontConfiguration, TheListOfInstalledFacesIsMadeOnlyWhenNeeded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsetenv("KOVA_FONTS");
    EXPECT_EXIT(std::exit(TheListOfFacesIsMadeOnlyWhenNeeded() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

TEST(FontConfiguration, KovaFontsNamingNoUsableFontSaysSoOnceAndKeepsTheSystemsFonts) {
    if (!std::filesystem::exists(kMono))
        GTEST_SKIP() << "the monospace face is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child processes run this body again: they find the folder through the environment.
    namespace fs = std::filesystem;
    fs::path scratch;
    if (const char* inherited = std::getenv("KOVA_TEST_FONT_SCRATCH")) {
        scratch = inherited;
    } else {
        scratch = fs::temp_directory_path() / ("kova-no-fonts-" + std::to_string(getpid()));
        fs::create_directories(scratch / "empty");
        fs::create_directories(scratch / "no-font-files");
        std::ofstream(scratch / "no-font-files" / "readme.txt") << "no fonts here\n";
        std::ofstream(scratch / "not-a-configuration.conf") << "family = DejaVu Sans\n";
        std::ofstream(scratch / "no-directories.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        setenv("KOVA_TEST_FONT_SCRATCH", scratch.c_str(), 1);
    }
    const std::string cases[] = {
        "/nonexistent/kova-fonts",
        (scratch / "empty").string(),
        (scratch / "no-font-files").string(),
        (scratch / "not-a-configuration.conf").string(),
        (scratch / "no-directories.conf").string(),
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_EXIT(std::exit(FallsBackToTheSystemsFontsSayingSo(path) ? 0 : 1),
                    ::testing::ExitedWithCode(0), "");
    }
    unsetenv("KOVA_TEST_FONT_SCRATCH");
    fs::remove_all(scratch);
}

TEST(FontConfiguration, KovaFontsLimitsTheCatalogueToOneDirectory) {
    if (!std::filesystem::exists(kMono))
        GTEST_SKIP() << "the monospace face is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child processes run this body again: they find the directory through the environment.
    std::string dir;
    if (const char* inherited = std::getenv("KOVA_TEST_FONT_DIR")) {
        dir = inherited;
    } else {
        dir = (std::filesystem::temp_directory_path() / ("kova-fonts-" + std::to_string(getpid())))
                  .string();
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(kMono, dir + "/mono.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        setenv("KOVA_TEST_FONT_DIR", dir.c_str(), 1);
    }
    EXPECT_EXIT(std::exit(OnlyTheMonospaceFaceIsSeen(dir) ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
    unsetenv("KOVA_TEST_FONT_DIR");
    std::filesystem::remove_all(dir);
}
