#include <gtest/gtest.h>

#include <algorithm>

#include "EmbeddedAssets.h"
#include "figure/Animation.h"

namespace figure {
namespace {

std::uint32_t Le32(std::span<const unsigned char> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Le16(std::span<const unsigned char> b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

const Sheet& Shipped() {
    static const Sheet sheet = DecodeSheetBmp(assets::SpriteSheet());
    return sheet;
}

TEST(ShippedSheet, IsAnUncompressedBottomUp8BitPaletteBmp) {
    const auto b = assets::SpriteSheet();
    ASSERT_GT(b.size(), 1078u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 14), 40u);           // BITMAPINFOHEADER
    EXPECT_EQ(Le32(b, 18), 1264u);         // width
    EXPECT_EQ(Le32(b, 22), 748u);          // positive height: rows bottom-up
    EXPECT_EQ(Le16(b, 28), 8u);            // bits per pixel
    EXPECT_EQ(Le32(b, 30), 0u);            // BI_RGB
    EXPECT_TRUE(Le32(b, 46) == 0 || Le32(b, 46) == 256);
    EXPECT_EQ(b.size(), Le32(b, 10) + 1264u * 748u);
    const FrameSize size = CellSize(Shipped().width, Shipped().height);
    EXPECT_EQ(size.FrameWidth, 158);
    EXPECT_EQ(size.FrameHeight, 374);
}

TEST(ShippedSheet, BackgroundIsBlackAndTheFigureHasNoWhite) {
    const Sheet& s = Shipped();
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const int cx = x % 158, cy = y % 374;
            const std::uint32_t p = s.At(x, y);
            ASSERT_NE(p, kWhite) << x << "," << y;
            if (cx < 6 || cx >= 152 || cy < 6 || cy >= 368) {
                ASSERT_EQ(p, kBlack) << "margin " << x << "," << y;
            }
            if (cx >= 70 && cx <= 88 && cy >= 190 && cy <= 230) {
                ASSERT_NE(p, kBlack) << "body " << x << "," << y;
            }
        }
    }
}

TEST(ShippedClick, IsStereo44100Hz16BitPcmOf11296Bytes) {
    const auto b = assets::ClickSound();
    ASSERT_EQ(b.size(), 44u + 11296u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(Le16(b, 20), 1u);       // PCM
    EXPECT_EQ(Le16(b, 22), 2u);       // channels
    EXPECT_EQ(Le32(b, 24), 44100u);   // sample rate
    EXPECT_EQ(Le32(b, 28), 176400u);  // byte rate
    EXPECT_EQ(Le16(b, 32), 4u);       // block align
    EXPECT_EQ(Le16(b, 34), 16u);      // bits
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(Le32(b, 40), 11296u);
}

struct MenuSize {
    int w, h;
};
constexpr MenuSize kMenuSizes[] = {{316, 748}, {237, 561}, {158, 374}, {79, 187}, {40, 94}};

class ShippedComposition : public ::testing::TestWithParam<MenuSize> {};

TEST_P(ShippedComposition, MirroredIsPlainReversedAndBackgroundIsWhiteExactlyAtTheMask) {
    const auto [w, h] = GetParam();
    const Sheet& s = Shipped();
    const Mask mask(s);
    const FrameSize cell{158, 374};
    for (int index : {0, 5, 15}) {
        const int left = (index % 8) * 158, top = (index / 8) * 374;
        const ComposedFrame plain = CellComposer(cell, w, h, 316, 748, false).Compose(s, mask, left, top);
        const ComposedFrame mirrored = CellComposer(cell, w, h, 316, 748, true).Compose(s, mask, left, top);
        ASSERT_EQ(plain.picture.width, w);
        ASSERT_EQ(plain.picture.height, h);
        const AxisTaps cols(158, w, false), rows(374, h, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(mirrored.picture.At(w - 1 - x, y), plain.picture.At(x, y)) << x << "," << y;
                const bool cut = mask.Cut(left + cols.Nearest(x), top + rows.Nearest(y));
                ASSERT_EQ(plain.picture.At(x, y) == kWhite, cut) << x << "," << y;
                if (w == 158) {
                    ASSERT_EQ(plain.picture.At(x, y), cut ? kWhite : s.At(left + x, top + y));
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(MenuScales, ShippedComposition, ::testing::ValuesIn(kMenuSizes),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

Animation ShippedAnimation() {
    Animation anim(Shipped());
    anim.DeriveFrameSize();
    anim.BuildMask();
    return anim;
}

TEST(ShippedAnimation, MirroredAt200PercentFillsTheWholeWindow) {
    Animation anim = ShippedAnimation();
    const ComposedFrame& f = anim.DrawNextFrame(true, 316, 748);
    ASSERT_EQ(f.picture.width, 316);
    ASSERT_EQ(f.picture.height, 748);
    // The body is figure in every cell; at 200% it lies at twice its cell position, reflected.
    EXPECT_NE(f.picture.At(315 - 2 * 79, 2 * 210), kWhite);
}

TEST(ShippedAnimation, ShrinkingRedrawsOnlyTheTopLeftOfTheBackBuffer) {
    Animation anim = ShippedAnimation();
    anim.DrawNextFrame(false, 316, 748);
    const Bitmap before = anim.Buf1();
    const ComposedFrame& small = anim.DrawNextFrame(false, 40, 94);
    const Bitmap& after = anim.Buf1();
    ASSERT_EQ(after.width, 316);
    ASSERT_EQ(after.height, 748);
    for (int y = 0; y < 748; ++y) {
        for (int x = 0; x < 316; ++x) {
            const std::uint32_t want = (x < 40 && y < 94) ? small.picture.At(x, y) : before.At(x, y);
            ASSERT_EQ(after.At(x, y), want) << x << "," << y;
        }
    }
}

TEST(ShippedAnimation, TheBackBufferKeepsWhatEverySizeLeftInItEvenWhenNotReadBetween) {
    Animation anim = ShippedAnimation();
    const Bitmap at200 = anim.DrawNextFrame(false, 316, 748).picture;
    const Bitmap at100 = anim.DrawNextFrame(false, 158, 374).picture;
    anim.DrawNextFrame(true, 158, 374);  // mirroring drops the plain frames from the cache
    const Bitmap mirrored = anim.DrawNextFrame(true, 158, 374).picture;
    const Bitmap at25 = anim.DrawNextFrame(true, 40, 94).picture;
    const Bitmap& buffer = anim.Buf1();
    EXPECT_EQ(buffer.At(20, 50), at25.At(20, 50));
    EXPECT_EQ(buffer.At(100, 200), mirrored.At(100, 200));
    EXPECT_NE(mirrored.At(100, 200), at100.At(100, 200)) << "a point that tells the frames apart";
    EXPECT_EQ(buffer.At(300, 700), at200.At(300, 700));
    EXPECT_EQ(buffer.At(200, 420), at200.At(200, 420));
}

TEST(ShippedAnimation, ComposesEachCellOnceAndDropsTheCacheOnAChange) {
    Animation anim = ShippedAnimation();
    const ComposedFrame* first = &anim.DrawNextFrame(false, 158, 374);
    for (int i = 1; i < 16; ++i) anim.DrawNextFrame(false, 158, 374);
    EXPECT_LE(anim.Cache().Bytes(), 4u << 20) << "16 frames at 100%";
    EXPECT_EQ(&anim.DrawNextFrame(false, 158, 374), first) << "tick 17 reuses the frame of tick 1";

    const std::size_t at100 = anim.Cache().Bytes();
    anim.DrawNextFrame(true, 158, 374);
    EXPECT_LT(anim.Cache().Bytes(), at100) << "mirroring drops the plain frames";

    for (int i = 0; i < 16; ++i) anim.DrawNextFrame(false, 316, 748);
    EXPECT_LE(anim.Cache().Bytes(), 15u << 20) << "16 frames at 200%";
}

}  // namespace
}  // namespace figure
