#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <wayland-client.h>

struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zwp_relative_pointer_manager_v1;

namespace wayland {

class Connection;

// One output as the compositor describes it: its place in the compositor's (logical)
// space, its mode in device pixels and its integer scale.
struct Output {
    wl_output* output = nullptr;
    std::uint32_t globalName = 0;
    std::string name;
    int x = 0, y = 0;              // logical position
    int width = 0, height = 0;     // current mode, device pixels
    int scale = 1;
    bool described = false;        // a first `done` arrived
    Connection* connection = nullptr;
};

// The connection to the compositor and the globals the figure uses, dispatched from GLib's
// default main context: requests are flushed before the loop sleeps, events are read when
// the socket is readable. Outputs come and go while the program runs.
class Connection {
public:
    struct Handlers {
        std::function<void()> lost;                        // the compositor closed the connection
        std::function<void(const Output&)> outputChanged;  // described anew (mode, scale)
        std::function<void(const Output&)> outputRemoved;  // gone from Outputs(), destroyed after
    };

    // Connects and reads the globals and the outputs' first descriptions. Throws
    // std::runtime_error without a compositor or without the globals the figure needs.
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    void AttachToMainLoop();
    void Roundtrip() { wl_display_roundtrip(display_); }

    wl_display* Display() const { return display_; }
    wl_compositor* Compositor() const { return compositor_; }
    wl_shm* Shm() const { return shm_; }
    // The first seat, bound on first use so that its user hears its first capabilities.
    wl_seat* BindSeat();
    xdg_wm_base* WmBase() const { return wmBase_; }
    zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
    std::uint32_t LayerShellVersion() const { return layerShellVersion_; }
    // Both, or neither: fractional scales need the viewport to draw a scale-1 buffer smaller.
    wp_viewporter* Viewporter() const { return fractionalScale_ ? viewporter_ : nullptr; }
    wp_fractional_scale_manager_v1* FractionalScale() const { return viewporter_ ? fractionalScale_ : nullptr; }
    zwp_relative_pointer_manager_v1* RelativePointer() const { return relativePointer_; }  // where offered
    const std::vector<std::unique_ptr<Output>>& Outputs() const { return outputs_; }
    const Output* Find(wl_output* output) const;

private:
    static void Global(void*, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version);
    static void GlobalRemove(void*, wl_registry*, std::uint32_t name);
    void AddOutput(std::uint32_t name, std::uint32_t version);
    void Lost();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::uint32_t seatName_ = 0, seatVersion_ = 0;
    xdg_wm_base* wmBase_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::uint32_t layerShellVersion_ = 0;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
    zwp_relative_pointer_manager_v1* relativePointer_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    Handlers handlers_;
    GSource* source_ = nullptr;
    bool lost_ = false;

    friend struct ConnectionSource;
    friend struct OutputEvents;
};

}  // namespace wayland
