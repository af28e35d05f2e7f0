#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace figure {

struct Tap {
    int source;
    float weight;
};

// How destination pixels along one axis sample a run of `source` pixels stretched to
// `dest` pixels. Built once per size. `reversed` reads the run from its far end, which
// makes a mirrored table exactly the plain one read backwards.
class AxisTaps {
public:
    AxisTaps(int source, int dest, bool reversed);

    int dest() const { return int(nearest_.size()); }
    // Pixel-centre nearest rule for the mask: floor((2d + 1) * source / (2 * dest)).
    int Nearest(int d) const { return nearest_[std::size_t(d)]; }
    // Smooth sampling: area average when shrinking, linear interpolation when enlarging.
    std::span<const Tap> Taps(int d) const {
        return {taps_.data() + start_[std::size_t(d)], taps_.data() + start_[std::size_t(d) + 1]};
    }

    // The same taps in fixed point for the integer composer, MaxTaps() per destination
    // pixel: weights of the consecutive sources from First(d), in the order of Taps(d),
    // zero past them, summing to exactly kFixedOne so that no sum can overflow.
    static constexpr int kFixedOne = 256;
    int MaxTaps() const { return maxTaps_; }
    int First(int d) const { return first_[std::size_t(d)]; }
    std::span<const std::uint16_t> FixedWeights(int d) const {
        return {fixed_.data() + std::size_t(d) * std::size_t(maxTaps_), std::size_t(maxTaps_)};
    }

private:
    std::vector<int> nearest_;
    std::vector<std::uint32_t> start_;
    std::vector<Tap> taps_;
    int maxTaps_ = 0;
    std::vector<int> first_;
    std::vector<std::uint16_t> fixed_;
};

}  // namespace figure
