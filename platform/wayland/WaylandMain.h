#pragma once

namespace wayland {

// Runs the program on the native Wayland front end until it closes; the exit status.
int RunFigure();

}  // namespace wayland
