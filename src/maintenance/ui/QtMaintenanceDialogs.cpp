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

std::optional<ChosenFile> QtMaintenanceDialogs::ChildOpenDialog(const OpenDialogRequest& request)
{
    QFileDialog dialog(parent_, QString::fromStdString(request.Title), QString::fromStdString(request.InitialDir));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog: the same on every desktop, and the one the program's tests can answer.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = qtNameFilters(request.Filter);
    dialog.setNameFilters(filters);
    if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
    return ChosenFile { dialog.selectedFiles().first().toStdString(),
        index >= 0 ? static_cast<int>(index) + 1 : request.FilterIndex };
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
