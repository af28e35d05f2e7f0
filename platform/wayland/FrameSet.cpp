#include "platform/wayland/FrameSet.h"

#include <algorithm>
#include <cstring>

#include "platform/wayland/InputRegion.h"

namespace wayland {

Box Box::United(const Box& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

FrameSet::FrameSet(wl_shm* shm, wl_compositor* compositor, std::uint64_t generation, int width, int height, double scale)
    : shm_(shm),
      compositor_(compositor),
      generation_(generation),
      width_(width),
      height_(height),
      scale_(scale),
      opaqueMemory_(shm, std::size_t(width) * std::size_t(height) * 4 * figure::kFrameCount) {}

FrameSet::~FrameSet() {
    for (Frame& frame : frames_) {
        if (frame.opaqueBuffer) wl_buffer_destroy(frame.opaqueBuffer);
        if (frame.fadedBuffer) wl_buffer_destroy(frame.fadedBuffer);
        if (frame.region) wl_region_destroy(frame.region);
    }
}

// The memory is zero (see-through) when it comes; only the opaque runs are written.
void FrameSet::Make(int cell, const figure::Bitmap& pixels, std::span<const figure::Span> opaque) {
    Frame& frame = frames_[std::size_t(cell)];
    std::uint32_t* out = opaqueMemory_.Pixels(Offset(cell));
    Box covered;
    for (const figure::Span& s : opaque) {
        if (s.y >= height_ || s.x0 >= width_) continue;
        const int x1 = std::min(s.x1, width_);
        std::memcpy(out + std::size_t(s.y) * std::size_t(width_) + std::size_t(s.x0), pixels.Row(s.y) + s.x0,
                    std::size_t(x1 - s.x0) * 4);
        covered = covered.United({s.x0, s.y, x1, s.y + 1});
    }
    frame.covered = covered;
    frame.opaqueBuffer = opaqueMemory_.Buffer(Offset(cell), width_, height_);
    frame.region = wl_compositor_create_region(compositor_);
    for (const RegionRect& r : InputRegion(opaque, scale_)) wl_region_add(frame.region, r.x, r.y, r.width, r.height);
}

wl_buffer* FrameSet::Buffer(int cell, std::uint8_t opacity) {
    Frame& frame = frames_[std::size_t(cell)];
    if (opacity == 255) return frame.opaqueBuffer;
    if (frame.fadedBuffer) return frame.fadedBuffer;  // made at this opacity: another one drops them
    if (!fadedMemory_) fadedMemory_ = std::make_unique<SharedMemory>(shm_, opaqueMemory_.Bytes());
    // Premultiplied: every channel, alpha too, times the opacity.
    const std::uint32_t* in = opaqueMemory_.Pixels(Offset(cell));
    std::uint32_t* out = fadedMemory_->Pixels(Offset(cell));
    const auto fade = [opacity](std::uint32_t channel) { return (channel * opacity + 127) / 255; };
    for (std::size_t i = 0, n = std::size_t(width_) * std::size_t(height_); i < n; ++i) {
        const std::uint32_t p = in[i];
        out[i] = p == 0 ? 0
                        : (fade(p >> 24) << 24) | (fade((p >> 16) & 0xFF) << 16) | (fade((p >> 8) & 0xFF) << 8) |
                              fade(p & 0xFF);
    }
    frame.fadedBuffer = fadedMemory_->Buffer(Offset(cell), width_, height_);
    return frame.fadedBuffer;
}

// The faded buffers of the old opacity go, with their memory; the new ones are written into
// fresh memory, never into a buffer the compositor may still be reading.
void FrameSet::DropFaded() {
    for (Frame& frame : frames_) {
        if (frame.fadedBuffer) wl_buffer_destroy(frame.fadedBuffer);
        frame.fadedBuffer = nullptr;
    }
    fadedMemory_.reset();
}

}  // namespace wayland
