#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include <wayland-client.h>

#include "figure/Bitmap.h"
#include "figure/Composer.h"
#include "figure/FrameCache.h"
#include "platform/wayland/Connection.h"
#include "platform/wayland/FrameSet.h"
#include "platform/wayland/SurfaceScale.h"

struct zwlr_layer_surface_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;

namespace wayland {

// The figure as a layer surface of one output, anchored to its top-left corner and placed
// by its margins (exclusive zone -1: panels do not push it about). Positions and sizes come
// in the output's device pixels; the surface counts in its logical pixels (device pixels /
// the scale: the output's integer scale as the buffers' scale, or, where the compositor
// offers fractional scales, its preferred scale through a viewport with buffers at scale 1).
// A frame is attached, its changed box damaged and its input region set in one commit, so
// size, place, picture and region change together. The compositor's frame callbacks tell when a frame has been shown.
class FigureSurface {
public:
    struct Handlers {
        std::function<void()> closed;  // the compositor took the surface away
        std::function<void()> shown;   // the frame committed last has been shown
        std::function<void()> scaleChanged;  // the compositor prefers another fractional scale
    };

    FigureSurface(Connection& connection, const Output& output, bool onTop);
    ~FigureSurface();
    FigureSurface(const FigureSurface&) = delete;
    FigureSurface& operator=(const FigureSurface&) = delete;

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    wl_surface* Surface() const { return surface_; }
    zwlr_layer_surface_v1* LayerSurface() const { return layer_; }
    const Output& OnOutput() const { return *output_; }
    double Ratio() const { return scale_.ratio; }  // device pixels per logical pixel
    int Scale() const { return int(std::ceil(scale_.ratio)); }  // an integer buffer scale for the menu

    // Device pixels of the output; a move alone is committed at once, a new size with the
    // next frame.
    void SetBounds(int left, int top, int width, int height);
    void SetOnTop(bool onTop);
    void SetOpacity(std::uint8_t opacity);
    void SetVisible(bool visible);
    void Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                 figure::FrameKey key);
    bool Keeps(figure::FrameKey key) const { return frames_ && frames_->Generation() == key.generation && frames_->Has(key.cell); }
    bool WaitingForShow() const { return frameCallback_ != nullptr; }
    // Where the surface's origin was for the pointer events now arriving, in device pixels.
    int EventOriginX() const { return scale_.Device(appliedLeft_); }
    int EventOriginY() const { return scale_.Device(appliedTop_); }
    // Moves the surface to another output (its old one went away), keeping its margins; the
    // buffers take that output's integer scale.
    void MoveToOutput(const Output& output);
    void SetKeyboardInteractive(bool interactive);
    // The output's integer scale changed: the buffers' scale follows with the next frame (the
    // form sends frames of the new size). Ignored once the compositor prefers a fractional one.
    void SetOutputScale(int scale);

private:
    void Create();
    void Destroy();
    void Commit();
    void CommitPlacement();
    void SendMargins();  // only when they changed since they were last sent
    void NoteMarginsApplied();
    static void Configure(void*, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    static void Closed(void*, zwlr_layer_surface_v1*);
    static void FrameDone(void*, wl_callback*, std::uint32_t);
    static void MarginsApplied(void*, wl_callback*, std::uint32_t);
    static void PreferredScale(void*, wp_fractional_scale_v1*, std::uint32_t scale120);

    Connection& connection_;
    const Output* output_;
    Handlers handlers_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wp_viewport* viewport_ = nullptr;            // with fractional_, where the compositor offers both
    wp_fractional_scale_v1* fractional_ = nullptr;
    wl_callback* frameCallback_ = nullptr;
    bool configured_ = false;
    std::uint32_t pendingSerial_ = 0;
    bool ackPending_ = false;
    bool onTop_;
    bool visible_ = true;
    bool interactive_ = false;
    std::uint8_t opacity_ = 255;
    SurfaceScale scale_;        // the output's, or the compositor's preferred one
    SurfaceScale framesScale_;  // the one frames_ were composed for
    int bufferScale_ = 1;       // the surface's, as last sent
    int destinationWidth_ = 0, destinationHeight_ = 0;  // the viewport's, as last sent
    int left_ = 0, top_ = 0;             // margins asked for (logical)
    int width_ = 1, height_ = 1;         // size asked for (logical)
    int committedWidth_ = 0, committedHeight_ = 0;
    int appliedLeft_ = 0, appliedTop_ = 0;  // margins the compositor had applied when its events were sent
    struct MarginSync {
        wl_callback* callback;
        int left, top;
    };
    std::vector<MarginSync> marginSyncs_;
    int syncedLeft_ = 0, syncedTop_ = 0;  // the margins of the last sync sent
    int sentLeft_ = 0, sentTop_ = 0;      // the margins last sent
    Box lastCovered_;
    std::unique_ptr<FrameSet> frames_, previousFrames_;
    int shownCell_ = -1;
    bool fullDamage_ = true;
};

}  // namespace wayland
