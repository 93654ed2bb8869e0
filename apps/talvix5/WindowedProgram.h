#pragma once
// talvix5 with its window: the main window's logic behind the MDI main window, the stations in
// their windows, the dialogs of GuiDialogs. SIGINT and SIGTERM close the window as its File
// menu does. Needs a QApplication.

#include <QString>

#include <string>

namespace talvix {

struct WindowedOptions {
    std::string settingsArgument; // empty: the default settings file
    QString screenshot; // not empty: a picture of the window is saved there as it closes
    bool report = false; // the station lines of --headless on standard output as well
};

// The exit status: 0 after an orderly end, 1 when the start failed (the reason has been shown).
int RunWindowed(const WindowedOptions& options);

} // namespace talvix
