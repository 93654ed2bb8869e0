#pragma once
// What a station window asks of the program around it: texts, whether its station is the
// active one, the main window's speed buttons and size panel, and the station menu's commands
// that act on the whole program, each passed on as one call of the main window's logic.

#include <string>

#include "shell/HelpCommands.h"

namespace talvix {

class StationWindowHost {
public:
    virtual ~StationWindowHost() = default;

    virtual std::string GetText(const std::string& Ident, const std::string& Default) const = 0;
    // Only the active station's function group reaches the main window's buttons.
    virtual bool isActiveStation() const = 0;
    virtual void setMainControlEnabled(const std::string& name, bool enabled) = 0;
    // The main window's TlvDatSizePanel.
    virtual void showMainDataFileSize(const std::string& caption, const std::string& hint) = 0;

    virtual void cascade() = 0; // miCascadeClick
    virtual void tile() = 0; // miTileClick
    virtual void addStation() = 0; // miAddSerialPortClick
    virtual void deleteStation() = 0; // CloseStation with this station
    virtual void exitProgram() = 0; // closes the main window
    virtual void saveOptions() = 0; // OptionSaveItemClick
    virtual void generalOptions() = 0; // TalvixOptionItemClick
    virtual void openDataFile(const std::string& Dir) = 0; // DateiOpen
    virtual HelpCommands& help() = 0;
};

} // namespace talvix
