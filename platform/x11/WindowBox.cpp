#include "platform/x11/WindowBox.h"

#include <algorithm>

namespace x11 {

std::optional<WindowBox> ToWindowBox(long x, long y, long width, long height) {
    constexpr long kMost = 32767;
    if (width < 1 || height < 1 || width > kMost || height > kMost) return std::nullopt;
    const auto position = [](long v) { return std::int16_t(std::clamp(v, -32768L, 32767L)); };
    return WindowBox{position(x), position(y), std::uint16_t(width), std::uint16_t(height)};
}

}  // namespace x11
