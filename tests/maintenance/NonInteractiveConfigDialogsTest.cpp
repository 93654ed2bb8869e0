// talvix5 --headless and the dialogs of configuration and table transfer: the file dialog and the
// editor are cancelled, and each says so on the notice stream.

#include <gtest/gtest.h>

#include <sstream>

#include "maintenance/headless/HeadlessMaintenanceDialogs.h"
#include "maintenance/headless/NonInteractiveConfigDialogs.h"
#include "platform/VirtualLoop.h"

using namespace talvix;

TEST(NonInteractiveConfigDialogs, CancelTheFileDialogAndTheEditor)
{
    std::ostringstream notices;
    VirtualLoop loop;
    HeadlessMaintenanceDialogs files(loop, notices);
    NonInteractiveConfigDialogs dialogs(notices);
    EXPECT_FALSE(files.ChildOpenDialog({ "Datei auswählen", ChildOpenFilter, 2, "/srv" }));
    const ConfigEditorResult edited
        = dialogs.ShowConfigEditor({ ConfigEditorKind::Tfm_Config30, "/srv/Config.tmp", false, "/srv/configs/" });
    EXPECT_FALSE(edited.failure);
    EXPECT_EQ(edited.ModalResult, TModalResult::mrCancel);
    EXPECT_EQ(edited.DefaultDialogConfigPath, "/srv/configs/");
    EXPECT_EQ(notices.str(),
        "talvix5: file chooser \"Datei auswählen\" cancelled\n"
        "talvix5: configuration editor for /srv/Config.tmp cancelled\n");
}
