#pragma once
// The answers of talvix5 --headless to the maintenance operations' windows, by the rules of the
// other dialogs: the file dialog is cancelled and the yes/no question answered No, so nothing is
// sent to a terminal that the settings did not ask for (an automatic update runs when the
// terminal itself confirms it, ConfirmUpdate). The boot loader runs without a window, as its
// dialogue alone, until it ends: it closes itself 3 s after its final message; a failure that
// would wait for the user (no answer, a refused key), and 60 s without any byte moving, close it
// as a user would. Every question, answer and the boot loader's result is one notice line.

#include <ostream>

#include "maintenance/MaintenanceDialogs.h"
#include "platform/EventLoop.h"

namespace talvix {

class HeadlessMaintenanceDialogs final : public MaintenanceDialogs {
public:
    static constexpr Millis StallLimit { 60000 };

    HeadlessMaintenanceDialogs(EventLoop& loop, std::ostream& notices)
        : loop_(loop)
        , notices_(notices)
    { }
    std::optional<ChosenFile> ChildOpenDialog(const OpenDialogRequest& request) override;
    bool OKBottomDlg(const std::string& TextID, const std::string& TextMsg) override;
    void ShowBootLoader(M16CBootLoader& window) override;

private:
    EventLoop& loop_;
    std::ostream& notices_;
};

} // namespace talvix
