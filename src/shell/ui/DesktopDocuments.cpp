/*
 * Opens a local path with the desktop's handler for its type and returns openUrl's success.
 */
#include "shell/ui/DesktopDocuments.h"

#include <QDesktopServices>
#include <QUrl>

#include "shell/ui/QtText.h"

namespace talvix {

bool DesktopDocuments::OpenDocument(const std::string& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(toQString(path)));
}

} // namespace talvix
