#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include <glib.h>

#include "platform/xdg/GlibTicker.h"

namespace {

using namespace std::chrono_literals;

TEST(GlibTicker, PlansEachTickFromWhenTheLastWasDue) {
    struct Case {
        const char* name;
        std::int64_t due, now, next;
    };
    const std::vector<Case> cases = {
        {"on time", 1000, 1000, 1069},
        {"run late: the rate stays", 1000, 1030, 1069},
        {"late by just under an interval", 1000, 1068, 1069},
        {"late by a whole interval: the missed tick is dropped", 1000, 1069, 1138},
        {"far behind: no burst", 1000, 5000, 5069},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xdg::NextTick(c.due, c.now, 69), c.next);
    }
}

// Two tickers on the default context: one is the clock the test runs the loop by.
TEST(GlibTicker, TicksUntilStoppedEvenFromItsOwnTickAndAgainAfterARestart) {
    int ticks = 0, clock = 0;
    xdg::GlibTicker* self = nullptr;
    xdg::GlibTicker ticker([&] {
        if (++ticks == 3) self->Stop();
    });
    self = &ticker;
    xdg::GlibTicker clockTicker([&] { ++clock; });
    clockTicker.Start(1ms);
    ticker.Start(1ms);
    EXPECT_TRUE(ticker.Active());
    while (clock < 8) g_main_context_iteration(nullptr, TRUE);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(ticker.Active());

    ticker.Start(1ms);
    const int restartedAt = clock;
    while (clock < restartedAt + 4) g_main_context_iteration(nullptr, TRUE);
    EXPECT_GT(ticks, 3);
    ticker.Stop();
    clockTicker.Stop();
    EXPECT_FALSE(g_main_context_pending(nullptr));
}

}  // namespace
