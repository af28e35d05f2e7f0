#include "platform/win32/TickSchedule.h"

#include <gtest/gtest.h>

namespace {

// A timer that can only fire on a 15.6 ms system tick, as a plain window-message timer does.
double FireTime(double setAt, int wait) { return std::ceil((setAt + wait) / 15.625) * 15.625; }

TEST(TickSchedule, KeepsTheMeanIntervalOnACoarseSystemClock) {
    win32::TickSchedule schedule;
    double now = 0;
    schedule.Start(now, 69);
    now = FireTime(now, schedule.WaitUntilNext(now));
    const double first = now;
    const int ticks = 1000;
    for (int i = 0; i < ticks; ++i) now = FireTime(now, schedule.WaitAfterTick(now));
    EXPECT_NEAR((now - first) / ticks, 69.0, 0.1);
}

TEST(TickSchedule, ALongStallStartsTheBeatAfreshInsteadOfCatchingUp) {
    win32::TickSchedule schedule;
    schedule.Start(0, 69);
    EXPECT_EQ(schedule.WaitAfterTick(69), 69);
    EXPECT_EQ(schedule.WaitAfterTick(1000), 69) << "no burst of ticks after a stall";
    EXPECT_EQ(schedule.WaitAfterTick(1137.8), 1) << "a late tick waits less, never zero";
}

}  // namespace
