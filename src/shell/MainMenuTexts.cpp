/*
 * Holds the main window's control table and turns it into captions through a lookup function.
 * Every key becomes one lookup, an empty key becomes empty text, and the result keeps the table's
 * order.
 */
#include "shell/MainMenuTexts.h"

namespace talvix {

const std::vector<ControlKeys>& MainWindowControls()
{
    // Built once on first call and returned by reference, so the reference stays valid for the
    // whole run. Entries with an empty caption key are speed buttons. HelpBtn and ExitBtn also
    // have no design text.
    static const std::vector<ControlKeys> controls = {
        { "FileItems", "menu_File", "hint_File", "&Datei" },
        { "DateiOpenItem", "menu_FileOpen", "hint_FileOpen", "D&atei öffnen" },
        { "FileExitItem", "menu_Exit", "hint_Exit", "&Beenden" },
        { "WindowItems", "menu_Window", "hint_Window", "&Station" },
        { "miCascade", "menu_WndOverlap", "hint_WndOverlap", "&Cascade" },
        { "miTile", "menu_WndBySide", "hint_WndBySide", "&Tile" },
        { "miAddSerialPort", "menu_WndNew", "hint_WndNew", "Add Serial Port" },
        { "miDeleteSerialPort", "menu_WndClose", "hint_WndClose", "Delete Serial Port" },
        { "Option1", "menu_Option", "hint_Option", "&Optionen" },
        { "TalvixOptionItem", "menu_OptGeneral", "hint_OptGeneral", "&Allgemein" },
        { "OptionSaveItem", "menu_OptSave", "hint_OptSave", "Option Save" },
        { "HelpItems", "menu_Help", "hint_Help", "&Hilfe" },
        { "HelpInhaltItem", "menu_HelpContents", "hint_HelpContents", "&Inhalt" },
        { "HelpManualItem", "menu_HelpManual", "", "&Manual" },
        { "HelpSortManualItem", "menu_HelpSortManual", "", "&SortManual" },
        { "HelpAboutItem", "menu_HelpAbout", "hint_HelpAbout", "Inf&o" },
        { "ReceiveBtn", "", "hint_BtnReceive", "Datenempfang" },
        { "StatusDlgBtn", "", "hint_BtnStatus", "Status-Anzeige" },
        { "DataDlgBtn", "", "hint_OptData", "Übertragungs Optionen" },
        { "CmdDlgBtn", "", "hint_FuncUtility", "Hilfmittel" },
        { "HelpBtn", "", "hint_HelpBtn", "" },
        { "ExitBtn", "", "hint_Exit", "" },
    };
    return controls;
}

std::vector<ControlCaption> CaptionControls(const std::vector<ControlKeys>& controls, const CaptionLookup& GetText)
{
    // An empty key is never looked up, so GetText never sees "". For example, "ReceiveBtn" gets an
    // empty caption without a lookup, and its hint comes from "hint_BtnReceive".
    const auto lookUp = [&](const std::string& key) { return key.empty() ? std::string() : GetText(key); };
    std::vector<ControlCaption> captions;
    for (const ControlKeys& control : controls)
        captions.push_back({ control.name, lookUp(control.captionKey), lookUp(control.hintKey) });
    return captions;
}

std::vector<ControlCaption> CaptionMainWindow(const TextCatalogue& TextList)
{
    // The lambda holds TextList by reference and is used only during this call.
    return CaptionControls(
        MainWindowControls(), [&](const std::string& key) { return TextList.GetText(key, UnknownText); });
}

} // namespace talvix
