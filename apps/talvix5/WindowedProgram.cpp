/*
 * Builds and runs the windowed program. One stack frame holds the event loop, the dialogs, the USB
 * back end, the two station factories and the main form, made so each gets what it uses before it
 * is built. All of it is destroyed in reverse order when RunWindowed returns. The dialogs exist
 * before the form and are attached to it afterwards. SIGINT and SIGTERM close the window, and its
 * formClosed signal quits the Qt loop. An event filter can save a picture of the window when it
 * closes.
 */
#include "WindowedProgram.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "GuiDialogs.h"
#include "platform/SignalPipe.h"
#include "platform/qt/QtLoop.h"
#include "platform/qt/QtProcessStarter.h"
#include "platform/usb/UsbBackends.h"
#include "shell/SettingsLayout.h"
#include "shell/TMainForm.h"
#include "shell/headless/HeadlessReport.h"
#include "shell/ui/ContextHelp.h"
#include "shell/ui/MainFormWindow.h"
#include "station/StandardStationFactory.h"
#include "station/UsbWatchers.h"
#include "station/headless/HeadlessStations.h"
#include "station/ui/WindowedStationFactory.h"

namespace talvix {
namespace {

// Returned when FormCreate fails or FormShow throws; the window is then never shown.
constexpr int StartFailed = 1;
constexpr int MainWindowHelpContext = 17;

// Saves what the window shows just before it closes, stations and all.
class ScreenshotOnClose final : public QObject {
public:
    ScreenshotOnClose(QWidget& window, QString file)
        : file_(std::move(file))
    {
        window.installEventFilter(this);
    }

protected:
    // Returning false lets every close go on. Clearing the file makes only the first close save a
    // picture, while the window still shows its stations.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && !file_.isEmpty()) {
            auto* window = static_cast<QWidget*>(watched);
            if (!window->grab().save(file_))
                std::cerr << "talvix5: the picture of the window could not be saved to " << file_.toStdString()
                          << std::endl;
            file_.clear();
        }
        return false;
    }

private:
    QString file_;
};

} // namespace

int RunWindowed(const WindowedOptions& options)
{
    QApplication::setApplicationDisplayName(ApplicationTitle);
    QtLoop loop;
    MessageBoxTexts boxTexts;
    QtProcessStarter processes;
    MainFormWindow window;
    GuiDialogs dialogs(loop, boxTexts, window);
    StreamHeadlessReport report(std::cout);
    // The activity report exists only with options.report. Otherwise the station factory gets a
    // null pointer.
    std::optional<ReportedStationActivity> activity;
    if (options.report) {
        // As with --headless: a reader that goes away only loses the lines.
        std::signal(SIGPIPE, SIG_IGN);
        activity.emplace(report);
    }
    // USB terminals: the back end TALVIX5_USB chooses (see README), made when first needed.
    ChosenUsbBackend usb(loop, std::getenv(UsbBackendVariable),
        [](const std::string& notice) { std::cerr << "talvix5: " << notice << std::endl; });
    UsbWatchers usbWatchers(loop, usb);
    // The selection dialog and the USB back end are passed by address, so both must outlive the
    // factory; they are declared before it.
    StandardStationFactory engines(
        loop, dialogs.stations(), &dialogs.selectPort, &usb, activity ? &*activity : nullptr);
    WindowedStationFactory stations(engines, window, dialogs.help());
    TMainForm form(MainFormServices { loop, dialogs.messages, boxTexts, dialogs.password(), dialogs.options(),
                       dialogs.files, processes, window, stations, &usbWatchers },
        ExecutableFolder(), options.settingsArgument);
    // The dialogs get their settings through the form. They are attached here, before FormCreate,
    // so they can be asked for them from then on.
    dialogs.attach(form);
    window.attach(form, dialogs.help());
    RouteContextHelp(window, dialogs.help(), MainWindowHelpContext);
    ScreenshotOnClose screenshot(window, options.screenshot);
    // A queued connection makes quit run after the close handling has returned to the loop, not in
    // the middle of it.
    QObject::connect(&window, &MainFormWindow::formClosed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    SignalPipe stopSignals(loop, { SIGINT, SIGTERM }, [&window](int) { window.close(); });

    // On failure nothing has been shown yet, and the objects above are destroyed in reverse order.
    if (!form.FormCreate())
        return StartFailed;
    window.captionControls();
    try {
        form.FormShow();
    } catch (const std::exception& e) {
        // Nothing is saved: the station list is only half loaded.
        dialogs.messages.ShowMessage(e.what());
        window.release();
        return StartFailed;
    }
    window.show();
    const int status = QApplication::exec();
    // However the loop ended, the stations end in order.
    window.close();
    return status;
}

} // namespace talvix
