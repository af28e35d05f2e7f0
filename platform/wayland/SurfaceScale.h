#pragma once
#include <cstdint>

namespace wayland {

// How the figure's device pixels map to its surface's logical pixels on one output. An
// integer output scale goes through the buffer scale; a fractional one (the compositor's
// preferred scale, in 120ths) through a viewport: the buffer at scale 1, drawn onto a
// destination of the logical size, which the compositor shows at the device size again.
struct SurfaceScale {
    enum class Mode { BufferScale, Viewport };
    Mode mode = Mode::BufferScale;
    double ratio = 1.0;  // device pixels per logical pixel: the figure's pixel ratio

    static SurfaceScale Integer(int outputScale);
    static SurfaceScale Preferred(std::uint32_t scale120);

    // Logical pixels of a device length or position, rounded as the figure's sizes are.
    int Logical(int devicePixels) const;
    // Device pixels of a logical position (the pointer's, which may be fractional).
    int Device(double logicalPixels) const;
    // What wl_surface.set_buffer_scale gets: 1 under a viewport.
    int BufferScale() const;
    bool operator==(const SurfaceScale&) const = default;
};

}  // namespace wayland
