#include "platform/wayland/FrontEndChoice.h"

#include <cstdlib>
#include <cstring>

#include <wayland-client.h>

#include "platform/xdg/DisplayProbe.h"

namespace wayland {

namespace {

constexpr const char* kLayerShell = "zwlr_layer_shell_v1";

}  // namespace

std::optional<FrontEndChoice> DecideFrontEnd(const FrontEndFacts& facts) {
    const std::string by = facts.requestedBy + "=" + std::string(cli::FrontEndName(facts.requested));
    if (facts.requested == cli::FrontEnd::Qt) return FrontEndChoice{FrontEnd::Qt, "front end qt: asked for by " + by};
    if (facts.requested == cli::FrontEnd::Wayland)
        return FrontEndChoice{FrontEnd::Wayland, "front end wayland: asked for by " + by};
    if (!facts.waylandSession) return FrontEndChoice{FrontEnd::Qt, "front end qt: not a Wayland session"};
    if (!facts.offersLayerShell) return std::nullopt;
    if (*facts.offersLayerShell)
        return FrontEndChoice{FrontEnd::Wayland, std::string("front end wayland: the compositor offers ") + kLayerShell};
    return FrontEndChoice{FrontEnd::Qt,
                          std::string("front end qt: the compositor offers no ") + kLayerShell + ", the figure runs on Xwayland"};
}

FrontEndChoice ChooseFrontEnd(cli::FrontEnd requested, const std::string& requestedBy) {
    FrontEndFacts facts;
    facts.requested = requested;
    facts.requestedBy = requestedBy;
    const char* display = std::getenv("WAYLAND_DISPLAY");
    facts.waylandSession = display && *display;
    if (auto choice = DecideFrontEnd(facts)) return *choice;
    facts.offersLayerShell = CompositorOffersLayerShell();
    return *DecideFrontEnd(facts);
}

bool CompositorOffersLayerShell() {
    if (UnreachableWaylandDisplay()) return false;  // libwayland would only complain on stderr
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    bool offered = false;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, kLayerShell) == 0) *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

}  // namespace wayland
