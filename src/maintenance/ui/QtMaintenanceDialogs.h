#pragma once
// The maintenance windows of the windowed program: ChildOpenDialog as a file dialog with the
// station's filters (software update, table and configuration load), the boot-loader window
// Tfm_Startup, and the yes/no question through the confirmation dialog the program shows
// everywhere (given as a function, so this module needs nothing of the main window).

#include <functional>

#include "maintenance/MaintenanceDialogs.h"

class QFileDialog;
class QWidget;

namespace talvix {

// ChildOpenDialog's two halves around exec(): the dialog set up from the request (title, folder,
// filters, the filter in force), and the file chosen with the index of the filter in force then.
void presetChildOpenDialog(QFileDialog& dialog, const OpenDialogRequest& request);
ChosenFile chosenFile(const QFileDialog& dialog, const OpenDialogRequest& request);

class QtMaintenanceDialogs final : public MaintenanceDialogs {
public:
    // TOKBottomDlg's SetText(MainForm, TextID, TextMsg) and exec(): true for Yes.
    using YesNoQuestion = std::function<bool(const std::string& TextID, const std::string& TextMsg)>;

    // parent: the window the dialogs belong to (may be null).
    QtMaintenanceDialogs(QWidget* parent, YesNoQuestion question);

    std::optional<ChosenFile> ChildOpenDialog(const OpenDialogRequest& request) override;
    bool OKBottomDlg(const std::string& TextID, const std::string& TextMsg) override;
    void ShowBootLoader(M16CBootLoader& window) override;

private:
    QWidget* parent_;
    YesNoQuestion question_;
};

} // namespace talvix
