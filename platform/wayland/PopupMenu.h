#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include <wayland-client.h>

#include "window/Menu.h"

namespace wayland {

class Connection;
class FigureSurface;

class PopupMenu {
public:
    using Chosen = std::function<void(std::optional<MenuItemId>)>;
    PopupMenu(Connection& connection, FigureSurface& figure, const MenuMarks& marks, int x, int y, std::uint32_t serial,
              Chosen chosen);
    ~PopupMenu();
    void PointerMotion(wl_surface* surface, double x, double y);
    void PointerLeave(wl_surface* surface);
    void PointerButton(wl_surface* surface, bool pressed);
    void Key(std::uint32_t keysym);
};

}  // namespace wayland
