#include "platform/xdg/PulseLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace {

std::optional<PulseLibrary> Load() {
    void* pulse = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    void* glib = pulse ? dlopen("libpulse-mainloop-glib.so.0", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!glib) return std::nullopt;
    bool complete = true;
    const auto find = [&](void* library, const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        complete = complete && function;
    };
    PulseLibrary p{};
    find(glib, "pa_glib_mainloop_new", p.glib_mainloop_new);
    find(glib, "pa_glib_mainloop_free", p.glib_mainloop_free);
    find(glib, "pa_glib_mainloop_get_api", p.glib_mainloop_get_api);
    find(pulse, "pa_context_new", p.context_new);
    find(pulse, "pa_context_set_state_callback", p.context_set_state_callback);
    find(pulse, "pa_context_connect", p.context_connect);
    find(pulse, "pa_context_get_state", p.context_get_state);
    find(pulse, "pa_context_disconnect", p.context_disconnect);
    find(pulse, "pa_context_unref", p.context_unref);
    find(pulse, "pa_context_remove_sample", p.context_remove_sample);
    find(pulse, "pa_context_play_sample", p.context_play_sample);
    find(pulse, "pa_operation_get_state", p.operation_get_state);
    find(pulse, "pa_operation_unref", p.operation_unref);
    find(pulse, "pa_stream_new", p.stream_new);
    find(pulse, "pa_stream_set_state_callback", p.stream_set_state_callback);
    find(pulse, "pa_stream_connect_upload", p.stream_connect_upload);
    find(pulse, "pa_stream_get_state", p.stream_get_state);
    find(pulse, "pa_stream_write", p.stream_write);
    find(pulse, "pa_stream_finish_upload", p.stream_finish_upload);
    find(pulse, "pa_stream_unref", p.stream_unref);
    if (!complete) return std::nullopt;
    return p;
}

}  // namespace

const PulseLibrary* LoadPulseLibrary() {
    static const std::optional<PulseLibrary> library = Load();
    return library ? &*library : nullptr;
}
