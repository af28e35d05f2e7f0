#pragma once
// Whether the display this session names can be reached, asked before any toolkit starts:
// a toolkit that finds none aborts the whole program.
#include <optional>
#include <string>

// nullopt when the display the program would use answers; otherwise what was tried and
// why it failed, as a phrase ("no Wayland compositor at /run/user/1000/wayland-0 (...)").
// DISPLAY is tried when it is set (the figure uses X11 then, also through Xwayland),
// otherwise WAYLAND_DISPLAY; QT_QPA_PLATFORM=wayland asks for Wayland whatever DISPLAY
// says. Any other QT_QPA_PLATFORM (offscreen, vnc...) is a display of its own: nothing is
// tried.
std::optional<std::string> UnreachableDisplay();
