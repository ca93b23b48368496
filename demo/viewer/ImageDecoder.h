// The demo viewer's picture reader: uncompressed baseline TIFF and BMP, portable and
// bounds-checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorn::demo {

// Rows from the top, four bytes a pixel: blue, green, red, 0 (a 32-bit top-down DIB's layout).
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgrx;
};

struct Decoded {
    std::optional<Image> image;
    std::string format;  // "TIFF" or "BMP" once the signature was recognised
    std::string error;   // why there is no image
};

// Pictures larger than this many pixels are refused rather than allocated.
inline constexpr std::uint64_t kMaxPixels = 64ULL * 1024 * 1024;

// TIFF: either byte order, no compression, one plane, bilevel or grey (1, 4 or 8 bits), palette
// (4 or 8 bits) or RGB (8 bits, extra samples ignored), in strips. BMP: BITMAPINFOHEADER or
// later, no compression, 1, 4, 8, 24 or 32 bits, bottom-up or top-down. Only the first page of
// a TIFF is read.
Decoded DecodeImage(std::span<const std::uint8_t> bytes);

}  // namespace vorn::demo
