// The Win32 context menu built from the menu model: order, captions, submenus, radio bullets,
// bold defaults, and marks that are the form's, never the menu's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/PopupMenu.h"
#include "settings/WideText.h"

namespace {

// One line per entry, indented by depth: caption, then "check", "radio", "bold", ">" for a submenu.
void Describe(HMENU menu, const std::string& indent, std::vector<std::string>& lines) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU | MIIM_ID;
        info.dwTypeData = text;
        info.cch = 64;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            lines.push_back(indent + "-");
            continue;
        }
        std::string line = indent + settings::Narrow(text);
        if (info.fState & MFS_CHECKED) line += " check";
        if (info.fType & MFT_RADIOCHECK) line += " radio";
        if (info.fState & MFS_DEFAULT) line += " bold";
        if (info.hSubMenu) line += " >";
        const auto item = win32::ItemOfCommand(info.wID);
        if (!info.hSubMenu && (!item || Item(*item).caption != settings::Narrow(text))) line += " <wrong id>";
        lines.push_back(line);
        if (info.hSubMenu) Describe(info.hSubMenu, indent + "  ", lines);
    }
}

std::vector<std::string> Lines(const MenuMarks& marks) {
    const HMENU menu = win32::BuildContextMenu(marks);
    std::vector<std::string> lines;
    Describe(menu, "", lines);
    DestroyMenu(menu);
    return lines;
}

TEST(ContextMenuWin32, ShowsTheModelWithTheFormsMarks) {
    MenuMarks marks;
    EXPECT_EQ(Lines(marks), (std::vector<std::string>{
        "On Top check", "Opacity >", "  100% check radio bold", "  80% radio", "  60% radio", "  40% radio", "  20% radio",
        "Scale >", "  200% radio", "  150% radio", "  100% check radio bold", "  50% radio", "  25% radio", "Mirror", "-",
        "Shortcut For >", "  File", "  Directory", "Autostart check", "About...", "-", "Exit"}));

    marks.AutoCheck(MenuItemId::N53);  // "60%": the form's radio rule moves the mark
    marks.AutoCheck(MenuItemId::N4);   // "On Top" off
    marks.AutoCheck(MenuItemId::N6);   // "Mirror" on
    const std::vector<std::string> lines = Lines(marks);
    EXPECT_EQ(lines[0], "On Top");
    EXPECT_EQ(lines[2], "  100% radio bold");
    EXPECT_EQ(lines[4], "  60% check radio");
    EXPECT_EQ(lines[13], "Mirror check");
    EXPECT_EQ(win32::ItemOfCommand(0), std::nullopt) << "0 is what a dismissed menu returns";
}

}  // namespace
