#pragma once
// The help menu's commands, shared by the main window and every station window: the contents
// document, the manual, the short manual and the about box. The windows only call them; what
// each opens is the help module's business.

namespace talvix {

class HelpCommands {
public:
    virtual ~HelpCommands() = default;
    virtual void contents() = 0; // HelpInhaltItem
    virtual void manual() = 0; // HelpManualItem
    virtual void shortManual() = 0; // HelpSortManualItem
    virtual void about() = 0; // HelpAboutItem
};

// Until the help module is part of the program its menu items do nothing.
class NoHelpCommands final : public HelpCommands {
public:
    void contents() override { }
    void manual() override { }
    void shortManual() override { }
    void about() override { }
};

} // namespace talvix
