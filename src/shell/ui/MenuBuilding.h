#pragma once
// Menus and menu items named as the catalogue's tables name them, with their design captions
// until the catalogue's texts are applied.

#include <QAction>
#include <QMenu>

namespace talvix {

inline QMenu* NamedMenu(QWidget* owner, const char* name, const char* designText)
{
    auto* menu = new QMenu(QString::fromUtf8(designText), owner);
    menu->setObjectName(name);
    return menu;
}

inline QAction* NamedItem(QMenu* menu, const char* name, const char* designText)
{
    QAction* item = menu->addAction(QString::fromUtf8(designText));
    item->setObjectName(name);
    return item;
}

} // namespace talvix
