#pragma once
// The configurator window's logic (the form TfmMain without its widgets): the list of supported
// devices, the identity of the open one in its fields, the change marks, the device type and
// programming, following the device watcher's arrivals and removals.
//
// The window renders the state kept here and hands the user's actions to it; every action ends
// with one changed() to the view. Messages go to the view, which shows them without waiting, so
// no handler runs inside another.
//
// Invariants: a device is open (DevHandle not 0) exactly while EditMode is 1 or 2, and then the
// fields show that device only (they are cleared before it is read, so a field that cannot be
// read stays empty instead of showing another device's value); bnProgram is enabled only by a
// change made since the device was read; with ProgramPending no device is open. Programming
// writes only valid values: every marked field is checked first, and nothing is written when one
// is refused. ProgramPending ends when the restarted device arrives, or after RestartWait where a
// restart brings no notification (a device whose descriptors did not change is not enumerated
// anew, one no longer supported is not announced).

#include <memory>
#include <string>
#include <vector>

#include "platform/Cp210xMfgApi.h"
#include "platform/DeviceWatch.h"
#include "platform/EventLoop.h"
#include "usbconfig/DeviceIdentity.h"
#include "usbconfig/KvUsbConfigLog.h"
#include "usbconfig/KvUsbConfigSettings.h"

namespace talvix {

class tCP2102USBDevice;

struct TextField {
    std::string Text;
    bool Marked = false;
};

struct CheckField {
    bool Checked = false;
    bool Marked = false;
};

// What the controls of the window show.
struct TfmMainControls {
    std::vector<std::string> cbDevListItems; // device identifications
    int cbDevListIndex = -1;
    TextField edSerialNo;
    TextField edVid;
    TextField edPid;
    TextField cbProduct;
    std::vector<std::string> cbProductItems; // the supported product strings
    TextField edVersion;
    TextField edMaxPower;
    CheckField cbSelfPowered;
    int rgTypeIndex = -1; // 0 "VCOM", 1 "Express", -1 none
    bool bnProgramEnabled = false;
};

class UsbConfiguratorView {
public:
    virtual ~UsbConfiguratorView() = default;
    // Something shown changed.
    virtual void changed() = 0;
    // A message for the user, shown without waiting for it to be read.
    virtual void ShowMessage(const std::string& text) = 0;
};

class UsbConfigurator {
public:
    static constexpr const char* Caption = "Korvan USB-Device Configurator 1.00";
    static constexpr const char* EmptyDeviceListText = "Connect USB - Device";
    static constexpr const char* TypeItems[2] = { "VCOM", "Express" };
    static constexpr Millis RestartWait { 5000 };

    // The form's creation: all fields disabled, the settings read, the log started.
    UsbConfigurator(EventLoop& loop, Cp210xMfgApi& library, DeviceWatch& watch, KvUsbConfigSettings settings,
        UsbConfiguratorView& view);
    // Closes an open device and destroys the watcher.
    ~UsbConfigurator();
    UsbConfigurator(const UsbConfigurator&) = delete;
    UsbConfigurator& operator=(const UsbConfigurator&) = delete;

    // The window's first showing creates the watcher, which announces the devices plugged in.
    void FormShow();
    void FormClose();

    // The user's actions.
    void cbDevListChange(int index);
    // A text field (all but the self-powered flag) edited.
    void FieldEdited(IdentityField field, const std::string& text);
    void cbSelfPoweredClick(bool checked);
    void rgTypeClick(int index);
    void bnProgramClick();

    const TfmMainControls& controls() const { return controls_; }
    const TextField& textField(IdentityField field) const;
    // Which controls the mode enables: the value fields only in administrator mode, rgType in
    // both modes with a device open.
    bool valueFieldsEnabled() const { return EditMode_ == 2; }
    bool rgTypeEnabled() const { return EditMode_ >= 1; }

    UsbHandle DevHandle() const { return DevHandle_; }
    UsbStatus LastStatus() const { return LastStatus_; }
    int EditMode() const { return EditMode_; }
    int LastDevIndex() const { return LastDevIndex_; }
    bool ProgramPending() const { return ProgramPending_; }
    int AccessMode() const { return AccessMode_; }
    const std::vector<std::string>& SupportedList() const { return SupportedList_; }

private:
    TextField& editableField(IdentityField field);
    void OpenDevice();
    void CloseDevice();
    void OnUSBArrival(const std::string& DeviceID);
    void OnUSBRemove(const std::string& DeviceID);
    // The restarted device is back (arrived names it), or the wait for it is over.
    void RestartFinished(const std::string* arrived);
    void FillDevList();
    void SelectDevice(int index);
    void ClearFields();
    void ClearMarks();
    // Marks a field that the user changed.
    void Mark(bool& marked);
    std::string SelectedDevice() const;
    void ShowMessage(const std::string& text);

    EventLoop& loop_;
    Cp210xMfgApi& library_;
    DeviceWatch& watch_;
    UsbConfiguratorView& view_;
    KvUsbConfigSettings settings_;
    KvUsbConfigLog log_;
    std::unique_ptr<tCP2102USBDevice> watcher_;
    std::unique_ptr<Timer> restartWait_;

    UsbHandle DevHandle_ = 0;
    UsbStatus LastStatus_ = usbstatus::Success;
    int EditMode_ = 0;
    int LastDevIndex_ = -1;
    bool ProgramPending_ = false;
    int AccessMode_ = 1;
    std::vector<std::string> SupportedList_;
    // The device being programmed, and the identity read from the open device.
    std::string programmed_;
    DeviceIdentity read_;
    TfmMainControls controls_;
};

} // namespace talvix
