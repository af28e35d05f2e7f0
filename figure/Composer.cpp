#include "figure/Composer.h"

#include <algorithm>

namespace figure {
namespace {

struct Premultiplied {
    float r = 0, g = 0, b = 0, a = 0;
};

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
      columns_(cell.FrameWidth, destWidth, mirrored), rows_(cell.FrameHeight, destHeight, false) {}

ComposedFrame CellComposer::Compose(const Sheet& sheet, const Mask& mask, int cellLeft, int cellTop) const {
    const int cw = cell_.FrameWidth, ch = cell_.FrameHeight;
    const int vw = visibleWidth_, vh = visibleHeight_;

    // Figure pixels carry weight 1, background pixels weight 0: averaging these
    // premultiplied values and dividing by the weight averages over figure pixels only.
    // The weights of both axes multiply, so the average is done one axis at a time.
    std::vector<Premultiplied> cellPixels(std::size_t(cw) * std::size_t(ch));
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            if (mask.Cut(cellLeft + x, cellTop + y)) continue;
            const std::uint32_t p = sheet.At(cellLeft + x, cellTop + y);
            cellPixels[std::size_t(y) * std::size_t(cw) + std::size_t(x)] = {float(Red(p)), float(Green(p)), float(Blue(p)), 1.0f};
        }

    std::vector<Premultiplied> rowsStretched(std::size_t(ch) * std::size_t(vw));
    for (int y = 0; y < ch; ++y) {
        const Premultiplied* src = cellPixels.data() + std::size_t(y) * std::size_t(cw);
        Premultiplied* dst = rowsStretched.data() + std::size_t(y) * std::size_t(vw);
        for (int dx = 0; dx < vw; ++dx) {
            Premultiplied sum;
            for (const Tap& t : columns_.Taps(dx)) {
                const Premultiplied& s = src[t.source];
                sum.r += s.r * t.weight;
                sum.g += s.g * t.weight;
                sum.b += s.b * t.weight;
                sum.a += s.a * t.weight;
            }
            dst[dx] = sum;
        }
    }

    ComposedFrame frame;
    frame.picture = Bitmap(vw, vh, kWhite);
    std::vector<Premultiplied> line(static_cast<std::size_t>(vw));
    for (int dy = 0; dy < vh; ++dy) {
        std::fill(line.begin(), line.end(), Premultiplied{});
        for (const Tap& t : rows_.Taps(dy)) {
            const Premultiplied* src = rowsStretched.data() + std::size_t(t.source) * std::size_t(vw);
            for (int dx = 0; dx < vw; ++dx) {
                line[std::size_t(dx)].r += src[dx].r * t.weight;
                line[std::size_t(dx)].g += src[dx].g * t.weight;
                line[std::size_t(dx)].b += src[dx].b * t.weight;
                line[std::size_t(dx)].a += src[dx].a * t.weight;
            }
        }
        const int maskY = cellTop + rows_.Nearest(dy);
        std::uint32_t* out = frame.picture.Row(dy);
        for (int dx = 0; dx < vw; ++dx) {
            const int maskX = cellLeft + columns_.Nearest(dx);
            if (mask.Cut(maskX, maskY)) continue;  // stays white: see-through
            const Premultiplied& s = line[std::size_t(dx)];
            std::uint32_t pixel;
            if (s.a > 1e-6f) {
                const float inv = 1.0f / s.a;
                pixel = Rgb(unsigned(std::min(255.0f, s.r * inv + 0.5f)), unsigned(std::min(255.0f, s.g * inv + 0.5f)),
                            unsigned(std::min(255.0f, s.b * inv + 0.5f)));
            } else {
                pixel = sheet.At(maskX, maskY);  // no figure pixel under the filter: take the nearest one
            }
            // An average of near-white figure pixels must not turn into the see-through key.
            out[dx] = pixel == kWhite ? Rgb(254, 254, 254) : pixel;
        }
    }
    frame.opaque = OpaqueSpans(frame.picture);
    return frame;
}

}  // namespace figure
