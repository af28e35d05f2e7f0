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

private:
    std::vector<int> nearest_;
    std::vector<std::uint32_t> start_;
    std::vector<Tap> taps_;
};

}  // namespace figure
