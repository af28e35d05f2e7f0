#include "figure/AxisTaps.h"

#include <algorithm>
#include <cmath>

namespace figure {
namespace {

void AddPlainTaps(int source, int dest, int d, std::vector<Tap>& out) {
    if (dest < source) {
        // Area average: every source pixel weighs by how much of it the destination pixel covers.
        const double lo = double(d) * source / dest;
        const double hi = double(d + 1) * source / dest;
        for (int s = int(std::floor(lo)); s < int(std::ceil(hi)) && s < source; ++s) {
            const double w = std::min(hi, s + 1.0) - std::max(lo, double(s));
            if (w > 1e-9) out.push_back({s, float(w)});
        }
        return;
    }
    // Linear interpolation between the two source pixels around the destination centre.
    const double centre = (d + 0.5) * source / dest - 0.5;
    const int s0 = int(std::floor(centre));
    const double f = centre - s0;
    const int a = std::clamp(s0, 0, source - 1);
    const int b = std::clamp(s0 + 1, 0, source - 1);
    if (a == b) {
        out.push_back({a, 1.0f});
        return;
    }
    if (f < 1.0) out.push_back({a, float(1.0 - f)});
    if (f > 0.0) out.push_back({b, float(f)});
}

}  // namespace

AxisTaps::AxisTaps(int source, int dest, bool reversed) {
    nearest_.resize(std::size_t(dest));
    start_.reserve(std::size_t(dest) + 1);
    for (int i = 0; i < dest; ++i) {
        const int d = reversed ? dest - 1 - i : i;
        nearest_[std::size_t(i)] = int((2 * std::int64_t(d) + 1) * source / (2 * std::int64_t(dest)));
        start_.push_back(std::uint32_t(taps_.size()));
        AddPlainTaps(source, dest, d, taps_);
    }
    start_.push_back(std::uint32_t(taps_.size()));
}

}  // namespace figure
