#pragma once
#include <cstdint>

#include <wayland-client.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;

namespace wayland {

// What the seat's pointer and keyboard report, by surface. Positions are surface pixels.
// A pointer frame ends the events of one moment (a motion and its relative motion come in
// either order before it); a seat of version 4 or less sends none.
class SeatEvents {
public:
    virtual ~SeatEvents() = default;
    virtual void PointerEnter(wl_surface* surface, std::uint32_t serial, double x, double y) = 0;
    virtual void PointerLeave(wl_surface* surface) = 0;
    virtual void PointerMotion(double x, double y) = 0;
    // How far the pointer moved, in surface pixels, whatever the surface did meanwhile.
    virtual void PointerRelativeMotion(double dx, double dy) = 0;
    virtual void PointerFrame() = 0;
    virtual void PointerButton(std::uint32_t serial, std::uint32_t time, std::uint32_t button, bool pressed) = 0;
    virtual void KeyPressed(std::uint32_t keysym) = 0;  // an xkb keysym, from the compositor's keymap
};

// The first seat's pointer and keyboard, with the keyboard's keymap read through xkbcommon
// (a key code means what the compositor's keymap says: a virtual keyboard may bring its own).
class Seat {
public:
    // With the relative-pointer manager where the compositor offers one (else null).
    Seat(wl_seat* seat, zwp_relative_pointer_manager_v1* relative, SeatEvents& events);
    ~Seat();
    Seat(const Seat&) = delete;
    Seat& operator=(const Seat&) = delete;

    std::uint32_t LastSerial() const { return lastSerial_; }
    bool Frames() const { return pointer_ && wl_pointer_get_version(pointer_) >= WL_POINTER_FRAME_SINCE_VERSION; }

private:
    static void Capabilities(void*, wl_seat*, std::uint32_t capabilities);
    static void Keymap(void*, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size);
    static void Key(void*, wl_keyboard*, std::uint32_t serial, std::uint32_t time, std::uint32_t key, std::uint32_t state);
    static void Modifiers(void*, wl_keyboard*, std::uint32_t serial, std::uint32_t depressed, std::uint32_t latched,
                          std::uint32_t locked, std::uint32_t group);

    wl_seat* seat_;
    zwp_relative_pointer_manager_v1* relativeManager_;
    SeatEvents& events_;
    wl_pointer* pointer_ = nullptr;
    zwp_relative_pointer_v1* relative_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    std::uint32_t lastSerial_ = 0;
};

}  // namespace wayland
