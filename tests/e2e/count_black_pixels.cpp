// Grabs a rectangle of the root window as fast as the X server answers, again and again, and
// counts the grabs that hold pure-black pixels (the figure has none). A flash lasts about one
// server frame, so screenshots miss it; thousands of grabs find what a user sees as flicker.
//
//   count_black_pixels X Y WIDTH HEIGHT GRABS   (on $DISPLAY)
//   prints: grabs=N black_grabs=M black_pixels=P black_at=T:B,T:B,... (each black grab: when it
//   began, CLOCK_MONOTONIC seconds, and its black pixels; "-" for none)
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
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s X Y WIDTH HEIGHT GRABS\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]), w = std::atoi(argv[3]), h = std::atoi(argv[4]);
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
        if (!image) {
            std::fprintf(stderr, "the grab failed\n");
            return 2;
        }
        const int bytes = xcb_get_image_data_length(image);
        const std::uint8_t* data = xcb_get_image_data(image);
        long black = 0;
        for (int i = 0; i + 3 < bytes; i += 4)  // 32 bits a pixel, blue green red, then padding
            black += data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 0;
        blackPixels += black;
        blackGrabs += black > 0;
        if (black > 0) {
            char at[48];
            std::snprintf(at, sizeof at, "%s%.6f:%ld", blackAt.empty() ? "" : ",", started, black);
            blackAt += at;
        }
        std::free(image);
    }
    std::printf("grabs=%ld black_grabs=%ld black_pixels=%ld black_at=%s\n", done, blackGrabs, blackPixels,
                blackAt.empty() ? "-" : blackAt.c_str());
    xcb_disconnect(c);
    return 0;
}
