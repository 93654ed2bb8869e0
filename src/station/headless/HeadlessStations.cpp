/*
 * Gives headless stations dialogs that cancel and say so on the notices stream, and reports mode
 * changes and stored files to the HeadlessReport.
 */
#include "station/headless/HeadlessStations.h"

#include "station/StationModes.h"
#include "station/TMDIChild.h"

namespace talvix {

std::optional<StationPortSettings> HeadlessPortDialogs::ExecutePortDialog(const StationPortSettings&)
{
    notices_ << NoticePrefix << "port options dialog cancelled" << std::endl;
    return std::nullopt;
}

std::optional<int> HeadlessPortDialogs::ExecuteUsbPortDialog(int)
{
    notices_ << NoticePrefix << "USB port options dialog cancelled" << std::endl;
    return std::nullopt;
}

void ReportedStationActivity::ModeChanged(const TMDIChild& child)
{
    // The mode goes out by its modeInfo log name, together with the station number, serial number
    // and records.
    report_.onModeChange(child.StationsNr, std::string(modeInfo(child.Mode).logName), child.SNr, child.Rec);
}

void ReportedStationActivity::FileStored(const TMDIChild& child, const std::string& path)
{
    report_.onFileStored(child.StationsNr, path);
}

// These members are declared before stations_, so they exist when it is given references to them.
HeadlessStationFactory::HeadlessStationFactory(
    EventLoop& loop, HeadlessDialogs& dialogs, HeadlessReport& report, std::ostream& notices, UsbBackendSource* usb)
    : portDialogs_(notices)
    , configDialogs_(notices)
    , maintenance_(loop, notices)
    , activity_(report)
    , stations_(loop, StationDialogs { dialogs.messages, portDialogs_, configDialogs_, maintenance_ }, &dialogs.ports,
          usb, &activity_)
{ }

} // namespace talvix
