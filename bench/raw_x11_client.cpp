// The floor for the X11 measurements: the least an X client can do to show the figure's own
// animation cut out, with clicks passing beside the pose. The 16 frames the program composes
// are uploaded once into pixmaps, and their poses made once into server-side regions; every
// 69 ms, from a plain poll() loop, one copy of the bounding box of what changed and the pose
// as a shape of the window manager's frame (which clips the window inside it), then one flush:
// two small requests a frame.
//   raw_x11_client LEFT TOP SCALE input|bounding
// input: a 32-bit window cut out by alpha (for a compositor), the pose as the input shape.
// bounding: a window of the screen's depth cut out by the pose as its bounding shape (without a
// compositor; the least the server can be asked to do, with no 32-bit frame to composite).
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "assets/EmbeddedAssets.h"
#include "figure/Animation.h"
#include "figure/Sheet.h"
#include "platform/x11/ChangedTiles.h"

namespace {

struct Frame {
    xcb_pixmap_t pixmap = 0;
    std::vector<std::uint32_t> argb;
    xcb_xfixes_region_t pose = 0;  // the opaque spans
};

xcb_visualid_t ArgbVisual(xcb_screen_t* screen) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visuals.data->visual_id;
    }
    return 0;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

void Upload(xcb_connection_t* c, xcb_gcontext_t gc, const Frame& frame, int width, int height, int depth) {
    const int rowsPerRequest = std::max(1, int(xcb_get_maximum_request_length(c) * 4 / 2 / (width * 4)));
    for (int y = 0; y < height; y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, height - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, frame.pixmap, gc, std::uint16_t(width), std::uint16_t(rows), 0,
                      std::int16_t(y), 0, std::uint8_t(depth), std::uint32_t(width * rows * 4),
                      reinterpret_cast<const std::uint8_t*>(frame.argb.data() + std::size_t(y) * std::size_t(width)));
    }
}

xcb_xfixes_region_t MakeRegion(xcb_connection_t* c, const std::vector<figure::Span>& spans) {
    std::vector<xcb_rectangle_t> rectangles;
    for (const figure::Span& span : spans)
        rectangles.push_back({std::int16_t(span.x0), std::int16_t(span.y), std::uint16_t(span.x1 - span.x0), 1});
    const xcb_xfixes_region_t region = xcb_generate_id(c);
    xcb_xfixes_create_region(c, region, std::uint32_t(rectangles.size()), rectangles.data());
    return region;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const int left = std::atoi(argv[1]), top = std::atoi(argv[2]);
    const int scale = std::max(1, std::atoi(argv[3]));
    const bool byAlpha = std::strcmp(argv[4], "bounding") != 0;
    const xcb_shape_kind_t shapeKind = byAlpha ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;

    figure::Animation animation(figure::DecodeSheetBmp(assets::SpriteSheet()));
    const figure::FrameSize cell = animation.DeriveFrameSize();
    animation.BuildMask();
    const int width = cell.FrameWidth * scale, height = cell.FrameHeight * scale;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int depth = byAlpha ? 32 : screen->root_depth;
    const xcb_visualid_t visual = byAlpha ? ArgbVisual(screen) : screen->root_visual;
    if (!visual) return 1;
    const xcb_colormap_t colormap = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {0, 0, XCB_EVENT_MASK_STRUCTURE_NOTIFY, colormap};
    xcb_create_window(c, std::uint8_t(depth), window, screen->root, std::int16_t(left), std::int16_t(top), std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    static const char kClass[] = "raw_x11_client\0raw_x11_client";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass,
                        kClass);
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    const std::uint32_t noDecorations[] = {2, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, noDecorations);

    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;  // no NoExpose event after each copy
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    Frame frames[figure::kFrameCount];
    for (Frame& frame : frames) {
        const figure::ComposedFrame& composed = animation.DrawNextFrame(false, width, height);
        frame.argb.resize(composed.picture.pixels.size());
        for (std::size_t i = 0; i < frame.argb.size(); ++i)
            frame.argb[i] = composed.picture.pixels[i] == figure::kWhite ? 0u : composed.picture.pixels[i];
        frame.pose = MakeRegion(c, composed.opaque);
        frame.pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, std::uint8_t(depth), frame.pixmap, window, std::uint16_t(width), std::uint16_t(height));
        Upload(c, gc, frame, width, height, depth);
    }
    x11::TileRect boxes[figure::kFrameCount];
    for (int f = 0; f < figure::kFrameCount; ++f)
        boxes[f] = x11::ChangedBox(frames[(f + figure::kFrameCount - 1) % figure::kFrameCount].argb.data(),
                                   frames[f].argb.data(), width, height);

    xcb_map_window(c, window);
    xcb_flush(c);
    // The window manager's frame, once it has reparented the window: clicks reach the window
    // only through its frame, so the frame takes the pose too.
    xcb_window_t frame = 0;
    while (!frame) {
        xcb_generic_event_t* event = xcb_wait_for_event(c);
        if (!event) return 1;
        if ((event->response_type & 0x7F) == XCB_REPARENT_NOTIFY)
            frame = reinterpret_cast<xcb_reparent_notify_event_t*>(event)->parent;
        std::free(event);
    }
    xcb_copy_area(c, frames[0].pixmap, window, gc, 0, 0, 0, 0, std::uint16_t(width), std::uint16_t(height));

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec every{{0, 69'000'000}, {0, 69'000'000}};
    timerfd_settime(timer, 0, &every, nullptr);
    pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {timer, POLLIN, 0}};
    for (int f = 1;; f = (f + 1) % figure::kFrameCount) {
        const x11::TileRect& box = boxes[f];
        xcb_copy_area(c, frames[f].pixmap, window, gc, std::int16_t(box.x), std::int16_t(box.y), std::int16_t(box.x),
                      std::int16_t(box.y), std::uint16_t(box.width), std::uint16_t(box.height));
        xcb_xfixes_set_window_shape_region(c, frame, shapeKind, 0, 0, frames[f].pose);
        xcb_flush(c);
        for (;;) {
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[0].revents & POLLIN) {
                while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
                if (xcb_connection_has_error(c)) return 0;
            }
            if (fds[1].revents & POLLIN) {
                std::uint64_t expirations = 0;
                [[maybe_unused]] ssize_t n = read(timer, &expirations, sizeof expirations);
                break;
            }
        }
    }
}
