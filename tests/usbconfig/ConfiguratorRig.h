#pragma once
// The configurator's logic against bridges emulated under umockdev, through the real libusb: the
// CP210x library, the hotplug notifications and the watcher as the program has them. The view
// records what the window would be told.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb/LibusbCp210xMfg.h"
#include "platform/usb/LibusbDeviceWatch.h"
#include "usb-emulator/UsbEmulationFixture.h"
#include "usbconfig/UsbConfigurator.h"

namespace talvix::test {

class RecordingConfiguratorView final : public UsbConfiguratorView {
public:
    void changed() override { ++changes; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    int changes = 0;
    std::vector<std::string> messages;
};

class ConfiguratorRig : public UsbEmulationFixture {
protected:
    static constexpr const char* Product = "MDE Terminal";

    void TearDown() override
    {
        configurator.reset();
        watch.reset();
        library.reset();
        UsbEmulationFixture::TearDown();
    }

    // libusb and the library start, the window's logic is created and shown.
    UsbConfigurator& start(bool administrator, std::vector<std::string> supported = { Product })
    {
        startLibusb();
        library.emplace(session);
        watch.emplace(loop, session, *library);
        settings.Admin = administrator ? AdministratorCode : "";
        settings.SupportedList = std::move(supported);
        configurator.emplace(loop, *library, *watch, settings, view);
        configurator->FormShow();
        return *configurator;
    }
    // Serves the loop until a device is open, as the window shows it after an arrival.
    bool deviceRead()
    {
        return serveUntil([this] { return configurator->EditMode() != 0; });
    }

    KvUsbConfigSettings settings;
    RecordingConfiguratorView view;
    std::optional<LibusbCp210xMfg> library;
    std::optional<LibusbDeviceWatch> watch;
    std::optional<UsbConfigurator> configurator;
};

} // namespace talvix::test
