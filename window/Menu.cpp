#include "window/Menu.h"

using enum MenuItemId;
using enum ItemKind;

const std::array<MenuItem, kMenuItemCount> kMenuItems = {{
    {N4, {}, "N4", "On Top", AutoCheck, RadioGroup::None, false, true},
    {N5, {}, "N5", "Opacity", Submenu, RadioGroup::None, false, false},
    {N51, N5, "N51", "100%", AutoCheck, RadioGroup::Opacity, true, true},
    {N52, N5, "N52", "80%", AutoCheck, RadioGroup::Opacity, false, false},
    {N53, N5, "N53", "60%", AutoCheck, RadioGroup::Opacity, false, false},
    {N54, N5, "N54", "40%", AutoCheck, RadioGroup::Opacity, false, false},
    {N55, N5, "N55", "20%", AutoCheck, RadioGroup::Opacity, false, false},
    {N7, {}, "N7", "Scale", Submenu, RadioGroup::None, false, false},
    {N71, N7, "N71", "200%", AutoCheck, RadioGroup::Scale, false, false},
    {N72, N7, "N72", "150%", AutoCheck, RadioGroup::Scale, false, false},
    {N73, N7, "N73", "100%", AutoCheck, RadioGroup::Scale, true, true},
    {N74, N7, "N74", "50%", AutoCheck, RadioGroup::Scale, false, false},
    {N75, N7, "N75", "25%", AutoCheck, RadioGroup::Scale, false, false},
    {N6, {}, "N6", "Mirror", AutoCheck, RadioGroup::None, false, false},
    {N3, {}, "N3", "-", Separator, RadioGroup::None, false, false},
    {Sh1, {}, "Sh1", "Shortcut For", Submenu, RadioGroup::None, false, false},
    {N1, Sh1, "N1", "File", Command, RadioGroup::None, false, false},
    {N2, Sh1, "N2", "Directory", Command, RadioGroup::None, false, false},
    {N8, {}, "N8", "Autostart", AutoCheck, RadioGroup::None, false, true},
    {N9, {}, "N9", "About...", Command, RadioGroup::None, false, false},
    {N10, {}, "N10", "-", Separator, RadioGroup::None, false, false},
    {N11, {}, "N11", "Exit", Command, RadioGroup::None, false, false},
}};

const MenuItem& Item(MenuItemId id) { return kMenuItems[std::size_t(id)]; }

MenuMarks::MenuMarks() {
    for (const MenuItem& item : kMenuItems) marks_[std::size_t(item.id)] = item.designedMark;
}

void MenuMarks::SetChecked(MenuItemId id, bool checked) {
    const RadioGroup group = Item(id).group;
    if (checked && group != RadioGroup::None)
        for (const MenuItem& other : kMenuItems)
            if (other.group == group) marks_[std::size_t(other.id)] = false;
    marks_[std::size_t(id)] = checked;
}

void MenuMarks::AutoCheck(MenuItemId id) {
    if (Item(id).kind == ItemKind::AutoCheck) SetChecked(id, !Checked(id));
}
