/*
 * Shows the open dialog for an OpenDialogRequest. NameFilters turns the request's pipe-separated
 * filter into QFileDialog name filters. OpenFile preselects the filter that the 1-based
 * FilterIndex names, and returns the chosen path as file-system bytes, or nothing when the user
 * cancels.
 */
#include "shell/ui/QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>

#include "shell/ui/QtText.h"

namespace talvix {

QStringList NameFilters(const std::string& Filter)
{
    // Example: "All|*.*|Text File |*.txt" gives the pairs (All, *.*) and (Text File, *.txt), which
    // become "All (*)" and "Text File (*.txt)". A trailing description without a pattern fails i +
    // 1 < size and is dropped. "*.c;*.h" becomes "(*.c *.h)".
    const QStringList parts = toQString(Filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == "*.*")
                pattern = "*";
        }
        filters << parts[i].trimmed() + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

std::optional<std::string> QtFileDialogs::OpenFile(const OpenDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), toQString(request.Title), fileNameText(request.InitialDir));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(request.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // An index outside 1..count leaves Qt's own choice, the first filter.
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    }
    // The emptiness check guards front() below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return fileNameBytes(dialog.selectedFiles().front());
}

} // namespace talvix
