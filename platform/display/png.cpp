/*
 * Converts Pictures to and from PNG with libpng's simplified png_image API, in memory or through
 * files. EncodePng packs 0x00RRGGBB pixels into 8-bit RGB bytes, keeping row 0 on top as PNG does,
 * and has libpng measure and then write the image. DecodePng checks the size before allocating,
 * lets libpng convert any input format to RGB, and unpacks the result into the picture. WritePng
 * and ReadPng add the file I/O around them. Every function returns false on failure and puts a
 * message in *error when error is not null.
 */
#include "platform/display/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kova::pm::display {

namespace {

void SetError(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
}

// unique_ptr calls this only for a non-null FILE, so a failed fopen is never closed.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

bool EncodePng(const Picture& picture, std::vector<uint8_t>& out, std::string* error) {
    // Rejects an empty picture or a pixel count that does not match width x height, so neither the
    // loop nor libpng reads past pixels.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() !=
            static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
        SetError(error, "PNG: the picture is empty or inconsistent");
        return false;
    }
    std::vector<uint8_t> rgb(picture.pixels.size() * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t p = picture.pixels[i];
        rgb[3 * i] = static_cast<uint8_t>(p >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(p);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer, libpng only reports the needed size; the second call writes into a
    // buffer of that size. Row stride 0 means the rows are packed.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        SetError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        SetError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    // Trims to the size actually written.
    out.resize(size);
    return true;
}

bool DecodePng(const uint8_t* data, size_t size, Picture& picture, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // A null or empty input never reaches libpng. The message buffer is then still zeroed by
    // memset, so no detail is appended.
    if (!data || size == 0 || !png_image_begin_read_from_memory(&image, data, size)) {
        SetError(error, std::string("PNG: not a readable PNG picture") +
                            (image.message[0] ? std::string(" (") + image.message + ")" : ""));
        png_image_free(&image);
        return false;
    }
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // Checked before any allocation: each side is limited to 65535 and the pixel count to
    // kMaxPngPixels.
    if (image.width == 0 || image.height == 0 || image.width > 65535 || image.height > 65535 ||
        pixels > kMaxPngPixels) {
        SetError(error, "PNG: the picture is too large");
        png_image_free(&image);
        return false;
    }
    // Asking for RGB makes libpng convert grey, palette and 16-bit input, with any alpha
    // composited over the black background passed below.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    png_color black{0, 0, 0};
    if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
        SetError(error, std::string("PNG: ") + image.message);
        png_image_free(&image);
        return false;
    }
    // The picture is overwritten only after a successful decode, so on failure the caller's
    // picture is unchanged.
    picture.Reset(static_cast<LONG>(image.width), static_cast<LONG>(image.height));
    for (size_t i = 0; i < pixels; ++i)
        picture.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) |
                            uint32_t{rgb[3 * i + 2]};
    return true;
}

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!EncodePng(picture, bytes, error))
        return false;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        SetError(error, "PNG: cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() ||
        std::fclose(f.release()) != 0) {
        SetError(error, "PNG: cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Picture& picture, std::string* error) {
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
    if (!f) {
        SetError(error, "PNG: cannot read " + path + ": " + std::strerror(errno));
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Stops reading oversized files early. The cap allows 4 bytes per pixel of kMaxPngPixels
        // plus 65536, and DecodePng still enforces the pixel limit.
        if (bytes.size() > kMaxPngPixels * 4 + 65536) {
            SetError(error, "PNG: " + path + " is too large");
            return false;
        }
    }
    if (std::ferror(f.get())) {
        SetError(error, "PNG: cannot read " + path + ": " + std::strerror(errno));
        return false;
    }
    std::string why;
    if (!DecodePng(bytes.data(), bytes.size(), picture, &why)) {
        // The decoder's message gets the path appended.
        SetError(error, why + " (" + path + ")");
        return false;
    }
    return true;
}

} // namespace kova::pm::display
