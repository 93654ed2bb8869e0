// The udev rule the project ships grants what the permission message promises.

#include <gtest/gtest.h>

#include <regex>

#include "port/UsbPermission.h"
#include "support/TempDir.h"

namespace talvix::test {
namespace {

TEST(UdevRule, GivesTheGroupAndTheSeatAccessToBothModesAndKeepsModemManagerAway)
{
    const std::string rules = ReadFile(std::string(TALVIX_SOURCE_DIR) + "/" + UsbUdevRule);
    // Each rule: the USB device and its tty, for vendor 10c4 with product ea60 and ea61.
    const std::regex device(R"re(SUBSYSTEM=="usb", ENV\{DEVTYPE\}=="usb_device", ATTR\{idVendor\}=="10c4", )re"
                            R"re(ATTR\{idProduct\}=="ea60\|ea61", \\\n\s+MODE="0660", GROUP="([a-z]+)", )re"
                            R"re(TAG\+="uaccess", ENV\{ID_MM_DEVICE_IGNORE\}="1")re");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(rules, match, device)) << rules;
    EXPECT_EQ(match[1], UsbAccessGroup);
    EXPECT_NE(rules.find(R"re(SUBSYSTEM=="tty", ATTRS{idVendor}=="10c4", ATTRS{idProduct}=="ea60|ea61")re"),
        std::string::npos);
    const std::string hint = usbPermissionHint("usb:1-1:10c4:ea61:0001");
    EXPECT_NE(hint.find(UsbUdevRule), std::string::npos);
    EXPECT_NE(hint.find(std::string("group ") + UsbAccessGroup), std::string::npos);
}

} // namespace
} // namespace talvix::test
