#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/x11/ChangedTiles.h"

namespace x11 {
void PrintTo(const TileRect& r, std::ostream* os) { *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y; }
}  // namespace x11

namespace {

using x11::ChangedBox;
using x11::ChangedTiles;
using x11::TileRect;

struct Case {
    const char* name;
    int width, height, tile;
    std::vector<std::pair<int, int>> changed;  // (x, y) of the pixels that differ
    std::vector<TileRect> expected;
};

TEST(ChangedTiles, CoverTheChangedPixelsOnTheGrid) {
    const std::vector<Case> cases = {
        {"nothing changed", 10, 6, 4, {}, {}},
        {"one pixel: its whole tile", 10, 6, 4, {{5, 1}}, {{4, 0, 4, 4}}},
        {"tiles side by side merge; a gap splits", 16, 4, 4, {{0, 0}, {5, 3}, {13, 2}}, {{0, 0, 8, 4}, {12, 0, 4, 4}}},
        {"the last row and column are cut to the picture", 10, 6, 4, {{9, 5}, {8, 0}}, {{8, 0, 2, 4}, {8, 4, 2, 2}}},
        {"rows of tiles stay apart", 8, 8, 4, {{1, 1}, {1, 5}}, {{0, 0, 4, 4}, {0, 4, 4, 4}}},
        {"tile 1: the runs of changed pixels", 5, 2, 1, {{1, 0}, {2, 0}, {4, 0}, {0, 1}},
         {{1, 0, 2, 1}, {4, 0, 1, 1}, {0, 1, 1, 1}}},
        {"a tile larger than the picture", 3, 2, 8, {{2, 1}}, {{0, 0, 3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> from(std::size_t(c.width * c.height), 0xFF102030u), to = from;
        for (auto [x, y] : c.changed) to[std::size_t(y * c.width + x)] = 0u;
        EXPECT_EQ(ChangedTiles(from.data(), to.data(), c.width, c.height, c.tile), c.expected);
    }
}

struct BoxCase {
    const char* name;
    int width, height;
    std::vector<std::pair<int, int>> changed;
    TileRect expected;
};

TEST(ChangedBox, BoundsTheChangedPixelsExactly) {
    const std::vector<BoxCase> cases = {
        {"nothing changed", 10, 6, {}, {}},
        {"one pixel", 10, 6, {{5, 1}}, {5, 1, 1, 1}},
        {"two pixels of one row, far apart", 10, 6, {{1, 2}, {8, 2}}, {1, 2, 8, 1}},
        {"the rows between two changes are inside", 10, 6, {{3, 0}, {4, 5}}, {3, 0, 2, 6}},
        {"the last column and row", 10, 6, {{9, 5}}, {9, 5, 1, 1}},
        {"opposite corners: all of it", 10, 6, {{0, 0}, {9, 5}}, {0, 0, 10, 6}},
        {"a row's last change left of another row's first", 10, 6, {{7, 1}, {2, 3}, {5, 3}}, {2, 1, 6, 3}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> from(std::size_t(c.width * c.height), 0xFF102030u), to = from;
        for (auto [x, y] : c.changed) to[std::size_t(y * c.width + x)] = 0u;
        EXPECT_EQ(ChangedBox(from.data(), to.data(), c.width, c.height), c.expected);
    }
}

}  // namespace
