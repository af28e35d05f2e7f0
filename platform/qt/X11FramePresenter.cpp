#include "platform/qt/X11FramePresenter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>

X11FramePresenter::~X11FramePresenter() {
    if (!connection_) return;
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    DropPixmaps();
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
    if (!geometry) {
        connection_ = nullptr;
        return false;
    }
    depth_ = geometry->depth;
    std::free(geometry);
    QCoreApplication::instance()->installNativeEventFilter(this);
    // No exposure events back for every copy: the source is never obscured.
    const std::uint32_t noExposures[] = {0};
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    // Pixel 0 is fully transparent in a 32-bit window and hidden by the shape otherwise.
    clearGc_ = xcb_generate_id(connection_);
    const std::uint32_t transparent[] = {0, 0};
    xcb_create_gc(connection_, clearGc_, window_, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, transparent);
    return true;
}

void X11FramePresenter::DropPixmaps() {
    for (std::uint32_t& pixmap : pixmaps_) {
        if (pixmap) xcb_free_pixmap(connection_, pixmap);
        pixmap = 0;
    }
    current_ = -1;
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

void X11FramePresenter::Show(figure::FrameKey key, const figure::Bitmap& pixels, int width, int height) {
    if (!connection_ || key.cell < 0 || key.cell >= int(pixmaps_.size())) return;
    if (key.generation != generation_ || width != frameWidth_ || height != frameHeight_) {
        DropPixmaps();
        generation_ = key.generation;
        frameWidth_ = width;
        frameHeight_ = height;
    }
    std::uint32_t& pixmap = pixmaps_[std::size_t(key.cell)];
    if (!pixmap) {
        pixmap = xcb_generate_id(connection_);
        xcb_create_pixmap(connection_, depth_, pixmap, window_, std::uint16_t(width), std::uint16_t(height));
        Upload(pixmap, pixels, width, height);
    }
    current_ = key.cell;
    if (visible_) Redraw();
}

void X11FramePresenter::SetVisible(bool visible) {
    visible_ = visible;
    Redraw();
}

void X11FramePresenter::Redraw() {
    if (!connection_) return;
    if (current_ < 0 || !visible_) {
        ClearOutside(0, 0);
    } else {
        xcb_copy_area(connection_, pixmaps_[std::size_t(current_)], window_, gc_, 0, 0, 0, 0, std::uint16_t(frameWidth_),
                      std::uint16_t(frameHeight_));
        ClearOutside(frameWidth_, frameHeight_);
    }
    drawn_ = true;
    xcb_flush(connection_);
}

// Exposures of the window are answered here, by drawing the current frame again once the
// last of a series has arrived; Qt's painting of the window has nothing to add.
bool X11FramePresenter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!drawn_ || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_EXPOSE) return false;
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
