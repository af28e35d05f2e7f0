#include "figure/Sheet.h"

#include <cstdlib>

namespace figure {
namespace {

std::uint32_t U32(std::span<const unsigned char> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t U16(std::span<const unsigned char> b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

}  // namespace

Sheet DecodeSheetBmp(std::span<const unsigned char> bytes) {
    constexpr std::size_t kFileHeader = 14;
    if (bytes.size() < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M') throw BadSheet("not a BMP file");
    const std::uint32_t pixelOffset = U32(bytes, 10);
    const std::uint32_t infoSize = U32(bytes, 14);
    const auto width = std::int32_t(U32(bytes, 18));
    const auto rawHeight = std::int32_t(U32(bytes, 22));
    const std::uint16_t bitCount = U16(bytes, 28);
    const std::uint32_t compression = U32(bytes, 30);
    std::uint32_t colours = U32(bytes, 46);
    if (infoSize < 40 || bitCount != 8 || compression != 0) throw BadSheet("sheet must be an uncompressed 8-bit BMP");
    if (width <= 0 || rawHeight == 0 || width > 16384 || std::abs(rawHeight) > 16384) throw BadSheet("bad sheet size");
    if (colours == 0 || colours > 256) colours = 256;

    Sheet sheet;
    sheet.width = width;
    sheet.height = std::abs(rawHeight);
    const std::size_t paletteAt = kFileHeader + infoSize;
    if (paletteAt + colours * 4 > bytes.size()) throw BadSheet("truncated palette");
    for (std::uint32_t i = 0; i < colours; ++i) {
        const std::size_t at = paletteAt + i * 4;  // stored as blue, green, red, reserved
        sheet.palette[i] = 0xFF000000u | std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 1]) << 8 | bytes[at];
    }

    const std::size_t stride = (std::size_t(width) + 3) & ~std::size_t(3);
    if (pixelOffset + stride * std::size_t(sheet.height) > bytes.size()) throw BadSheet("truncated pixel data");
    sheet.indices.resize(std::size_t(width) * std::size_t(sheet.height));
    const bool bottomUp = rawHeight > 0;
    for (int y = 0; y < sheet.height; ++y) {
        const int storedRow = bottomUp ? sheet.height - 1 - y : y;
        const unsigned char* src = bytes.data() + pixelOffset + stride * std::size_t(storedRow);
        std::copy(src, src + width, sheet.indices.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(width)));
    }
    return sheet;
}

}  // namespace figure
