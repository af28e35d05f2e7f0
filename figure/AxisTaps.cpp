#include "figure/AxisTaps.h"

#include <algorithm>

namespace figure {
namespace {

// floor((start + d * step) / divisor) and its remainder for d = 0, 1, 2, ...: one
// division up front instead of one per destination pixel.
class SteppedQuotient {
public:
    SteppedQuotient(std::int64_t start, std::int64_t step, std::int64_t divisor)
        : divisor_(divisor), stepQuotient_(step / divisor), stepRemainder_(step % divisor),
          quotient_(start / divisor), remainder_(start % divisor) {
        if (remainder_ < 0) --quotient_, remainder_ += divisor;
    }
    std::int64_t Quotient() const { return quotient_; }
    std::int64_t Remainder() const { return remainder_; }
    void Next() {
        quotient_ += stepQuotient_;
        remainder_ += stepRemainder_;
        if (remainder_ >= divisor_) ++quotient_, remainder_ -= divisor_;
    }

private:
    std::int64_t divisor_, stepQuotient_, stepRemainder_, quotient_, remainder_;
};

// A tap's weight in exact integer units of the axis; `remainder` is scratch for rounding.
struct ExactTap {
    int source;
    int weight;
    int remainder;
};

// Calls visit(d, taps, count) for d = 0, 1, ... with the exact taps of each destination
// pixel: integers throughout, so rounding them to fixed point depends on nothing but the
// sizes. Shrinking averages areas in units of 1/dest of a source pixel; enlarging
// interpolates around the centre in units of 1/(2 * dest). Without kTaps only the counts
// are wanted, and shrinking does not make the taps.
class ExactAxis {
public:
    ExactAxis(int source, int dest) : source_(source), dest_(dest) {}

    int UnitsPerSourcePixel() const { return dest_ < source_ ? dest_ : 2 * dest_; }
    // What the weights of every destination pixel add up to.
    int Total() const { return dest_ < source_ ? source_ : 2 * dest_; }

    template <bool kTaps, class Visit>
    void ForEach(std::vector<ExactTap>& scratch, Visit visit) const {
        if (dest_ < source_) {
            // d covers [d * source, (d + 1) * source), source pixel s covers [s * dest, (s + 1) * dest).
            scratch.resize(std::size_t(source_ / dest_ + 2));
            SteppedQuotient edge(0, source_, dest_);  // the source pixel holding d's left edge
            for (int d = 0; d < dest_; ++d) {
                const auto first = edge.Quotient();
                edge.Next();
                const int count = int(edge.Quotient() - first) + (edge.Remainder() != 0);
                if constexpr (kTaps) {
                    const std::int64_t lo = std::int64_t(d) * source_, hi = lo + source_;
                    for (int k = 0; k < count; ++k) {
                        const auto s = first + k;
                        scratch[std::size_t(k)] = {int(s), int(std::min(hi, (s + 1) * dest_) - std::max(lo, s * dest_)), 0};
                    }
                }
                visit(d, scratch.data(), count);
            }
            return;
        }
        // The centre (d + 1/2) * source / dest - 1/2 is (2d + 1) * source - dest units.
        scratch.resize(2);
        SteppedQuotient centre(std::int64_t(source_) - dest_, 2 * std::int64_t(source_), Total());
        for (int d = 0; d < dest_; ++d, centre.Next()) {
            const int left = int(centre.Quotient()), past = int(centre.Remainder());
            if (left < 0 || left >= source_ - 1 || past == 0) {  // past either end, or on a pixel
                scratch[0] = {std::clamp(left, 0, source_ - 1), Total(), 0};
                visit(d, scratch.data(), 1);
            } else {
                scratch[0] = {left, Total() - past, 0};
                scratch[1] = {left + 1, past, 0};
                visit(d, scratch.data(), 2);
            }
        }
    }

private:
    int source_, dest_;
};

// Rounds the exact weights of one destination pixel, which add up to `total`, to integers
// adding up to exactly kFixedOne: each takes its floor, and the units left over (fewer
// than the taps) go to the largest remainders, the first of equal ones first. A plain
// search per unit beats sorting at the few taps a pixel has.
void RoundToFixed(ExactTap* taps, int count, int total, std::uint16_t* out) {
    const double inverse = 1.0 / total;
    int left = AxisTaps::kFixedOne;
    for (int k = 0; k < count; ++k) {
        const int scaled = taps[k].weight * AxisTaps::kFixedOne;
        int fixed = int(scaled * inverse), remainder = scaled - fixed * total;  // cheaper than a division
        if (remainder < 0) --fixed, remainder += total;
        if (remainder >= total) ++fixed, remainder -= total;
        out[k] = std::uint16_t(fixed);
        taps[k].remainder = remainder;
        left -= fixed;
    }
    for (; left > 0; --left) {
        int largest = 0;
        for (int k = 1; k < count; ++k)
            if (taps[k].remainder > taps[largest].remainder) largest = k;
        ++out[largest];
        taps[largest].remainder = -1;  // one unit each
    }
}

}  // namespace

AxisTaps::AxisTaps(int source, int dest, bool reversed) {
    const ExactAxis axis(source, dest);
    const auto at = [&](int d) { return std::size_t(reversed ? dest - 1 - d : d); };
    std::vector<ExactTap> scratch;

    start_.assign(std::size_t(dest) + 1, 0);
    axis.ForEach<false>(scratch, [&](int d, const ExactTap*, int count) {
        start_[at(d) + 1] = std::uint32_t(count);
        maxTaps_ = std::max(maxTaps_, count);
    });
    for (std::size_t i = 1; i < start_.size(); ++i) start_[i] += start_[i - 1];

    taps_.resize(start_.back());
    first_.resize(std::size_t(dest));
    fixed_.assign(std::size_t(dest) * std::size_t(maxTaps_), 0);
    const double perUnit = 1.0 / axis.UnitsPerSourcePixel();  // in source pixels
    axis.ForEach<true>(scratch, [&](int d, ExactTap* taps, int count) {
        const std::size_t i = at(d);
        for (int k = 0; k < count; ++k) taps_[start_[i] + std::size_t(k)] = {taps[k].source, float(taps[k].weight * perUnit)};
        first_[i] = taps[0].source;
        RoundToFixed(taps, count, axis.Total(), fixed_.data() + i * std::size_t(maxTaps_));
    });

    nearest_.resize(std::size_t(dest));
    SteppedQuotient nearest(source, 2 * std::int64_t(source), 2 * std::int64_t(dest));
    for (int d = 0; d < dest; ++d, nearest.Next()) nearest_[at(d)] = int(nearest.Quotient());
}

}  // namespace figure
