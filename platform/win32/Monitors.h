#pragma once
#include <windows.h>

#include <vector>

#include "window/Platform.h"

namespace win32 {

// Every monitor's whole area (taskbars included) in physical pixels, which already count
// from the primary monitor's top-left corner, the primary one first, each with its display
// scale as the pixel ratio (the program is per-monitor DPI aware).
std::vector<Platform::Monitor> ListMonitors();

// A monitor's display scale: its effective DPI over 96.
double PixelRatioOf(HMONITOR monitor);

}  // namespace win32
