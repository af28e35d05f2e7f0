#pragma once
#include <span>

#include "window/Platform.h"

// Where a window of the given bounds belongs among the monitors, and where the pull-back
// rule puts it there. Positions are screen pixels from the primary monitor's corner.
struct WindowBounds {
    int left, top, width, height;
};

// The monitor whose inside holds the window's centre; when none does, the one nearest to
// the centre (the earlier in the list on a tie, so the primary one wins). `monitors` is not empty.
const Platform::Monitor& MonitorOf(std::span<const Platform::Monitor> monitors, const WindowBounds& window);

// The window moved flush against each edge of `monitor` that its centre has reached or
// passed; left where it is while the centre stays strictly inside. Half sizes are exact.
WindowBounds KeptOn(const Platform::Monitor& monitor, WindowBounds window);
