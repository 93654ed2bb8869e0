#pragma once
// Tests through the real libusb against emulated CP210x bridges, on the programs' event loop.
// Each test gets its own test bed; libusb starts when the test asks, after the devices it wants
// present at the start are plugged in, and ends before the test bed. Without umockdev's preload
// library (the test not run by CTest through umockdev-wrapper) every test is skipped.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/usb/LibusbSession.h"
#include "port/QtLoopFixture.h"
#include "usb-emulator/UsbEmulator.h"

namespace talvix::test {

class UsbEmulationFixture : public QtLoopFixture {
protected:
    void SetUp() override
    {
        if (!UsbEmulator::preloadActive())
            GTEST_SKIP() << "needs umockdev's preload library: run through umockdev-wrapper, as CTest does";
        emulator.emplace(loop);
    }
    void TearDown() override
    {
        session.reset();
        emulator.reset();
    }

    LibusbSession& startLibusb()
    {
        std::string error;
        session = LibusbSession::create(error);
        if (!session)
            throw std::runtime_error(error);
        return *session;
    }

    static Cp210xIdentity terminalIdentity(const std::string& serialNumber, std::uint16_t pid = 0xEA61)
    {
        Cp210xIdentity identity;
        identity.pid = pid;
        identity.product = "MDE Terminal";
        identity.serialNumber = serialNumber;
        return identity;
    }

    std::optional<UsbEmulator> emulator;
    std::shared_ptr<LibusbSession> session;
};

} // namespace talvix::test
