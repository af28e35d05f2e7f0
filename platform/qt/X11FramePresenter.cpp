#include "platform/qt/X11FramePresenter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "platform/qt/X11Window.h"
#include "platform/x11/ChangedTiles.h"

X11FramePresenter::~X11FramePresenter() {
    if (!connection_) return;
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    DropFrames();
    for (std::uint32_t region : {empty_, shared_, shown_, hull_}) xcb_xfixes_destroy_region(connection_, region);
    xcb_free_gc(connection_, gc_);
    xcb_free_gc(connection_, clearGc_);
    xcb_flush(connection_);
}

bool X11FramePresenter::Attach(QWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window) return false;
    connection_ = x11->connection();
    window_ = std::uint32_t(window->winId());
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
    xcb_xfixes_query_version_reply_t* xfixes =
        xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 5, 0), nullptr);
    if (!geometry || !xfixes) {
        std::free(geometry);
        std::free(xfixes);
        connection_ = nullptr;
        return false;
    }
    depth_ = geometry->depth;
    root_ = geometry->root;
    std::free(geometry);
    std::free(xfixes);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window_), nullptr);
    eventMask_ = attributes ? attributes->your_event_mask : std::uint32_t(XCB_EVENT_MASK_EXPOSURE);
    std::free(attributes);
    // No background: where a new shape uncovers the window, what it held there stays until the
    // frame's copy right after, never the background's colour (black where it is pixel 0).
    const std::uint32_t noBackground[] = {XCB_BACK_PIXMAP_NONE};
    xcb_change_window_attributes(connection_, window_, XCB_CW_BACK_PIXMAP, noBackground);
    QCoreApplication::instance()->installNativeEventFilter(this);
    // No exposure events back for every copy: the source is never obscured.
    const std::uint32_t noExposures[] = {0};
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    // Pixel 0 is fully transparent in a 32-bit window and hidden by the shape otherwise.
    clearGc_ = xcb_generate_id(connection_);
    const std::uint32_t transparent[] = {0, 0};
    xcb_create_gc(connection_, clearGc_, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, transparent);
    for (std::uint32_t* region : {&empty_, &shared_, &shown_, &hull_}) {
        *region = xcb_generate_id(connection_);
        xcb_xfixes_create_region(connection_, *region, 0, nullptr);
    }
    // Asked for before the owner is read, so that no change between the two goes unseen.
    selectionNotify_ = xcb_get_extension_data(connection_, &xcb_xfixes_id)->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    shapeNotify_ = xcb_get_extension_data(connection_, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
    compositorSelection_ = x11::CompositorSelection();
    xcb_xfixes_select_selection_input(connection_, root_, compositorSelection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, compositorSelection_), nullptr);
    mode_ = PresenterMode(owner && owner->owner != XCB_NONE, int(kept_.size()));
    std::free(owner);
    return true;
}

void X11FramePresenter::DropFrames() {
    for (Kept& kept : kept_) {
        if (kept.pixmap) xcb_free_pixmap(connection_, kept.pixmap);
        if (kept.region) xcb_xfixes_destroy_region(connection_, kept.region);
        if (kept.changeGc) xcb_free_gc(connection_, kept.changeGc);
        kept = {};
    }
    std::vector<std::uint32_t>().swap(before_);
    std::vector<std::uint32_t>().swap(opening_);
    beforeCell_ = openingCell_ = -1;
    keptCount_ = 0;
    current_ = holds_ = -1;
    xcb_xfixes_set_region(connection_, hull_, 0, nullptr);
    mode_.GenerationDropped();
    frameKnown_ = false;  // the window manager sizes its frame anew as well
}

// White is the see-through colour: it goes up as transparent black.
void X11FramePresenter::Upload(std::uint32_t pixmap, const figure::Bitmap& pixels, int width, int height) {
    constexpr int kRowsPerRequest = 64;  // keeps each request well under the server's limit
    std::vector<std::uint32_t> rows(std::size_t(width) * kRowsPerRequest);
    for (int top = 0; top < height; top += kRowsPerRequest) {
        const int count = std::min(kRowsPerRequest, height - top);
        for (int y = 0; y < count; ++y) {
            const std::uint32_t* src = pixels.Row(top + y);
            std::uint32_t* dst = rows.data() + std::size_t(y) * std::size_t(width);
            for (int x = 0; x < width; ++x) dst[x] = src[x] == figure::kWhite ? 0u : src[x];
        }
        xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, std::uint16_t(width), std::uint16_t(count), 0,
                      std::int16_t(top), 0, depth_, std::uint32_t(std::size_t(width) * std::size_t(count) * 4),
                      reinterpret_cast<const std::uint8_t*>(rows.data()));
    }
}

void X11FramePresenter::Show(figure::FrameKey key, const figure::Bitmap& pixels, int width, int height,
                             std::span<const figure::Span> opaque) {
    if (!connection_ || key.cell < 0 || key.cell >= int(kept_.size())) return;
    if (key.generation != generation_ || width != frameWidth_ || height != frameHeight_) {
        DropFrames();
        generation_ = key.generation;
        frameWidth_ = width;
        frameHeight_ = height;
    }
    if (!kept_[std::size_t(key.cell)].pixmap) Keep(key.cell, pixels, width, height, opaque);
    current_ = key.cell;
    if (mode_.TakeArrivedCompositor()) EnterCompositorPath();
    Reshape(true);
    Draw();
}

// The frames come in order, one a tick (the cell after the last), so the change into each is
// found from the one before it; the first frame's comes with the last.
void X11FramePresenter::Keep(int cell, const figure::Bitmap& pixels, int width, int height,
                             std::span<const figure::Span> opaque) {
    Kept& kept = kept_[std::size_t(cell)];
    kept.pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, depth_, kept.pixmap, window_, std::uint16_t(width), std::uint16_t(height));
    Upload(kept.pixmap, pixels, width, height);
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(opaque.size());
    for (const figure::Span& s : opaque) rects.push_back({std::int16_t(s.x0), std::int16_t(s.y), std::uint16_t(s.x1 - s.x0), 1});
    kept.region = xcb_generate_id(connection_);
    xcb_xfixes_create_region(connection_, kept.region, std::uint32_t(rects.size()), rects.data());
    xcb_xfixes_union_region(connection_, hull_, kept.region, hull_);

    const int count = int(kept_.size());
    if (beforeCell_ == (cell + count - 1) % count) KnowChange(kept, before_.data(), pixels.pixels.data());
    if (openingCell_ == (cell + 1) % count) {
        KnowChange(kept_[std::size_t(openingCell_)], pixels.pixels.data(), opening_.data());
        std::vector<std::uint32_t>().swap(opening_);
    }
    if (++keptCount_ == 1) {
        opening_ = pixels.pixels;
        openingCell_ = cell;
    }
    if (keptCount_ == count) {
        std::vector<std::uint32_t>().swap(before_);
        beforeCell_ = -1;
    } else {
        before_ = pixels.pixels;
        beforeCell_ = cell;
    }
}

// Without a compositor a frame's change is copied through a graphics context that copies only
// where the frame differs from the one before it, on a grid of tiles (a few hundred rectangles
// for the X server instead of thousands of runs); under one, as its bounding box.
void X11FramePresenter::KnowChange(Kept& kept, const std::uint32_t* from, const std::uint32_t* to) const {
    const x11::TileRect box = x11::ChangedBox(from, to, frameWidth_, frameHeight_);
    kept.changeBox = {std::int16_t(box.x), std::int16_t(box.y), std::uint16_t(box.width), std::uint16_t(box.height)};
    const int tile = std::max(2, (frameWidth_ * 4 + 79) / 158);  // 4 pixels at the sheet's own size
    std::vector<xcb_rectangle_t> rects;
    for (const x11::TileRect& r : x11::ChangedTiles(from, to, frameWidth_, frameHeight_, tile))
        rects.push_back({std::int16_t(r.x), std::int16_t(r.y), std::uint16_t(r.width), std::uint16_t(r.height)});
    const std::uint32_t noExposures[] = {0};
    const std::uint32_t gc = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc, window_, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    xcb_set_clip_rectangles(connection_, XCB_CLIP_ORDERING_UNSORTED, gc, 0, 0, std::uint32_t(rects.size()), rects.data());
    kept.changeGc = gc;
}

// After the frame of the cell before, only what changed is copied; else all of it.
void X11FramePresenter::Draw() {
    const int count = int(kept_.size());
    const std::uint32_t changeGc = current_ >= 0 ? kept_[std::size_t(current_)].changeGc : 0;
    if (!visible_ || !changeGc || holds_ != (current_ + count - 1) % count) {
        Redraw();
        return;
    }
    const Kept& kept = kept_[std::size_t(current_)];
    if (mode_.Compositing()) {
        // The compositor repaints the bounding box of a copy, whatever its clip: copying that
        // box whole is one rectangle for the X server instead of a few hundred, for the same
        // repaint. Beside the pose the pixels are see-through by alpha.
        const xcb_rectangle_t& box = kept.changeBox;
        if (box.width > 0)
            xcb_copy_area(connection_, kept.pixmap, window_, gc_, box.x, box.y, box.x, box.y, box.width, box.height);
    } else {
        xcb_copy_area(connection_, kept.pixmap, window_, changeGc, 0, 0, 0, 0, std::uint16_t(frameWidth_),
                      std::uint16_t(frameHeight_));
    }
    holds_ = current_;
    xcb_flush(connection_);
}

void X11FramePresenter::SetVisible(bool visible) {
    visible_ = visible;
    if (!connection_) return;
    Reshape(false);
    Redraw();
}

// The shape of the kind the path no longer uses goes back to the whole window (none set).
void X11FramePresenter::EnterCompositorPath() {
    // Whole again, and drawn whole: beside the pose the window still holds older pictures.
    xcb_xfixes_set_window_shape_region(connection_, window_, XCB_SHAPE_SK_BOUNDING, 0, 0, XCB_NONE);
    if (frame_) xcb_xfixes_set_window_shape_region(connection_, frame_, XCB_SHAPE_SK_BOUNDING, 0, 0, XCB_NONE);
    holds_ = -1;
    StopWatchingFrame();
    frameKnown_ = false;  // looked for again, with the input shape moved to it
}

void X11FramePresenter::LeaveCompositorPath() {
    xcb_xfixes_set_window_shape_region(connection_, window_, XCB_SHAPE_SK_INPUT, 0, 0, XCB_NONE);
    if (frame_) xcb_xfixes_set_window_shape_region(connection_, frame_, XCB_SHAPE_SK_INPUT, 0, 0, XCB_NONE);
}

void X11FramePresenter::Reshape(bool newFrame) {
    const std::uint32_t target = visible_ && current_ >= 0 ? kept_[std::size_t(current_)].region : empty_;
    if (!frameKnown_) {
        StopWatchingFrame();
        frame_ = FindFrame();
        frameKnown_ = true;
        // Under a compositor the frame takes the input shape; the window's own stays whole.
        if (frame_ && mode_.Compositing())
            xcb_xfixes_set_window_shape_region(connection_, window_, XCB_SHAPE_SK_INPUT, 0, 0, XCB_NONE);
    }
    const bool hullReady = frame_ && target != empty_ && keptCount_ == int(kept_.size());
    const auto window = [&](std::uint32_t region) {
        xcb_xfixes_set_window_shape_region(connection_, window_, XCB_SHAPE_SK_BOUNDING, 0, 0, region);
    };
    const PresenterMode::Step step = mode_.Frame(hullReady, newFrame);
    if (step == PresenterMode::Step::InputShape) {
        // Alpha cuts the figure out. A bounding shape (even the hull, set once) would make the
        // compositor clip every painting to it: about 0.2 % of a core more, measured.
        xcb_xfixes_set_window_shape_region(connection_, frame_ ? frame_ : window_, XCB_SHAPE_SK_INPUT, 0, 0, target);
        return;
    }
    Quiet(true);
    switch (step) {
        case PresenterMode::Step::InputShape: break;
        // The window manager copies the window's shape to its frame when the window takes the
        // hull, and again on its own occasions: the frame's shape notices are followed all the
        // while, so that each copy is undone at once. A frame that clips the window to the old
        // pose lets the window take the hull first; a whole one (after a compositor, or a new
        // frame) takes the pose first. Either way nothing beside a pose shows.
        case PresenterMode::Step::HullFirst:
            window(hull_);
            ShapeFrameToPose();
            break;
        case PresenterMode::Step::PoseFirst:
            ShapeFrameToPose();
            window(hull_);
            break;
        case PresenterMode::Step::FramePose:
            ShapeFrameToPose();
            break;
        // Exact poses: first the part both poses share, then the window's new shape, then the
        // frame's, so that the frame's own background never shows where the old pose was.
        case PresenterMode::Step::ExactShared:
        case PresenterMode::Step::ExactFresh:
            xcb_xfixes_intersect_region(connection_, shown_, target, shared_);
            if (frame_ && step == PresenterMode::Step::ExactShared)
                xcb_xfixes_set_window_shape_region(connection_, frame_, XCB_SHAPE_SK_BOUNDING, 0, 0, shared_);
            window(target);
            if (frame_) xcb_xfixes_set_window_shape_region(connection_, frame_, XCB_SHAPE_SK_BOUNDING, 0, 0, target);
            break;
    }
    xcb_xfixes_copy_region(connection_, target, shown_);
    watchingFrame_ = mode_.HullShown() && frame_;
    Quiet(false);
}

// A new shape uncovers parts of the window, and a frame's new shape is reported to whoever
// follows it; the frame is drawn right after our own reshaping, so neither needs an answer.
// Exposures and the frame's notices are off meanwhile: nothing comes back to wake the program.
// Outside these few requests every exposure is someone else's, and so is every notice that
// the frame's shape changed: the window manager's copy of the window's shape.
void X11FramePresenter::Quiet(bool quiet) {
    const std::uint32_t mask[] = {quiet ? eventMask_ & ~std::uint32_t(XCB_EVENT_MASK_EXPOSURE) : eventMask_};
    xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, mask);
    if (watchingFrame_) xcb_shape_select_input(connection_, frame_, !quiet);
}

void X11FramePresenter::StopWatchingFrame() {
    if (watchingFrame_) xcb_shape_select_input(connection_, frame_, 0);
    watchingFrame_ = false;
}

void X11FramePresenter::ShapeFrameToPose() {
    xcb_xfixes_set_window_shape_region(connection_, frame_, XCB_SHAPE_SK_BOUNDING, 0, 0,
                                       kept_[std::size_t(current_)].region);
}

// The window manager's outermost window around ours, if every window between them is exactly
// as large and at the same place (a frame without decorations); otherwise none.
std::uint32_t X11FramePresenter::FindFrame() {
    xcb_get_geometry_reply_t* own = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
    if (!own) return 0;
    const int width = own->width, height = own->height;
    std::free(own);
    std::uint32_t child = window_, frame = 0;
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, child), nullptr);
        if (!tree) return 0;
        const std::uint32_t parent = tree->parent;
        std::free(tree);
        if (parent == root_ || parent == XCB_NONE) return frame;
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, parent), nullptr);
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window_, parent, 0, 0), nullptr);
        const bool same = g && at && g->width == width && g->height == height && g->border_width == 0 && at->dst_x == 0 &&
                          at->dst_y == 0;
        std::free(g);
        std::free(at);
        if (!same) return 0;
        frame = child = parent;
    }
    return 0;
}

void X11FramePresenter::Redraw() {
    if (!connection_) return;
    if (current_ < 0 || !visible_) {
        ClearOutside(0, 0);
        holds_ = -1;
    } else {
        // Beside the pose the window shows what lay there before; should the window manager
        // copy the hull to its frame, that stays so until the next tick, never black.
        if (mode_.HullShown()) xcb_xfixes_set_gc_clip_region(connection_, gc_, kept_[std::size_t(current_)].region, 0, 0);
        xcb_copy_area(connection_, kept_[std::size_t(current_)].pixmap, window_, gc_, 0, 0, 0, 0,
                      std::uint16_t(frameWidth_), std::uint16_t(frameHeight_));
        if (mode_.HullShown()) xcb_xfixes_set_gc_clip_region(connection_, gc_, XCB_NONE, 0, 0);
        ClearOutside(frameWidth_, frameHeight_);
        holds_ = current_;
    }
    drawn_ = true;
    xcb_flush(connection_);
}

// Exposures of the window are answered here, by drawing the current frame again once the
// last of a series has arrived; Qt's painting of the window has nothing to add.
bool X11FramePresenter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & 0x7F;
    if (type == selectionNotify_) {
        const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection != compositorSelection_) return false;  // others may follow selections too
        // A compositor takes the selection before it redirects the windows: until it has, an
        // unshaped window would show its see-through pixels black, so the switch waits for
        // the next frame. Once it is gone nothing paints the window but the server: at once.
        if (notify->owner != XCB_NONE) {
            mode_.CompositorArrived();
        } else {
            // Exact poses for a loop of frames (see PresenterMode) before the window takes the
            // hull again.
            if (mode_.CompositorLeft()) LeaveCompositorPath();
            Reshape(false);
            Redraw();
        }
        return false;
    }
    if (type == shapeNotify_) {
        const auto* notify = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
        // When the window takes the hull, the window manager copies it to its frame a moment
        // after the frame was given the pose, and the frame would show the hull (old pictures
        // beside the pose) until the next tick: it is cut back to the pose at once.
        if (mode_.HullShown() && notify->affected_window == frame_ && notify->shape_kind == XCB_SHAPE_SK_BOUNDING) {
            Quiet(true);
            ShapeFrameToPose();
            Quiet(false);
            xcb_flush(connection_);
        }
        return false;
    }
    if (type == XCB_REPARENT_NOTIFY && reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == window_) {
        frameKnown_ = false;
        mode_.FrameReplaced();
        return false;
    }
    if (!drawn_ || type != XCB_EXPOSE) return false;
    const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
    if (expose->window != window_) return false;
    if (expose->count == 0) Redraw();
    return true;
}

// A window larger than the frame (or showing none) is see-through beyond it.
void X11FramePresenter::ClearOutside(int width, int height) {
    const xcb_rectangle_t beyond[] = {{std::int16_t(width), 0, 0x7FFF, 0x7FFF}, {0, std::int16_t(height), 0x7FFF, 0x7FFF}};
    xcb_poly_fill_rectangle(connection_, window_, clearGc_, 2, beyond);
}
