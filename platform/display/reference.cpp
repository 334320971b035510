/*
 * Checks rendered pictures against PNG reference files kept for tests. PictureChecksum folds the
 * size and the colour bytes of every pixel into a 64-bit hash. ComparePictures counts differing
 * pixels and can draw a difference picture. MatchReferencePicture reads the reference through
 * ReadPng and compares it; on a mismatch it writes the actual and difference pictures with
 * WritePng into an output folder. The environment variable read by UpdateRequested turns
 * MatchReferencePicture from comparing into overwriting the reference.
 */
#include "platform/display/reference.h"

#include "platform/display/png.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace kova::pm::display {

namespace {

// Feeds the low `bytes` bytes of `v` into the hash, lowest byte first, with one xor and one
// multiply by the 64-bit FNV prime per byte.
void Mix(uint64_t& h, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        h ^= (v >> (8 * i)) & 0xFF;
        h *= 0x100000001B3ull;
    }
}

// Only the exact value "1" counts: an unset variable, "0", "true" or "yes" all leave references
// untouched.
bool UpdateRequested() {
    const char* v = std::getenv("KOVA_UPDATE_REFERENCES");
    return v && std::strcmp(v, "1") == 0;
}

} // namespace

// Width and height go in first as four bytes each, so the same pixels in a 2x3 and a 3x2 picture
// hash differently. Only the three colour bytes of each pixel are mixed in, so the top byte never
// changes the checksum.
uint64_t PictureChecksum(const Picture& picture) {
    uint64_t h = 0xCBF29CE484222325ull;
    Mix(h, static_cast<uint32_t>(picture.width), 4);
    Mix(h, static_cast<uint32_t>(picture.height), 4);
    for (uint32_t p : picture.pixels)
        Mix(h, p & 0x00FFFFFFu, 3);
    return h;
}

// Walks the bounding size of both pictures, and a pixel that lies outside either one always counts
// as differing. Example: a 4x4 actual against a 4x3 expected walks 4x4, and because the sizes
// differ, the count is finally replaced by 16.
long long ComparePictures(const Picture& actual, const Picture& expected, Picture* diff) {
    const bool sameSize = actual.width == expected.width && actual.height == expected.height;
    const LONG w = std::max(actual.width, expected.width);
    const LONG h = std::max(actual.height, expected.height);
    if (diff)
        diff->Reset(w, h);
    long long count = 0;
    // Rows counted from the bottom, so pictures of different sizes line up at their origin.
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            const bool inA = x < actual.width && y < actual.height;
            const bool inE = x < expected.width && y < expected.height;
            // Masking off the top byte makes pixels that differ only there compare equal.
            const uint32_t a = inA ? actual.At(x, y) & 0x00FFFFFFu : 0;
            const uint32_t e = inE ? expected.At(x, y) & 0x00FFFFFFu : 0;
            const bool differs = !inA || !inE || a != e;
            if (differs)
                ++count;
            if (diff) {
                uint32_t out = 0xFF0000;
                if (!differs) {
                    // Grey weighs red, green and blue 3:6:1 out of 10. faded = 0xC0 + grey/4 stays
                    // within 0xC0..0xFF (grey 255 gives 0xC0 + 63 = 0xFF), so equal pixels show as
                    // light grey beside the red ones.
                    const uint32_t grey =
                        (((a >> 16) & 0xFF) * 3 + ((a >> 8) & 0xFF) * 6 + (a & 0xFF)) / 10;
                    const uint32_t faded = 0xC0 + grey / 4;
                    out = (faded << 16) | (faded << 8) | faded;
                }
                // Loop row y is stored at buffer row h-1-y, so loop row 0 goes into the last
                // buffer row.
                diff->pixels[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) +
                             static_cast<size_t>(x)] = out;
            }
        }
    if (!sameSize)
        count = static_cast<long long>(w) * h;
    return count;
}

bool MatchReferencePicture(const Picture& actual, const std::string& referencePath,
                           const std::string& outDir, std::string* message) {
    namespace fs = std::filesystem;
    std::string error;
    if (UpdateRequested()) {
        std::error_code ec;
        const fs::path parent = fs::path(referencePath).parent_path();
        if (!parent.empty())
            fs::create_directories(parent, ec);
        if (!WritePng(referencePath, actual, &error)) {
            if (message)
                *message = "cannot update the reference: " + error;
            return false;
        }
        return true;
    }
    // In update mode none of this runs: the reference's folder is created with any error ignored,
    // and only a WritePng failure is reported.
    Picture expected;
    std::string readError;
    const bool readable = ReadPng(referencePath, expected, &readError);
    Picture diff;
    long long differing = 0;
    if (readable) {
        differing = ComparePictures(actual, expected, &diff);
        if (differing == 0)
            return true;
    } else {
        // An unreadable reference is compared against a default Picture, so a difference picture
        // still exists to be written beside the actual one.
        ComparePictures(actual, Picture{}, &diff);
    }
    // Only a trailing lower-case ".png" is cut, and only from a name longer than it: "a.png"
    // becomes "a", while ".png" and "ref.PNG" stay whole.
    std::string name = fs::path(referencePath).filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        name.resize(name.size() - 4);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    const std::string actualPath = (fs::path(outDir) / (name + ".actual.png")).string();
    const std::string diffPath = (fs::path(outDir) / (name + ".diff.png")).string();
    std::string written;
    // Each path joins the message only if its write succeeded, so a failed write is left out of
    // the message.
    if (WritePng(actualPath, actual, &error))
        written = "; actual picture " + actualPath;
    if (WritePng(diffPath, diff, &error))
        written += ", difference " + diffPath;
    if (message) {
        if (!readable)
            *message = "no readable reference picture (" + readError + ")" + written;
        else if (actual.width != expected.width || actual.height != expected.height)
            *message = "the picture is " + std::to_string(actual.width) + "x" +
                       std::to_string(actual.height) + ", the reference " +
                       std::to_string(expected.width) + "x" + std::to_string(expected.height) +
                       written;
        else
            *message = std::to_string(differing) + " pixels differ from " + referencePath + written;
        *message += " (KOVA_UPDATE_REFERENCES=1 rewrites the reference)";
    }
    return false;
}

} // namespace kova::pm::display
