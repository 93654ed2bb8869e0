// The udev rule the project ships grants what the permission message promises.

#include <gtest/gtest.h>

#include "platform/usb/UsbPermission.h"
#include "support/TempDir.h"

namespace talvix::test {
namespace {

TEST(UdevRule, GivesTheGroupAndTheSeatAccessToBothModesAndKeepsModemManagerAway)
{
    const std::string rules = ReadFile(std::string(TALVIX_SOURCE_DIR) + "/" + UsbUdevRule);
    // Each rule: the USB device and its tty, for vendor 10c4 with product ea60 and ea61.
    const std::string group = std::string("GROUP=\"") + UsbAccessGroup + "\"";
    for (const char* matches :
        { R"re(SUBSYSTEM=="usb", ENV{DEVTYPE}=="usb_device", ATTR{idVendor}=="10c4", ATTR{idProduct}=="ea60|ea61")re",
            R"re(SUBSYSTEM=="tty", ATTRS{idVendor}=="10c4", ATTRS{idProduct}=="ea60|ea61")re" }) {
        const std::size_t rule = rules.find(matches);
        ASSERT_NE(rule, std::string::npos) << matches;
        const std::string assignments = rules.substr(rule, rules.find('\n', rules.find('\n', rule) + 1) - rule);
        for (const std::string& assignment : { std::string(R"(MODE="0660")"), group, std::string(R"(TAG+="uaccess")"),
                 std::string(R"(ENV{ID_MM_DEVICE_IGNORE}="1")") })
            EXPECT_NE(assignments.find(assignment), std::string::npos) << matches << ": " << assignment;
    }
    const std::string hint = usbPermissionHint("usb:1-1:10c4:ea61:0001");
    EXPECT_NE(hint.find(UsbUdevRule), std::string::npos);
    EXPECT_NE(hint.find(std::string("group ") + UsbAccessGroup), std::string::npos);
}

} // namespace
} // namespace talvix::test
