/*
 * Implements the station's port dialogs by building each dialog on the stack per call, seeding its
 * state and running it modally. Cancel yields an empty optional. OK yields the settings or baud
 * read back from the state.
 */
#include "port/ui/QtPortDialogs.h"

#include "port/StandardDevices.h"
#include "port/ui/ComPortOptionsDialog.h"
#include "port/ui/UsbPortOptionsDialog.h"

namespace talvix {

QtPortDialogs::QtPortDialogs(PortDialogEnvironment environment)
    : environment_(std::move(environment))
{ }

std::optional<StationPortSettings> QtPortDialogs::ExecutePortDialog(const StationPortSettings& ComPort)
{
    // The names are read once per showing and copied into the lambda, so every port listing during
    // this dialog uses the same names.
    const ComPortNames names = environment_.comPortNames();
    PortDialogServices services { environment_.loop, [names] { return ListComPorts(names); },
        standardPortDevices(environment_.loop, names), environment_.GetText, environment_.messages };
    ComPortOptionsDialog dialog(services, environment_.languageFile, environment_.parent());
    // Seeded before Execute, whose Prepare runs on this state.
    dialog.state().FComPort = ComPort;
    if (!dialog.Execute())
        return std::nullopt;
    return dialog.state().GetComPort();
}

std::optional<int> QtPortDialogs::ExecuteUsbPortDialog(int Baud)
{
    UsbPortOptionsDialog dialog(environment_.languageFile, environment_.messages, environment_.parent());
    dialog.state().SetBaud(Baud);
    if (!dialog.Execute())
        return std::nullopt;
    return dialog.state().GetBaud();
}

} // namespace talvix
