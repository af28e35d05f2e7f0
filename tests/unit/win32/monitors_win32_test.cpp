// The monitors as Windows lists them (under Wine: one, the X screen).
#include <gtest/gtest.h>

#include "platform/win32/Monitors.h"

TEST(Win32Monitors, ThePrimaryMonitorComesFirstAtTheOriginWithItsWholeAreaAndScale) {
    const auto monitors = win32::ListMonitors();
    ASSERT_FALSE(monitors.empty());
    const Platform::Monitor& primary = monitors.front();
    EXPECT_EQ(primary.left, 0);
    EXPECT_EQ(primary.top, 0);
    EXPECT_EQ(primary.width, GetSystemMetrics(SM_CXSCREEN)) << "the whole area, taskbar included";
    EXPECT_EQ(primary.height, GetSystemMetrics(SM_CYSCREEN));
    const HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_DOUBLE_EQ(primary.pixelRatio, systemDpi / 96.0) << "one monitor: its scale is the system's";
    const int virtualWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int widest = 0;
    for (const Platform::Monitor& m : monitors) widest = std::max(widest, m.left + m.width);
    EXPECT_LE(widest - GetSystemMetrics(SM_XVIRTUALSCREEN), virtualWidth) << "every monitor inside the virtual screen";
}
