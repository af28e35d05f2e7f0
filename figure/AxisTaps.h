#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace figure {

// One source pixel under a destination pixel's filter, with its share of it in
// 1/AxisTaps::kFixedOne.
struct Tap {
    int source;
    std::uint16_t weight;
};

// How destination pixels along one axis sample a run of `source` pixels stretched to
// `dest` pixels. Built once per size. `reversed` numbers the destination pixels from the
// far end, which makes a mirrored table exactly the plain one read backwards.
class AxisTaps {
public:
    // Every pixel's weights add up to exactly this, so 255 times a weight sum fits 16 bits.
    static constexpr int kFixedOne = 256;

    AxisTaps(int source, int dest, bool reversed);

    int dest() const { return int(nearest_.size()); }
    // Pixel-centre nearest rule for the mask: floor((2d + 1) * source / (2 * dest)).
    int Nearest(int d) const { return nearest_[std::size_t(d)]; }
    // Smooth sampling: area average when shrinking, linear interpolation when enlarging.
    // Every pixel has MaxTaps() taps of consecutive sources, so loops over them run alike
    // for all pixels; those beyond a pixel's own weigh zero.
    std::span<const Tap> Taps(int d) const { return {taps_.data() + std::size_t(d) * maxTaps_, maxTaps_}; }
    int MaxTaps() const { return int(maxTaps_); }

private:
    std::vector<int> nearest_;
    std::vector<Tap> taps_;
    std::size_t maxTaps_ = 0;
};

}  // namespace figure
