#include "platform/fonts/catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

} // namespace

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
    // A path that cannot be used leaves the system's fonts in place.
    EXPECT_EXIT(
        {
            setenv("KOVA_FONTS", "/nonexistent/kova-fonts", 1);
            std::exit(ResolveFace("Courier", false, false).family == "DejaVu Sans Mono" &&
                              ListedFaces().size() > 5
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("KOVA_TEST_FONT_DIR");
    std::filesystem::remove_all(dir);
}
