#include "figure/Composer.h"

#include "figure/CellBlend.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <utility>

namespace figure {
namespace {

// Calls run(x0, x1) for every run of set bits among the first `width` bits.
template <class Run>
void ForEachRun(const std::uint64_t* bits, int width, Run run) {
    const int words = (width + 63) / 64;
    const auto word = [&](int w) {
        const int valid = width - 64 * w;
        return valid >= 64 ? bits[w] : bits[w] & ((std::uint64_t(1) << valid) - 1);
    };
    int w = 0;
    std::uint64_t pending = words > 0 ? word(0) : 0;  // bits of word w not yet in a run
    while (true) {
        while (pending == 0) {
            if (++w >= words) return;
            pending = word(w);
        }
        const int start = w * 64 + std::countr_zero(pending);
        std::uint64_t clear = ~word(w) & (~std::uint64_t(0) << (start & 63));
        while (clear == 0) {
            if (++w >= words) {
                run(start, width);
                return;
            }
            clear = ~word(w);
        }
        const int end = std::min(width, w * 64 + std::countr_zero(clear));
        run(start, end);
        pending = word(w) & (~std::uint64_t(0) << (end & 63));
    }
}

}  // namespace

std::vector<Span> OpaqueSpans(const Bitmap& picture) {
    std::vector<Span> spans;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* row = picture.Row(y);
        for (int x = 0; x < picture.width;) {
            if (row[x] == kWhite) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < picture.width && row[x] != kWhite) ++x;
            spans.push_back({y, start, x});
        }
    }
    return spans;
}

CellComposer::CellComposer(FrameSize cell, int destWidth, int destHeight, int visibleWidth, int visibleHeight,
                           bool mirrored)
    : cell_(cell), visibleWidth_(std::min(visibleWidth, destWidth)), visibleHeight_(std::min(visibleHeight, destHeight)),
      mirrored_(mirrored), columns_(cell.FrameWidth, destWidth, mirrored), rows_(cell.FrameHeight, destHeight, false),
      runStart_(std::size_t(cell.FrameWidth) + 1, 0) {
    for (int d = 0; d < destWidth; ++d) ++runStart_[std::size_t(columns_.Nearest(d)) + 1];
    for (std::size_t s = 1; s < runStart_.size(); ++s) runStart_[s] += runStart_[s - 1];
}

// The opaque runs of the destination: a pixel is see-through exactly where the mask's
// nearest source pixel is cut. The nearest rule is monotonic, so every run of figure
// pixels in a cell row maps to one run of destination pixels, found without visiting them.
std::vector<Span> CellComposer::OpaqueRuns(const Mask& mask, int cellLeft, int cellTop) const {
    const int cw = cell_.FrameWidth, dw = columns_.dest();
    std::vector<Span> spans;
    std::vector<std::uint64_t> figure(std::size_t(cw + 63) / 64);
    std::vector<std::pair<int, int>> cellRuns;
    int previousMaskY = -1;
    std::size_t previousBegin = 0, previousEnd = 0;
    for (int dy = 0; dy < visibleHeight_; ++dy) {
        const int maskY = cellTop + rows_.Nearest(dy);
        const std::size_t begin = spans.size();
        if (maskY == previousMaskY) {  // the row above read the same mask row
            for (std::size_t i = previousBegin; i < previousEnd; ++i) spans.push_back({dy, spans[i].x0, spans[i].x1});
        } else {
            for (std::size_t w = 0; w < figure.size(); ++w) figure[w] = ~mask.CutBits(cellLeft + 64 * int(w), maskY);
            cellRuns.clear();
            ForEachRun(figure.data(), cw, [&](int a, int b) { cellRuns.emplace_back(a, b); });
            if (mirrored_) std::reverse(cellRuns.begin(), cellRuns.end());
            for (auto [a, b] : cellRuns) {
                int x0 = runStart_[std::size_t(a)], x1 = runStart_[std::size_t(b)];
                if (mirrored_) std::tie(x0, x1) = std::pair(dw - x1, dw - x0);
                x1 = std::min(x1, visibleWidth_);
                if (x0 >= x1) continue;
                // Shrinking can skip the cut pixels between two runs: then they join.
                if (spans.size() > begin && spans.back().x1 == x0) {
                    spans.back().x1 = x1;
                } else {
                    spans.push_back({dy, x0, x1});
                }
            }
        }
        previousMaskY = maskY;
        previousBegin = begin;
        previousEnd = spans.size();
    }
    return spans;
}

ComposedFrame CellComposer::Compose(const Sheet& sheet, const Mask& mask, int cellLeft, int cellTop) const {
    ComposedFrame frame;
    frame.picture = Bitmap(visibleWidth_, visibleHeight_, kWhite);
    // Every opaque pixel gets a colour that is not the key, so these runs are also the
    // non-white runs of the finished picture.
    frame.opaque = OpaqueRuns(mask, cellLeft, cellTop);

    if (columns_.dest() == cell_.FrameWidth && rows_.dest() == cell_.FrameHeight) {
        // Same size: every pixel is its own nearest source, so only the mask applies. Four
        // times faster than smoothing with one tap per pixel.
        for (const Span& span : frame.opaque) {
            const std::uint8_t* indices =
                sheet.indices.data() + std::size_t(cellTop + span.y) * std::size_t(sheet.width) + std::size_t(cellLeft);
            std::uint32_t* out = frame.picture.Row(span.y);
            for (int x = span.x0; x < span.x1; ++x) out[x] = NotTheKey(sheet.palette[indices[columns_.Nearest(x)]]);
        }
        return frame;
    }
    BlendFigurePixels({sheet, columns_, rows_, cellLeft, cellTop, cell_.FrameWidth, cell_.FrameHeight}, frame.opaque, frame.picture);
    return frame;
}

}  // namespace figure
