// Grabs a rectangle of the root window as fast as the X server answers, again and again, and
// counts the grabs that hold pure-black pixels (the figure has none). A flash lasts about one
// server frame, so screenshots miss it; thousands of grabs find what a user sees as flicker.
//
//   count_black_pixels X Y WIDTH HEIGHT GRABS [BESIDE]   (on $DISPLAY)
//   prints: grabs=N black_grabs=M black_pixels=P black_at=S:E:B:D,... (each black grab: when it
//   was asked for and when its picture came back, CLOCK_MONOTONIC seconds, its black pixels, and D
//   of them in the BESIDE columns; "-" for none)
// The server takes the picture somewhere between S and E: a busy server may take it milliseconds
// after it was asked for.
// With BESIDE, that many columns left of the rectangle are grabbed with it: a strip of desktop
// that tells a flash of the whole screen from one of the window in the same grab.
// SIGTERM ends it early, with the counts so far: a test grabs while it changes the desktop.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <xcb/xcb.h>

namespace {
volatile std::sig_atomic_t stopped = 0;
void Stop(int) { stopped = 1; }

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT GRABS [BESIDE]\n", argv[0]);
        return 2;
    }
    const int beside = argc == 7 ? std::atoi(argv[6]) : 0;
    const int x = std::atoi(argv[1]) - beside, y = std::atoi(argv[2]), w = std::atoi(argv[3]) + beside,
              h = std::atoi(argv[4]);
    const long grabs = std::atol(argv[5]);
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    std::signal(SIGTERM, Stop);
    long done = 0, blackGrabs = 0, blackPixels = 0;
    std::string blackAt;
    for (; done < grabs && !stopped; ++done) {
        const double started = Now();
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(x), std::int16_t(y), std::uint16_t(w),
                             std::uint16_t(h), ~0u),
            nullptr);
        const double answered = Now();
        if (!image) {
            std::fprintf(stderr, "the grab failed\n");
            return 2;
        }
        if (xcb_get_image_data_length(image) < w * h * 4) {
            std::fprintf(stderr, "the grab came back short\n");
            return 2;
        }
        const std::uint8_t* data = xcb_get_image_data(image);
        long black = 0, blackBeside = 0;
        for (int row = 0; row < h; ++row) {
            for (int column = 0; column < w; ++column) {
                const std::uint8_t* p = data + (std::size_t(row) * std::size_t(w) + std::size_t(column)) * 4;
                // 32 bits a pixel, blue green red, then padding
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++(column < beside ? blackBeside : black);
            }
        }
        blackPixels += black;
        blackGrabs += black > 0;
        if (black > 0) {
            char at[96];
            std::snprintf(at, sizeof at, "%s%.6f:%.6f:%ld:%ld", blackAt.empty() ? "" : ",", started, answered, black,
                          blackBeside);
            blackAt += at;
        }
        std::free(image);
    }
    std::printf("grabs=%ld black_grabs=%ld black_pixels=%ld black_at=%s\n", done, blackGrabs, blackPixels,
                blackAt.empty() ? "-" : blackAt.c_str());
    xcb_disconnect(c);
    return 0;
}
