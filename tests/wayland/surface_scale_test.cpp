#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "figure/Rounding.h"
#include "platform/wayland/SurfaceScale.h"

using wayland::SurfaceScale;

namespace {

// The form composes the figure at device size: its size at 100 % times the pixel ratio,
// rounded to even. The surface's logical size must come back to the size the figure has on
// an unscaled output, so that it looks as large there, and the compositor's device size of
// that logical size must be the buffer's within a pixel, so that it is drawn one to one.
TEST(SurfaceScale, FractionalScalesKeepTheFigureAsLargeAsUnscaledAndSharp) {
    struct Case {
        std::uint32_t scale120;
        double ratio;
    };
    const Case cases[] = {{150, 1.25}, {180, 1.5}, {210, 1.75}};
    const int logicalSizes[] = {158, 374, 316, 748, 79, 187};  // the figure at 100 %, 200 % and 50 %
    for (const Case& c : cases) {
        const SurfaceScale scale = SurfaceScale::Preferred(c.scale120);
        EXPECT_EQ(scale.mode, SurfaceScale::Mode::Viewport);
        EXPECT_DOUBLE_EQ(scale.ratio, c.ratio);
        EXPECT_EQ(scale.BufferScale(), 1) << c.ratio;
        for (const int logical : logicalSizes) {
            const int device = figure::RoundToEven(logical * c.ratio);
            EXPECT_EQ(scale.Logical(device), logical) << c.ratio << " " << device;
            EXPECT_LE(std::abs(scale.Logical(device) * c.ratio - device), 1.0) << c.ratio << " " << logical;
        }
    }
}

TEST(SurfaceScale, IntegerScalesStayOnTheBufferScale) {
    EXPECT_EQ(SurfaceScale::Integer(2), (SurfaceScale{SurfaceScale::Mode::BufferScale, 2.0}));
    EXPECT_EQ(SurfaceScale::Integer(2).BufferScale(), 2);
    EXPECT_EQ(SurfaceScale::Integer(0).BufferScale(), 1);  // an output that never said
    EXPECT_EQ(SurfaceScale::Integer(2).Logical(316), 158);
    // A preferred scale of 120ths that is whole still goes through the viewport at buffer scale 1.
    EXPECT_EQ(SurfaceScale::Preferred(240).BufferScale(), 1);
    EXPECT_EQ(SurfaceScale::Preferred(0).ratio, 1.0);
}

// Margins and pointer positions: device positions of the output and back, negative ones too
// (an enlarged figure may hang off the top-left corner).
TEST(SurfaceScale, PositionsRoundTripThroughLogicalPixels) {
    const SurfaceScale scale = SurfaceScale::Preferred(180);
    EXPECT_EQ(scale.Logical(600), 400);
    EXPECT_EQ(scale.Device(400), 600);
    EXPECT_EQ(scale.Logical(-75), -50);
    EXPECT_EQ(scale.Device(10.5), 16);  // 15.75
    EXPECT_EQ(scale.Device(-50), -75);
}

}  // namespace
