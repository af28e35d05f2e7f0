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
    // Cut(x + i, y) as bit i, for 64 pixels at once; pixels past the row read as not cut.
    std::uint64_t CutBits(int x, int y) const {
        const std::uint64_t* row = bits_.data() + std::size_t(y) * std::size_t(wordsPerRow_);
        const int word = x >> 6, shift = x & 63;
        std::uint64_t bits = word < wordsPerRow_ ? row[word] >> shift : 0;
        if (shift != 0 && word + 1 < wordsPerRow_) bits |= row[word + 1] << (64 - shift);
        return bits;
    }

private:
    int width_ = 0;
    int height_ = 0;
    int wordsPerRow_ = 0;
    std::vector<std::uint64_t> bits_;
};

}  // namespace figure
