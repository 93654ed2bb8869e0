/*
 * Implements the maintenance dialogs on Qt: an open-file dialog preset from a request, a yes/no
 * question passed to a function given at construction, and the boot-loader window.
 * presetChildOpenDialog and chosenFile split the file dialog around exec(). Filter indexes in both
 * are 1-based, as in the request.
 */
#include "maintenance/ui/QtMaintenanceDialogs.h"

#include <QFileDialog>

#include "maintenance/ui/Tfm_Startup.h"
#include "shell/ui/QtFileDialogs.h"
#include "shell/ui/QtText.h"

namespace talvix {

QtMaintenanceDialogs::QtMaintenanceDialogs(QWidget* parent, YesNoQuestion question)
    : parent_(parent)
    , question_(std::move(question))
{ }

void presetChildOpenDialog(QFileDialog& dialog, const OpenDialogRequest& request)
{
    dialog.setWindowTitle(toQString(request.Title));
    dialog.setDirectory(fileNameText(request.InitialDir));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = NameFilters(request.Filter);
    dialog.setNameFilters(filters);
    // FilterIndex is 1-based. Out of range, e.g. 0, or 5 with four filters, leaves the dialog's
    // own default filter in force.
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
}

ChosenFile chosenFile(const QFileDialog& dialog, const OpenDialogRequest& request)
{
    // The filter list is rebuilt from the request to map the chosen filter back to a 1-based
    // index, e.g. the second filter gives 2. If the filter is not found, the request's index is
    // kept.
    const qsizetype index = NameFilters(request.Filter).indexOf(dialog.selectedNameFilter());
    const QStringList files = dialog.selectedFiles();
    return { files.isEmpty() ? std::string() : fileNameBytes(files.first()),
        index >= 0 ? static_cast<int>(index) + 1 : request.FilterIndex };
}

std::optional<ChosenFile> QtMaintenanceDialogs::ChildOpenDialog(const OpenDialogRequest& request)
{
    QFileDialog dialog(parent_);
    presetChildOpenDialog(dialog, request);
    // Cancel, or acceptance with no file selected, gives no result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return chosenFile(dialog, request);
}

bool QtMaintenanceDialogs::OKBottomDlg(const std::string& TextID, const std::string& TextMsg)
{
    // Without a question function the answer is always No.
    return question_ && question_(TextID, TextMsg);
}

void QtMaintenanceDialogs::ShowBootLoader(M16CBootLoader& window)
{
    ShowStartupWindow(window, parent_);
}

} // namespace talvix
