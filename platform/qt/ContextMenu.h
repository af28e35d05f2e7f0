#pragma once
#include <optional>

#include <QPoint>

#include "window/Menu.h"

class QWidget;

// Shows the context menu built from the menu model with the form's current marks and
// returns the item the user chose. The marks it shows are never changed here: the form
// applies its own check rules when it receives the choice.
std::optional<MenuItemId> ExecContextMenu(const MenuMarks& marks, QPoint globalPos, QWidget* owner);
