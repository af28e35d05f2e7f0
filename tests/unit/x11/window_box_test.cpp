#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/x11/WindowBox.h"

namespace {

using x11::ToWindowBox;
using x11::WindowBox;

TEST(WindowBox, OnlyWindowSizesReachTheServer) {
    struct Case {
        long x, y, width, height;
        std::optional<WindowBox> expected;
    };
    const std::vector<Case> cases = {
        {600, 300, 316, 748, WindowBox{600, 300, 316, 748}},
        {-79, -200, 158, 374, WindowBox{-79, -200, 158, 374}},  // partly off the screen
        {0, 0, 1, 1, WindowBox{0, 0, 1, 1}},
        {0, 0, 32767, 32767, WindowBox{0, 0, 32767, 32767}},
        {0, 0, -2, -2, std::nullopt},  // would wrap into 65534 x 65534
        {0, 0, 316, -2, std::nullopt},
        {0, 0, 0, 374, std::nullopt},
        {0, 0, 65534, 374, std::nullopt},
        {0, 0, 32768, 374, std::nullopt},
        {40000, -40000, 158, 374, WindowBox{32767, -32768, 158, 374}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        EXPECT_EQ(ToWindowBox(c.x, c.y, c.width, c.height), c.expected);
    }
}

}  // namespace
