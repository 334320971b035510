#ifndef KOVA_DISPLAY_REFERENCE_H
#define KOVA_DISPLAY_REFERENCE_H

// Comparing pictures with reviewed reference pictures (PNG files kept with the tests). A
// mismatch leaves the actual picture and a difference picture beside each other for review; only
// an explicit update run (KOVA_UPDATE_REFERENCES=1) rewrites a reference.

#include "platform/display/picture.h"

#include <cstdint>
#include <string>

namespace kova::pm::display {

// A checksum of the size and every pixel (FNV-1a, 64 bits), for tables of expected pictures.
uint64_t PictureChecksum(const Picture& picture);

// The number of pixels that differ (every pixel when the sizes differ). `diff` (if given) gets
// a picture of the larger size: differing pixels red, equal ones a faded grey of `actual`.
long long ComparePictures(const Picture& actual, const Picture& expected, Picture* diff = nullptr);

// Compares `actual` with the PNG file `referencePath`. Equal: true. Otherwise (or when the
// reference is missing or unreadable) writes OUTDIR/NAME.actual.png and OUTDIR/NAME.diff.png
// (NAME = the reference's file name without .png) and answers false with `message` naming them.
// With KOVA_UPDATE_REFERENCES=1 in the environment, writes `actual` as the reference and
// answers true.
bool MatchReferencePicture(const Picture& actual, const std::string& referencePath,
                           const std::string& outDir, std::string* message = nullptr);

} // namespace kova::pm::display

#endif
