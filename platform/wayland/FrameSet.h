#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include <wayland-client.h>

#include "figure/Bitmap.h"
#include "figure/Composer.h"
#include "figure/FrameCache.h"
#include "platform/wayland/SharedMemory.h"

namespace wayland {

// A rectangle in buffer pixels: [x0, x1) x [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    Box United(const Box& other) const;
};

// The frames of one generation as the compositor holds them: each composed frame once in
// shared memory as its own buffer (white turned see-through), with its input region (its
// opaque runs) and the box its figure covers, all made the first time the frame comes. At
// an opacity below full, a second buffer per frame holds the first one faded (premultiplied
// alpha times the opacity), made from the first when the frame is next shown, so the
// opaque buffers stay the frame's own picture whatever the opacity does.
class FrameSet {
public:
    // `scale`: buffer pixels per surface pixel (the buffers' scale or a fractional one), for
    // the input regions.
    FrameSet(wl_shm* shm, wl_compositor* compositor, std::uint64_t generation, int width, int height, double scale);
    ~FrameSet();
    FrameSet(const FrameSet&) = delete;
    FrameSet& operator=(const FrameSet&) = delete;

    std::uint64_t Generation() const { return generation_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Has(int cell) const { return Valid(cell) && frames_[std::size_t(cell)].opaqueBuffer; }
    // Writes the frame's picture and region; the cell must be new.
    void Make(int cell, const figure::Bitmap& pixels, std::span<const figure::Span> opaque);
    // The buffer to attach for the cell at this opacity (made now if it is missing); a change
    // of opacity below full needs DropFaded first.
    wl_buffer* Buffer(int cell, std::uint8_t opacity);
    wl_region* Region(int cell) const { return frames_[std::size_t(cell)].region; }
    const Box& Covered(int cell) const { return frames_[std::size_t(cell)].covered; }
    void DropFaded();  // the opacity changed: the faded buffers are made again when needed

private:
    struct Frame {
        wl_buffer* opaqueBuffer = nullptr;
        wl_buffer* fadedBuffer = nullptr;  // at the one opacity below full shown since DropFaded
        wl_region* region = nullptr;
        Box covered;
    };
    bool Valid(int cell) const { return cell >= 0 && cell < int(frames_.size()); }
    std::size_t Offset(int cell) const { return std::size_t(cell) * FrameBytes(); }
    std::size_t FrameBytes() const { return std::size_t(width_) * std::size_t(height_) * 4; }

    wl_shm* shm_;
    wl_compositor* compositor_;
    std::uint64_t generation_;
    int width_, height_;
    double scale_;
    SharedMemory opaqueMemory_;
    std::unique_ptr<SharedMemory> fadedMemory_;  // only once an opacity below full is shown
    std::array<Frame, figure::kFrameCount> frames_;
};

}  // namespace wayland
