#pragma once
// The stations of the windowed program: the program's stations (StandardStationFactory), each
// shown in a StationWindow inside a StationSubWindow of the main window. The handle the main
// window's logic gets is the station engine's own, so its identity is the one the engine's host
// compares; the window is attached to it as its frame and goes when the station is closed.

#include "shell/HelpCommands.h"
#include "shell/StationHandle.h"
#include "station/StandardStationFactory.h"

namespace talvix {

class MainFormWindow;

class WindowedStationFactory final : public StationFactory {
public:
    // All outlive the factory.
    WindowedStationFactory(StandardStationFactory& stations, MainFormWindow& window, HelpCommands& help)
        : stations_(stations)
        , window_(window)
        , help_(help)
    { }

    std::unique_ptr<StationHandle> CreateStation(TMainForm& owner) override;
    std::unique_ptr<StationHandle> CreateUSB(TMainForm& owner, int no, const std::string& ID) override;

private:
    std::unique_ptr<StationHandle> shown(TMainForm& owner, std::unique_ptr<TMDIChildStation> station);

    StandardStationFactory& stations_;
    MainFormWindow& window_;
    HelpCommands& help_;
};

} // namespace talvix
