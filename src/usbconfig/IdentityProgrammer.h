#pragma once
// Programming a new identity into an open CP210x bridge: the fields asked for are written in the
// fixed order (vendor id, product id, version, serial number, product string, maximum power,
// self-powered flag), then the device restarts with CP210x_Reset and enumerates under them.
//
// A write the chip refuses stops the programming before the restart, and the fields written
// before it are written back with the values read from the device before, so the device stays
// as it was; the outcome says what failed and what could not be put back. The caller has
// checked every value first (ParseIdentityField): nothing invalid reaches the chip.

#include <string>
#include <vector>

#include "usbconfig/DeviceIdentity.h"

namespace talvix {

struct ProgramOutcome {
    enum Result {
        Restarted, // every field written, the device restarting
        WriteFailed, // a write was refused; the device was not restarted
        ResetFailed, // every field written, but the restart was refused
    };
    Result result = Restarted;
    // The status of the last library call.
    UsbStatus LastStatus = usbstatus::Success;
    // For the user when the result is not Restarted.
    std::string failure;
    // One line per call made, for the log.
    std::vector<std::string> log;
};

// fields: the fields to write, in any order; before: the identity read when the device was opened.
ProgramOutcome ProgramIdentity(Cp210xMfgApi& library, UsbHandle handle, const IdentityValues& values,
    const std::vector<IdentityField>& fields, const DeviceIdentity& before);

} // namespace talvix
