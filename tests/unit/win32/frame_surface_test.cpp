// Writing frames into the window's surface: what ends up there, and the rectangle that
// changed, which is all that is handed to the window system.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/FrameSurface.h"

namespace {

constexpr int kWidth = 6, kHeight = 4;

// A frame drawn as rows of characters: '.' see-through, a letter an opaque pixel of that colour.
struct Frame {
    figure::Bitmap pixels{kWidth, kHeight, figure::kWhite};
    std::vector<figure::Span> opaque;

    explicit Frame(const std::vector<std::string>& rows) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (rows[y][x] == '.') continue;
                pixels.Row(y)[x] = figure::Rgb(0, 0, unsigned(rows[y][x]));
                if (!opaque.empty() && opaque.back().y == y && opaque.back().x1 == x)
                    ++opaque.back().x1;
                else
                    opaque.push_back({y, x, x + 1});
            }
    }
};

std::vector<std::string> Picture(const std::vector<std::uint32_t>& surface) {
    std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (const std::uint32_t p = surface[std::size_t(y * kWidth + x)]) rows[y][x] = char(p & 0xFF);
    return rows;
}

TEST(FrameSurface, KeepsTheLatestFrameAndReportsOnlyWhatChanged) {
    struct Step {
        std::vector<std::string> frame;
        RECT changed;  // left, top, right, bottom
    } steps[] = {
        {{"......", ".ab...", ".abc..", "......"}, {1, 1, 4, 3}},  // onto an empty surface: the figure's box
        {{"......", ".ab...", ".abc..", "......"}, {0, 0, 0, 0}},  // the same frame: nothing
        {{"......", ".ab...", ".abd..", "......"}, {3, 2, 4, 3}},  // one pixel of another colour
        {{"......", "..ab..", ".abd..", "......"}, {1, 1, 4, 2}},  // a run moved: its old and new place
        {{"a.....", "..ab..", ".abd..", ".....z"}, {0, 0, 6, 4}},  // far corners
        {{"......", "......", "......", "......"}, {0, 0, 6, 4}},  // all see-through again
    };
    std::vector<std::uint32_t> surface(kWidth * kHeight, 0u), row;
    for (const Step& step : steps) {
        const Frame frame(step.frame);
        const RECT changed = win32::WriteFrame(surface.data(), kWidth, kHeight, frame.pixels, frame.opaque, row);
        EXPECT_EQ(Picture(surface), step.frame);
        EXPECT_EQ((std::vector<LONG>{changed.left, changed.top, changed.right, changed.bottom}),
                  (std::vector<LONG>{step.changed.left, step.changed.top, step.changed.right, step.changed.bottom}))
            << step.frame[0] << "/" << step.frame[1] << "/" << step.frame[2] << "/" << step.frame[3];
    }
}

}  // namespace
