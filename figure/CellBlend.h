#pragma once
#include <vector>

#include "figure/AxisTaps.h"
#include "figure/Composer.h"

namespace figure {

// An average of near-white figure pixels must not turn into the see-through key.
inline std::uint32_t NotTheKey(std::uint32_t pixel) { return pixel == kWhite ? 0xFFFEFEFEu : pixel; }

// What the smooth pass reads: one cell of the sheet and the taps of both axes.
struct CellSource {
    const Sheet& sheet;
    const AxisTaps& columns;
    const AxisTaps& rows;
    int cellLeft, cellTop, cellWidth, cellHeight;
};

// Colours the opaque runs of `picture` with the average of the figure pixels under each
// pixel's filter: columns first (each cell row a destination row reads is stretched
// once), then rows.
void BlendFigurePixels(const CellSource& cell, const std::vector<Span>& opaque, Bitmap& picture);

}  // namespace figure
