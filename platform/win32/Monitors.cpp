#include "platform/win32/Monitors.h"

#include <shellscalingapi.h>

#include <algorithm>

namespace win32 {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const RECT& r = info.rcMonitor;
    auto& monitors = *reinterpret_cast<std::vector<Platform::Monitor>*>(found);
    const Platform::Monitor m{int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top), PixelRatioOf(monitor)};
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        monitors.insert(monitors.begin(), m);
    else
        monitors.push_back(m);
    return TRUE;
}

}  // namespace

double PixelRatioOf(HMONITOR monitor) {
    UINT dpiX = 0, dpiY = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiY == 0) return 1.0;
    return dpiY / 96.0;
}

std::vector<Platform::Monitor> ListMonitors() {
    std::vector<Platform::Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, LPARAM(&monitors));
    if (monitors.empty() || monitors.front().left != 0 || monitors.front().top != 0) {
        // No primary monitor listed (a session without a display): the primary screen's metrics.
        const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        monitors.insert(monitors.begin(), {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                           PixelRatioOf(primary)});
    }
    return monitors;
}

}  // namespace win32
