// A plain window for tests: a maximized xdg toplevel of one colour that prints "mapped W H" once it
// is shown and "press BUTTON X Y" (surface pixels) for every button pressed on it.
//   click_client RRGGBB
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

namespace {

wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
wl_seat* seat = nullptr;
xdg_wm_base* wmBase = nullptr;
wl_surface* surface = nullptr;
std::uint32_t colour = 0;
int width = 0, height = 0;
double pointerX = 0, pointerY = 0;
bool mapped = false;

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    const auto is = [interface](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_compositor_interface))
        compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (is(wl_shm_interface))
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (is(wl_seat_interface) && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
    else if (is(xdg_wm_base_interface))
        wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}

wl_buffer* SolidBuffer(int w, int h) {
    const int stride = w * 4, size = stride * h;
    const int fd = memfd_create("click-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) std::exit(1);
    auto* pixels = static_cast<std::uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (int i = 0; i < w * h; ++i) pixels[i] = 0xFF000000u | colour;
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

void Configure(void*, xdg_surface* xdgSurface, std::uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface, serial);
    const int w = width > 0 ? width : 640, h = height > 0 ? height : 480;
    wl_surface_attach(surface, SolidBuffer(w, h), 0, 0);
    wl_surface_damage_buffer(surface, 0, 0, w, h);
    wl_surface_commit(surface);
    if (!mapped) {
        mapped = true;
        std::printf("mapped %d %d\n", w, h);
        std::fflush(stdout);
    }
}

void ToplevelConfigure(void*, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array*) {
    width = w;
    height = h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    colour = std::uint32_t(std::strtoul(argv[1], nullptr, 16));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    static const wl_registry_listener registryListener = {Global, [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, nullptr);
    wl_display_roundtrip(display);
    static const xdg_wm_base_listener baseListener = {[](void*, xdg_wm_base* b, std::uint32_t s) { xdg_wm_base_pong(b, s); }};
    xdg_wm_base_add_listener(wmBase, &baseListener, nullptr);
    surface = wl_compositor_create_surface(compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
    static const xdg_surface_listener surfaceListener = {Configure};
    xdg_surface_add_listener(xdgSurface, &surfaceListener, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    static const xdg_toplevel_listener toplevelListener = {
        ToplevelConfigure, [](void*, xdg_toplevel*) { std::exit(0); },
        [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {}, [](void*, xdg_toplevel*, wl_array*) {}};
    xdg_toplevel_add_listener(toplevel, &toplevelListener, nullptr);
    xdg_toplevel_set_title(toplevel, "click client");
    xdg_toplevel_set_app_id(toplevel, "click-client");
    xdg_toplevel_set_maximized(toplevel);  // over the whole output on a stacking desktop (KWin), as sway tiles it
    wl_surface_commit(surface);
    static const wl_pointer_listener pointerListener = {
        [](void*, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
            pointerX = wl_fixed_to_double(x);
            pointerY = wl_fixed_to_double(y);
        },
        [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
        [](void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
            pointerX = wl_fixed_to_double(x);
            pointerY = wl_fixed_to_double(y);
        },
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
            if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
            const int number = button == BTN_LEFT ? 1 : button == BTN_MIDDLE ? 2 : button == BTN_RIGHT ? 3 : 0;
            std::printf("press %d %d %d\n", number, int(pointerX), int(pointerY));
            std::fflush(stdout);
        },
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
        [](void*, wl_pointer*) {},
        [](void*, wl_pointer*, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    };
    // The seat has a pointer only once a (virtual) pointer device exists.
    static const wl_seat_listener seatListener = {
        [](void*, wl_seat* s, std::uint32_t capabilities) {
            static wl_pointer* pointer = nullptr;
            if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !pointer) {
                pointer = wl_seat_get_pointer(s);
                wl_pointer_add_listener(pointer, &pointerListener, nullptr);
            }
        },
        [](void*, wl_seat*, const char*) {}};
    if (seat) wl_seat_add_listener(seat, &seatListener, nullptr);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
