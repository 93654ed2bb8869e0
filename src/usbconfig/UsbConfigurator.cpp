/*
 * Controller behind the configurator window. It holds the control state, opens the selected
 * CP210x, fills the fields from the identity read, marks edited fields and programs the marked
 * ones. A tCP2102USBDevice watcher, created on FormShow, reports arrivals and removals. After a
 * successful programming, ProgramPending_ makes the next arrival, or the RestartWait timer, reopen
 * the restarted device. Every state change ends with view_.changed().
 */
#include "usbconfig/UsbConfigurator.h"

#include <algorithm>
#include <utility>

#include "usbconfig/IdentityProgrammer.h"
#include "usbconfig/tCP2102USBDevice.h"

namespace talvix {

namespace {

int indexOf(const std::vector<std::string>& items, const std::string& item)
{
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

} // namespace

UsbConfigurator::UsbConfigurator(
    EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, KvUsbConfigSettings settings, UsbConfiguratorView& view)
    : loop_(loop)
    , library_(library)
    , watch_(watch)
    , view_(view)
    , settings_(std::move(settings))
    , log_(loop)
{
    // The access mode is taken once from the settings and copied into EditMode_ each time a device
    // opens.
    AccessMode_ = settings_.AccessMode();
    SupportedList_ = settings_.SupportedList;
    controls_.cbProductItems = SupportedList_;
    // The log starts before the watcher exists. A missing log folder is reported through
    // ShowMessage, whose own log line is dropped because the log is off.
    const std::string logProblem = log_.start(settings_);
    if (!logProblem.empty())
        ShowMessage(logProblem);
}

UsbConfigurator::~UsbConfigurator()
{
    // The watcher goes first so no arrival or removal callback can run while the device is being
    // closed.
    watcher_.reset();
    CloseDevice();
}

void UsbConfigurator::FormShow()
{
    // The watcher is created only on the first show; later shows keep it.
    if (watcher_)
        return;
    watcher_ = std::make_unique<tCP2102USBDevice>(
        loop_, library_, watch_, [this](const std::string& id) { OnUSBArrival(id); },
        [this](const std::string& id) { OnUSBRemove(id); }, SupportedList_,
        UsbWatcherNotices { [this](const std::string& line) { ShowMessage(line); },
            [this](const std::string& error) { ShowMessage(error); } });
}

void UsbConfigurator::FormClose()
{
    CloseDevice();
    view_.changed();
}

// MaxPower and SelfPowered both fall through to the maximum-power edit. Callers skip SelfPowered,
// which has a check box instead.
const TextField& UsbConfigurator::textField(IdentityField field) const
{
    switch (field) {
    case IdentityField::Vid:
        return controls_.edVid;
    case IdentityField::Pid:
        return controls_.edPid;
    case IdentityField::Version:
        return controls_.edVersion;
    case IdentityField::SerialNo:
        return controls_.edSerialNo;
    case IdentityField::Product:
        return controls_.cbProduct;
    case IdentityField::MaxPower:
    case IdentityField::SelfPowered:
        break;
    }
    return controls_.edMaxPower;
}

TextField& UsbConfigurator::editableField(IdentityField field)
{
    // The const_cast is valid because *this is non-const here; it reuses the one switch for both
    // accessors.
    return const_cast<TextField&>(std::as_const(*this).textField(field));
}

std::string UsbConfigurator::SelectedDevice() const
{
    const int index = controls_.cbDevListIndex;
    return index >= 0 && index < static_cast<int>(controls_.cbDevListItems.size()) ? controls_.cbDevListItems[index]
                                                                                   : std::string();
}

void UsbConfigurator::OpenDevice()
{
    const std::string id = SelectedDevice();
    if (id.empty())
        return;
    // The list holds device paths, so the path is mapped to the library's current device number
    // before opening.
    const std::optional<std::uint32_t> number = FindDeviceNumber(library_, id);
    UsbHandle handle = 0;
    LastStatus_ = number ? library_.CP210x_Open(*number, handle) : usbstatus::DeviceNotFound;
    // On failure, DevHandle_ and the fields are left as they were; callers close first.
    if (LastStatus_ != usbstatus::Success) {
        log_.line("open " + id + " failed: " + usbStatusText(LastStatus_));
        return;
    }
    DevHandle_ = handle;
    // Clearing before reading makes any field whose read failed show empty rather than keep the
    // previous device's value.
    ClearFields();
    read_ = ReadDeviceIdentity(library_, handle);
    for (IdentityField field : AllIdentityFields)
        if (field != IdentityField::SelfPowered && read_.has(field))
            editableField(field).Text = read_.text(field);
    if (read_.selfPowered)
        controls_.cbSelfPowered.Checked = *read_.selfPowered;
    // For example, a PID read as "EA61" selects index 1 and "EA60" selects index 0. Any other PID
    // leaves the index at -1, set by ClearFields.
    if (controls_.edPid.Text == Hex4(ExpressPid))
        controls_.rgTypeIndex = 1;
    else if (controls_.edPid.Text == Hex4(VcomPid))
        controls_.rgTypeIndex = 0;
    EditMode_ = AccessMode_;
    // Values that were just read are not changes, so the program button starts disabled.
    ClearMarks();
    log_.line("open " + id + ": " + DescribeIdentity(read_, " "));
}

void UsbConfigurator::CloseDevice()
{
    if (DevHandle_ != 0)
        LastStatus_ = library_.CP210x_Close(DevHandle_);
    DevHandle_ = 0;
    // EditMode_ 0 marks that no device is open for editing.
    EditMode_ = 0;
}

void UsbConfigurator::ClearFields()
{
    for (IdentityField field : AllIdentityFields)
        if (field != IdentityField::SelfPowered)
            editableField(field).Text.clear();
    controls_.cbSelfPowered.Checked = false;
    controls_.rgTypeIndex = -1;
    read_ = {};
}

void UsbConfigurator::ClearMarks()
{
    for (IdentityField field : AllIdentityFields)
        if (field != IdentityField::SelfPowered)
            editableField(field).Marked = false;
    controls_.cbSelfPowered.Marked = false;
    controls_.bnProgramEnabled = false;
}

// Any marked field enables programming; only ClearMarks disables it again.
void UsbConfigurator::Mark(bool& marked)
{
    marked = true;
    controls_.bnProgramEnabled = true;
}

void UsbConfigurator::FieldEdited(IdentityField field, const std::string& text)
{
    if (field == IdentityField::SelfPowered || !valueFieldsEnabled())
        return;
    TextField& edited = editableField(field);
    edited.Text = text;
    Mark(edited.Marked);
    view_.changed();
}

void UsbConfigurator::cbSelfPoweredClick(bool checked)
{
    if (!valueFieldsEnabled())
        return;
    controls_.cbSelfPowered.Checked = checked;
    Mark(controls_.cbSelfPowered.Marked);
    view_.changed();
}

void UsbConfigurator::rgTypeClick(int index)
{
    // Only the two indices 0 (VCOM PID) and 1 (Express PID) are meaningful.
    if (!rgTypeEnabled() || index < 0 || index > 1)
        return;
    controls_.rgTypeIndex = index;
    // Like an edit field given the text it already holds, the product id is then not changed.
    const std::string pid = Hex4(index == 1 ? ExpressPid : VcomPid);
    if (controls_.edPid.Text != pid) {
        controls_.edPid.Text = pid;
        Mark(controls_.edPid.Marked);
    }
    view_.changed();
}

void UsbConfigurator::cbDevListChange(int index)
{
    CloseDevice();
    SelectDevice(index);
    view_.changed();
}

void UsbConfigurator::SelectDevice(int index)
{
    if (index < 0 || index >= static_cast<int>(controls_.cbDevListItems.size()))
        return;
    controls_.cbDevListIndex = index;
    OpenDevice();
}

void UsbConfigurator::bnProgramClick()
{
    if (DevHandle_ == 0 || !controls_.bnProgramEnabled)
        return;
    LastDevIndex_ = controls_.cbDevListIndex;
    const std::string id = SelectedDevice();
    // Every marked field is checked before anything is written.
    IdentityValues values = read_.values();
    std::vector<IdentityField> marked;
    std::string refused;
    for (IdentityField field : AllIdentityFields) {
        const bool isFlag = field == IdentityField::SelfPowered;
        if (!(isFlag ? controls_.cbSelfPowered.Marked : textField(field).Marked))
            continue;
        marked.push_back(field);
        const std::string text = isFlag ? (controls_.cbSelfPowered.Checked ? "1" : "0") : textField(field).Text;
        const std::string problem = ParseIdentityField(field, text, values);
        if (!problem.empty())
            refused += "\n" + problem;
    }
    if (!refused.empty()) {
        log_.line("program " + id + " refused:" + refused);
        ShowMessage("Nothing was written to the device:" + refused);
        view_.changed();
        return;
    }
    const ProgramOutcome outcome = ProgramIdentity(library_, DevHandle_, values, marked, read_);
    LastStatus_ = outcome.LastStatus;
    for (const std::string& line : outcome.log)
        log_.line(id + ": " + line);
    switch (outcome.result) {
    case ProgramOutcome::Restarted:
        // From here until the device returns, removals are ignored and the next arrival goes to
        // RestartFinished.
        ProgramPending_ = true;
        programmed_ = id;
        CloseDevice();
        ClearFields();
        ClearMarks();
        // Reopens the device even if no arrival is reported within RestartWait.
        restartWait_ = loop_.callLater(RestartWait, [this] {
            RestartFinished(nullptr);
            view_.changed();
        });
        break;
    case ProgramOutcome::WriteFailed:
        // The device stays open with the changes still marked, to be corrected and tried again.
        ShowMessage(outcome.failure);
        break;
    case ProgramOutcome::ResetFailed:
        ShowMessage(outcome.failure);
        CloseDevice();
        // Reopening reads back what the chip now holds after the writes.
        OpenDevice();
        break;
    }
    view_.changed();
}

void UsbConfigurator::FillDevList()
{
    controls_.cbDevListItems = watcher_ ? watcher_->DeviceList() : std::vector<std::string>();
}

void UsbConfigurator::OnUSBArrival(const std::string& DeviceID)
{
    if (ProgramPending_) {
        RestartFinished(&DeviceID);
    } else {
        // The new device is appended: the selected index still names the same device.
        FillDevList();
        // Only when nothing is open is the first listed device opened.
        if (DevHandle_ == 0)
            SelectDevice(0);
    }
    view_.changed();
}

void UsbConfigurator::RestartFinished(const std::string* arrived)
{
    ProgramPending_ = false;
    restartWait_.reset();
    CloseDevice();
    FillDevList();
    // A reference into controls_, so it reflects the list FillDevList just stored.
    const std::vector<std::string>& items = controls_.cbDevListItems;
    // The restarted device is read again, wherever it now stands in the list; the index it had
    // is only the fallback (another device may have taken it meanwhile).
    int index = arrived ? indexOf(items, *arrived) : -1;
    // The fallbacks are tried in this order: the arrived id, the programmed id, LastDevIndex_ if
    // still in range, and otherwise 0. An empty list gives -1, and OpenDevice then returns without
    // opening.
    if (index < 0)
        index = indexOf(items, programmed_);
    if (index < 0)
        index = LastDevIndex_ >= 0 && LastDevIndex_ < static_cast<int>(items.size()) ? LastDevIndex_ : 0;
    controls_.cbDevListIndex = items.empty() ? -1 : index;
    OpenDevice();
}

void UsbConfigurator::OnUSBRemove(const std::string& DeviceID)
{
    // The restart of the programmed device makes it leave; it is awaited.
    if (ProgramPending_)
        return;
    log_.line("removed " + DeviceID);
    const std::string selected = SelectedDevice();
    FillDevList();
    // If the selected device is still listed, only its index is updated and it stays open.
    const int kept = indexOf(controls_.cbDevListItems, selected);
    if (kept >= 0) {
        controls_.cbDevListIndex = kept;
    } else {
        CloseDevice();
        ClearFields();
        ClearMarks();
        controls_.cbDevListIndex = -1;
        // SelectDevice ignores index 0 when the list is empty, leaving nothing selected.
        SelectDevice(0);
    }
    view_.changed();
}

// Every message shown to the user is also logged.
void UsbConfigurator::ShowMessage(const std::string& text)
{
    log_.line(text);
    view_.ShowMessage(text);
}

} // namespace talvix
