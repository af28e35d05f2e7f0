#include "figure/AxisTaps.h"

#include <algorithm>

namespace figure {
namespace {

// std::floor and std::ceil are library calls on the baseline instruction set; these are not.
int Floor(double v) {
    const int i = int(v);
    return i > v ? i - 1 : i;
}
int Ceil(double v) {
    const int i = int(v);
    return i < v ? i + 1 : i;
}

void AddPlainTaps(int source, int dest, int d, std::vector<Tap>& out) {
    if (dest < source) {
        // Area average: every source pixel weighs by how much of it the destination pixel covers.
        const double lo = double(d) * source / dest;
        const double hi = double(d + 1) * source / dest;
        for (int s = Floor(lo); s < Ceil(hi) && s < source; ++s) {
            const double w = std::min(hi, s + 1.0) - std::max(lo, double(s));
            if (w > 1e-9) out.push_back({s, float(w)});
        }
        return;
    }
    // Linear interpolation between the two source pixels around the destination centre.
    const double centre = (d + 0.5) * source / dest - 0.5;
    const int s0 = Floor(centre);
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

// Rounds the weights of one destination pixel to integers summing to exactly kFixedOne:
// each takes its floor, and the units left over go to the largest remainders.
void RoundToFixed(std::span<const Tap> taps, std::uint16_t* out, std::vector<double>& remainders) {
    double total = 0;
    for (const Tap& t : taps) total += t.weight;
    const double scale = AxisTaps::kFixedOne / total;
    remainders.clear();
    int left = AxisTaps::kFixedOne;
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const double exact = taps[k].weight * scale;
        out[k] = std::uint16_t(exact);  // truncation: exact >= 0
        remainders.push_back(exact - out[k]);
        left -= out[k];
    }
    for (; left > 0; --left) {
        const auto largest = std::max_element(remainders.begin(), remainders.end());
        ++out[largest - remainders.begin()];
        *largest = -1.0;  // one unit each
    }
}

}  // namespace

AxisTaps::AxisTaps(int source, int dest, bool reversed) {
    nearest_.resize(std::size_t(dest));
    start_.reserve(std::size_t(dest) + 1);
    taps_.reserve(std::size_t(dest) * std::size_t(source / dest + 2));
    for (int i = 0; i < dest; ++i) {
        const int d = reversed ? dest - 1 - i : i;
        nearest_[std::size_t(i)] = int((2 * std::int64_t(d) + 1) * source / (2 * std::int64_t(dest)));
        start_.push_back(std::uint32_t(taps_.size()));
        AddPlainTaps(source, dest, d, taps_);
        maxTaps_ = std::max(maxTaps_, int(taps_.size() - start_.back()));
    }
    start_.push_back(std::uint32_t(taps_.size()));

    first_.resize(std::size_t(dest));
    fixed_.assign(std::size_t(dest) * std::size_t(maxTaps_), 0);
    std::vector<double> remainders;
    for (int d = 0; d < dest; ++d) {
        first_[std::size_t(d)] = Taps(d).front().source;
        RoundToFixed(Taps(d), fixed_.data() + std::size_t(d) * std::size_t(maxTaps_), remainders);
    }
}

}  // namespace figure
