#pragma once
#include "figure/FrameCache.h"

namespace figure {

// The figure's pictures and the frame sequence: the sheet (Img1), its mask (Msk1), the
// back buffer (Buf1), the frame cursor and the source rectangle of the cell being drawn.
class Animation {
public:
    explicit Animation(Sheet sheet) : sheet_(std::move(sheet)) {}

    // Cell size from the sheet; the first step of start-up.
    FrameSize DeriveFrameSize() { return size_ = CellSize(sheet_.width, sheet_.height); }
    // Builds the mask and gives the back buffer the size of the largest window (2 x cell, in
    // screen pixels: times the screen's pixel ratio, rounded).
    void BuildMask(double pixelRatio = 1.0);

    // Composes the cursor's cell (mirrored or not) at the window size into the back
    // buffer's top-left corner, leaving the rest of the buffer as it was, then advances.
    // The returned frame holds the same pixels as that corner of the buffer.
    const ComposedFrame& DrawNextFrame(bool mirrored, int width, int height);

    // The frame last drawn is kept by whoever shows it: its pixels are dropped here. The
    // back buffer takes its copy first; frames dropped so are not drawn into it again.
    void ReleaseDrawnFrame();

    const Sheet& Img1() const { return sheet_; }
    const Mask& Msk1() const { return mask_; }
    const Bitmap& Buf1() const;
    FrameSize Size() const { return size_; }
    const FrameCursor& Cursor() const { return cursor_; }
    const TRect& SourceRect() const { return sourceRect_; }
    const FrameCache& Cache() const { return cache_; }
    FrameKey DrawnKey() const { return drawnKey_; }  // the frame the last DrawNextFrame put in the buffer

private:
    Sheet sheet_;
    Mask mask_;
    FrameSize size_;
    int bufferWidth_ = 0, bufferHeight_ = 0;  // bounds of Buf1; its pixels appear on first use
    // The buffer shares the last drawn frame's pixels until it is read: frames of one size
    // and orientation cover the same corner, so only the last of them decides it, and the
    // copy is made when the buffer is read or before a change of size drops that frame.
    mutable Bitmap buffer_;
    mutable const ComposedFrame* shared_ = nullptr;
    int sharedWidth_ = 0, sharedHeight_ = 0;  // the window size it was drawn for
    bool sharedMirrored_ = false;
    FrameCursor cursor_;
    TRect sourceRect_;
    FrameCache cache_;
    FrameKey drawnKey_;
};

}  // namespace figure
