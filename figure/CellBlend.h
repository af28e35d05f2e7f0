#pragma once
#include <vector>

#include "figure/AxisTaps.h"
#include "figure/Composer.h"

namespace figure {

// An average of near-white figure pixels must not turn into the see-through key.
inline std::uint32_t NotTheKey(std::uint32_t pixel) { return pixel == kWhite ? 0xFFFEFEFEu : pixel; }

// What the smooth passes of CellComposer read: one cell of the sheet and its taps.
struct CellSource {
    const Sheet& sheet;
    const Mask& mask;
    const AxisTaps& columns;
    const AxisTaps& rows;
    int cellLeft, cellTop, cellWidth, cellHeight;
};

// Colours the opaque runs of `picture` with the average of the figure pixels under each
// pixel's filter, in fixed point. Columns first suits enlarging (every cell row is read
// once and stretched); rows first suits shrinking rows (fewer rows are stretched).
void BlendColumnsFirst(const CellSource& cell, const std::vector<Span>& opaque, Bitmap& picture);
void BlendRowsFirst(const CellSource& cell, const std::vector<Span>& opaque, Bitmap& picture);

}  // namespace figure
