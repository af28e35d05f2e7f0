#include "platform/wayland/Seat.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include "relative-pointer-unstable-v1-client-protocol.h"

namespace wayland {

namespace {

SeatEvents& EventsOf(void* data) { return *static_cast<SeatEvents*>(data); }

const wl_pointer_listener kPointerListener = {
    [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
        if (surface) EventsOf(data).PointerEnter(surface, serial, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* surface) { EventsOf(data).PointerLeave(surface); },
    [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        EventsOf(data).PointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button, std::uint32_t state) {
        EventsOf(data).PointerButton(serial, time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},  // axis
    [](void* data, wl_pointer*) { EventsOf(data).PointerFrame(); },
    [](void*, wl_pointer*, std::uint32_t) {},                             // axis_source
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},              // axis_stop
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},               // axis_discrete
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},               // axis_value120
};

const zwp_relative_pointer_v1_listener kRelativeListener = {
    [](void* data, zwp_relative_pointer_v1*, std::uint32_t, std::uint32_t, wl_fixed_t dx, wl_fixed_t dy, wl_fixed_t,
       wl_fixed_t) { EventsOf(data).PointerRelativeMotion(wl_fixed_to_double(dx), wl_fixed_to_double(dy)); },
};

}  // namespace

Seat::Seat(wl_seat* seat, zwp_relative_pointer_manager_v1* relative, SeatEvents& events)
    : seat_(seat), relativeManager_(relative), events_(events) {
    static const wl_seat_listener listener = {&Seat::Capabilities, [](void*, wl_seat*, const char*) {}};
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (seat_) wl_seat_add_listener(seat_, &listener, this);
}

Seat::~Seat() {
    if (relative_) zwp_relative_pointer_v1_destroy(relative_);
    if (pointer_) wl_pointer_release(pointer_);
    if (keyboard_) wl_keyboard_release(keyboard_);
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
}

void Seat::Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    auto* self = static_cast<Seat*>(data);
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER, keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !self->pointer_) {
        self->pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->pointer_, &kPointerListener, &self->events_);
        if (self->relativeManager_) {
            self->relative_ = zwp_relative_pointer_manager_v1_get_relative_pointer(self->relativeManager_, self->pointer_);
            zwp_relative_pointer_v1_add_listener(self->relative_, &kRelativeListener, &self->events_);
        }
    } else if (!pointer && self->pointer_) {
        if (self->relative_) zwp_relative_pointer_v1_destroy(self->relative_);
        self->relative_ = nullptr;
        wl_pointer_release(self->pointer_);
        self->pointer_ = nullptr;
    }
    if (keyboard && !self->keyboard_) {
        static const wl_keyboard_listener listener = {
            &Seat::Keymap,
            [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},  // enter
            [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},             // leave
            &Seat::Key,
            &Seat::Modifiers,
            [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},  // repeat_info
        };
        self->keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(self->keyboard_, &listener, self);
    } else if (!keyboard && self->keyboard_) {
        wl_keyboard_release(self->keyboard_);
        self->keyboard_ = nullptr;
    }
}

void Seat::Keymap(void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
    auto* self = static_cast<Seat*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !self->xkb_) {
        ::close(fd);
        return;
    }
    void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(self->xkb_, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ::munmap(text, size);
    if (!keymap) return;
    if (self->state_) xkb_state_unref(self->state_);
    if (self->keymap_) xkb_keymap_unref(self->keymap_);
    self->keymap_ = keymap;
    self->state_ = xkb_state_new(keymap);
}

void Seat::Key(void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key, std::uint32_t state) {
    auto* self = static_cast<Seat*>(data);
    self->lastSerial_ = serial;
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !self->state_) return;
    self->events_.KeyPressed(xkb_state_key_get_one_sym(self->state_, key + 8));  // evdev code to xkb code
}

void Seat::Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                     std::uint32_t locked, std::uint32_t group) {
    auto* self = static_cast<Seat*>(data);
    if (self->state_) xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

}  // namespace wayland
