#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "figure/Composer.h"

namespace figure {

// Names one composed frame: frames of one generation share their size and orientation,
// so a presenter may keep what it made of a frame until the generation changes.
struct FrameKey {
    std::uint64_t generation = 0;
    int cell = -1;
};

// The 16 cells composed at one size and one orientation. The animation repeats every
// 16 ticks, so after one loop a tick only fetches a finished frame. A new size or a
// change of mirroring drops everything.
class FrameCache {
public:
    const ComposedFrame& Get(const Sheet& sheet, const Mask& mask, FrameSize cell, TRect source, int destWidth,
                             int destHeight, int visibleWidth, int visibleHeight);
    // Frees the pixels and runs of one composed frame whose picture is kept elsewhere; the
    // frame keeps its size, and Get returns it empty until the frames are dropped.
    void ReleasePixels(int cell);
    std::size_t Bytes() const;  // pixel memory held by composed frames
    std::uint64_t Generation() const { return generation_; }  // grows whenever the frames are dropped

private:
    struct Key {
        int destWidth = -1, destHeight = -1, visibleWidth = -1, visibleHeight = -1;
        bool mirrored = false;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    std::uint64_t generation_ = 0;
    std::optional<CellComposer> composer_;
    std::array<std::unique_ptr<ComposedFrame>, kFrameCount> frames_;
};

}  // namespace figure
