#include "platform/wayland/GrabOrigin.h"

#include <cmath>
#include <cstdlib>

namespace wayland {

GrabOrigin TellGrabOrigin(const GrabMotion& m) {
    const int moved = std::abs(m.movedX) + std::abs(m.movedY);
    if (moved < 8 * m.ratio) return GrabOrigin::Unknown;
    if (m.travel) {
        const double atPress = std::abs(m.driftX - m.travel->x) + std::abs(m.driftY - m.travel->y);
        const double current =
            std::abs(m.driftX + m.movedX - m.travel->x) + std::abs(m.driftY + m.movedY - m.travel->y);
        return current < atPress ? GrabOrigin::Current : GrabOrigin::AtPress;
    }
    return (std::abs(m.driftX) + std::abs(m.driftY)) * 2 < moved ? GrabOrigin::Current : GrabOrigin::AtPress;
}

}  // namespace wayland
