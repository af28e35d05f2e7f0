#pragma once
#include <cmath>

namespace win32 {

// Keeps a window-message timer on a fixed beat. A timer set to the interval itself fires on
// the next tick of the system clock after it (every 15.6 ms by default), so 69 ms would come
// as 78 ms; setting each wait to the time left until the next beat keeps the mean on the
// interval. Times are milliseconds from any fixed origin.
class TickSchedule {
public:
    void Start(double nowMs, int intervalMs) {
        interval_ = intervalMs;
        next_ = nowMs + intervalMs;
    }

    // After a tick at `nowMs`: how long to wait for the next beat (at least 1 ms). A tick
    // later than a whole interval starts the beat afresh rather than firing to catch up.
    int WaitAfterTick(double nowMs) {
        next_ += interval_;
        if (next_ <= nowMs) next_ = nowMs + interval_;
        return WaitUntilNext(nowMs);
    }

    int WaitUntilNext(double nowMs) const {
        const double wait = std::ceil(next_ - nowMs);
        return wait < 1 ? 1 : int(wait);
    }

private:
    int interval_ = 0;
    double next_ = 0;
};

}  // namespace win32
