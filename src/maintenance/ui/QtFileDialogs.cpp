#include "maintenance/ui/QtFileDialogs.h"

#include <QFileDialog>

#include "shell/ui/QtFileDialogs.h"
#include "shell/ui/QtText.h"

namespace talvix {

namespace {

std::optional<std::string> choose(QWidget* parent, const ConfigFileRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, toQString(request.Title), fileNameText(request.InitialDir));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(NameFilters(request.Filter));
    dialog.setDefaultSuffix(toQString(request.DefaultExt));
    // A preset name of wildcards only is the filter again, not a name.
    if (!request.FileName.empty() && request.FileName.find('*') == std::string::npos)
        dialog.selectFile(fileNameText(request.FileName));
    // The question before an existing file is overwritten is the editor's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fileNameBytes(dialog.selectedFiles().front());
}

} // namespace

std::optional<std::string> QtConfigFileDialogs::CfgOpenDialog(const ConfigFileRequest& request)
{
    return choose(parent_, request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtConfigFileDialogs::CfgSaveDialog(const ConfigFileRequest& request)
{
    return choose(parent_, request, QFileDialog::AcceptSave);
}

} // namespace talvix
