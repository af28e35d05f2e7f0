#include "platform/wayland/SurfaceScale.h"

#include <algorithm>
#include <cmath>

#include "figure/Rounding.h"

namespace wayland {

SurfaceScale SurfaceScale::Integer(int outputScale) { return {Mode::BufferScale, double(std::max(1, outputScale))}; }

SurfaceScale SurfaceScale::Preferred(std::uint32_t scale120) {
    return {Mode::Viewport, scale120 > 0 ? double(scale120) / 120.0 : 1.0};
}

int SurfaceScale::Logical(int devicePixels) const { return figure::RoundToEven(devicePixels / ratio); }

int SurfaceScale::Device(double logicalPixels) const { return figure::RoundToEven(logicalPixels * ratio); }

int SurfaceScale::BufferScale() const { return mode == Mode::Viewport ? 1 : int(ratio); }

}  // namespace wayland
