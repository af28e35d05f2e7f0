#include "figure/CellBlend.h"

#include <algorithm>
#include <array>

// Figure pixels weigh 1 and background pixels 0, so dividing the weighted colour sums by
// the weight sum averages figure pixels only: no background blends into the edge. All
// sums are integers below 2^24 (255 * 256 * 256), exact even in float, so a mirrored
// frame, which adds the same terms, is exactly the plain one reversed.
namespace figure {
namespace {

// A pixel in four 16-bit lanes: red, green, blue and its figure weight. Pure black, what
// the mask cuts, packs to zero (no colour, no weight), so no pixel needs a mask test. One
// 64-bit multiply scales all four lanes; weights summing to kFixedOne cannot overflow them.
using Packed = std::uint64_t;
enum Channel { kRed, kGreen, kBlue, kWeight, kChannels };

std::array<Packed, 256> FigureTable(const Sheet& sheet) {
    std::array<Packed, 256> table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t p = sheet.palette[i];
        table[i] = p == kBlack ? 0 : Packed(Red(p)) | Packed(Green(p)) << 16 | Packed(Blue(p)) << 32 | Packed(1) << 48;
    }
    return table;
}

struct ColumnRange {
    int x0 = 0, x1 = 0;  // empty when x0 >= x1
    void Cover(int from, int to) {
        x0 = x0 < x1 ? std::min(x0, from) : from;
        x1 = std::max(x1, to);
    }
};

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

// Stretches a row of packed pixels to destination columns `range`: four 16-bit sums per
// pixel, channel after channel.
void StretchRow(const Packed* row, const AxisTaps& columns, ColumnRange range, std::uint16_t* out) {
    const int taps = columns.MaxTaps();
    for (int dx = range.x0; dx < range.x1; ++dx) {
        const Tap* tap = columns.Taps(dx).data();
        const Packed* source = row + tap->source;
        Packed sum = 0;
        for (int k = 0; k < taps; ++k) sum += source[k] * tap[k].weight;
        for (int c = 0; c < kChannels; ++c) out[kChannels * std::size_t(dx) + std::size_t(c)] = std::uint16_t(sum >> (16 * c));
    }
}

// Cell rows stretched to the destination's width, kept in a ring: destination rows walk
// down the cell, so with as many slots as a pixel has row taps, every row is stretched
// once, and only over the columns someone reads.
class StretchedRows {
public:
    StretchedRows(const CellSource& cell, std::vector<ColumnRange> needed, int width)
        : cell_(cell), table_(FigureTable(cell.sheet)), needed_(std::move(needed)), rowSize_(kChannels * std::size_t(width)),
          rowOfSlot_(std::size_t(cell.rows.MaxTaps()), -1), data_(rowOfSlot_.size() * rowSize_),
          packed_(std::size_t(cell.cellWidth)) {}

    const std::uint16_t* Row(int row) {
        const std::size_t slot = std::size_t(row) % rowOfSlot_.size();
        std::uint16_t* data = data_.data() + slot * rowSize_;
        if (rowOfSlot_[slot] != row) Stretch(row, data);
        rowOfSlot_[slot] = row;
        return data;
    }

private:
    void Stretch(int row, std::uint16_t* out) {
        const ColumnRange range = needed_[std::size_t(row)];  // never empty: the asking row needs it
        // The sources under the range: taps start further right the further right a pixel
        // is, or further left when mirrored.
        const int a = cell_.columns.Taps(range.x0).front().source, b = cell_.columns.Taps(range.x1 - 1).front().source;
        const std::uint8_t* indices =
            cell_.sheet.indices.data() + std::size_t(cell_.cellTop + row) * std::size_t(cell_.sheet.width) + std::size_t(cell_.cellLeft);
        for (int s = std::min(a, b); s < std::max(a, b) + cell_.columns.MaxTaps(); ++s) packed_[std::size_t(s)] = table_[indices[s]];
        StretchRow(packed_.data(), cell_.columns, range, out);
    }

    const CellSource& cell_;
    std::array<Packed, 256> table_;
    std::vector<ColumnRange> needed_;
    std::size_t rowSize_;
    std::vector<int> rowOfSlot_;
    std::vector<std::uint16_t> data_;
    std::vector<Packed> packed_;  // the cell row being stretched
};

// Adds up the stretched rows under destination pixels [x0, x1), weighted by their taps,
// two rows per pass. The channels of a pixel lie side by side in rows and sums alike, so
// the sums need no channel.
void BlendRows(const std::uint16_t* const* rows, std::span<const Tap> taps, int x0, int x1, float* sums) {
    const std::size_t count = taps.size();
    const int from = kChannels * x0, to = kChannels * x1;
    for (std::size_t k = 0; k < count; k += 2) {
        const std::size_t next = std::min(k + 1, count - 1);
        const std::uint16_t *a = rows[k], *b = rows[next];
        const float wa = taps[k].weight, wb = next > k ? taps[next].weight : 0.0f;
        if (k == 0) {
            for (int i = from; i < to; ++i) sums[i] = float(a[i]) * wa + float(b[i]) * wb;
        } else {
            for (int i = from; i < to; ++i) sums[i] += float(a[i]) * wa + float(b[i]) * wb;
        }
    }
}

// Divides the colour sums of pixels [x0, x1) by their weight sums. Returns false if some
// pixel had no figure pixel under its filter.
bool AverageRun(const float* sums, int x0, int x1, std::uint32_t* out) {
    int noFigure = 0;
    for (int x = x0; x < x1; ++x) {
        const float* sum = sums + kChannels * x;
        noFigure |= sum[kWeight] == 0.0f;
        const float inverse = 1.0f / (sum[kWeight] + float(sum[kWeight] == 0.0f));  // no branch
        out[x] = NotTheKey(0xFF000000u | std::uint32_t(int(sum[kRed] * inverse + 0.5f)) << 16 |
                           std::uint32_t(int(sum[kGreen] * inverse + 0.5f)) << 8 |
                           std::uint32_t(int(sum[kBlue] * inverse + 0.5f)));
    }
    return noFigure == 0;
}

}  // namespace

void BlendFigurePixels(const CellSource& cell, const std::vector<Span>& opaque, Bitmap& picture) {
    std::vector<ColumnRange> needed(std::size_t(cell.cellHeight));
    ForEachRow(opaque, [&](int dy, std::size_t begin, std::size_t end) {
        for (const Tap& tap : cell.rows.Taps(dy)) needed[std::size_t(tap.source)].Cover(opaque[begin].x0, opaque[end - 1].x1);
    });
    StretchedRows stretched(cell, std::move(needed), picture.width);
    std::vector<float> sums(kChannels * std::size_t(picture.width));
    std::vector<const std::uint16_t*> rows(std::size_t(cell.rows.MaxTaps()));

    ForEachRow(opaque, [&](int dy, std::size_t begin, std::size_t end) {
        const auto taps = cell.rows.Taps(dy);
        for (std::size_t k = 0; k < taps.size(); ++k) rows[k] = stretched.Row(taps[k].source);
        std::uint32_t* out = picture.Row(dy);
        for (std::size_t i = begin; i < end; ++i) {
            const int from = opaque[i].x0, to = opaque[i].x1;
            BlendRows(rows.data(), taps, from, to, sums.data());
            if (AverageRun(sums.data(), from, to, out)) continue;
            // Only a window a few pixels small can round every figure tap to nothing: the
            // nearest pixel, a figure one, then gives the colour.
            for (int x = from; x < to; ++x)
                if (sums[kChannels * std::size_t(x) + kWeight] == 0.0f)
                    out[x] = NotTheKey(cell.sheet.At(cell.cellLeft + cell.columns.Nearest(x), cell.cellTop + cell.rows.Nearest(dy)));
        }
    });
}

}  // namespace figure
