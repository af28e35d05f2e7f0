#include "platform/wayland/InputRegion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace wayland {

namespace {

using Runs = std::vector<std::pair<int, int>>;  // [x0, x1) of one surface row, sorted, disjoint

Runs Merged(Runs runs) {
    std::ranges::sort(runs);
    Runs merged;
    for (const auto& [x0, x1] : runs) {
        if (!merged.empty() && x0 <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, x1);
        } else {
            merged.emplace_back(x0, x1);
        }
    }
    return merged;
}

}  // namespace

std::vector<RegionRect> InputRegion(std::span<const figure::Span> opaque, double scale) {
    // Each buffer run, taken to the surface rows and columns it touches.
    std::map<int, Runs> rows;
    for (const figure::Span& s : opaque) {
        if (s.x1 <= s.x0) continue;
        const int y0 = int(std::floor(s.y / scale)), y1 = int(std::ceil((s.y + 1) / scale));
        const int x0 = int(std::floor(s.x0 / scale)), x1 = int(std::ceil(s.x1 / scale));
        for (int y = y0; y < y1; ++y) rows[y].emplace_back(x0, x1);
    }
    // Alike rows one after another make one rectangle per run.
    std::vector<RegionRect> rects;
    Runs open;  // the runs of the rectangles still growing
    std::vector<std::size_t> openRect;
    int lastRow = 0;
    for (auto& [y, runs] : rows) {
        Runs merged = Merged(std::move(runs));
        if (merged == open && y == lastRow + 1 && !open.empty()) {
            for (std::size_t i : openRect) ++rects[i].height;
        } else {
            open = std::move(merged);
            openRect.clear();
            for (const auto& [x0, x1] : open) {
                openRect.push_back(rects.size());
                rects.push_back({x0, y, x1 - x0, 1});
            }
        }
        lastRow = y;
    }
    return rects;
}

}  // namespace wayland
