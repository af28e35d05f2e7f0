#include "platform/wayland/PopupMenu.h"

namespace wayland {
PopupMenu::PopupMenu(Connection&, FigureSurface&, const MenuMarks&, int, int, std::uint32_t, Chosen) {}
PopupMenu::~PopupMenu() = default;
void PopupMenu::PointerMotion(wl_surface*, double, double) {}
void PopupMenu::PointerLeave(wl_surface*) {}
void PopupMenu::PointerButton(wl_surface*, bool) {}
void PopupMenu::Key(std::uint32_t) {}
}  // namespace wayland
