#pragma once
// The open dialog as QFileDialog, over the active window. A filter of description and pattern
// pairs ("All|*.*|Text File |*.txt") becomes Qt's name filters; "*.*", which means every file
// where the filter was written, means "*" here, since Linux names need no dot.

#include <QStringList>

#include "platform/FileDialogs.h"

namespace talvix {

QStringList NameFilters(const std::string& Filter);

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<std::string> OpenFile(const OpenDialogRequest& request) override;
};

} // namespace talvix
