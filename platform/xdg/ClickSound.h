#pragma once
#include <span>

struct pa_context;
struct pa_glib_mainloop;
struct pa_stream;
struct PulseLibrary;

// The click played through the sound server's sample cache: the PCM is uploaded once, at
// the first click, each click is one short request, and playing never waits on the UI thread. The
// server's events run in the UI thread's own event loop, GLib's default main context
// (Qt's on Linux, the Wayland front end's): a front end whose loop is another one passes
// false, and the click is skipped. With no sound server the click is silently skipped
// too. The sample leaves the cache when the program ends.
class ClickSound {
public:
    explicit ClickSound(bool glibLoopRuns);
    ~ClickSound();
    ClickSound(const ClickSound&) = delete;
    ClickSound& operator=(const ClickSound&) = delete;

    void Play();

private:
    void Connect();
    void Disconnect();
    void RemoveSample();
    void OnContextState();
    void Upload();
    void PlaySample();
    static void ContextState(pa_context*, void* self);
    static void StreamState(pa_stream*, void* self);

    const PulseLibrary* pa_ = nullptr;  // opened at the first click
    bool usable_ = false;                // a GLib loop runs and the sound is 16-bit PCM
    bool pending_ = false;               // a click waits for the connection and the upload
    pa_glib_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* upload_ = nullptr;
    bool ready_ = false;
    std::span<const unsigned char> pcm_;
    int channels_ = 0, rate_ = 0;
};
