#pragma once
// The station's port dialogs on Qt Widgets (PortDialogs): each call makes the dialog, shows it
// modally and frees it. The device search opens the COM ports through the programs' own serial
// devices on the program's event loop.

class QWidget;
#include <functional>
#include <string>

#include "platform/EventLoop.h"
#include "platform/MessageDialogs.h"
#include "platform/TextLookup.h"
#include "port/ComPortNames.h"
#include "station/PortDialogs.h"

namespace talvix {

struct PortDialogEnvironment {
    EventLoop& loop;
    // The COM port names of the settings file in force ("ComPorts"), asked at each showing.
    std::function<ComPortNames()> comPortNames;
    std::function<std::string()> languageFile;
    TextLookup GetText;
    MessageDialogs& messages;
    // The window the dialogs are centred on; may give null.
    std::function<QWidget*()> parent = [] { return nullptr; };
};

class QtPortDialogs final : public PortDialogs {
public:
    explicit QtPortDialogs(PortDialogEnvironment environment);

    std::optional<StationPortSettings> ExecutePortDialog(const StationPortSettings& ComPort) override;
    std::optional<int> ExecuteUsbPortDialog(int Baud) override;

private:
    PortDialogEnvironment environment_;
};

} // namespace talvix
