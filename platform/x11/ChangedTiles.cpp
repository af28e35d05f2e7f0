#include "platform/x11/ChangedTiles.h"

#include <algorithm>

namespace x11 {

std::vector<TileRect> ChangedTiles(const std::uint32_t* from, const std::uint32_t* to, int width, int height, int tile) {
    std::vector<TileRect> rects;
    if (width <= 0 || height <= 0 || tile <= 0) return rects;
    const int columns = (width + tile - 1) / tile;
    std::vector<bool> changed(static_cast<std::size_t>(columns));
    for (int top = 0; top < height; top += tile) {
        const int bottom = std::min(height, top + tile);
        std::fill(changed.begin(), changed.end(), false);
        for (int y = top; y < bottom; ++y) {
            const std::size_t row = std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x)
                if (from[row + std::size_t(x)] != to[row + std::size_t(x)]) changed[std::size_t(x / tile)] = true;
        }
        for (int c = 0; c < columns;) {
            if (!changed[std::size_t(c)]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns && changed[std::size_t(c)]) ++c;
            const int left = first * tile;
            rects.push_back({left, top, std::min(width, c * tile) - left, bottom - top});
        }
    }
    return rects;
}

TileRect ChangedBox(const std::uint32_t* from, const std::uint32_t* to, int width, int height) {
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
        const std::size_t row = std::size_t(y) * std::size_t(width);
        int x = 0;
        while (x < width && from[row + std::size_t(x)] == to[row + std::size_t(x)]) ++x;
        if (x == width) continue;  // the row is the same
        int last = width - 1;
        while (from[row + std::size_t(last)] == to[row + std::size_t(last)]) --last;
        left = std::min(left, x);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (right <= left) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace x11
