/*
 * Writes the requested identity fields into an open CP210x in AllIdentityFields order and then
 * resets the chip. After the first refused write it stops, writes back the fields already written
 * using the identity read earlier, and leaves the device unreset. The returned ProgramOutcome
 * carries the result, the status of the failing call, a user message and one log line per call.
 */
#include "usbconfig/IdentityProgrammer.h"

#include <algorithm>

namespace talvix {

namespace {

// Formats a value exactly as the device identity would show it. For example, maxPower 0x32 gives
// "32", and selfPowered true gives "1".
std::string valueText(IdentityField field, const IdentityValues& values)
{
    DeviceIdentity shown;
    shown.set(field, values);
    return shown.text(field);
}

} // namespace

ProgramOutcome ProgramIdentity(Cp210xMfgApi& library, UsbHandle handle, const IdentityValues& values,
    const std::vector<IdentityField>& fields, const DeviceIdentity& before)
{
    ProgramOutcome outcome;
    std::vector<IdentityField> written;
    // Iterating AllIdentityFields instead of fields fixes the write order and writes a field
    // listed twice only once. An empty fields list writes nothing and goes straight to the reset.
    for (IdentityField field : AllIdentityFields) {
        if (std::find(fields.begin(), fields.end(), field) == fields.end())
            continue;
        const std::string label = IdentityFieldLabel(field);
        outcome.LastStatus = WriteIdentityField(library, handle, field, values);
        if (outcome.LastStatus == usbstatus::Success) {
            outcome.log.push_back("write " + label + " " + valueText(field, values));
            written.push_back(field);
            continue;
        }
        outcome.log.push_back(
            "write " + label + " " + valueText(field, values) + " failed: " + usbStatusText(outcome.LastStatus));
        outcome.result = ProgramOutcome::WriteFailed;
        // The label loses its trailing colon, so "VID:" becomes "VID" in the message.
        outcome.failure = "The device refused the new " + label.substr(0, label.size() - 1) + " ("
            + usbStatusText(outcome.LastStatus) + ").";
        // What was written before goes back, so the device keeps the identity it has.
        const IdentityValues old = before.values();
        std::vector<std::string> kept;
        // The refused field itself is not in written, so only fields the chip accepted are taken
        // back.
        for (IdentityField done : written) {
            const UsbStatus restored
                = before.has(done) ? WriteIdentityField(library, handle, done, old) : usbstatus::InvalidParameter;
            // LastStatus keeps the refused write's status; restore statuses appear only in the log
            // and the message.
            if (before.has(done))
                outcome.log.push_back("restore " + std::string(IdentityFieldLabel(done)) + " " + before.text(done)
                    + (restored == usbstatus::Success ? "" : std::string(" failed: ") + usbStatusText(restored)));
            if (restored != usbstatus::Success)
                kept.push_back(std::string(IdentityFieldLabel(done)) + " " + valueText(done, values));
        }
        if (kept.empty()) {
            outcome.failure += " Nothing was changed: the device keeps its identity.";
        } else {
            outcome.failure += " The device was not restarted, but these new values could not be taken back and "
                               "take effect when it is next plugged in:";
            for (std::size_t i = 0; i < kept.size(); ++i)
                outcome.failure += (i == 0 ? " " : ", ") + kept[i];
            outcome.failure += ".";
        }
        return outcome;
    }
    // The reset runs only once every requested write succeeded.
    outcome.LastStatus = library.CP210x_Reset(handle);
    if (outcome.LastStatus == usbstatus::Success) {
        outcome.log.push_back("reset");
        return outcome;
    }
    outcome.log.push_back(std::string("reset failed: ") + usbStatusText(outcome.LastStatus));
    outcome.result = ProgramOutcome::ResetFailed;
    outcome.failure = std::string("The new identity was written, but the device could not be restarted (")
        + usbStatusText(outcome.LastStatus) + "): unplug it and plug it in again for the new identity to take effect.";
    return outcome;
}

} // namespace talvix
