#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

struct _GSource;

namespace xdg {

// A repeating timer on GLib's default main context, which is Qt's event loop on Linux (unless
// Qt was told not to use GLib's): each tick calls back directly from the loop, without the
// toolkit's timer list and event delivery in between, which a tick every frame would otherwise
// pay for. Ticks are planned from when the one before was due, not from when it ran, so the
// loop's lateness does not slow the rate.
class GlibTicker {
public:
    explicit GlibTicker(std::function<void()> tick);
    ~GlibTicker();
    GlibTicker(const GlibTicker&) = delete;
    GlibTicker& operator=(const GlibTicker&) = delete;

    // (Re)starts: the first tick one interval from now.
    void Start(std::chrono::milliseconds interval);
    void Stop();  // no more ticks; may be called from a tick
    bool Active() const { return source_ != nullptr; }

private:
    static int Dispatch(_GSource* source, int (*)(void*), void* self);

    std::function<void()> tick_;
    _GSource* source_ = nullptr;
    std::int64_t interval_ = 0;  // microseconds
    std::int64_t due_ = 0;       // when the coming tick is due, on GLib's monotonic clock
};

// The tick after one due at `due`, seen at `now` (all in one clock's units): one interval after
// `due`; one interval after `now` when the loop fell more than an interval behind, so that
// ticks missed are dropped rather than run in a burst.
std::int64_t NextTick(std::int64_t due, std::int64_t now, std::int64_t interval);

}  // namespace xdg
