#pragma once
#include "figure/Rounding.h"

namespace figure {

constexpr int kSheetColumns = 8;
constexpr int kSheetRows = 2;
constexpr int kFrameCount = kSheetColumns * kSheetRows;

struct FrameSize {
    int FrameWidth = 0;
    int FrameHeight = 0;
};

// Cell size of an 8 x 2 sheet, each side rounded to the nearest integer, ties to even.
inline FrameSize CellSize(int sheetWidth, int sheetHeight) {
    return {RoundToEven(sheetWidth / double(kSheetColumns)), RoundToEven(sheetHeight / double(kSheetRows))};
}

// Which cell is drawn next. Cells go in reading order and the loop restarts after 16.
struct FrameCursor {
    int FrameCol = 0;
    int FrameRow = 0;
    int FrameTick = 0;

    void Advance() {
        ++FrameCol;
        ++FrameTick;
        if (FrameTick == kFrameCount) {
            FrameCol = FrameRow = FrameTick = 0;
        } else if (FrameCol == kSheetColumns) {
            FrameCol = 0;
            ++FrameRow;
        }
    }
    int CellIndex() const { return FrameRow * kSheetColumns + FrameCol; }
};

// A rectangle in sheet pixels; Right < Left means the cell is read right to left (mirrored).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Mirrored() const { return Right < Left; }
    bool operator==(const TRect&) const = default;
};

// The source rectangle of the cursor's cell. Mirrored, it starts at the cell's last
// pixel column and has a negative width, so a stretching copy reads it leftwards.
inline TRect CellSourceRect(const FrameCursor& cursor, FrameSize size, bool mirrored) {
    const int top = cursor.FrameRow * size.FrameHeight;
    if (!mirrored) {
        const int left = cursor.FrameCol * size.FrameWidth;
        return {left, top, left + size.FrameWidth, top + size.FrameHeight};
    }
    const int left = (cursor.FrameCol + 1) * size.FrameWidth - 1;
    return {left, top, left - size.FrameWidth, top + size.FrameHeight};
}

}  // namespace figure
