#include "figure/Animation.h"

#include <algorithm>
#include <cstring>

#include "figure/Rounding.h"

namespace figure {
namespace {

// Copies `picture` into the top-left corner of `buffer`: in one go when the rows are as
// wide as the buffer's; else row by row, short rows inline in 16-byte steps, since a
// library call per row would cost more than copying them.
void CopyIntoCorner(const Bitmap& picture, Bitmap& buffer) {
    const int width = picture.width;
    if (width == buffer.width) {
        std::memcpy(buffer.Row(0), picture.Row(0), picture.pixels.size() * sizeof(std::uint32_t));
        return;
    }
    constexpr int kStep = 8, kShortRow = 64;  // pixels; 32 bytes per step
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* from = picture.Row(y);
        std::uint32_t* to = buffer.Row(y);
        if (width >= kShortRow) {
            std::memcpy(to, from, std::size_t(width) * sizeof(std::uint32_t));
            continue;
        }
        int x = 0;
        for (; x + kStep <= width; x += kStep) std::memcpy(to + x, from + x, kStep * sizeof(std::uint32_t));
        for (; x < width; ++x) to[x] = from[x];
    }
}

}  // namespace

void Animation::BuildMask(double pixelRatio) {
    mask_ = Mask(sheet_);
    bufferWidth_ = RoundToEven(2 * size_.FrameWidth * pixelRatio);
    bufferHeight_ = RoundToEven(2 * size_.FrameHeight * pixelRatio);
}

const Bitmap& Animation::Buf1() const {
    if (shared_) CopyIntoCorner(shared_->picture, buffer_);
    shared_ = nullptr;
    return buffer_;
}

void Animation::ReleaseDrawnFrame() {
    Buf1();
    cache_.ReleasePixels(drawnKey_.cell);
}

const ComposedFrame& Animation::DrawNextFrame(bool mirrored, int width, int height) {
    if (buffer_.width != bufferWidth_ || buffer_.height != bufferHeight_) buffer_ = Bitmap(bufferWidth_, bufferHeight_, kWhite);
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (shared_ && (sharedWidth_ != width || sharedHeight_ != height || sharedMirrored_ != mirrored))
        Buf1();  // the cache is about to drop the shared frame
    sourceRect_ = CellSourceRect(cursor_, size_, mirrored);
    const ComposedFrame& frame =
        cache_.Get(sheet_, mask_, size_, sourceRect_, width, height, buffer_.width, buffer_.height);
    drawnKey_ = {cache_.Generation(), cursor_.CellIndex()};
    shared_ = frame.picture.pixels.empty() ? nullptr : &frame;
    sharedWidth_ = width;
    sharedHeight_ = height;
    sharedMirrored_ = mirrored;
    cursor_.Advance();
    return frame;
}

}  // namespace figure
