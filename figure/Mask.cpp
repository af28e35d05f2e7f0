#include "figure/Mask.h"

namespace figure {

Mask::Mask(const Sheet& sheet)
    : width_(sheet.width), height_(sheet.height), wordsPerRow_((sheet.width + 63) / 64),
      bits_(std::size_t(wordsPerRow_) * std::size_t(sheet.height), 0) {
    bool cutIndex[256];
    for (int i = 0; i < 256; ++i) cutIndex[i] = sheet.palette[std::size_t(i)] == kBlack;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* row = sheet.indices.data() + std::size_t(y) * std::size_t(width_);
        std::uint64_t* words = bits_.data() + std::size_t(y) * std::size_t(wordsPerRow_);
        for (int x = 0; x < width_; ++x)
            if (cutIndex[row[x]]) words[x >> 6] |= std::uint64_t(1) << (x & 63);
    }
}

}  // namespace figure
