#pragma once
// A station and a simulated terminal under virtual time for the configuration and table
// transfers, over a serial or a network port with the real XModem engine:
// TMDIChild -> TdmPort -> TWsComPort + TXmProtocol -> MemoryLink -> SimTerminal.
// The editor of the configuration dialogs is scripted with the real editor models: it reads the
// file the station received, makes the test's edit on the pages and presses OK.

#include <functional>
#include <string>

#include "maintenance/Config30Editor.h"
#include "maintenance/ConfigRecordEditor.h"
#include "maintenance/EditorTestSupport.h"
#include "station/StationRig.h"

namespace talvix::test {

enum class Line { Serial, Network };

// What the scripted editor does on the pages before it presses OK.
using PageEdit = std::function<void(FormState& form)>;

// An editor that edits with the models and closes with OK, as the windows do.
inline ConfigEditorResult EditWithModel(const ConfigEditorRequest& request, const PageEdit& edit)
{
    ScriptedMessages messages;
    ScriptedFileChoosers files;
    ConfigEditorContext context { messages, files, request.ConfigFileName, request.DefaultDialogConfigPath };
    const auto run = [&](auto& editor) -> ConfigEditorResult {
        if (!editor.Create())
            return { editor.error(), TModalResult::mrCancel, request.DefaultDialogConfigPath };
        editor.FormShow();
        edit(editor.form());
        const EditorClose close = editor.bn_CfgOKClick();
        return { std::nullopt, close == EditorClose::Ok ? TModalResult::mrOk : TModalResult::mrCancel,
            editor.context().DefaultDialogConfigPath };
    };
    if (request.editor == ConfigEditorKind::Tfm_Config) {
        ConfigRecordEditor editor(context);
        editor.TestMode = request.TestMode;
        return run(editor);
    }
    Config30Editor editor(context);
    return run(editor);
}

class TransferRig {
public:
    explicit TransferRig(Line line = Line::Serial)
        : line_(line)
    {
        rig.link.setReceiver([this](std::string_view bytes) {
            toTerminal += bytes;
            terminal.onBytes(bytes);
        });
    }

    // The terminal of generation answering with the OS text os, and the station online.
    void online(int generation, const std::string& os = " V5.10")
    {
        terminal.config().generation = generation;
        terminal.config().os = os;
        if (line_ == Line::Network)
            rig.startNetwork();
        else
            rig.start(OffLine);
        rig.tickUntilOnline();
    }
    // Ticks until the station polls its terminal again after whatever it started (at most limit).
    void tickUntilStatus(int limit = 200)
    {
        for (int i = 0; i < limit && (station.Mode != Status || station.ComPort->InProgress()); ++i)
            rig.tick();
    }
    void editWith(PageEdit edit)
    {
        dialogs.editor = [edit](const ConfigEditorRequest& r) { return EditWithModel(r, edit); };
    }
    bool logged(int level, const std::string& msg) const
    {
        return std::find(rig.host.log.begin(), rig.host.log.end(), LogLine { level, msg }) != rig.host.log.end();
    }
    int commands(const std::string& command) const
    {
        return static_cast<int>(std::count(terminal.commands().begin(), terminal.commands().end(), command));
    }
    std::string workFile() const { return rig.host.ConfigFileName(); }

    StationRig rig { 0, TransferEngine::XModem };
    TMDIChild& station = rig.station;
    sim::SimTerminal& terminal = rig.terminal;
    ScriptedConfigDialogs& dialogs = rig.host.configDialogsScript;
    // The station's file dialog, shared with the other maintenance operations.
    ScriptedMaintenanceDialogs& files = rig.host.maintenance;
    std::string toTerminal;

private:
    Line line_;
};

} // namespace talvix::test
