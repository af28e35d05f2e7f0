// The floor for the Wayland measurements: the least a layer-shell client can do to show a
// 16-frame animation. 16 ready shared-memory buffers of the figure's size, made once; every
// 69 ms one of them is attached, damaged whole and committed, from a plain poll() loop.
//   raw_layer_client LEFT TOP [WIDTH HEIGHT]
#include <poll.h>
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace {

wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
zwlr_layer_shell_v1* shell = nullptr;
bool configured = false;

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
        shell = static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 2));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int left = std::atoi(argv[1]), top = std::atoi(argv[2]);
    const int width = argc > 3 ? std::atoi(argv[3]) : 158, height = argc > 4 ? std::atoi(argv[4]) : 374;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    static const wl_registry_listener registryListener = {Global, [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!compositor || !shm || !shell) return 1;

    constexpr int kFrames = 16;
    const std::size_t frameBytes = std::size_t(width) * std::size_t(height) * 4;
    const int fd = memfd_create("raw-frames", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(frameBytes * kFrames)) != 0) return 1;
    auto* pixels = static_cast<std::uint32_t*>(mmap(nullptr, frameBytes * kFrames, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int(frameBytes * kFrames));
    wl_buffer* buffers[kFrames];
    for (int f = 0; f < kFrames; ++f) {
        // A band that walks down the frame, opaque, the rest see-through.
        std::uint32_t* frame = pixels + std::size_t(f) * std::size_t(width) * std::size_t(height);
        for (int y = 0; y < height; ++y)
            for (int x = width / 8; x < width - width / 8; ++x)
                frame[y * width + x] = (y / 8 + f) % 4 == 0 ? 0xFF20A060u : 0xFF4090C0u;
        buffers[f] = wl_shm_pool_create_buffer(pool, int(std::size_t(f) * frameBytes), width, height, width * 4,
                                               WL_SHM_FORMAT_ARGB8888);
    }

    wl_surface* surface = wl_compositor_create_surface(compositor);
    zwlr_layer_surface_v1* layer =
        zwlr_layer_shell_v1_get_layer_surface(shell, surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_TOP, "raw");
    static const zwlr_layer_surface_v1_listener layerListener = {
        [](void*, zwlr_layer_surface_v1* l, std::uint32_t serial, std::uint32_t, std::uint32_t) {
            zwlr_layer_surface_v1_ack_configure(l, serial);
            configured = true;
        },
        [](void*, zwlr_layer_surface_v1*) { std::exit(0); }};
    zwlr_layer_surface_v1_add_listener(layer, &layerListener, nullptr);
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_size(layer, std::uint32_t(width), std::uint32_t(height));
    zwlr_layer_surface_v1_set_margin(layer, top, 0, 0, left);
    wl_surface_commit(surface);
    while (!configured && wl_display_dispatch(display) >= 0) {
    }

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec every{{0, 69'000'000}, {0, 69'000'000}};
    timerfd_settime(timer, 0, &every, nullptr);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {timer, POLLIN, 0}};
    for (int frame = 0;; frame = (frame + 1) % kFrames) {
        wl_surface_attach(surface, buffers[frame], 0, 0);
        wl_surface_damage_buffer(surface, 0, 0, width, height);
        wl_surface_commit(surface);
        wl_display_flush(display);
        for (;;) {
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[0].revents & POLLIN) {
                if (wl_display_dispatch(display) < 0) return 0;
            }
            if (fds[0].revents & (POLLERR | POLLHUP)) return 0;
            if (fds[1].revents & POLLIN) {
                std::uint64_t expirations = 0;
                [[maybe_unused]] ssize_t n = read(timer, &expirations, sizeof expirations);
                break;
            }
        }
    }
}
