// A pointer for tests on a compositor without input devices, driven by lines on standard
// input, each answered with "ok" once the compositor has taken it: a virtual pointer on a
// wlroots compositor, else KWin's fake input (which KWin grants only to a program a desktop
// entry names with that interface in X-KDE-Wayland-Interfaces).
//   move X Y        absolute, in the compositor's layout pixels from the layout's top-left corner
//   extent W H      the layout's size from now on (outputs came or went)
//   press BUTTON    1 left, 2 middle, 3 right
//   release BUTTON
//   key CODE        a key pressed and released, by its evdev code (fake input only: on wlroots
//                   compositors keys come from wtype)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <sstream>
#include <string>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include "kde-fake-input-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;
org_kde_kwin_fake_input* fakeInput = nullptr;
wl_seat* seat = nullptr;

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0)
        fakeInput = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}

std::uint32_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LAYOUT_WIDTH LAYOUT_HEIGHT\n", argv[0]);
        return 2;
    }
    std::uint32_t width = std::stoul(argv[1]), height = std::stoul(argv[2]);
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    static const wl_registry_listener listener = {Global, [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, nullptr);
    wl_display_roundtrip(display);
    if (!manager && !(fakeInput && org_kde_kwin_fake_input_get_version(fakeInput) >= 3)) {
        std::fprintf(stderr, "neither a virtual pointer manager nor fake input (version 3) offered\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = manager ? zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat) : nullptr;
    if (!pointer) {
        // KWin adds the fake device with its first event: a motion by nothing makes it now, so
        // that clients have their pointer before the first command moves it onto them.
        org_kde_kwin_fake_input_authenticate(fakeInput, "Figurine tests", "drives the pointer");
        org_kde_kwin_fake_input_pointer_motion(fakeInput, 0, 0);
        wl_display_roundtrip(display);
    }
    const std::uint32_t buttons[] = {0, BTN_LEFT, BTN_MIDDLE, BTN_RIGHT};
    bool placed = false;  // the fake pointer's first move is absolute, the others relative
    int lastX = 0, lastY = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "extent") {
            words >> width >> height;
            std::cout << "ok" << std::endl;
            continue;
        }
        if (command == "move") {
            std::uint32_t x = 0, y = 0;
            words >> x >> y;
            if (pointer) {
                zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, width, height);
            } else if (!placed) {
                org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_int(int(x)), wl_fixed_from_int(int(y)));
                placed = true;
            } else {
                // By the difference, as a mouse moves: KWin tells clients the relative motion of
                // these (not of absolute ones), which the figure's drag reads.
                org_kde_kwin_fake_input_pointer_motion(fakeInput, wl_fixed_from_int(int(x) - lastX), wl_fixed_from_int(int(y) - lastY));
            }
            lastX = int(x);
            lastY = int(y);
        } else if (command == "key" && !pointer && org_kde_kwin_fake_input_get_version(fakeInput) >= 4) {
            std::uint32_t code = 0;
            words >> code;
            org_kde_kwin_fake_input_keyboard_key(fakeInput, code, WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(fakeInput, code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (command == "press" || command == "release") {
            unsigned button = 0;
            words >> button;
            if (button < 1 || button > 3) continue;
            const std::uint32_t state = command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
            if (pointer)
                zwlr_virtual_pointer_v1_button(pointer, Now(), buttons[button], state);
            else
                org_kde_kwin_fake_input_button(fakeInput, buttons[button], state);
        } else {
            continue;
        }
        if (pointer) zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_roundtrip(display);
        std::cout << "ok" << std::endl;
    }
    if (pointer) zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
