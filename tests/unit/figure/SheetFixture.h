#pragma once
#include "figure/Sheet.h"

namespace testing_sheet {

// A small 8 x 2 sheet of cellW x cellH cells, all background, with palette
// 0 = black, 1 = (0,0,1), 2 = red, 3 = blue.
inline figure::Sheet BlankSheet(int cellW, int cellH) {
    figure::Sheet s;
    s.width = cellW * 8;
    s.height = cellH * 2;
    s.indices.assign(std::size_t(s.width) * std::size_t(s.height), 0);
    s.palette[0] = figure::Rgb(0, 0, 0);
    s.palette[1] = figure::Rgb(0, 0, 1);
    s.palette[2] = figure::Rgb(200, 30, 40);
    s.palette[3] = figure::Rgb(20, 40, 220);
    return s;
}

inline void Fill(figure::Sheet& s, int x0, int y0, int x1, int y1, std::uint8_t index) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) s.indices[std::size_t(y) * std::size_t(s.width) + std::size_t(x)] = index;
}

}  // namespace testing_sheet
