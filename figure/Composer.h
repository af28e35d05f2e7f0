#pragma once
#include <vector>

#include "figure/AxisTaps.h"
#include "figure/Bitmap.h"
#include "figure/FrameGeometry.h"
#include "figure/Mask.h"
#include "figure/Sheet.h"

namespace figure {

// A run of opaque (not pure white) pixels in one row: [x0, x1).
struct Span {
    int y, x0, x1;
    bool operator==(const Span&) const = default;
};

struct ComposedFrame {
    Bitmap picture;           // the visible part of the frame, background pure white
    std::vector<Span> opaque;  // where the picture is not white, row by row
};

std::vector<Span> OpaqueSpans(const Bitmap& picture);

// Stretches one cell to a destination size: the picture smoothly, averaging figure pixels
// only (so no dark fringe of background blends into the edge), then the mask by the
// nearest rule, turning every background pixel pure white. Only the top-left
// visibleWidth x visibleHeight of the destination is produced.
class CellComposer {
public:
    CellComposer(FrameSize cell, int destWidth, int destHeight, int visibleWidth, int visibleHeight, bool mirrored);

    ComposedFrame Compose(const Sheet& sheet, const Mask& mask, int cellLeft, int cellTop) const;

private:
    std::vector<Span> OpaqueRuns(const Mask& mask, int cellLeft, int cellTop) const;

    FrameSize cell_;
    int visibleWidth_, visibleHeight_;
    bool mirrored_;
    AxisTaps columns_, rows_;
    // How many destination columns, counted from the unmirrored side, take their nearest
    // source left of cell column s: a run of figure columns [a, b) of the cell becomes
    // the destination run [runStart_[a], runStart_[b]).
    std::vector<int> runStart_;
};

}  // namespace figure
