#include "maintenance/ui/QtFileDialogs.h"

#include <QFileDialog>

#include "shell/ui/QtText.h"

namespace talvix {

QStringList qtNameFilters(const std::string& filter)
{
    const QStringList parts = toQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (description.contains(QLatin1Char('(') + patterns + QLatin1Char(')'))
                ? description
                : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

namespace {

std::optional<std::string> choose(QWidget* parent, const ConfigFileRequest& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, toQString(request.Title), toQString(request.InitialDir));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(qtNameFilters(request.Filter));
    dialog.setDefaultSuffix(toQString(request.DefaultExt));
    // A preset name of wildcards only is the filter again, not a name.
    if (!request.FileName.empty() && request.FileName.find('*') == std::string::npos)
        dialog.selectFile(toQString(request.FileName));
    // The question before an existing file is overwritten is the editor's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return toStdString(dialog.selectedFiles().front());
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
