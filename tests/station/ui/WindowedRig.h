#pragma once
// The windowed program as it puts itself together, on the offscreen platform: the main window,
// its logic over a settings file in a scratch folder, and station engines in their windows,
// with scripted dialogs. The stations are network stations to a local port (one nobody listens
// on unless the test says), and their timers are stopped once started, so only the test changes
// their state.

#include <filesystem>
#include <memory>
#include <string>

#include <QMdiArea>
#include <QMenuBar>
#include <QToolButton>

#include "platform/qt/QtLoop.h"
#include "shell/MainFormFakes.h"
#include "shell/TMainForm.h"
#include "shell/ui/MainFormWindow.h"
#include "shell/ui/StationSubWindow.h"
#include "station/ScriptedConfigDialogs.h"
#include "station/ScriptedMaintenanceDialogs.h"
#include "station/ScriptedPortDialogs.h"
#include "station/StandardStationFactory.h"
#include "station/TMDIChildStation.h"
#include "station/ui/StationWindow.h"
#include "station/ui/WindowedStationFactory.h"
#include "support/TempDir.h"
#include "support/WidgetsApp.h"

namespace talvix::test {

inline std::string SourceFile(const std::string& relative)
{
    return std::string(TALVIX_TEST_SOURCE_DIR) + "/" + relative;
}

class WindowedRig {
public:
    // languageFile: relative to the source folder; stationCount: how many network stations to
    // wsPort on this machine, each with the further keys stationKeys.
    explicit WindowedRig(int stationCount, const std::string& languageFile = "data/Talvix5.lng",
        const std::string& stationKeys = "", int wsPort = 1)
    {
        std::filesystem::create_directories(root / "prog");
        std::filesystem::copy_file(
            SourceFile(languageFile), root / "prog/Talvix5.lng", std::filesystem::copy_options::overwrite_existing);
        std::string sections;
        for (int n = 1; n <= stationCount; ++n)
            sections += "[STATION" + std::to_string(n) + "]\nCom=0\nWinsock=1\nWsAddress=127.0.0.1\nWsPort="
                + std::to_string(wsPort) + "\nDataPath=" + root.path() + "/data/\n" + stationKeys;
        WriteFile(root / "prog/Talvix5.ini",
            "[MainWnd]\nVersion=500\nLogLevel=0\nWidth=700\nHeight=500\nChildNo=" + std::to_string(stationCount) + "\n"
                + sections);
    }

    // The logic goes without FormClose: closing real stations would only cost time here.
    ~WindowedRig() { window.release(); }

    void start()
    {
        window.attach(form, help);
        ASSERT_TRUE(form.FormCreate());
        window.captionControls();
        form.FormShow();
        window.show();
        ProcessEvents();
        for (StationHandle* station : form.MDIChildren()) {
            TMDIChild& child = engine(*station);
            child.Timer1->setEnabled(false);
            child.WsReconnectTimer->setEnabled(false);
        }
    }

    static TMDIChild& engine(StationHandle& station) { return dynamic_cast<TMDIChildStation&>(station).Child(); }
    StationHandle& station(int ChildNo) const
    {
        for (StationHandle* s : form.MDIChildren())
            if (s->ChildNo() == ChildNo)
                return *s;
        throw std::runtime_error("no such station");
    }
    StationSubWindow& frame(int ChildNo) const
    {
        for (QMdiSubWindow* w : window.mdiArea().subWindowList())
            if (auto* f = qobject_cast<StationSubWindow*>(w); f && &f->station() == &station(ChildNo))
                return *f;
        throw std::runtime_error("no such window");
    }
    StationWindow& stationWindow(int ChildNo) const { return *qobject_cast<StationWindow*>(frame(ChildNo).widget()); }
    void activate(int ChildNo)
    {
        window.mdiArea().setActiveSubWindow(&frame(ChildNo));
        ProcessEvents();
    }
    QToolButton* speedButton(const char* name) const { return window.findChild<QToolButton*>(name); }

    // First, so the application exists before any widget.
    struct Application {
        Application() { WidgetsApp(); }
    } application;
    TempDir root;
    QtLoop loop;
    RecordingMessages messages;
    MessageBoxTexts boxTexts;
    ScriptedPasswordView password;
    ScriptedOptionsView options;
    ScriptedFileDialogs files;
    RecordingProcesses processes;
    ScriptedPortDialogs portDialogs;
    ScriptedConfigDialogs configDialogs;
    ScriptedMaintenanceDialogs maintenance { loop };
    NoHelpCommands help;
    MainFormWindow window;
    StandardStationFactory engines { loop, StationDialogs { messages, portDialogs, configDialogs, maintenance },
        nullptr, nullptr };
    WindowedStationFactory stations { engines, window, help };
    TMainForm form { MainFormServices {
                         loop, messages, boxTexts, password, options, files, processes, window, stations },
        root / "prog", "" };
};

} // namespace talvix::test
