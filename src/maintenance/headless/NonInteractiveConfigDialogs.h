#pragma once
// The answers of --headless to the file dialog and the configuration editors of configuration
// and table transfer: both are cancelled, so an unattended station never loads a table or writes
// a configuration that nobody chose (the automatic upload needs neither and goes on). Each
// answer is a notice line, as every other question of --headless.

#include <ostream>

#include "maintenance/ConfigTransferDialogs.h"

namespace talvix {

class NonInteractiveConfigDialogs final : public ConfigTransferDialogs {
public:
    explicit NonInteractiveConfigDialogs(std::ostream& notices)
        : notices_(notices)
    { }
    std::optional<ChosenFile> ChildOpenDialog(const OpenDialogRequest& request) override;
    ConfigEditorResult ShowConfigEditor(const ConfigEditorRequest& request) override;

private:
    std::ostream& notices_;
};

} // namespace talvix
