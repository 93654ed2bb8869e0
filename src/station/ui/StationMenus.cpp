/*
 * Builds the station's five menus, File, Station, Functions, Options and Help, in the order bar()
 * returns them, and keeps a pointer to each menu and item in the returned struct. Each menu and
 * item is given a name, and StationWindow's applyFunctionGroup looks controls up by name through
 * findChild to enable or disable them per function group.
 */
#include "station/ui/StationMenus.h"

#include "shell/ui/MenuBuilding.h"

namespace talvix {

StationMenus BuildStationMenus(QWidget* owner)
{
    StationMenus m {};
    m.FileItems = NamedMenu(owner, "FileItems", "&Datei");
    m.DateiOpenItem = NamedItem(m.FileItems, "DateiOpenItem", "D&atei öffnen");
    m.FileItems->addSeparator();
    m.TalvixExitItem = NamedItem(m.FileItems, "TalvixExitItem", "&Beenden");

    m.WindowItems = NamedMenu(owner, "WindowItems", "&Station");
    m.WindowCascadeItem = NamedItem(m.WindowItems, "WindowCascadeItem", "&Cascade");
    m.WindowTileItem = NamedItem(m.WindowItems, "WindowTileItem", "&Tile");
    // Checkable so that StationWindow can tick the one matching the main window's arrangement each
    // time this menu opens.
    m.WindowCascadeItem->setCheckable(true);
    m.WindowTileItem->setCheckable(true);
    m.WindowItems->addSeparator();
    m.miAddSerialPort = NamedItem(m.WindowItems, "miAddSerialPort", "Add Serial Port");
    m.miDeleteSerialPort = NamedItem(m.WindowItems, "miDeleteSerialPort", "Delete Serial Port");

    m.FunktionItems = NamedMenu(owner, "FunktionItems", "F&unktionen");
    m.CmdPageItems = NamedItem(m.FunktionItems, "CmdPageItems", "&Hilfsmittel");
    m.ReceiveItem = NamedItem(m.FunktionItems, "ReceiveItem", "&Daten lesen");
    m.UpdateItem = NamedItem(m.FunktionItems, "UpdateItem", "&Software Update");
    m.TabelleLadenItem = NamedItem(m.FunktionItems, "TabelleLadenItem", "&Tabelle laden");
    m.FunktionItems->addSeparator();
    m.AbbrechenItem = NamedItem(m.FunktionItems, "AbbrechenItem", "&Abbrechen");
    // Kept and named, unlike the other separators, so that it can be hidden together with
    // DirectoryItem below.
    QAction* N6 = m.FunktionItems->addSeparator();
    N6->setObjectName("N6");
    N6->setVisible(false);
    m.DirectoryItem = NamedItem(m.FunktionItems, "DirectoryItem", "D&irectory");
    // Hidden rather than left out: the action exists, keeps its trigger connection and can still
    // be enabled by name.
    m.DirectoryItem->setVisible(false);
    m.FunktionItems->addSeparator();
    m.ConfigEditItem = NamedItem(m.FunktionItems, "ConfigEditItem", "&Konfiguration bearbeiten");
    m.ConfigLoadItem = NamedItem(m.FunktionItems, "ConfigLoadItem", "K&onfiguration laden");

    m.OptionItems = NamedMenu(owner, "OptionItems", "&Optionen");
    m.SioPageItem = NamedItem(m.OptionItems, "SioPageItem", "&Schnittstelle");
    m.DataPageItem = NamedItem(m.OptionItems, "DataPageItem", "Ü&bertragung");
    m.DirectoriesItem = NamedItem(m.OptionItems, "DirectoriesItem", "&Verzeichnisse");
    m.GeneralItem = NamedItem(m.OptionItems, "GeneralItem", "&Allgemein");
    m.OptionItems->addSeparator();
    m.OptionSaveItem = NamedItem(m.OptionItems, "OptionSaveItem", "Option Save");

    m.HelpItems = NamedMenu(owner, "HelpItems", "&Hilfe");
    m.HelpInhaltItem = NamedItem(m.HelpItems, "HelpInhaltItem", "&Inhalt");
    m.HelpManualItem = NamedItem(m.HelpItems, "HelpManualItem", "&Manual");
    m.HelpSortManualItem = NamedItem(m.HelpItems, "HelpSortManualItem", "&SortManual");
    m.HelpItems->addSeparator();
    m.HelpAboutItem = NamedItem(m.HelpItems, "HelpAboutItem", "Inf&o");
    return m;
}

} // namespace talvix
