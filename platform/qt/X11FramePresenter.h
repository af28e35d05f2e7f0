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
// the X server: each frame's picture as a pixmap, its shape as a region, and a graphics context
// that copies only where it differs from the frame before it, made the first time the frame is
// shown. A tick then sends a few small requests: set the frame's region as a shape, copy from
// its pixmap what changed. A new frame generation drops everything of the old one.
//
// Which shapes a tick sets is the mode's (platform/x11/PresenterMode.h): with a compositor the
// window is see-through by alpha and the region is only the input shape (where clicks land);
// without one it is the bounding shape, given to the window and to a window manager's frame of
// exactly the window's size in the same breath (a frame only copies the window's shape after
// it has seen the change, and until then its own black background shows where the old pose
// was). Once every frame of a generation is known the window keeps the union of all its poses
// and only the frame is reshaped: the window manager sees no change of the window's shape,
// copies nothing, and the X server does a quarter of the work; the copy it makes when the
// window takes the hull, or on its own occasions, is cut back to the pose as soon as its shape
// notice arrives. Our own reshaping sends no event back (see Quiet), so a tick wakes the
// program only once, for its timer.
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
    static constexpr int kCells = 16;  // frames of one loop
    struct Kept {
        std::uint32_t pixmap = 0, region = 0;
        // Where it differs from the frame of the cell before: a graphics context that copies
        // only there (0: not known yet), and the bounding box of those pixels.
        std::uint32_t changeGc = 0;
        xcb_rectangle_t changeBox{};
    };
    void DropFrames();
    void Keep(int cell, const figure::Bitmap& pixels, int width, int height, std::span<const figure::Span> opaque);
    void Upload(std::uint32_t pixmap, const figure::Bitmap& pixels, int width, int height);
    void KnowChange(Kept& kept, const std::uint32_t* from, const std::uint32_t* to) const;
    void Draw();
    void EnterCompositorPath();
    void LeaveCompositorPath();
    void Reshape(bool newFrame);
    void ShapeFrameToPose();
    void Quiet(bool quiet);
    void StopWatchingFrame();
    std::uint32_t FindFrame();
    void ClearOutside(int width, int height);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0, root_ = 0, gc_ = 0, clearGc_ = 0;
    std::uint32_t empty_ = 0, shared_ = 0, shown_ = 0;  // regions: nothing, scratch, the shape now set
    std::uint32_t hull_ = 0;  // region: every pose of the generation kept so far
    PresenterMode mode_{false, kCells};
    std::uint8_t depth_ = 0;
    std::uint32_t eventMask_ = 0;  // the window's events as Qt selected them
    std::uint64_t generation_ = 0;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::array<Kept, kCells> kept_{};
    int current_ = -1;  // cell of the current frame, -1 for none
    int holds_ = -1;    // cell whose whole picture the window shows, -1 when not known
    // Pixels of frames whose change regions are still to be made, during a generation's first
    // loop only: the one kept last, and the generation's first (its predecessor comes last).
    std::vector<std::uint32_t> before_, opening_;
    int beforeCell_ = -1, openingCell_ = -1, keptCount_ = 0;
    bool drawn_ = false;  // exposures before the first drawing are Qt's: it learns the window is visible
    bool visible_ = true;
    std::uint32_t compositorSelection_ = 0;
    std::uint8_t selectionNotify_ = 0;  // XFixes' event code
    std::uint8_t shapeNotify_ = 0;      // the shape extension's
    bool watchingFrame_ = false;  // the frame's shape notices are selected
    bool frameKnown_ = false;
    std::uint32_t frame_ = 0;  // the window manager's frame, when it is just the window's size
};
