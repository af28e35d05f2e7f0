#pragma once
#include <array>
#include <optional>
#include <string_view>

// The context menu PMn1 as data: items in display order with their captions, kinds and
// designed marks. The marks are program state owned by the form (MenuMarks below).
enum class MenuItemId {
    N4, N5, N51, N52, N53, N54, N55, N7, N71, N72, N73, N74, N75, N6, N3, Sh1, N1, N2, N8, N9, N10, N11,
};

enum class ItemKind { Command, AutoCheck, Submenu, Separator };
enum class RadioGroup { None, Opacity, Scale };

struct MenuItem {
    MenuItemId id;
    std::optional<MenuItemId> parent;
    std::string_view name;
    std::string_view caption;
    ItemKind kind;
    RadioGroup group;
    bool isDefault;  // drawn bold
    bool designedMark;
};

constexpr std::size_t kMenuItemCount = 22;
extern const std::array<MenuItem, kMenuItemCount> kMenuItems;

const MenuItem& Item(MenuItemId id);

// Check marks with the menu's own rules: an auto-check item flips its mark before its
// command runs (a checked radio item flips off too); checking a radio item unchecks the
// others of its group.
class MenuMarks {
public:
    MenuMarks();  // the designed marks

    bool Checked(MenuItemId id) const { return marks_[std::size_t(id)]; }
    void SetChecked(MenuItemId id, bool checked);
    void AutoCheck(MenuItemId id);  // what a click does to the mark before the command

private:
    std::array<bool, kMenuItemCount> marks_{};
};
