#include "figure/FrameCache.h"

#include <algorithm>

namespace figure {

const ComposedFrame& FrameCache::Get(const Sheet& sheet, const Mask& mask, FrameSize cell, TRect source, int destWidth,
                                     int destHeight, int visibleWidth, int visibleHeight) {
    const Key key{destWidth, destHeight, visibleWidth, visibleHeight, source.Mirrored()};
    if (!(key == key_) || !composer_) {
        for (auto& frame : frames_) frame.reset();
        composer_.emplace(cell, destWidth, destHeight, visibleWidth, visibleHeight, key.mirrored);
        key_ = key;
        ++generation_;
    }
    const int cellLeft = std::min(source.Left, source.Right + 1);
    const int index = (source.Top / cell.FrameHeight) * kSheetColumns + cellLeft / cell.FrameWidth;
    auto& slot = frames_[std::size_t(index)];
    if (!slot) slot = std::make_unique<ComposedFrame>(composer_->Compose(sheet, mask, cellLeft, source.Top));
    return *slot;
}

void FrameCache::ReleasePixels(int cell) {
    if (cell < 0 || cell >= int(frames_.size()) || !frames_[std::size_t(cell)]) return;
    ComposedFrame& frame = *frames_[std::size_t(cell)];
    std::vector<std::uint32_t>().swap(frame.picture.pixels);
    std::vector<Span>().swap(frame.opaque);
}

std::size_t FrameCache::Bytes() const {
    std::size_t bytes = 0;
    for (const auto& frame : frames_)
        if (frame) bytes += frame->picture.pixels.size() * sizeof(std::uint32_t) + frame->opaque.size() * sizeof(Span);
    return bytes;
}

}  // namespace figure
