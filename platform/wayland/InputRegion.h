#pragma once
#include <span>
#include <vector>

#include "figure/Composer.h"

namespace wayland {

// A rectangle of the input region, in surface pixels.
struct RegionRect {
    int x, y, width, height;
    bool operator==(const RegionRect&) const = default;
};

// The input region of a frame from its opaque runs (in buffer pixels): every surface pixel
// that holds any opaque buffer pixel, and no other. Rows whose runs are alike are joined
// into one rectangle each, so a frame costs a few hundred rectangles, not one per run.
// `scale` is buffer pixels per surface pixel (1, 2, or a fraction such as 1.5).
std::vector<RegionRect> InputRegion(std::span<const figure::Span> opaque, double scale);

}  // namespace wayland
