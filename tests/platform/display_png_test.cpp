// Pictures through PNG: round trips, other colour types, and files that are not pictures.

#include "platform/display/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace kova::pm::display;

// Fills w*h pixels in stored row order. Red is x*37, green is row*91 and blue is x^row, each
// masked to a byte, so neighbouring pixels differ in each channel; x=2, row=1 gives 74, 91 and 3,
// which is 0x4A5B03.
Picture Pattern(LONG w, LONG h) {
    Picture p;
    p.Reset(w, h);
    for (LONG row = 0; row < h; ++row)
        for (LONG x = 0; x < w; ++x)
            p.pixels[static_cast<size_t>(row * w + x)] =
                (static_cast<uint32_t>(x * 37 & 0xFF) << 16) |
                (static_cast<uint32_t>(row * 91 & 0xFF) << 8) | static_cast<uint32_t>(x ^ row);
    return p;
}

// The process id in the name stops test processes that run at the same time from sharing a file in
// the temporary directory.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("kova_png_") + std::to_string(::getpid()) + "_" + name))
        .string();
}

TEST(Png, RoundTripsEveryPixelThroughMemoryAndFiles) {
    const Picture p = Pattern(37, 11);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePng(p, bytes));
    ASSERT_GT(bytes.size(), 8u);
    // The first eight bytes must be the standard PNG file signature.
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    Picture back;
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 11);
    EXPECT_EQ(back.pixels, p.pixels);

    const std::string path = TempPath("rt.png");
    std::string error;
    ASSERT_TRUE(WritePng(path, p, &error)) << error;
    Picture fromFile;
    ASSERT_TRUE(ReadPng(path, fromFile, &error)) << error;
    EXPECT_EQ(fromFile.pixels, p.pixels);
    // Picture::At counts y upwards from the bottom row.
    EXPECT_EQ(fromFile.At(0, 0), p.pixels[10 * 37]);
    EXPECT_EQ(fromFile.At(36, 10), p.pixels[36]);
    // x = 37 is one past the right edge, and At answers 0 for it.
    EXPECT_EQ(fromFile.At(37, 0), 0u);
    std::filesystem::remove(path);
}

TEST(Png, ReadsGreyAndAlphaPicturesAsRgb) {
    // A 2x1 grey+alpha picture: opaque mid grey, then a half-transparent white (composed onto
    // black).
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_GA;
    const uint8_t ga[] = {128, 255, 255, 128};
    png_alloc_size_t size = 0;
    // With a null buffer the call only reports the encoded size in size, and the second call
    // writes into a buffer of that size. A row stride of 0 lets libpng work out the stride from
    // the width and format.
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, ga, 0, nullptr));
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, ga, 0, nullptr));
    Picture p;
    std::string error;
    ASSERT_TRUE(DecodePng(bytes.data(), size, p, &error)) << error;
    ASSERT_EQ(p.width, 2);
    const uint32_t grey = p.pixels[0];
    // A grey pixel must come out with equal red and blue. Mid grey 128 lands above 100.
    EXPECT_EQ(grey >> 16, grey & 0xFF);
    EXPECT_GT(grey & 0xFF, 100u);
    const uint32_t half = p.pixels[1] & 0xFF;
    // White at alpha 128 over black comes out near half brightness, strictly between 100 and 255.
    EXPECT_GT(half, 100u);
    EXPECT_LT(half, 255u);
}

TEST(Png, RefusesWhatIsNotAPicture) {
    std::string error;
    Picture p;
    EXPECT_FALSE(DecodePng(nullptr, 0, p, &error));
    const uint8_t junk[] = "this is not a picture at all";
    EXPECT_FALSE(DecodePng(junk, sizeof junk, p, &error));
    EXPECT_NE(error.find("PNG"), std::string::npos);

    // Every truncation of a valid file before its closing chunk fails cleanly.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodePng(Pattern(16, 16), bytes));
    // Cuts advance by 7 and stop before the last 12 bytes, which are the closing IEND chunk (4
    // length, 4 type, 4 CRC). So every prefix lacks at least part of that chunk, and cut 0 checks
    // an empty input.
    for (size_t cut = 0; cut + 12 < bytes.size(); cut += 7)
        EXPECT_FALSE(DecodePng(bytes.data(), cut, p, &error)) << cut;
    // A flipped byte in the pixel data is caught by the checksums.
    std::vector<uint8_t> bad = bytes;
    bad[bad.size() / 2] ^= 0x55;
    EXPECT_FALSE(DecodePng(bad.data(), bad.size(), p, &error));

    Picture empty;
    // A Picture that was never Reset is refused. The next one sets width and height without Reset,
    // so its shape disagrees with its pixels.
    EXPECT_FALSE(EncodePng(empty, bytes, &error));
    Picture inconsistent;
    inconsistent.width = 4;
    inconsistent.height = 4;
    EXPECT_FALSE(EncodePng(inconsistent, bytes, &error));

    // Failures to read or write a file must name the path in the error.
    EXPECT_FALSE(ReadPng(TempPath("missing.png"), p, &error));
    EXPECT_NE(error.find("missing.png"), std::string::npos);
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", Pattern(2, 2), &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

TEST(Png, RefusesHugeDeclaredSizes) {
    // A valid header declaring 60000 x 60000 pixels must not be decoded.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 60000;
    image.height = 1;
    image.format = PNG_FORMAT_GRAY;
    std::vector<uint8_t> row(60000, 7);
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, row.data(), 0, nullptr));
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, row.data(), 0, nullptr));
    // Patch the height in the IHDR chunk (bytes 20..23) and its checksum.
    bytes[20] = 0;
    // Bytes 20..23 are the IHDR height, stored big-endian, because the 8-byte signature, IHDR's
    // 4-byte length and its 4-byte type come first and the width takes bytes 16..19.
    bytes[21] = 0;
    bytes[22] = 0xEA;
    bytes[23] = 0x60;
    // The chunk CRC covers the type and the 13 data bytes, which is 17 bytes from offset 12, and
    // is stored big-endian in bytes 29..32. Without the new CRC the decoder would fail on the
    // checksum, not on the size.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17));
    bytes[29] = static_cast<uint8_t>(crc >> 24);
    bytes[30] = static_cast<uint8_t>(crc >> 16);
    bytes[31] = static_cast<uint8_t>(crc >> 8);
    bytes[32] = static_cast<uint8_t>(crc);
    Picture p;
    std::string error;
    EXPECT_FALSE(DecodePng(bytes.data(), bytes.size(), p, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
}

} // namespace
