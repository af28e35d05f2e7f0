#pragma once
#include <optional>

namespace wayland {

// While the figure is dragged, its surface moves under a held button, and compositors count
// the pointer's positions on it in one of two ways: from where the surface was at the press
// (sway) or from where it is now (KWin). Nothing says which, so the motion tells.
enum class GrabOrigin { Unknown, AtPress, Current };

// What a drag has shown since the press, in device pixels.
struct GrabMotion {
    int movedX = 0, movedY = 0;  // the surface
    int driftX = 0, driftY = 0;  // the pointer's position on the surface, as reported
    struct Travel {
        double x = 0, y = 0;
    };
    std::optional<Travel> travel;  // the pointer's own (relative) motion, where the compositor reports it
    double ratio = 1.0;            // device pixels per logical pixel
};

// Unknown until the surface has moved 8 logical pixels. With the pointer's travel, exactly:
// counted from the place at the press the positions have grown by the travel, counted from
// the place now by the travel less the surface's move. Without it, by their size: from the
// place at the press they have grown by about the move, from the place now they stay near
// the pressed point (which holds only while the pointer moves a few pixels between events).
GrabOrigin TellGrabOrigin(const GrabMotion& motion);

}  // namespace wayland
