#include "window/KeepOnScreen.h"

#include <cstdint>

namespace {

// Coordinates are doubled so that a centre at half a pixel stays a whole number.
std::int64_t Twice(int value) { return 2 * std::int64_t(value); }

// How far the centre lies outside the span [from, from + length] along one axis, doubled.
std::int64_t Outside(std::int64_t centre2, int from, int length) {
    const std::int64_t low = Twice(from), high = Twice(from) + Twice(length);
    return centre2 < low ? low - centre2 : centre2 > high ? centre2 - high : 0;
}

}  // namespace

const Platform::Monitor& MonitorOf(std::span<const Platform::Monitor> monitors, const WindowBounds& window) {
    const std::int64_t cx = Twice(window.left) + window.width, cy = Twice(window.top) + window.height;
    const Platform::Monitor* nearest = &monitors.front();
    std::int64_t nearestDistance = -1;
    for (const Platform::Monitor& m : monitors) {
        const bool inside = cx > Twice(m.left) && cx < Twice(m.left) + Twice(m.width) && cy > Twice(m.top) &&
                            cy < Twice(m.top) + Twice(m.height);
        if (inside) return m;
        const std::int64_t dx = Outside(cx, m.left, m.width), dy = Outside(cy, m.top, m.height);
        const std::int64_t distance = dx * dx + dy * dy;
        if (nearestDistance < 0 || distance < nearestDistance) nearest = &m, nearestDistance = distance;
    }
    return *nearest;
}

WindowBounds KeptOn(const Platform::Monitor& m, WindowBounds w) {
    const double halfW = w.width / 2.0, halfH = w.height / 2.0;
    const int right = m.left + m.width, bottom = m.top + m.height;
    if (w.top + halfH <= m.top) w.top = m.top;
    if (w.top >= bottom - halfH) w.top = bottom - w.height;
    if (w.left + halfW <= m.left) w.left = m.left;
    if (w.left >= right - halfW) w.left = right - w.width;
    return w;
}
