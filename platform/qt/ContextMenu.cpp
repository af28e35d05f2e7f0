#include "platform/qt/ContextMenu.h"

#include <map>

#include <QActionGroup>
#include <QMenu>

std::optional<MenuItemId> ExecContextMenu(const MenuMarks& marks, QPoint globalPos, QWidget* owner) {
    QMenu root(owner);
    std::map<MenuItemId, QMenu*> submenus;
    std::map<RadioGroup, QActionGroup*> groups;
    for (const MenuItem& item : kMenuItems) {
        QMenu* parent = item.parent ? submenus.at(*item.parent) : &root;
        const QString caption = QString::fromUtf8(item.caption.data(), qsizetype(item.caption.size()));
        switch (item.kind) {
            case ItemKind::Separator:
                parent->addSeparator();
                continue;
            case ItemKind::Submenu:
                submenus[item.id] = parent->addMenu(caption);
                continue;
            case ItemKind::Command:
            case ItemKind::AutoCheck:
                break;
        }
        QAction* action = parent->addAction(caption);
        action->setData(int(item.id));
        if (item.kind == ItemKind::AutoCheck) {
            action->setCheckable(true);
            action->setChecked(marks.Checked(item.id));
        }
        if (item.group != RadioGroup::None) {  // drawn with radio bullets
            QActionGroup*& group = groups[item.group];
            if (!group) group = new QActionGroup(&root);
            group->addAction(action);
        }
        if (item.isDefault) parent->setDefaultAction(action);  // drawn bold
    }
    const QAction* chosen = root.exec(globalPos);
    if (!chosen || !chosen->data().isValid()) return std::nullopt;
    return MenuItemId(chosen->data().toInt());
}
