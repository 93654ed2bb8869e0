#pragma once
// The help menu of the main window and of every station window, and context help: the three
// documents, the about box and the one handler every help request (F1, help buttons) reaches.
// The windowed program opens the documents with the desktop's viewer; a station window's items
// do exactly what the main window's do.

namespace talvix {

class HelpCommands {
public:
    virtual ~HelpCommands() = default;
    // The contents document, the manual and the short manual (PDF files in the settings folder).
    virtual void HelpInhaltItemClick() = 0;
    virtual void HelpManualItemClick() = 0;
    virtual void HelpSortManualItemClick() = 0;
    // The about box, modal.
    virtual void HelpAboutItemClick() = 0;
    // Context help; the help context number of the form or control does not change what is shown.
    virtual void HelpHandler(int HelpContext) = 0;
};

} // namespace talvix
