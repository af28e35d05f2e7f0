#include "platform/xdg/ClickSound.h"

#include <cstdint>

#include <glib.h>

#include "EmbeddedAssets.h"
#include "WaveFile.h"
#include "platform/xdg/PulseLibrary.h"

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
    usable_ = glibLoopRuns && !pcm_.empty() && sound.bitsPerSample == 16;
}

ClickSound::~ClickSound() {
    RemoveSample();
    Disconnect();
    if (loop_) pa_->glib_mainloop_free(loop_);
}

void ClickSound::Connect() {
    context_ = pa_->context_new(pa_->glib_mainloop_get_api(loop_), "Figurine");
    if (!context_) return;
    pa_->context_set_state_callback(context_, &ClickSound::ContextState, this);
    // No autospawn: without a running server the connection fails at once.
    if (pa_->context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) Disconnect();
}

// Takes the sample out of the server's cache and waits (briefly) until the server has it:
// disconnecting at once would drop the request unsent.
void ClickSound::RemoveSample() {
    if (!context_ || !ready_) return;
    pa_operation* removal = pa_->context_remove_sample(context_, kSampleName, nullptr, nullptr);
    if (!removal) return;
    GMainContext* events = g_main_context_default();
    const gint64 deadline = g_get_monotonic_time() + 500 * 1000;
    while (pa_->operation_get_state(removal) == PA_OPERATION_RUNNING && g_get_monotonic_time() < deadline) {
        if (!g_main_context_iteration(events, FALSE)) g_usleep(1000);
    }
    pa_->operation_unref(removal);
}

void ClickSound::Disconnect() {
    ready_ = false;
    pending_ = false;
    if (upload_) {
        pa_->stream_set_state_callback(upload_, nullptr, nullptr);
        pa_->stream_unref(upload_);
        upload_ = nullptr;
    }
    if (context_) {
        pa_->context_set_state_callback(context_, nullptr, nullptr);
        pa_->context_disconnect(context_);
        pa_->context_unref(context_);
        context_ = nullptr;
    }
}

void ClickSound::ContextState(pa_context*, void* self) { static_cast<ClickSound*>(self)->OnContextState(); }

void ClickSound::OnContextState() {
    switch (pa_->context_get_state(context_)) {
        case PA_CONTEXT_READY: Upload(); break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED: Disconnect(); break;  // the next click tries again
        default: break;
    }
}

void ClickSound::Upload() {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, std::uint32_t(rate_), std::uint8_t(channels_)};
    upload_ = pa_->stream_new(context_, kSampleName, &spec, nullptr);
    if (!upload_) return;
    pa_->stream_set_state_callback(upload_, &ClickSound::StreamState, this);
    if (pa_->stream_connect_upload(upload_, pcm_.size()) < 0) return;
}

void ClickSound::StreamState(pa_stream* stream, void* self) {
    auto* sound = static_cast<ClickSound*>(self);
    const PulseLibrary& pa = *sound->pa_;
    switch (pa.stream_get_state(stream)) {
        case PA_STREAM_READY:  // the server takes the whole sample now
            pa.stream_write(stream, sound->pcm_.data(), sound->pcm_.size(), nullptr, 0, PA_SEEK_RELATIVE);
            pa.stream_finish_upload(stream);
            break;
        case PA_STREAM_TERMINATED:  // upload finished: the sample is in the server's cache
            sound->ready_ = true;
            pa.stream_unref(stream);
            sound->upload_ = nullptr;
            if (sound->pending_) sound->PlaySample();
            break;
        case PA_STREAM_FAILED:
            pa.stream_unref(stream);
            sound->upload_ = nullptr;
            break;
        default: break;
    }
}

// The first click opens the library and connects; it plays once the sample is in the
// server's cache, a few milliseconds later.
void ClickSound::Play() {
    if (!usable_) return;
    if (!loop_) {
        pa_ = LoadPulseLibrary();
        if (!pa_) {
            usable_ = false;
            return;
        }
        loop_ = pa_->glib_mainloop_new(nullptr);
    }
    pending_ = !ready_;
    if (!context_) {
        Connect();  // also when the server was away: the click plays if it answers now
        return;
    }
    if (ready_) PlaySample();
}

void ClickSound::PlaySample() {
    pending_ = false;
    if (pa_operation* op = pa_->context_play_sample(context_, kSampleName, nullptr, PA_VOLUME_NORM, nullptr, nullptr))
        pa_->operation_unref(op);
}
