#pragma once
#include <windows.h>

#include <optional>

#include "window/Menu.h"

namespace win32 {

// The context menu as a Win32 menu: items, submenus, radio bullets, bold defaults and the marks
// of `marks`. The caller destroys it (DestroyMenu takes the submenus along).
HMENU BuildContextMenu(const MenuMarks& marks);
// The item a command identifier of that menu stands for.
std::optional<MenuItemId> ItemOfCommand(UINT command);

// Shows the context menu built from the form's menu model at `at` (screen pixels) and
// returns the chosen item. The marks come from the form; Windows never flips them itself.
std::optional<MenuItemId> TrackContextMenu(HWND owner, const MenuMarks& marks, POINT at);

}  // namespace win32
