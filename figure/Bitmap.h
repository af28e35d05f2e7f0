#pragma once
#include <cstdint>
#include <vector>

namespace figure {

// Pixels are 0xFFRRGGBB: opaque, 32 bits, the layout toolkits present without conversion.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

inline std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}
inline unsigned Red(std::uint32_t p) { return (p >> 16) & 0xFFu; }
inline unsigned Green(std::uint32_t p) { return (p >> 8) & 0xFFu; }
inline unsigned Blue(std::uint32_t p) { return p & 0xFFu; }

// A top-down 32-bit picture whose rows are packed (stride == width).
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}

    std::uint32_t* Row(int y) { return pixels.data() + std::size_t(y) * std::size_t(width); }
    const std::uint32_t* Row(int y) const { return pixels.data() + std::size_t(y) * std::size_t(width); }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

}  // namespace figure
