#include "maintenance/ui/QtMaintenanceDialogs.h"

#include <QFileDialog>

#include "maintenance/ui/Tfm_Startup.h"

namespace talvix {

QStringList qtNameFilters(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        filters << (description.endsWith("(" + patterns + ")") ? description : description + " (" + patterns + ")");
    }
    return filters;
}

QtMaintenanceDialogs::QtMaintenanceDialogs(QWidget* parent, YesNoQuestion question)
    : parent_(parent)
    , question_(std::move(question))
{ }

void presetChildOpenDialog(QFileDialog& dialog, const OpenDialogRequest& request)
{
    dialog.setWindowTitle(QString::fromStdString(request.Title));
    dialog.setDirectory(QString::fromStdString(request.InitialDir));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog: the same on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = qtNameFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
}

ChosenFile chosenFile(const QFileDialog& dialog, const OpenDialogRequest& request)
{
    const qsizetype index = qtNameFilters(request.Filter).indexOf(dialog.selectedNameFilter());
    const QStringList files = dialog.selectedFiles();
    return { files.isEmpty() ? std::string() : files.first().toStdString(),
        index >= 0 ? static_cast<int>(index) + 1 : request.FilterIndex };
}

std::optional<ChosenFile> QtMaintenanceDialogs::ChildOpenDialog(const OpenDialogRequest& request)
{
    QFileDialog dialog(parent_);
    presetChildOpenDialog(dialog, request);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return chosenFile(dialog, request);
}

bool QtMaintenanceDialogs::OKBottomDlg(const std::string& TextID, const std::string& TextMsg)
{
    return question_ && question_(TextID, TextMsg);
}

void QtMaintenanceDialogs::ShowBootLoader(M16CBootLoader& window)
{
    ShowStartupWindow(window, parent_);
}

} // namespace talvix
