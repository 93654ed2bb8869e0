#pragma once
// The station's own menu, which the main window shows while the station is the current one:
// File, Station (cascade, tile, add and delete serial port, then the open stations),
// Functions, Options and Help, each item named as the station's text and function group
// tables name it. DirectoryItem and its separator exist hidden, as designed.

#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace talvix {

struct StationMenus {
    QMenu* FileItems;
    QAction* DateiOpenItem;
    QAction* TalvixExitItem;
    QMenu* WindowItems;
    QAction* WindowCascadeItem;
    QAction* WindowTileItem;
    QAction* miAddSerialPort;
    QAction* miDeleteSerialPort;
    QMenu* FunktionItems;
    QAction* CmdPageItems;
    QAction* ReceiveItem;
    QAction* UpdateItem;
    QAction* TabelleLadenItem;
    QAction* AbbrechenItem;
    QAction* DirectoryItem;
    QAction* ConfigEditItem;
    QAction* ConfigLoadItem;
    QMenu* OptionItems;
    QAction* SioPageItem;
    QAction* DataPageItem;
    QAction* DirectoriesItem;
    QAction* GeneralItem;
    QAction* OptionSaveItem;
    QMenu* HelpItems;
    QAction* HelpInhaltItem;
    QAction* HelpManualItem;
    QAction* HelpSortManualItem;
    QAction* HelpAboutItem;

    QList<QMenu*> bar() const { return { FileItems, WindowItems, FunktionItems, OptionItems, HelpItems }; }
};

StationMenus BuildStationMenus(QWidget* owner);

} // namespace talvix
