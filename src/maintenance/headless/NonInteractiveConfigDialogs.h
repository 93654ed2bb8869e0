#pragma once
// The answer of --headless to the configuration editors: cancelled, so an unattended station
// never writes a configuration that nobody edited (its file dialog, cancelled as well, is
// HeadlessMaintenanceDialogs'; the automatic upload needs neither and goes on). The answer is a
// notice line, as every other question of --headless.

#include <ostream>

#include "maintenance/ConfigTransferDialogs.h"

namespace talvix {

class NonInteractiveConfigDialogs final : public ConfigTransferDialogs {
public:
    explicit NonInteractiveConfigDialogs(std::ostream& notices)
        : notices_(notices)
    { }
    ConfigEditorResult ShowConfigEditor(const ConfigEditorRequest& request) override;

private:
    std::ostream& notices_;
};

} // namespace talvix
