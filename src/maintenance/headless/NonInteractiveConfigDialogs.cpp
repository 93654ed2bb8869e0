/*
 * Cancels every configuration editor request, leaving a notice.
 */
#include "maintenance/headless/NonInteractiveConfigDialogs.h"

#include "shell/headless/NonInteractiveDialogs.h"

namespace talvix {

ConfigEditorResult NonInteractiveConfigDialogs::ShowConfigEditor(const ConfigEditorRequest& request)
{
    notices_ << NoticePrefix << "configuration editor for " << request.ConfigFileName << " cancelled" << std::endl;
    // No result and mrCancel; the default path is handed back unchanged.
    return { std::nullopt, TModalResult::mrCancel, request.DefaultDialogConfigPath };
}

} // namespace talvix
