#include "platform/win32/PopupMenu.h"

#include <map>

#include "settings/WideText.h"

namespace win32 {
namespace {

// Command identifiers start at 1: TrackPopupMenu returns 0 for "nothing chosen".
UINT CommandOf(MenuItemId id) { return UINT(id) + 1; }

}  // namespace

HMENU BuildContextMenu(const MenuMarks& marks) {
    const HMENU root = CreatePopupMenu();
    std::map<MenuItemId, HMENU> submenus;
    for (const MenuItem& item : kMenuItems) {
        const HMENU parent = item.parent ? submenus.at(*item.parent) : root;
        const std::wstring caption = settings::Widen(item.caption);
        switch (item.kind) {
            case ItemKind::Separator:
                AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
                continue;
            case ItemKind::Submenu:
                submenus[item.id] = CreatePopupMenu();
                AppendMenuW(parent, MF_POPUP | MF_STRING, UINT_PTR(submenus[item.id]), caption.c_str());
                continue;
            case ItemKind::Command:
            case ItemKind::AutoCheck:
                break;
        }
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
        info.fType = item.group != RadioGroup::None ? MFT_RADIOCHECK : MFT_STRING;  // radio bullets
        info.fState = (marks.Checked(item.id) && item.kind == ItemKind::AutoCheck ? MFS_CHECKED : 0) |
                      (item.isDefault ? MFS_DEFAULT : 0);  // drawn bold
        info.wID = CommandOf(item.id);
        info.dwTypeData = const_cast<wchar_t*>(caption.c_str());
        InsertMenuItemW(parent, GetMenuItemCount(parent), TRUE, &info);
    }
    return root;
}

std::optional<MenuItemId> ItemOfCommand(UINT command) {
    for (const MenuItem& item : kMenuItems)
        if (command != 0 && CommandOf(item.id) == command) return item.id;
    return std::nullopt;
}

std::optional<MenuItemId> TrackContextMenu(HWND owner, const MenuMarks& marks, POINT at) {
    const HMENU menu = BuildContextMenu(marks);
    // Without being the foreground window first, the menu would not close on a click elsewhere.
    SetForegroundWindow(owner);
    const UINT chosen = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
    PostMessageW(owner, WM_NULL, 0, 0);  // lets the next click after a dismissed menu work
    DestroyMenu(menu);                   // with its submenus
    return ItemOfCommand(chosen);
}

}  // namespace win32
