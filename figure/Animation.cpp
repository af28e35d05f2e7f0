#include "figure/Animation.h"

#include <algorithm>
#include <cstring>

namespace figure {

void Animation::BuildMask() {
    mask_ = Mask(sheet_);
    bufferWidth_ = 2 * size_.FrameWidth;
    bufferHeight_ = 2 * size_.FrameHeight;
}

const ComposedFrame& Animation::DrawNextFrame(bool mirrored, int width, int height) {
    if (buffer_.width != bufferWidth_ || buffer_.height != bufferHeight_) buffer_ = Bitmap(bufferWidth_, bufferHeight_, kWhite);
    sourceRect_ = CellSourceRect(cursor_, size_, mirrored);
    const ComposedFrame& frame = cache_.Get(sheet_, mask_, size_, sourceRect_, std::max(width, 1), std::max(height, 1),
                                            buffer_.width, buffer_.height);
    drawnKey_ = {cache_.Generation(), cursor_.CellIndex()};
    const Bitmap& picture = frame.picture;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(buffer_.Row(y), picture.Row(y), std::size_t(picture.width) * sizeof(std::uint32_t));
    cursor_.Advance();
    return frame;
}

}  // namespace figure
