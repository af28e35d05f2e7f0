#pragma once
#include <windows.h>

#include <optional>

#include "window/Menu.h"

namespace win32 {

// Shows the context menu built from the form's menu model at `at` (screen pixels) and
// returns the chosen item. The marks come from the form; Windows never flips them itself.
std::optional<MenuItemId> TrackContextMenu(HWND owner, const MenuMarks& marks, POINT at);

}  // namespace win32
