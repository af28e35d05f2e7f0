#pragma once
#include <cstdint>
#include <vector>

namespace x11 {

struct TileRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const TileRect&) const = default;
};

// Where two pictures of `width` x `height` pixels differ, as squares of `tile` pixels on a grid
// from the top-left corner, those side by side in a row of the grid merged into one rectangle,
// and the last row and column cut to the picture. Far fewer rectangles than the runs of changed
// pixels (the X server handles each one apart) for somewhat more area; copying the unchanged
// pixels inside them again does no harm.
std::vector<TileRect> ChangedTiles(const std::uint32_t* from, const std::uint32_t* to, int width, int height, int tile);

// The bounding box of the pixels in which two pictures differ; 0 x 0 at the origin when none do.
// A compositor repaints the bounding box of each copy into a window whatever the copy's clip,
// so under one a frame is best copied as this one box: a single rectangle for the X server.
TileRect ChangedBox(const std::uint32_t* from, const std::uint32_t* to, int width, int height);

}  // namespace x11
