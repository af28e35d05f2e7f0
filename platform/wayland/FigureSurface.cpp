#include "platform/wayland/FigureSurface.h"

#include <cmath>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace wayland {

FigureSurface::FigureSurface(Connection& connection, const Output& output, bool onTop)
    : connection_(connection), output_(&output), onTop_(onTop), scale_(SurfaceScale::Integer(output.scale)) {
    Create();
}

FigureSurface::~FigureSurface() {
    Destroy();
    frames_.reset();
    previousFrames_.reset();
}

void FigureSurface::Create() {
    static const zwlr_layer_surface_v1_listener listener = {&FigureSurface::Configure, &FigureSurface::Closed};
    surface_ = wl_compositor_create_surface(connection_.Compositor());
    layer_ = zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), surface_, output_->output,
                                                   onTop_ ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM,
                                                   "figurine");
    zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
    if (connection_.FractionalScale()) {
        static const wp_fractional_scale_v1_listener scaleListener = {&FigureSurface::PreferredScale};
        viewport_ = wp_viewporter_get_viewport(connection_.Viewporter(), surface_);
        fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(connection_.FractionalScale(), surface_);
        wp_fractional_scale_v1_add_listener(fractional_, &scaleListener, this);
        destinationWidth_ = destinationHeight_ = 0;
    }
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    zwlr_layer_surface_v1_set_size(layer_, std::uint32_t(width_), std::uint32_t(height_));
    zwlr_layer_surface_v1_set_margin(layer_, top_, 0, 0, left_);
    sentLeft_ = left_;
    sentTop_ = top_;
    bufferScale_ = scale_.BufferScale();
    wl_surface_set_buffer_scale(surface_, bufferScale_);
    committedWidth_ = width_;
    committedHeight_ = height_;
    configured_ = false;
    syncedLeft_ = syncedTop_ = INT32_MIN;
    wl_surface_commit(surface_);  // no buffer yet: the compositor answers with a configure
}

void FigureSurface::Destroy() {
    for (MarginSync& sync : marginSyncs_) wl_callback_destroy(sync.callback);
    marginSyncs_.clear();
    if (frameCallback_) wl_callback_destroy(frameCallback_);
    frameCallback_ = nullptr;
    if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_) wp_viewport_destroy(viewport_);
    fractional_ = nullptr;
    viewport_ = nullptr;
    if (layer_) zwlr_layer_surface_v1_destroy(layer_);
    if (surface_) wl_surface_destroy(surface_);
    layer_ = nullptr;
    surface_ = nullptr;
}

void FigureSurface::MoveToOutput(const Output& output) {
    Destroy();
    output_ = &output;
    SetOutputScale(output.scale);
    fullDamage_ = true;
    Create();
}

void FigureSurface::Configure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t, std::uint32_t) {
    auto* self = static_cast<FigureSurface*>(data);
    self->pendingSerial_ = serial;
    self->ackPending_ = true;
    if (!self->configured_) {
        self->configured_ = true;
        self->Commit();  // the frame that waited for the first configure
    }
}

void FigureSurface::Closed(void* data, zwlr_layer_surface_v1*) {
    auto* self = static_cast<FigureSurface*>(data);
    if (self->handlers_.closed) self->handlers_.closed();
}

void FigureSurface::SetBounds(int left, int top, int width, int height) {
    const int l = scale_.Logical(left), t = scale_.Logical(top);
    const int w = std::max(1, scale_.Logical(width)), h = std::max(1, scale_.Logical(height));
    const bool moved = l != left_ || t != top_;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    // A new size waits for its frame, and so does the move that comes with it.
    if (moved && width_ == committedWidth_ && height_ == committedHeight_ && configured_) CommitPlacement();
}

void FigureSurface::CommitPlacement() {
    if (ackPending_) {
        zwlr_layer_surface_v1_ack_configure(layer_, pendingSerial_);
        ackPending_ = false;
    }
    SendMargins();
    wl_surface_commit(surface_);
    NoteMarginsApplied();
}

void FigureSurface::SendMargins() {
    if (left_ == sentLeft_ && top_ == sentTop_) return;
    zwlr_layer_surface_v1_set_margin(layer_, top_, 0, 0, left_);
    sentLeft_ = left_;
    sentTop_ = top_;
}

// The compositor places the surface when it takes the commit; its answer to a sync sent
// after the commit comes after every event it sent from the old place.
void FigureSurface::NoteMarginsApplied() {
    if (left_ == syncedLeft_ && top_ == syncedTop_) return;
    syncedLeft_ = left_;
    syncedTop_ = top_;
    static const wl_callback_listener listener = {&FigureSurface::MarginsApplied};
    wl_callback* callback = wl_display_sync(connection_.Display());
    marginSyncs_.push_back({callback, left_, top_});
    wl_callback_add_listener(callback, &listener, this);
}

void FigureSurface::MarginsApplied(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<FigureSurface*>(data);
    auto& syncs = self->marginSyncs_;
    for (auto it = syncs.begin(); it != syncs.end(); ++it) {
        if (it->callback != callback) continue;
        self->appliedLeft_ = it->left;
        self->appliedTop_ = it->top;
        for (auto done = syncs.begin(); done != it + 1; ++done) wl_callback_destroy(done->callback);
        syncs.erase(syncs.begin(), it + 1);
        return;
    }
}

void FigureSurface::SetOnTop(bool onTop) {
    if (onTop == onTop_) return;
    onTop_ = onTop;
    if (!layer_ || interactive_ || connection_.LayerShellVersion() < ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION) return;
    zwlr_layer_surface_v1_set_layer(layer_, onTop ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM);
    if (configured_) wl_surface_commit(surface_);
}

// The menu's keys: an exclusive keyboard for as long as the menu is open. sway gives it only
// to surfaces above the windows, so a figure below them goes up to the top layer until the
// menu closes (its popups show above the windows anyway).
void FigureSurface::SetKeyboardInteractive(bool interactive) {
    if (interactive == interactive_ || !layer_) return;
    interactive_ = interactive;
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, interactive ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                                                         : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    if (!onTop_ && connection_.LayerShellVersion() >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        zwlr_layer_surface_v1_set_layer(layer_, interactive ? ZWLR_LAYER_SHELL_V1_LAYER_TOP : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM);
    if (configured_) wl_surface_commit(surface_);
}

void FigureSurface::SetOpacity(std::uint8_t opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    if (frames_) frames_->DropFaded();
    fullDamage_ = true;
    if (shownCell_ >= 0) Commit();
}

void FigureSurface::SetVisible(bool visible) {
    visible_ = visible;
    if (visible && shownCell_ >= 0) Commit();
}

void FigureSurface::Present(const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque,
                            figure::FrameKey key) {
    if (!frames_ || frames_->Generation() != key.generation || frames_->Width() != width || frames_->Height() != height ||
        framesScale_ != scale_) {
        previousFrames_ = std::move(frames_);  // its buffer stays until the new one is attached
        frames_ = std::make_unique<FrameSet>(connection_.Shm(), connection_.Compositor(), key.generation, width, height,
                                             scale_.ratio);
        framesScale_ = scale_;
        shownCell_ = -1;
        fullDamage_ = true;
    }
    if (!frames_->Has(key.cell)) {
        if (pixels.pixels.empty()) return;
        frames_->Make(key.cell, pixels, opaque);
    }
    const int before = shownCell_;
    shownCell_ = key.cell;
    if (!visible_) return;
    if (before == key.cell && !fullDamage_) return;  // nothing changed on the screen
    Commit();
}

void FigureSurface::Commit() {
    if (!configured_ || !frames_ || shownCell_ < 0 || !visible_) return;
    if (ackPending_) {
        zwlr_layer_surface_v1_ack_configure(layer_, pendingSerial_);
        ackPending_ = false;
    }
    const int w = std::max(1, framesScale_.Logical(frames_->Width())), h = std::max(1, framesScale_.Logical(frames_->Height()));
    if (w != committedWidth_ || h != committedHeight_) {
        zwlr_layer_surface_v1_set_size(layer_, std::uint32_t(w), std::uint32_t(h));
        committedWidth_ = w;
        committedHeight_ = h;
        fullDamage_ = true;
    }
    SendMargins();
    if (framesScale_.BufferScale() != bufferScale_) {
        bufferScale_ = framesScale_.BufferScale();
        wl_surface_set_buffer_scale(surface_, bufferScale_);
    }
    if (viewport_ && framesScale_.mode == SurfaceScale::Mode::Viewport && (w != destinationWidth_ || h != destinationHeight_)) {
        wp_viewport_set_destination(viewport_, w, h);
        destinationWidth_ = w;
        destinationHeight_ = h;
    }
    wl_surface_attach(surface_, frames_->Buffer(shownCell_, opacity_), 0, 0);
    const Box& covered = frames_->Covered(shownCell_);
    const Box damage = fullDamage_ ? Box{0, 0, frames_->Width(), frames_->Height()} : covered.United(lastCovered_);
    lastCovered_ = covered;
    if (!damage.Empty()) wl_surface_damage_buffer(surface_, damage.x0, damage.y0, damage.x1 - damage.x0, damage.y1 - damage.y0);
    wl_surface_set_input_region(surface_, frames_->Region(shownCell_));
    if (!frameCallback_) {
        static const wl_callback_listener listener = {&FigureSurface::FrameDone};
        frameCallback_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frameCallback_, &listener, this);
    }
    wl_surface_commit(surface_);
    NoteMarginsApplied();
    fullDamage_ = false;
    previousFrames_.reset();
}

void FigureSurface::SetOutputScale(int scale) {
    if (scale_.mode == SurfaceScale::Mode::BufferScale) scale_ = SurfaceScale::Integer(scale);
}

void FigureSurface::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
    auto* self = static_cast<FigureSurface*>(data);
    const SurfaceScale preferred = SurfaceScale::Preferred(scale120);
    if (preferred == self->scale_) return;
    self->scale_ = preferred;
    if (self->handlers_.scaleChanged) self->handlers_.scaleChanged();
}

void FigureSurface::FrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto* self = static_cast<FigureSurface*>(data);
    wl_callback_destroy(callback);
    self->frameCallback_ = nullptr;
    if (self->handlers_.shown) self->handlers_.shown();
}

}  // namespace wayland
