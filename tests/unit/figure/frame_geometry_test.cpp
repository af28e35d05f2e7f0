#include <gtest/gtest.h>

#include "figure/FrameGeometry.h"

namespace figure {
namespace {

TEST(FrameCursor, ShowsCellsInReadingOrderAndLoopsAfterSixteen) {
    struct Case { int tick, col, row; } cases[] = {{1, 0, 0}, {2, 1, 0}, {8, 7, 0}, {9, 0, 1}, {16, 7, 1}, {17, 0, 0}, {33, 0, 0}};
    for (const auto& c : cases) {
        FrameCursor cursor;
        for (int i = 1; i < c.tick; ++i) cursor.Advance();  // the cursor before the n-th tick's draw
        EXPECT_EQ(cursor.FrameCol, c.col) << "tick " << c.tick;
        EXPECT_EQ(cursor.FrameRow, c.row) << "tick " << c.tick;
        EXPECT_EQ(cursor.FrameTick, (c.tick - 1) % 16) << "tick " << c.tick;
    }
}

TEST(CellSize, RoundsHalvesToEven) {
    struct Case { int sheetW, sheetH, w, h; } cases[] = {
        {1264, 748, 158, 374}, {1260, 748, 158, 374}, {1252, 748, 156, 374}, {1268, 749, 158, 374}, {1276, 751, 160, 376}};
    for (const auto& c : cases) {
        const FrameSize s = CellSize(c.sheetW, c.sheetH);
        EXPECT_EQ(s.FrameWidth, c.w) << c.sheetW;
        EXPECT_EQ(s.FrameHeight, c.h) << c.sheetH;
    }
}

TEST(RoundToEven, TiesGoToTheEvenNeighbour) {
    struct Case { double in; int out; } cases[] = {{39.5, 40}, {93.5, 94}, {52.5, 52}, {0.5, 0}, {1.5, 2}, {-0.5, 0},
                                                    {-1.5, -2}, {94.683, 95}, {15.8, 16}, {14.22, 14}, {-2.6, -3}};
    for (const auto& c : cases) EXPECT_EQ(RoundToEven(c.in), c.out) << c.in;
}

TEST(CellSourceRect, PlainAndMirroredForTheShippedCellSize) {
    const FrameSize size{158, 374};
    struct Case { int col, row; bool mirrored; TRect rect; } cases[] = {
        {0, 0, false, {0, 0, 158, 374}},
        {0, 0, true, {157, 0, -1, 374}},
        {7, 1, false, {1106, 374, 1264, 748}},
        {7, 1, true, {1263, 374, 1105, 748}},
        {3, 1, true, {631, 374, 473, 748}},
    };
    for (const auto& c : cases) {
        FrameCursor cursor;
        cursor.FrameCol = c.col;
        cursor.FrameRow = c.row;
        EXPECT_EQ(CellSourceRect(cursor, size, c.mirrored), c.rect) << c.col << "," << c.row << " mirrored " << c.mirrored;
    }
}

}  // namespace
}  // namespace figure
