#include "platform/xdg/ClickSound.h"

#include <cstdint>

#include <glib.h>
#include <pulse/context.h>
#include <pulse/glib-mainloop.h>
#include <pulse/scache.h>
#include <pulse/stream.h>

#include "EmbeddedAssets.h"
#include "WaveFile.h"

namespace {

// One name for every run: a new run replaces the sample a killed one left behind, rather
// than adding one more to the sound server's cache.
constexpr const char* kSampleName = "figurine-click";

}  // namespace

ClickSound::ClickSound(bool glibLoopRuns) {
    const assets::PcmSound sound = assets::ParseWave(assets::ClickSound());
    pcm_ = sound.samples;
    channels_ = sound.channels;
    rate_ = sound.sampleRate;
    if (!glibLoopRuns || pcm_.empty() || sound.bitsPerSample != 16) return;
    loop_ = pa_glib_mainloop_new(nullptr);
    Connect();
}

ClickSound::~ClickSound() {
    RemoveSample();
    Disconnect();
    if (loop_) pa_glib_mainloop_free(loop_);
}

void ClickSound::Connect() {
    context_ = pa_context_new(pa_glib_mainloop_get_api(loop_), "Figurine");
    if (!context_) return;
    pa_context_set_state_callback(context_, &ClickSound::ContextState, this);
    // No autospawn: without a running server the connection fails at once.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) Disconnect();
}

// Takes the sample out of the server's cache and waits (briefly) until the server has it:
// disconnecting at once would drop the request unsent.
void ClickSound::RemoveSample() {
    if (!context_ || !ready_) return;
    pa_operation* removal = pa_context_remove_sample(context_, kSampleName, nullptr, nullptr);
    if (!removal) return;
    GMainContext* events = g_main_context_default();
    const gint64 deadline = g_get_monotonic_time() + 500 * 1000;
    while (pa_operation_get_state(removal) == PA_OPERATION_RUNNING && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(events, FALSE)) g_usleep(1000);
    }
    pa_operation_unref(removal);
}

void ClickSound::Disconnect() {
    ready_ = false;
    if (upload_) {
        pa_stream_set_state_callback(upload_, nullptr, nullptr);
        pa_stream_unref(upload_);
        upload_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
}

void ClickSound::ContextState(pa_context*, void* self) { static_cast<ClickSound*>(self)->OnContextState(); }

void ClickSound::OnContextState() {
    switch (pa_context_get_state(context_)) {
        case PA_CONTEXT_READY: Upload(); break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: Disconnect(); break;  // the next click tries again
        default: break;
    }
}

void ClickSound::Upload() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, std::uint32_t(rate_), std::uint8_t(channels_)};
    upload_ = pa_stream_new(context_, kSampleName, &spec, nullptr);
    if (!upload_) return;
    pa_stream_set_state_callback(upload_, &ClickSound::StreamState, this);
    if (pa_stream_connect_upload(upload_, pcm_.size()) < 0) return;
}

void ClickSound::StreamState(pa_stream* stream, void* self) {
    auto* sound = static_cast<ClickSound*>(self);
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:  // the server takes the whole sample now
            pa_stream_write(stream, sound->pcm_.data(), sound->pcm_.size(), nullptr, 0, PA_SEEK_RELATIVE);
            pa_stream_finish_upload(stream);
            break;
        case PA_STREAM_TERMINATED:  // upload finished: the sample is in the server's cache
            sound->ready_ = true;
            pa_stream_unref(stream);
            sound->upload_ = nullptr;
            break;
        case PA_STREAM_FAILED:
            pa_stream_unref(stream);
            sound->upload_ = nullptr;
            break;
        default: break;
    }
}

void ClickSound::Play() {
    if (!loop_) return;
    if (!context_) {
        Connect();  // the server was away; this click is lost, the next one plays
        return;
    }
    if (!ready_) return;
    if (pa_operation* op = pa_context_play_sample(context_, kSampleName, nullptr, PA_VOLUME_NORM, nullptr, nullptr))
        pa_operation_unref(op);
}
