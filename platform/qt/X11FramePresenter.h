#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QWindow>

#include "figure/Bitmap.h"
#include "figure/Composer.h"
#include "figure/FrameCache.h"
#include "platform/x11/PresenterMode.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

// Draws frames into the figure's X window and cuts away their white, from what it keeps in
// the X server: each frame's picture as a pixmap, its shape as a region and where it differs
// from the frame before it as another, made the first time the frame is shown. A tick then
// sends a few small requests: set the frame's region as the shape, copy from its pixmap what
// changed. A new frame generation drops everything of the old one.
//
// Without a compositor the region is the bounding shape. A reparenting window manager copies
// it to its frame only after it has seen the change, and until then the frame's own black
// background shows where the old pose was; so when the frame is exactly as large as the
// window, it is given the shape here in the same breath: first the part both poses share,
// then the window's new shape, then the frame's. Once every frame of a generation is known,
// the window keeps the union of all its poses and only the frame is reshaped: the window
// manager sees no change of the window's shape, copies nothing, and the X server does a
// quarter of the work; the window manager copies the hull to its frame once, when the window
// takes it, and the frame is cut back to the pose as soon as that shape notice arrives. With a
// compositor the window is see-through by alpha and the region is only the input shape (where
// clicks land).
class X11FramePresenter : public QAbstractNativeEventFilter {
public:
    X11FramePresenter() = default;
    ~X11FramePresenter();
    X11FramePresenter(const X11FramePresenter&) = delete;
    X11FramePresenter& operator=(const X11FramePresenter&) = delete;

    // Binds to the window; false off X11 (then nothing here is used).
    bool Attach(QWindow* window);
    bool Attached() const { return connection_ != nullptr; }
    // Makes the frame the current one; it is drawn at once while the presenter is visible.
    // `pixels` and `opaque` are only read the first time a key is shown.
    void Show(figure::FrameKey key, const figure::Bitmap& pixels, int width, int height,
              std::span<const figure::Span> opaque);
    // Whether the frame's picture is kept here (uploaded, of the current generation).
    bool Keeps(figure::FrameKey key) const {
        return connection_ && key.generation == generation_ && key.cell >= 0 && key.cell < int(kept_.size()) &&
               kept_[std::size_t(key.cell)].pixmap;
    }
    void SetVisible(bool visible);  // hidden, the window shows nothing: it is all see-through
    void Redraw();                  // after an expose: the current frame again, or nothing
    bool Compositing() const { return mode_.Compositing(); }

    // Answers the window's exposures itself (a new shape exposes parts of the window at every
    // frame), notes when a window manager gives the window a new parent, and follows the
    // compositor: XFixes reports every change of the owner of _NET_WM_CM_S<screen>, and the
    // shapes switch kind at once.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Kept {
        std::uint32_t pixmap = 0, region = 0;
        std::uint32_t change = 0;  // where it differs from the frame of the cell before it; 0: not known
        xcb_rectangle_t extents{};  // of the region
    };
    struct FrameShape {  // one of our recent reshapings of the window manager's frame
        std::uint16_t sequence = 0;
        xcb_rectangle_t extents{};
    };
    void DropFrames();
    void Keep(int cell, const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque);
    void Upload(std::uint32_t pixmap, const figure::Bitmap& pixels, int width, int height);
    std::uint32_t Difference(const std::uint32_t* from, const std::uint32_t* to) const;
    void Draw();
    void EnterCompositorPath();
    void LeaveCompositorPath();
    void Reshape();
    std::uint16_t ShapeFrameToPose();
    void WatchFrame(bool watch);
    bool OwnFrameShape(const xcb_shape_notify_event_t& notify) const;
    std::uint32_t FindFrame();
    void ClearOutside(int width, int height);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0, root_ = 0, gc_ = 0, clearGc_ = 0;
    std::uint32_t empty_ = 0, shared_ = 0, shown_ = 0;  // regions: nothing, scratch, the shape now set
    std::uint32_t hull_ = 0;  // region: every pose of the generation kept so far
    PresenterMode mode_{false};
    std::uint8_t depth_ = 0;
    std::uint64_t generation_ = 0;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::array<Kept, 16> kept_{};
    int current_ = -1;  // cell of the current frame, -1 for none
    int holds_ = -1;    // cell whose whole picture the window shows, -1 when not known
    // Pixels of frames whose change regions are still to be made, during a generation's first
    // loop only: the one kept last, and the generation's first (its predecessor comes last).
    std::vector<std::uint32_t> before_, opening_;
    int beforeCell_ = -1, openingCell_ = -1, keptCount_ = 0;
    std::uint16_t reshaped_ = 0, drawn16_ = 0;  // request numbers: our own exposures lie between them
    bool exposed_ = false;  // an exposure of the current series needs the frame again
    bool drawn_ = false;  // exposures before the first drawing are Qt's: it learns the window is visible
    bool visible_ = true;
    std::uint32_t compositorSelection_ = 0;
    std::uint8_t selectionNotify_ = 0;  // XFixes' event code
    std::uint8_t shapeNotify_ = 0;      // the shape extension's
    std::array<FrameShape, 8> frameShapes_{};
    std::size_t nextFrameShape_ = 0;
    bool watchingFrame_ = false;  // the frame's shape notices are selected
    bool frameKnown_ = false;
    std::uint32_t frame_ = 0;  // the window manager's frame, when it is just the window's size
};
