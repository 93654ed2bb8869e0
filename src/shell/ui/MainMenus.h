#pragma once
// The main menu MainMenu1 of the main window, named as the caption table names its items:
// File (open, exit), Station (cascade, tile, add and delete serial port, then the open
// stations), Options (general, save) and Help (contents, manual, short manual, about).

#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace talvix {

struct MainMenus {
    QMenu* FileItems;
    QAction* DateiOpenItem;
    QAction* FileExitItem;
    QMenu* WindowItems;
    QAction* miCascade;
    QAction* miTile;
    QAction* miAddSerialPort;
    QAction* miDeleteSerialPort;
    QMenu* Option1;
    QAction* TalvixOptionItem;
    QAction* OptionSaveItem;
    QMenu* HelpItems;
    QAction* HelpInhaltItem;
    QAction* HelpManualItem;
    QAction* HelpSortManualItem;
    QAction* HelpAboutItem;

    QList<QMenu*> bar() const { return { FileItems, WindowItems, Option1, HelpItems }; }
};

MainMenus BuildMainMenus(QWidget* owner);

} // namespace talvix
