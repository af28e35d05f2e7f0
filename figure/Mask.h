#pragma once
#include <cstdint>
#include <vector>

#include "figure/Sheet.h"

namespace figure {

// One bit per sheet pixel: 1 (cut out) exactly where the sheet pixel is pure black.
class Mask {
public:
    Mask() = default;
    explicit Mask(const Sheet& sheet);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return bits_.empty(); }
    bool Cut(int x, int y) const {
        const std::size_t at = std::size_t(y) * std::size_t(wordsPerRow_) + std::size_t(x >> 6);
        return (bits_[at] >> (x & 63)) & 1u;
    }

private:
    int width_ = 0;
    int height_ = 0;
    int wordsPerRow_ = 0;
    std::vector<std::uint64_t> bits_;
};

}  // namespace figure
