#include "figure/CellBlend.h"

#include <algorithm>
#include <array>
#include <cassert>

// Figure pixels weigh 1 and background pixels 0, so dividing the weighted colour sums by
// the weight sums averages figure pixels only: no background blends into the edge. All
// sums are integers below 2^24 (255 * 256 * 256): exact even in float, so no order of
// adding changes them and a mirrored frame is exactly the plain one reversed.
namespace figure {
namespace {

// A premultiplied pixel in four 16-bit lanes: red, green, blue and its figure weight (1
// for a figure pixel, 0 for cut background, whose colour is then zero too). One 64-bit
// multiply scales all four lanes; weights summing to 256 cannot overflow them.
using Packed = std::uint64_t;
enum Channel { kRed, kGreen, kBlue, kWeight, kChannels };

struct ColumnRange {
    int x0 = 0, x1 = 0;  // empty when x0 >= x1
    void Cover(int from, int to) {
        if (Empty()) {
            x0 = from;
            x1 = to;
        } else {
            x0 = std::min(x0, from);
            x1 = std::max(x1, to);
        }
    }
    bool Empty() const { return x0 >= x1; }
};

// The source pixels destination pixels [x0, x1) read. First() is monotonic (falling
// when mirrored), so the ends of the range bound them.
ColumnRange SourcesOf(const AxisTaps& taps, int x0, int x1) {
    const int a = taps.First(x0), b = taps.First(x1 - 1);
    return {std::min(a, b), std::max(a + int(taps.Taps(x0).size()), b + int(taps.Taps(x1 - 1).size()))};
}

// Calls row(dy, begin, end) for each destination row's runs opaque[begin, end).
template <class Row>
void ForEachRow(const std::vector<Span>& opaque, Row row) {
    for (std::size_t i = 0; i < opaque.size();) {
        std::size_t end = i + 1;
        while (end < opaque.size() && opaque[end].y == opaque[i].y) ++end;
        row(opaque[i].y, i, end);
        i = end;
    }
}

// Turns cell rows into packed premultiplied pixels.
class Expander {
public:
    explicit Expander(const CellSource& cell) : cell_(cell) {
        for (std::size_t i = 0; i < palette_.size(); ++i) {
            const std::uint32_t p = cell.sheet.palette[i];
            palette_[i] = Packed(Red(p)) | Packed(Green(p)) << 16 | Packed(Blue(p)) << 32 | Packed(1) << 48;
        }
    }

    // store(s, packed) for cell columns [range.x0, range.x1) of cell row `row`.
    template <class Store>
    void Row(int row, ColumnRange range, Store store) const {
        const int y = cell_.cellTop + row;
        const std::uint8_t* indices =
            cell_.sheet.indices.data() + std::size_t(y) * std::size_t(cell_.sheet.width) + std::size_t(cell_.cellLeft);
        for (int s = range.x0; s < range.x1; s += 64) {
            const std::uint64_t cut = cell_.mask.CutBits(cell_.cellLeft + s, y);
            const int end = std::min(range.x1, s + 64);
            if (cut == 0) {  // all figure, as inside the body
                for (int x = s; x < end; ++x) store(x, palette_[indices[x]]);
            } else if (cut == ~std::uint64_t(0)) {  // all background
                for (int x = s; x < end; ++x) store(x, Packed(0));
            } else {
                std::uint64_t bits = cut;
                for (int x = s; x < end; ++x, bits >>= 1)  // all ones for a figure pixel, zero for a cut one
                    store(x, palette_[indices[x]] & ((bits & 1u) - 1u));
            }
        }
    }

private:
    const CellSource& cell_;
    std::array<Packed, 256> palette_;
};

// Rows that are still read, in a ring: destination rows walk down the cell, so with as
// many slots as a destination row has taps, each row is made once and dropped after its
// last reader.
template <class T>
class RowRing {
public:
    RowRing(int slots, std::size_t rowSize) : slots_(slots), rowSize_(rowSize), data_(std::size_t(slots) * rowSize) {}
    T* Row(int row) { return data_.data() + std::size_t(row % slots_) * rowSize_; }

    // Makes every row up to `last` not made yet, skipping rows nobody reads.
    template <class Make>
    void FillTo(int first, int last, const std::vector<ColumnRange>& needed, Make make) {
        assert(first + slots_ > last && first + slots_ >= next_);  // no row still read gets overwritten
        (void)first;
        for (; next_ <= last; ++next_)
            if (!needed[std::size_t(next_)].Empty()) make(next_, needed[std::size_t(next_)], Row(next_));
    }

private:
    int slots_;
    std::size_t rowSize_;
    std::vector<T> data_;
    int next_ = 0;
};

std::uint32_t Average(float r, float g, float b, float weight) {
    const float inv = 1.0f / weight;
    return 0xFF000000u | std::uint32_t(int(r * inv + 0.5f)) << 16 | std::uint32_t(int(g * inv + 0.5f)) << 8 |
           std::uint32_t(int(b * inv + 0.5f));
}

// No figure pixel under the filter (impossible while the nearest rule's own pixel is among
// the taps, kept for safety): take the nearest one.
std::uint32_t NearestColour(const CellSource& cell, int dx, int dy) {
    return cell.sheet.At(cell.cellLeft + cell.columns.Nearest(dx), cell.cellTop + cell.rows.Nearest(dy));
}

// ---- Columns first: stretch each cell row into 16-bit planes, then blend rows in float.

// Stretches one expanded row: kTaps source pixels per destination pixel (0: the axis's).
template <int kTaps>
void StretchRow(const Packed* expanded, const AxisTaps& columns, ColumnRange range, std::uint16_t* row, std::size_t plane) {
    const int taps = kTaps ? kTaps : columns.MaxTaps();
    for (int dx = range.x0; dx < range.x1; ++dx) {
        const Packed* source = expanded + columns.First(dx);
        const std::uint16_t* weights = columns.FixedWeights(dx).data();
        Packed sum = 0;
        for (int k = 0; k < taps; ++k) sum += source[k] * weights[k];  // padding taps weigh zero
        row[kRed * plane + std::size_t(dx)] = std::uint16_t(sum);
        row[kGreen * plane + std::size_t(dx)] = std::uint16_t(sum >> 16);
        row[kBlue * plane + std::size_t(dx)] = std::uint16_t(sum >> 32);
        row[kWeight * plane + std::size_t(dx)] = std::uint16_t(sum >> 48);
    }
}

void StretchRowAnyTaps(const Packed* expanded, const AxisTaps& columns, ColumnRange range, std::uint16_t* row,
                       std::size_t plane) {
    switch (columns.MaxTaps()) {
        case 1: return StretchRow<1>(expanded, columns, range, row, plane);
        case 2: return StretchRow<2>(expanded, columns, range, row, plane);
        case 3: return StretchRow<3>(expanded, columns, range, row, plane);
        case 4: return StretchRow<4>(expanded, columns, range, row, plane);
        case 5: return StretchRow<5>(expanded, columns, range, row, plane);
        case 6: return StretchRow<6>(expanded, columns, range, row, plane);
        default: return StretchRow<0>(expanded, columns, range, row, plane);
    }
}

// The stretched rows under one destination row and their weights.
struct RowBlend {
    int count = 0;
    const std::uint16_t* const* rows = nullptr;
    const float* weights = nullptr;
    std::size_t plane = 0;
};

// Blends the stretched rows (kTaps of them; 0: blend.count) and averages; vectorises.
// Returns false if some pixel had no figure pixel under its filter.
template <int kTaps>
bool BlendAndAverage(const RowBlend& blend, int x0, int x1, std::uint32_t* out) {
    const int taps = kTaps ? kTaps : blend.count;
    int empty = 0;
    for (int x = x0; x < x1; ++x) {
        float r = 0, g = 0, b = 0, weight = 0;
        for (int k = 0; k < taps; ++k) {
            const std::uint16_t* row = blend.rows[k] + x;
            const float f = blend.weights[k];
            r += float(row[kRed * blend.plane]) * f;
            g += float(row[kGreen * blend.plane]) * f;
            b += float(row[kBlue * blend.plane]) * f;
            weight += float(row[kWeight * blend.plane]) * f;
        }
        empty |= weight == 0.0f;
        const std::uint32_t pixel = Average(r, g, b, weight + float(weight == 0.0f));  // no branch: vectorises
        out[x] = NotTheKey(pixel);
    }
    return empty == 0;
}

bool BlendAndAverageAnyTaps(const RowBlend& blend, int x0, int x1, std::uint32_t* out) {
    switch (blend.count) {
        case 1: return BlendAndAverage<1>(blend, x0, x1, out);
        case 2: return BlendAndAverage<2>(blend, x0, x1, out);
        case 3: return BlendAndAverage<3>(blend, x0, x1, out);
        case 4: return BlendAndAverage<4>(blend, x0, x1, out);
        case 5: return BlendAndAverage<5>(blend, x0, x1, out);
        case 6: return BlendAndAverage<6>(blend, x0, x1, out);
        default: return BlendAndAverage<0>(blend, x0, x1, out);
    }
}

bool HasFigureWeight(const RowBlend& blend, int x) {
    for (int k = 0; k < blend.count; ++k)
        if (blend.rows[k][kWeight * blend.plane + std::size_t(x)] != 0 && blend.weights[k] != 0.0f) return true;
    return false;
}

// ---- Rows first: blend cell rows straight from their palette indices in 16-bit lanes,
// then stretch in 32-bit lanes.

// The packed premultiplied pixel of every palette index. Pure black, exactly what the
// mask cuts, packs to zero (no colour, no figure weight), so no pixel needs a mask test.
std::array<Packed, 256> FigureTable(const Sheet& sheet) {
    std::array<Packed, 256> table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t p = sheet.palette[i];
        table[i] = p == kBlack ? 0 : Packed(Red(p)) | Packed(Green(p)) << 16 | Packed(Blue(p)) << 32 | Packed(1) << 48;
    }
    return table;
}

// Blends cell columns [x0, x1) of kRows index rows (0: count); no lane overflows since
// the weights sum to 256.
template <int kRows>
void BlendIndexRows(const std::uint8_t* const* rows, const std::uint16_t* weights, int count, const Packed* table,
                    ColumnRange range, Packed* out) {
    const int n = kRows ? kRows : count;
    for (int x = range.x0; x < range.x1; ++x) {
        Packed sum = 0;
        for (int k = 0; k < n; ++k) sum += table[rows[k][x]] * weights[k];
        out[x] = sum;
    }
}

void BlendIndexRowsAnyCount(const std::uint8_t* const* rows, const std::uint16_t* weights, int count,
                            const Packed* table, ColumnRange range, Packed* out) {
    switch (count) {
        case 1: return BlendIndexRows<1>(rows, weights, count, table, range, out);
        case 2: return BlendIndexRows<2>(rows, weights, count, table, range, out);
        case 3: return BlendIndexRows<3>(rows, weights, count, table, range, out);
        case 4: return BlendIndexRows<4>(rows, weights, count, table, range, out);
        case 5: return BlendIndexRows<5>(rows, weights, count, table, range, out);
        case 6: return BlendIndexRows<6>(rows, weights, count, table, range, out);
        default: return BlendIndexRows<0>(rows, weights, count, table, range, out);
    }
}

// The colour and figure-weight sums of destination pixels, one plane each: the average
// of a whole run is then taken at once, which vectorises.
struct RunSums {
    explicit RunSums(int width) : planes(kChannels * std::size_t(width)), plane(std::size_t(width)) {}
    std::int32_t* Channel(Channel c) { return planes.data() + std::size_t(c) * plane; }

    std::vector<std::int32_t> planes;
    std::size_t plane;
};

// Averages the sums of destination pixels [x0, x1). Returns false if some pixel had no
// figure pixel under its filter.
bool AverageRun(RunSums& sums, int x0, int x1, std::uint32_t* out) {
    const std::int32_t *red = sums.Channel(kRed), *green = sums.Channel(kGreen), *blue = sums.Channel(kBlue),
                       *weight = sums.Channel(kWeight);
    int empty = 0;
    for (int x = x0; x < x1; ++x) {
        const float w = float(weight[x]);
        empty |= w == 0.0f;
        out[x] = NotTheKey(Average(float(red[x]), float(green[x]), float(blue[x]), w + float(w == 0.0f)));
    }
    return empty == 0;
}

// Stretches one blended row to the sums of destination pixels [x0, x1) with kTaps source
// pixels each (0: the axis's), splitting the four 16-bit lanes into two pairs of 32-bit
// lanes (red and blue, green and weight) for headroom.
template <int kTaps>
void StretchBlended(const AxisTaps& columns, const Packed* blended, int x0, int x1, RunSums& sums) {
    constexpr Packed kLowLanes = 0x0000FFFF0000FFFFull;
    const int taps = kTaps ? kTaps : columns.MaxTaps();
    std::int32_t *red = sums.Channel(kRed), *green = sums.Channel(kGreen), *blue = sums.Channel(kBlue),
                 *weight = sums.Channel(kWeight);
    for (int dx = x0; dx < x1; ++dx) {
        const Packed* source = blended + columns.First(dx);
        const std::uint16_t* weights = columns.FixedWeights(dx).data();
        Packed redBlue = 0, greenWeight = 0;
        for (int k = 0; k < taps; ++k) {  // padding taps weigh zero
            redBlue += (source[k] & kLowLanes) * weights[k];
            greenWeight += ((source[k] >> 16) & kLowLanes) * weights[k];
        }
        red[dx] = std::int32_t(std::uint32_t(redBlue));
        blue[dx] = std::int32_t(redBlue >> 32);
        green[dx] = std::int32_t(std::uint32_t(greenWeight));
        weight[dx] = std::int32_t(greenWeight >> 32);
    }
}

void StretchBlendedAnyTaps(const AxisTaps& columns, const Packed* blended, int x0, int x1, RunSums& sums) {
    switch (columns.MaxTaps()) {
        case 1: return StretchBlended<1>(columns, blended, x0, x1, sums);
        case 2: return StretchBlended<2>(columns, blended, x0, x1, sums);
        case 3: return StretchBlended<3>(columns, blended, x0, x1, sums);
        case 4: return StretchBlended<4>(columns, blended, x0, x1, sums);
        case 5: return StretchBlended<5>(columns, blended, x0, x1, sums);
        case 6: return StretchBlended<6>(columns, blended, x0, x1, sums);
        default: return StretchBlended<0>(columns, blended, x0, x1, sums);
    }
}

void StretchAndAverage(const CellSource& cell, const Packed* blended, int dy, int x0, int x1, RunSums& sums,
                       std::uint32_t* out) {
    StretchBlendedAnyTaps(cell.columns, blended, x0, x1, sums);
    if (AverageRun(sums, x0, x1, out)) return;
    const std::int32_t* weight = sums.Channel(kWeight);
    for (int dx = x0; dx < x1; ++dx)
        if (weight[dx] == 0) out[dx] = NotTheKey(NearestColour(cell, dx, dy));
}

}  // namespace

void BlendColumnsFirst(const CellSource& cell, const std::vector<Span>& opaque, Bitmap& picture) {
    const AxisTaps& rows = cell.rows;
    // Which destination columns of each cell row some opaque pixel reads.
    std::vector<ColumnRange> needed(std::size_t(cell.cellHeight));
    ForEachRow(opaque, [&](int dy, std::size_t begin, std::size_t end) {
        for (std::size_t k = 0; k < rows.Taps(dy).size(); ++k)
            needed[std::size_t(rows.First(dy)) + k].Cover(opaque[begin].x0, opaque[end - 1].x1);
    });

    const Expander expander(cell);
    std::vector<Packed> expanded(std::size_t(cell.cellWidth + cell.columns.MaxTaps()));
    const std::size_t plane = std::size_t(picture.width);
    RowRing<std::uint16_t> stretched(rows.MaxTaps(), kChannels * plane);
    const auto stretch = [&](int row, ColumnRange range, std::uint16_t* out) {
        expander.Row(row, SourcesOf(cell.columns, range.x0, range.x1), [&](int s, Packed p) { expanded[std::size_t(s)] = p; });
        StretchRowAnyTaps(expanded.data(), cell.columns, range, out, plane);
    };

    std::vector<const std::uint16_t*> blendRows(std::size_t(rows.MaxTaps()));
    std::vector<float> weights(blendRows.size());
    ForEachRow(opaque, [&](int dy, std::size_t begin, std::size_t end) {
        const RowBlend blend{int(rows.Taps(dy).size()), blendRows.data(), weights.data(), plane};
        stretched.FillTo(rows.First(dy), rows.First(dy) + blend.count - 1, needed, stretch);
        for (int k = 0; k < blend.count; ++k) {
            blendRows[std::size_t(k)] = stretched.Row(rows.First(dy) + k);
            weights[std::size_t(k)] = rows.FixedWeights(dy)[std::size_t(k)];
        }
        std::uint32_t* out = picture.Row(dy);
        for (std::size_t i = begin; i < end; ++i) {
            const Span& span = opaque[i];
            if (BlendAndAverageAnyTaps(blend, span.x0, span.x1, out)) continue;
            for (int x = span.x0; x < span.x1; ++x)
                if (!HasFigureWeight(blend, x)) out[x] = NotTheKey(NearestColour(cell, x, dy));
        }
    });
}

void BlendRowsFirst(const CellSource& cell, const std::vector<Span>& opaque, Bitmap& picture) {
    const AxisTaps& rows = cell.rows;
    const std::array<Packed, 256> table = FigureTable(cell.sheet);
    // Room for the zero-weight padding taps to read past the cell; what they read is
    // multiplied by zero, so it need not be this row's.
    std::vector<Packed> blended(std::size_t(cell.cellWidth + cell.columns.MaxTaps()));
    std::vector<const std::uint8_t*> indexRows(std::size_t(rows.MaxTaps()));
    RunSums sums(picture.width);
    ForEachRow(opaque, [&](int dy, std::size_t begin, std::size_t end) {
        const int count = int(rows.Taps(dy).size());
        for (int k = 0; k < count; ++k) {
            const int y = cell.cellTop + rows.First(dy) + k;
            indexRows[std::size_t(k)] =
                cell.sheet.indices.data() + std::size_t(y) * std::size_t(cell.sheet.width) + std::size_t(cell.cellLeft);
        }
        std::uint32_t* out = picture.Row(dy);
        for (std::size_t i = begin; i < end; ++i) {
            const ColumnRange sources = SourcesOf(cell.columns, opaque[i].x0, opaque[i].x1);
            BlendIndexRowsAnyCount(indexRows.data(), rows.FixedWeights(dy).data(), count, table.data(), sources,
                                   blended.data());
            StretchAndAverage(cell, blended.data(), dy, opaque[i].x0, opaque[i].x1, sums, out);
        }
    });
}

}  // namespace figure
