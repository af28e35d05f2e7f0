#include "platform/wayland/Connection.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "relative-pointer-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace wayland {

// The GLib source of the connection: before the loop polls, the queue is empty and every
// request is sent; after the poll, what arrived is read and dispatched.
struct ConnectionSource {
    GSource source;
    Connection* connection;
    gpointer tag;

    static gboolean Prepare(GSource* base, gint* timeout) {
        auto* self = reinterpret_cast<ConnectionSource*>(base);
        wl_display* display = self->connection->display_;
        *timeout = -1;
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return TRUE;
        }
        wl_display_flush(display);
        return FALSE;
    }
    static gboolean Check(GSource* base) {
        auto* self = reinterpret_cast<ConnectionSource*>(base);
        wl_display* display = self->connection->display_;
        const GIOCondition ready = g_source_query_unix_fd(base, self->tag);
        if (ready & G_IO_IN) {
            wl_display_read_events(display);
        } else {
            wl_display_cancel_read(display);
        }
        return (ready & (G_IO_IN | G_IO_ERR | G_IO_HUP)) != 0 || wl_display_get_error(display) != 0;
    }
    static gboolean Dispatch(GSource* base, GSourceFunc, gpointer) {
        auto* self = reinterpret_cast<ConnectionSource*>(base);
        Connection* connection = self->connection;
        if (wl_display_dispatch_pending(connection->display_) < 0 || wl_display_get_error(connection->display_) != 0 ||
            (g_source_query_unix_fd(base, self->tag) & (G_IO_ERR | G_IO_HUP))) {
            connection->Lost();
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }
};

namespace {

GSourceFuncs kSourceFuncs = {ConnectionSource::Prepare, ConnectionSource::Check, ConnectionSource::Dispatch, nullptr,
                             nullptr, nullptr};

void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {Ping};

}  // namespace

// An output's events; the listener's data is its Output.
struct OutputEvents {
    static Output& Of(void* data) { return *static_cast<Output*>(data); }
    static void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                         const char*, int32_t) {
        Of(data).x = x;
        Of(data).y = y;
    }
    static void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        Of(data).width = width;
        Of(data).height = height;
    }
    static void Done(void* data, wl_output*) {
        Output& output = Of(data);
        output.described = true;
        if (output.connection->handlers_.outputChanged) output.connection->handlers_.outputChanged(output);
    }
    static void Scale(void* data, wl_output*, int32_t factor) { Of(data).scale = std::max(1, factor); }
    static void Name(void* data, wl_output*, const char* name) { Of(data).name = name; }
    static void Description(void*, wl_output*, const char*) {}
};

template <typename T>
static T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
               std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

Connection::Connection() {
    display_ = wl_display_connect(nullptr);
    if (!display_) throw std::runtime_error("no Wayland compositor to connect to");
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener listener = {&Connection::Global, &Connection::GlobalRemove};
    wl_registry_add_listener(registry_, &listener, this);
    wl_display_roundtrip(display_);  // the globals
    wl_display_roundtrip(display_);  // the outputs' descriptions
    if (!compositor_ || !shm_ || !layerShell_) throw std::runtime_error("the compositor offers no layer shell");
}

Connection::~Connection() {
    if (source_) {
        g_source_destroy(source_);
        g_source_unref(source_);
    }
    for (auto& output : outputs_) {
        if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output->output);
        } else {
            wl_output_destroy(output->output);
        }
    }
    if (fractionalScale_) wp_fractional_scale_manager_v1_destroy(fractionalScale_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (relativePointer_) zwp_relative_pointer_manager_v1_destroy(relativePointer_);
    if (layerShell_) zwlr_layer_shell_v1_destroy(layerShell_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (seat_) wl_seat_destroy(seat_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
}

void Connection::AttachToMainLoop() {
    if (source_) return;
    source_ = g_source_new(&kSourceFuncs, sizeof(ConnectionSource));
    auto* source = reinterpret_cast<ConnectionSource*>(source_);
    source->connection = this;
    source->tag = g_source_add_unix_fd(source_, wl_display_get_fd(display_), GIOCondition(G_IO_IN | G_IO_ERR | G_IO_HUP));
    g_source_attach(source_, nullptr);
}

void Connection::Lost() {
    if (lost_) return;
    lost_ = true;
    if (handlers_.lost) handlers_.lost();
}

wl_seat* Connection::BindSeat() {
    if (!seat_ && seatName_) seat_ = Bind<wl_seat>(registry_, seatName_, &wl_seat_interface, seatVersion_, 5);
    return seat_;
}

const Output* Connection::Find(wl_output* output) const {
    for (const auto& o : outputs_)
        if (o->output == output) return o.get();
    return nullptr;
}

void Connection::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                        std::uint32_t version) {
    auto* self = static_cast<Connection*>(data);
    const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_compositor_interface)) {
        self->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (is(wl_shm_interface)) {
        self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (is(wl_seat_interface) && !self->seatName_) {
        self->seatName_ = name;
        self->seatVersion_ = version;
    } else if (is(xdg_wm_base_interface)) {
        self->wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(self->wmBase_, &kWmBaseListener, nullptr);
    } else if (is(zwlr_layer_shell_v1_interface)) {
        self->layerShellVersion_ = std::min(version, 4u);
        self->layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (is(wp_viewporter_interface)) {
        self->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (is(wp_fractional_scale_manager_v1_interface)) {
        self->fractionalScale_ = Bind<wp_fractional_scale_manager_v1>(registry, name,
                                                                      &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is(zwp_relative_pointer_manager_v1_interface)) {
        self->relativePointer_ = Bind<zwp_relative_pointer_manager_v1>(registry, name,
                                                                       &zwp_relative_pointer_manager_v1_interface, version, 1);
    } else if (is(wl_output_interface)) {
        self->AddOutput(name, version);
    }
}

void Connection::AddOutput(std::uint32_t name, std::uint32_t version) {
    static const wl_output_listener listener = {OutputEvents::Geometry, OutputEvents::Mode, OutputEvents::Done,
                                                OutputEvents::Scale,    OutputEvents::Name, OutputEvents::Description};
    auto entry = std::make_unique<Output>();
    entry->globalName = name;
    entry->connection = this;
    entry->output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 4);
    wl_output_add_listener(entry->output, &listener, entry.get());
    outputs_.push_back(std::move(entry));
}

void Connection::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    auto* self = static_cast<Connection*>(data);
    const auto found = std::ranges::find(self->outputs_, name, [](const auto& o) { return o->globalName; });
    if (found == self->outputs_.end()) return;
    // The handler sees only the outputs that remain, and the removed one until it returns.
    const std::unique_ptr<Output> removed = std::move(*found);
    self->outputs_.erase(found);
    if (self->handlers_.outputRemoved) self->handlers_.outputRemoved(*removed);
    if (wl_output_get_version(removed->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(removed->output);
    } else {
        wl_output_destroy(removed->output);
    }
}

}  // namespace wayland
