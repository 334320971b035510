// Reference pictures: checksums, pixel comparison, and the files left for review on a mismatch.

#include "platform/display/png.h"
#include "platform/display/reference.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace kova::pm::display;
namespace fs = std::filesystem;

// Reset with a colour fills each of the w x h pixels with it.
Picture Solid(LONG w, LONG h, uint32_t colour) {
    Picture p;
    p.Reset(w, h, colour);
    return p;
}

void SetPixel(Picture& p, LONG x, LONG y, uint32_t colour) {
    // y counts upwards like Picture::At, so it maps to stored row height - 1 - y. In a 4x6
    // picture, (3, 5) is index 3 of the first stored row.
    p.pixels[static_cast<size_t>((p.height - 1 - y) * p.width + x)] = colour;
}

TEST(ReferencePicture, ChecksumsSeeEveryPixelAndTheShape) {
    Picture a = Solid(4, 6, 0x102030);
    const uint64_t base = PictureChecksum(a);
    EXPECT_EQ(PictureChecksum(Solid(4, 6, 0x102030)), base);
    EXPECT_NE(PictureChecksum(Solid(6, 4, 0x102030)), base); // same pixels, other shape
    SetPixel(a, 3, 5, 0x102031);
    EXPECT_NE(PictureChecksum(a), base);
    // Bits above the colour never count.
    EXPECT_EQ(PictureChecksum(Solid(4, 6, 0xFF102030)), base);
}

TEST(ReferencePicture, ComparisonMarksDifferingPixels) {
    Picture a = Solid(5, 3, 0xFFFFFF), e = Solid(5, 3, 0xFFFFFF);
    SetPixel(a, 1, 0, 0x000000);
    // This pixel differs from white only by one in blue, so a change in any single channel is
    // counted.
    SetPixel(a, 4, 2, 0x0000FE);
    Picture diff;
    EXPECT_EQ(ComparePictures(a, e, &diff), 2);
    EXPECT_EQ(diff.At(1, 0), 0xFF0000u);
    EXPECT_EQ(diff.At(4, 2), 0xFF0000u);
    EXPECT_NE(diff.At(0, 0), 0xFF0000u);
    EXPECT_EQ(ComparePictures(e, e), 0);
    // Different sizes: everything counts, the difference covers both.
    EXPECT_EQ(ComparePictures(Solid(2, 2, 0), Solid(3, 1, 0), &diff), 6);
    // The difference takes the larger width (3) and the larger height (2). For 2x2 against 3x1
    // that is the 6 pixels counted as differing.
    EXPECT_EQ(diff.width, 3);
    EXPECT_EQ(diff.height, 2);
    EXPECT_EQ(diff.At(2, 1), 0xFF0000u);
}

TEST(ReferencePicture, MismatchLeavesPicturesForReviewAndOnlyAnUpdateRewrites) {
    const fs::path dir =
        fs::temp_directory_path() / ("kova_reference_" + std::to_string(::getpid()));
    const std::string ref = (dir / "refs" / "frame.png").string();
    const std::string out = (dir / "out").string();
    // Cleared first so that a setting inherited from the outer environment cannot make the first
    // call write the reference.
    unsetenv("KOVA_UPDATE_REFERENCES");

    Picture pic = Solid(8, 4, 0xC0C0C0);
    std::string message;
    // With no reference the call fails, but it still writes the picture to the output directory as
    // frame.actual.png, named after the reference.
    EXPECT_FALSE(MatchReferencePicture(pic, ref, out, &message));
    EXPECT_NE(message.find("no readable reference"), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(dir / "out" / "frame.actual.png"));
    EXPECT_FALSE(fs::exists(ref));

    setenv("KOVA_UPDATE_REFERENCES", "1", 1);
    EXPECT_TRUE(MatchReferencePicture(pic, ref, out, &message)) << message;
    unsetenv("KOVA_UPDATE_REFERENCES");
    ASSERT_TRUE(fs::exists(ref));
    EXPECT_TRUE(MatchReferencePicture(pic, ref, out, &message)) << message;

    SetPixel(pic, 7, 3, 0x000080);
    // Removing the earlier actual file makes the checks below prove that this mismatch writes it
    // again.
    fs::remove(dir / "out" / "frame.actual.png");
    EXPECT_FALSE(MatchReferencePicture(pic, ref, out, &message));
    EXPECT_NE(message.find("1 pixels differ"), std::string::npos) << message;
    EXPECT_NE(message.find("KOVA_UPDATE_REFERENCES=1"), std::string::npos);
    Picture actual, diff, kept;
    ASSERT_TRUE(ReadPng(out + "/frame.actual.png", actual));
    EXPECT_EQ(actual.pixels, pic.pixels);
    ASSERT_TRUE(ReadPng(out + "/frame.diff.png", diff));
    EXPECT_EQ(diff.At(7, 3), 0xFF0000u);
    EXPECT_NE(diff.At(0, 0), 0xFF0000u);
    // The reference itself was left alone.
    ASSERT_TRUE(ReadPng(ref, kept));
    EXPECT_EQ(kept.At(7, 3), 0xC0C0C0u);

    // A shape mismatch is reported with both sizes, written width x height.
    EXPECT_FALSE(MatchReferencePicture(Solid(4, 4, 0xC0C0C0), ref, out, &message));
    EXPECT_NE(message.find("the picture is 4x4, the reference 8x4"), std::string::npos) << message;
    fs::remove_all(dir);
}

} // namespace
