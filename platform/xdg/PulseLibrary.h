#pragma once
#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/scache.h>
#include <pulse/stream.h>

// The sound server's client library, opened at the first click rather than at start: with
// its codecs it is about 1.6 MiB resident, for a sound a user may never ask for.
struct PulseLibrary {
    decltype(&pa_glib_mainloop_new) glib_mainloop_new;
    decltype(&pa_glib_mainloop_free) glib_mainloop_free;
    decltype(&pa_glib_mainloop_get_api) glib_mainloop_get_api;
    decltype(&pa_context_new) context_new;
    decltype(&pa_context_set_state_callback) context_set_state_callback;
    decltype(&pa_context_connect) context_connect;
    decltype(&pa_context_get_state) context_get_state;
    decltype(&pa_context_disconnect) context_disconnect;
    decltype(&pa_context_unref) context_unref;
    decltype(&pa_context_remove_sample) context_remove_sample;
    decltype(&pa_context_play_sample) context_play_sample;
    decltype(&pa_operation_get_state) operation_get_state;
    decltype(&pa_operation_unref) operation_unref;
    decltype(&pa_stream_new) stream_new;
    decltype(&pa_stream_set_state_callback) stream_set_state_callback;
    decltype(&pa_stream_connect_upload) stream_connect_upload;
    decltype(&pa_stream_get_state) stream_get_state;
    decltype(&pa_stream_write) stream_write;
    decltype(&pa_stream_finish_upload) stream_finish_upload;
    decltype(&pa_stream_unref) stream_unref;
};

// The library's functions, loaded once; null where it is not installed (the click is then
// silently skipped, as without a sound server).
const PulseLibrary* LoadPulseLibrary();
