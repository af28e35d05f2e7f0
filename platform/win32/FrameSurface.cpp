#include "platform/win32/FrameSurface.h"

#include <algorithm>
#include <cstring>

namespace win32 {

RECT WriteFrame(std::uint32_t* surface, int width, int height, const figure::Bitmap& pixels,
                std::span<const figure::Span> opaque, std::vector<std::uint32_t>& row) {
    RECT changed{width, height, 0, 0};
    row.resize(std::size_t(width));
    auto run = opaque.begin();
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0u);
        for (; run != opaque.end() && run->y <= y; ++run)
            if (run->y == y)
                std::copy(pixels.Row(y) + run->x0, pixels.Row(y) + run->x1, row.begin() + run->x0);
        std::uint32_t* line = surface + std::size_t(y) * std::size_t(width);
        const auto first = std::mismatch(row.begin(), row.end(), line).first;
        if (first == row.end()) continue;
        int last = width;
        while (row[std::size_t(last - 1)] == line[last - 1]) --last;
        const int from = int(first - row.begin());
        std::copy(row.begin() + from, row.begin() + last, line + from);
        changed = {std::min<LONG>(changed.left, from), std::min<LONG>(changed.top, y),
                   std::max<LONG>(changed.right, last), y + 1};
    }
    if (changed.left >= changed.right) return RECT{0, 0, 0, 0};
    return changed;
}

}  // namespace win32
