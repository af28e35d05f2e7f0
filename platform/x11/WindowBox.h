#pragma once
#include <cstdint>
#include <optional>

namespace x11 {

// A window's place and size as the X protocol carries them: the position in 16 bits with a
// sign, the size in 16 bits without one.
struct WindowBox {
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 0, height = 0;
    bool operator==(const WindowBox&) const = default;
};

// The box for a request, or none when the size is no window size (below 1, or beyond the
// 32767 pixels a position can reach): converted as it stands, a width of -2 would reach the
// server as 65534. A position beyond the range is held at its end.
std::optional<WindowBox> ToWindowBox(long x, long y, long width, long height);

}  // namespace x11
