#pragma once
#include <array>
#include <memory>
#include <optional>

#include "figure/Composer.h"

namespace figure {

// The 16 cells composed at one size and one orientation. The animation repeats every
// 16 ticks, so after one loop a tick only fetches a finished frame. A new size or a
// change of mirroring drops everything.
class FrameCache {
public:
    const ComposedFrame& Get(const Sheet& sheet, const Mask& mask, FrameSize cell, TRect source, int destWidth,
                             int destHeight, int visibleWidth, int visibleHeight);
    std::size_t Bytes() const;  // pixel memory held by composed frames

private:
    struct Key {
        int destWidth = -1, destHeight = -1, visibleWidth = -1, visibleHeight = -1;
        bool mirrored = false;
        bool operator==(const Key&) const = default;
    };
    Key key_;
    std::optional<CellComposer> composer_;
    std::array<std::unique_ptr<ComposedFrame>, kFrameCount> frames_;
};

}  // namespace figure
