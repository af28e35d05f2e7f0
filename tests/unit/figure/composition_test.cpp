#include <gtest/gtest.h>

#include <algorithm>

#include "SheetFixture.h"
#include "figure/Animation.h"
#include "figure/Composer.h"

namespace figure {
namespace {

using testing_sheet::BlankSheet;
using testing_sheet::Fill;

TEST(Mask, CutsExactlyPureBlack) {
    Sheet sheet = BlankSheet(10, 10);
    Fill(sheet, 2, 2, 8, 8, 2);  // figure
    Fill(sheet, 4, 4, 5, 5, 0);  // a black eye inside the figure
    Fill(sheet, 6, 6, 7, 7, 1);  // (0,0,1) is not black
    const Mask mask(sheet);
    EXPECT_TRUE(mask.Cut(0, 0));
    EXPECT_TRUE(mask.Cut(4, 4));
    EXPECT_FALSE(mask.Cut(6, 6));
    EXPECT_FALSE(mask.Cut(2, 2));
    EXPECT_TRUE(mask.Cut(79, 19));  // last pixel, across word boundaries
}

TEST(AxisTaps, NearestRuleUsesPixelCentres) {
    // floor((2d + 1) * S / (2D)); the reversed table is the plain one backwards.
    const AxisTaps plain(158, 40, false), reversed(158, 40, true);
    for (int d = 0; d < 40; ++d) {
        EXPECT_EQ(plain.Nearest(d), (2 * d + 1) * 158 / 80);
        EXPECT_EQ(reversed.Nearest(d), plain.Nearest(39 - d));
    }
    const AxisTaps same(158, 158, false);
    for (int d = 0; d < 158; ++d) {
        ASSERT_EQ(same.Taps(d).size(), 1u);
        EXPECT_EQ(same.Taps(d)[0].source, d);
    }
}

// Every output pixel is white exactly where the mask's nearest source pixel is cut.
void ExpectCutExactlyAtMask(const ComposedFrame& f, const Mask& mask, FrameSize cell, int cellLeft, int cellTop, int w,
                            int h, bool mirrored) {
    const AxisTaps cols(cell.FrameWidth, w, mirrored), rows(cell.FrameHeight, h, false);
    for (int y = 0; y < f.picture.height; ++y)
        for (int x = 0; x < f.picture.width; ++x) {
            const bool cut = mask.Cut(cellLeft + cols.Nearest(x), cellTop + rows.Nearest(y));
            ASSERT_EQ(f.picture.At(x, y) == kWhite, cut) << x << "," << y << " at " << w << "x" << h;
        }
}

TEST(CellComposer, SmoothingNeverBlendsBackgroundIntoTheEdge) {
    // A red block with ragged edges: every opaque output pixel must stay pure red at every
    // scale, since only figure pixels are averaged.
    Sheet sheet = BlankSheet(20, 30);
    Fill(sheet, 3, 4, 17, 26, 2);
    Fill(sheet, 3, 4, 5, 7, 0);
    Fill(sheet, 15, 20, 17, 26, 0);
    const Mask mask(sheet);
    const FrameSize cell{20, 30};
    for (auto [w, h] : {std::pair{40, 60}, {30, 45}, {20, 30}, {10, 15}, {5, 8}, {23, 31}}) {
        for (bool mirrored : {false, true}) {
            const ComposedFrame f = CellComposer(cell, w, h, w, h, mirrored).Compose(sheet, mask, 0, 0);
            ExpectCutExactlyAtMask(f, mask, cell, 0, 0, w, h, mirrored);
            for (std::uint32_t p : f.picture.pixels) ASSERT_TRUE(p == kWhite || p == Rgb(200, 30, 40)) << std::hex << p;
        }
    }
}

TEST(CellComposer, SmoothsBetweenFigureColours) {
    Sheet sheet = BlankSheet(20, 20);
    Fill(sheet, 0, 0, 10, 20, 2);
    Fill(sheet, 10, 0, 20, 20, 3);
    const Mask mask(sheet);
    const ComposedFrame f = CellComposer({20, 20}, 5, 5, 5, 5, false).Compose(sheet, mask, 0, 0);
    const std::uint32_t middle = f.picture.At(2, 2);  // covers both halves
    EXPECT_EQ(Red(middle), (200u + 20u) / 2);
    EXPECT_EQ(Blue(middle), (40u + 220u) / 2);
}

TEST(CellComposer, AFigureTooThinForItsTapsKeepsTheNearestColour) {
    // Shrunk to one pixel, each of 600 columns weighs less than 1/256 and most round to
    // nothing, among them the one figure column: its colour, not black, must show.
    Sheet sheet = BlankSheet(600, 2);
    Fill(sheet, 300, 0, 301, 2, 3);
    const Mask mask(sheet);
    const ComposedFrame f = CellComposer({600, 2}, 1, 1, 1, 1, false).Compose(sheet, mask, 0, 0);
    EXPECT_EQ(f.picture.At(0, 0), Rgb(20, 40, 220));
}

TEST(CellComposer, ComposesOnlyTheVisiblePart) {
    Sheet sheet = BlankSheet(20, 30);
    Fill(sheet, 0, 0, 20, 30, 2);
    const Mask mask(sheet);
    const ComposedFrame f = CellComposer({20, 30}, 60, 90, 40, 60, false).Compose(sheet, mask, 0, 0);
    EXPECT_EQ(f.picture.width, 40);
    EXPECT_EQ(f.picture.height, 60);
}

TEST(OpaqueSpans, ListsRunsOfNonWhitePerRow) {
    Bitmap b(6, 2, kWhite);
    b.Row(0)[1] = b.Row(0)[2] = kBlack;
    b.Row(0)[5] = Rgb(1, 2, 3);
    b.Row(1)[0] = kBlack;
    EXPECT_EQ(OpaqueSpans(b), (std::vector<Span>{{0, 1, 3}, {0, 5, 6}, {1, 0, 1}}));
}

TEST(Animation, MirrorTakesEffectAtTheNextTickWithoutResettingTheCursor) {
    Sheet sheet = BlankSheet(10, 10);
    for (int c = 0; c < 16; ++c) Fill(sheet, (c % 8) * 10 + 1, (c / 8) * 10 + 1, (c % 8) * 10 + 2 + c % 5, (c / 8) * 10 + 9, 2);
    Animation anim(sheet);
    anim.DeriveFrameSize();
    anim.BuildMask();
    for (int i = 0; i < 5; ++i) anim.DrawNextFrame(false, 10, 10);
    const ComposedFrame& mirrored = anim.DrawNextFrame(true, 10, 10);
    EXPECT_EQ(anim.SourceRect(), (TRect{59, 0, 49, 10}));  // cell (5, 0), read leftwards
    EXPECT_EQ(anim.Cursor().FrameTick, 6);
    EXPECT_EQ(mirrored.picture.At(9 - 1, 5), Rgb(200, 30, 40));  // column 1 of the cell, reflected
    EXPECT_EQ(mirrored.picture.At(0, 5), kWhite);
}

}  // namespace
}  // namespace figure
