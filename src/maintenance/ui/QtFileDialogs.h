#pragma once
// The file choosers of the configuration editors on QFileDialog: CfgOpenDialog and CfgSaveDialog.
// Filters are given as Windows filter strings ("description|pattern|..."), as the dialogs of the
// terminals' world write them.

#include <string>

#include "maintenance/ConfigFileDialogs.h"

class QWidget;

namespace talvix {

class QtConfigFileDialogs final : public ConfigFileDialogs {
public:
    explicit QtConfigFileDialogs(QWidget* parent)
        : parent_(parent)
    { }
    std::optional<std::string> CfgOpenDialog(const ConfigFileRequest& request) override;
    std::optional<std::string> CfgSaveDialog(const ConfigFileRequest& request) override;

private:
    QWidget* parent_;
};

} // namespace talvix
