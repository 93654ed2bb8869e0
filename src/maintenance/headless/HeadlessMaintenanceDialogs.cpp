/*
 * Drives the maintenance windows without a user. The file chooser is cancelled and the
 * confirmation is answered No. The boot loader is served through the event loop until it closes.
 * Each case writes one notice line.
 */
#include "maintenance/headless/HeadlessMaintenanceDialogs.h"

#include "maintenance/M16CBootLoader.h"
#include "shell/headless/NonInteractiveDialogs.h"

namespace talvix {

std::optional<ChosenFile> HeadlessMaintenanceDialogs::ChildOpenDialog(const OpenDialogRequest& request)
{
    notices_ << NoticePrefix << "file chooser \"" << request.Title << "\" cancelled" << std::endl;
    return std::nullopt;
}

bool HeadlessMaintenanceDialogs::OKBottomDlg(const std::string& TextID, const std::string& TextMsg)
{
    notices_ << NoticePrefix << "confirmation " << TextID << ": " << TextMsg << " [answered No]" << std::endl;
    return false;
}

void HeadlessMaintenanceDialogs::ShowBootLoader(M16CBootLoader& window)
{
    window.FormShow();
    notices_ << NoticePrefix << "boot loader " << window.view().Caption << ": " << window.DownloadFile << std::endl;
    // Each wait ends when the window closes, waits for the user, or its activity count changes;
    // after StallLimit a false result with the window still open is taken as a stall.
    std::uint64_t seen = window.activity();
    while (!window.closed()) {
        const bool moved = loop_.serveUntil(
            [&] { return window.closed() || window.waitingForUser() || window.activity() != seen; }, StallLimit);
        if (window.closed())
            break;
        if (window.waitingForUser()) {
            notices_ << NoticePrefix << "boot loader: " << window.problem() << " [closed]" << std::endl;
            window.FormClose();
        } else if (!moved) {
            // StallLimit is 60000 ms, printed as 60 s.
            notices_ << NoticePrefix << "boot loader: nothing moved for " << StallLimit.count() / 1000 << " s [closed]"
                     << std::endl;
            window.FormClose();
        }
        // Resetting seen makes the next wait look for activity after this point.
        seen = window.activity();
    }
    const M16CBootLoader::View& view = window.view();
    notices_ << NoticePrefix << "boot loader: monitor \"" << view.edMVersion << "\", system \"" << view.edAVersion
             << "\": "
             << (window.outcome() == M16CBootLoader::Outcome::Downloaded ? std::string("Download ok!")
                                                                         : window.problem())
             << std::endl;
}

} // namespace talvix
