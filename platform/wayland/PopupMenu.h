#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wayland-client.h>

#include "window/Menu.h"

struct xdg_popup;
struct xdg_surface;

namespace wayland {

class Connection;
class FigureSurface;
class SharedMemory;

// The context menu as popups of the figure, drawn here: the core's menu model (captions,
// order, submenus, check marks, radio bullets, the bold default) in one popup per open
// level, the first one a popup of the layer surface. The popups grab the pointer and the
// keyboard: Up and Down move, Right or Return opens a submenu, Left or Escape closes one,
// Return or a click chooses; a click elsewhere closes the menu. The choice (or nothing)
// is reported once; the owner then drops the menu.
class PopupMenu {
public:
    using Chosen = std::function<void(std::optional<MenuItemId>)>;

    // (x, y): where the menu opens, in the figure's surface pixels. `serial`: of the input
    // event that opened it, for the grab.
    PopupMenu(Connection& connection, FigureSurface& figure, const MenuMarks& marks, int x, int y, std::uint32_t serial,
              Chosen chosen);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    bool Owns(wl_surface* surface) const;
    void PointerMotion(wl_surface* surface, double x, double y);
    void PointerLeave(wl_surface* surface);
    void PointerButton(wl_surface* surface, bool pressed);
    void Key(std::uint32_t keysym);

private:
    struct Level;
    void Open(std::optional<MenuItemId> parent, int anchorX, int anchorY, int anchorWidth, int anchorHeight);
    void CloseAbove(std::size_t level);  // closes every level after `level`
    void Draw(Level& level);
    void Highlight(std::size_t level, int row);
    void Enter(std::size_t level, int row, bool fromKeys);  // Right/Return, or a click
    void Step(Level& level, int direction);
    void Finish(std::optional<MenuItemId> item);
    Level* LevelOf(wl_surface* surface, std::size_t* index = nullptr);
    static void SurfaceConfigure(void*, xdg_surface*, std::uint32_t serial);
    static void PopupDone(void*, xdg_popup*);

    Connection& connection_;
    FigureSurface& figure_;
    const MenuMarks& marks_;
    std::uint32_t serial_;
    Chosen chosen_;
    bool finished_ = false;
    int scale_ = 1;
    std::vector<std::unique_ptr<Level>> levels_;
};

}  // namespace wayland
