#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "figure/Bitmap.h"

namespace figure {


// The sprite sheet as stored: one palette index per pixel, rows top-down.
struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;
    std::array<std::uint32_t, 256> palette{};  // 0xFFRRGGBB

    std::uint32_t At(int x, int y) const { return palette[indices[std::size_t(y) * std::size_t(width) + std::size_t(x)]]; }
};

struct BadSheet : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decodes an uncompressed 8-bit palette BMP (bottom-up or top-down rows). Throws BadSheet.
Sheet DecodeSheetBmp(std::span<const unsigned char> bytes);

}  // namespace figure
