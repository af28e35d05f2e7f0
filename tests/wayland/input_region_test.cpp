#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/wayland/InputRegion.h"

using figure::Span;
using wayland::InputRegion;
using wayland::RegionRect;

namespace {

std::set<std::pair<int, int>> Covered(const std::vector<RegionRect>& rects) {
    std::set<std::pair<int, int>> pixels;
    for (const RegionRect& r : rects)
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) pixels.insert({x, y});
    return pixels;
}

// The surface pixels that overlap at least one opaque buffer pixel at this scale: surface
// pixel p covers buffer pixels [p * scale, (p + 1) * scale).
std::set<std::pair<int, int>> Expected(const std::vector<Span>& spans, double scale) {
    const auto overlaps = [scale](int p, int bufferPixel) { return p * scale < bufferPixel + 1 && bufferPixel < (p + 1) * scale; };
    std::set<std::pair<int, int>> pixels;
    for (const Span& s : spans)
        for (int x = s.x0; x < s.x1; ++x)
            for (int px = 0; px < 20; ++px)
                for (int py = 0; py < 20; ++py)
                    if (overlaps(px, x) && overlaps(py, s.y)) pixels.insert({px, py});
    return pixels;
}

}  // namespace

TEST(InputRegion, JoinsAlikeRowsIntoOneRectangle) {
    const std::vector<Span> body = {{0, 2, 5}, {1, 2, 5}, {2, 2, 5}, {2, 7, 9}, {3, 2, 5}, {3, 7, 9}};
    EXPECT_EQ(InputRegion(body, 1), (std::vector<RegionRect>{{2, 0, 3, 2}, {2, 2, 3, 2}, {7, 2, 2, 2}}));
    // A row without runs between two alike rows ends the rectangle.
    const std::vector<Span> gap = {{0, 1, 3}, {2, 1, 3}};
    EXPECT_EQ(InputRegion(gap, 1), (std::vector<RegionRect>{{1, 0, 2, 1}, {1, 2, 2, 1}}));
}

// Every surface pixel with an opaque buffer pixel in it takes clicks, and no other: a pixel
// beside the figure lets the click through, at every scale.
TEST(InputRegion, CoversExactlyTheSurfacePixelsOfTheOpaqueRuns) {
    const std::vector<std::vector<Span>> frames = {
        {{0, 0, 1}},
        {{3, 4, 9}, {4, 4, 9}, {5, 3, 10}, {6, 5, 6}, {6, 8, 12}, {9, 0, 2}},
        {{1, 1, 3}, {1, 5, 6}, {2, 2, 7}, {3, 2, 7}, {4, 2, 7}, {7, 3, 4}},
    };
    for (double scale : {1.0, 2.0, 1.5, 1.25}) {
        for (const auto& spans : frames) {
            EXPECT_EQ(Covered(InputRegion(spans, scale)), Expected(spans, scale)) << "scale " << scale;
        }
    }
}
