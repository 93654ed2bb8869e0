/*
 * Builds the four menus of the main menu (file, station, options, help) with their items, each
 * through NamedMenu or NamedItem with a name and a caption, and returns them together in one
 * MainMenus. The window later connects its handlers to these members and puts the menus into its
 * bar.
 */
#include "shell/ui/MainMenus.h"

#include "shell/ui/MenuBuilding.h"

namespace talvix {

MainMenus BuildMainMenus(QWidget* owner)
{
    // Value initialisation leaves null every member that is not set below.
    MainMenus m {};
    m.FileItems = NamedMenu(owner, "FileItems", "&Datei");
    m.DateiOpenItem = NamedItem(m.FileItems, "DateiOpenItem", "D&atei öffnen");
    m.FileItems->addSeparator();
    m.FileExitItem = NamedItem(m.FileItems, "FileExitItem", "&Beenden");

    // Each time this menu opens, the window adds its own separator and the list of station windows
    // below these items.
    m.WindowItems = NamedMenu(owner, "WindowItems", "&Station");
    m.miCascade = NamedItem(m.WindowItems, "miCascade", "&Cascade");
    m.miTile = NamedItem(m.WindowItems, "miTile", "&Tile");
    // Checkable, so the window can show the logic's cascade or tile state as a mark.
    m.miCascade->setCheckable(true);
    m.miTile->setCheckable(true);
    m.WindowItems->addSeparator();
    m.miAddSerialPort = NamedItem(m.WindowItems, "miAddSerialPort", "Add Serial Port");
    m.miDeleteSerialPort = NamedItem(m.WindowItems, "miDeleteSerialPort", "Delete Serial Port");

    m.Option1 = NamedMenu(owner, "Option1", "&Optionen");
    m.TalvixOptionItem = NamedItem(m.Option1, "TalvixOptionItem", "&Allgemein");
    m.OptionSaveItem = NamedItem(m.Option1, "OptionSaveItem", "Option Save");

    m.HelpItems = NamedMenu(owner, "HelpItems", "&Hilfe");
    m.HelpInhaltItem = NamedItem(m.HelpItems, "HelpInhaltItem", "&Inhalt");
    m.HelpManualItem = NamedItem(m.HelpItems, "HelpManualItem", "&Manual");
    m.HelpSortManualItem = NamedItem(m.HelpItems, "HelpSortManualItem", "&SortManual");
    m.HelpItems->addSeparator();
    m.HelpAboutItem = NamedItem(m.HelpItems, "HelpAboutItem", "Inf&o");
    return m;
}

} // namespace talvix
