#include "platform/xdg/GlibTicker.h"

#include <glib.h>

namespace xdg {

namespace {

struct TickerSource {
    GSource source;
    GlibTicker* ticker;
};

}  // namespace

std::int64_t NextTick(std::int64_t due, std::int64_t now, std::int64_t interval) {
    const std::int64_t next = due + interval;
    return next > now ? next : now + interval;
}

GlibTicker::GlibTicker(std::function<void()> tick) : tick_(std::move(tick)) {}

GlibTicker::~GlibTicker() { Stop(); }

void GlibTicker::Start(std::chrono::milliseconds interval) {
    Stop();
    // Only the ready time makes the source ready: GLib needs no prepare or check of its own.
    static GSourceFuncs funcs = {nullptr, nullptr, &GlibTicker::Dispatch, nullptr, nullptr, nullptr};
    source_ = g_source_new(&funcs, sizeof(TickerSource));
    reinterpret_cast<TickerSource*>(source_)->ticker = this;
    g_source_set_name(source_, "figurine tick");
    interval_ = std::chrono::microseconds(interval).count();
    due_ = g_get_monotonic_time() + interval_;
    g_source_set_ready_time(source_, due_);
    g_source_attach(source_, nullptr);
}

void GlibTicker::Stop() {
    if (!source_) return;
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
}

int GlibTicker::Dispatch(GSource* source, GSourceFunc, void*) {
    GlibTicker& self = *reinterpret_cast<TickerSource*>(source)->ticker;
    // Planned before the tick runs: the tick may stop or restart the timer.
    self.due_ = NextTick(self.due_, g_source_get_time(source), self.interval_);
    g_source_set_ready_time(source, self.due_);
    self.tick_();
    return G_SOURCE_CONTINUE;
}

}  // namespace xdg
