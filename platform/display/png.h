#ifndef KOVA_DISPLAY_PNG_H
#define KOVA_DISPLAY_PNG_H

// Pictures as PNG files (8-bit RGB), for snapshots and reference pictures in tests.

#include "platform/display/picture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kova::pm::display {

// Pictures larger than this many pixels are refused on reading, so a hostile file cannot make
// the reader allocate without bound.
constexpr size_t kMaxPngPixels = size_t{1} << 26;

bool EncodePng(const Picture& picture, std::vector<uint8_t>& out, std::string* error = nullptr);
// Any PNG colour type and depth is accepted; alpha is composed onto black.
bool DecodePng(const uint8_t* data, size_t size, Picture& picture, std::string* error = nullptr);

bool WritePng(const std::string& path, const Picture& picture, std::string* error = nullptr);
bool ReadPng(const std::string& path, Picture& picture, std::string* error = nullptr);

} // namespace kova::pm::display

#endif
