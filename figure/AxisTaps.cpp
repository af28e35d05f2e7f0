#include "figure/AxisTaps.h"

#include <algorithm>

namespace figure {
namespace {

struct ExactTap {
    int source;
    int weight;  // in units of the axis: the weights of one destination pixel add up to `total`
    int remainder = 0;
};

// Appends the exact taps of destination pixel d, in integers, so that rounding them
// depends on nothing but the sizes. Returns what their weights add up to.
int AppendExactTaps(int source, int dest, int d, std::vector<ExactTap>& taps) {
    if (dest < source) {
        // Area average: d covers [d * source, (d + 1) * source) and source pixel s covers
        // [s * dest, (s + 1) * dest), in units of 1/dest of a source pixel.
        const int lo = d * source, hi = lo + source;
        for (int s = lo / dest; s * dest < hi; ++s) taps.push_back({s, std::min(hi, (s + 1) * dest) - std::max(lo, s * dest)});
        return source;
    }
    // Linear interpolation around the centre (d + 1/2) * source / dest - 1/2, which is
    // (2d + 1) * source - dest in units of 1/(2 * dest) of a source pixel.
    const int total = 2 * dest, centre = (2 * d + 1) * source - dest;
    const int left = centre < 0 ? -1 : centre / total, past = centre - left * total;
    if (left < 0 || left >= source - 1 || past == 0) {  // past either end, or on a pixel
        taps.push_back({std::clamp(left, 0, source - 1), total});
    } else {
        taps.push_back({left, total - past});
        taps.push_back({left + 1, past});
    }
    return total;
}

// Rounds exact weights adding up to `total` to fixed point adding up to exactly
// kFixedOne: each takes its floor, the units left over go to the largest remainders (the
// first of equal ones first).
void RoundToFixed(std::span<ExactTap> exact, int total, Tap* out) {
    int left = AxisTaps::kFixedOne;
    for (std::size_t k = 0; k < exact.size(); ++k) {
        const int scaled = exact[k].weight * AxisTaps::kFixedOne;
        out[k] = {exact[k].source, std::uint16_t(scaled / total)};
        exact[k].remainder = scaled % total;
        left -= scaled / total;
    }
    for (; left > 0; --left) {
        const auto largest = std::max_element(exact.begin(), exact.end(),
                                              [](const ExactTap& a, const ExactTap& b) { return a.remainder < b.remainder; });
        ++out[largest - exact.begin()].weight;
        largest->remainder = -1;  // one unit each
    }
}

}  // namespace

AxisTaps::AxisTaps(int source, int dest, bool reversed) : nearest_(std::size_t(dest)) {
    std::vector<ExactTap> exact;
    std::vector<std::size_t> start(1, 0);
    std::vector<int> total;
    for (int d = 0; d < dest; ++d) {
        total.push_back(AppendExactTaps(source, dest, d, exact));
        start.push_back(exact.size());
        maxTaps_ = std::max(maxTaps_, start[std::size_t(d) + 1] - start[std::size_t(d)]);
    }
    taps_.resize(std::size_t(dest) * maxTaps_);
    for (int d = 0; d < dest; ++d) {
        const std::span<ExactTap> own(exact.data() + start[std::size_t(d)], exact.data() + start[std::size_t(d) + 1]);
        const std::size_t at = std::size_t(reversed ? dest - 1 - d : d);
        // Padded with weight zero to MaxTaps() consecutive sources inside the row.
        const int first = std::min(own.front().source, source - int(maxTaps_));
        Tap* taps = taps_.data() + at * maxTaps_;
        for (std::size_t k = 0; k < maxTaps_; ++k) taps[k] = {first + int(k), 0};
        RoundToFixed(own, total[std::size_t(d)], taps + (own.front().source - first));
        nearest_[at] = (2 * d + 1) * source / (2 * dest);
    }
}

}  // namespace figure
