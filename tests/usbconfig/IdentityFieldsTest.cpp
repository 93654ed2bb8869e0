// What a field's text stands for when it is written, and which texts are refused: the ranges
// end exactly where the chip's and the USB standard's end, and only an empty number field means
// its default.

#include <gtest/gtest.h>

#include "usbconfig/DeviceIdentity.h"

namespace talvix::test {
namespace {

// One field text and what parsing it into default values should give.
struct FieldCase {
    IdentityField field;
    std::string text;
    bool accepted;
    // Unused for refused cases, which must leave every value at its default.
    IdentityValues expected; // when accepted: the values after parsing into the defaults
};

// Returns default values with one change applied, so each case names only the field it expects to
// differ.
IdentityValues with(void (*change)(IdentityValues&))
{
    IdentityValues values;
    change(values);
    return values;
}

TEST(IdentityFields, TextsAcceptedWithTheirValuesAndTextsRefused)
{
    const IdentityValues defaults;
    // Hex is taken without a prefix, in either case, with surrounding spaces trimmed. An empty
    // number field gives its default (PID EA60, version 0100, power 32), while an empty serial
    // leaves the defaults as they are. Serial and product go up to 63 and 126 characters. Power
    // goes up to FA, which is 500 mA in 2 mA units.
    const std::vector<FieldCase> cases {
        { IdentityField::Vid, "1a2B", true, with([](IdentityValues& v) { v.vid = 0x1A2B; }) },
        { IdentityField::Pid, " EA61 ", true, with([](IdentityValues& v) { v.pid = 0xEA61; }) },
        { IdentityField::Pid, "FFFF", true, with([](IdentityValues& v) { v.pid = 0xFFFF; }) },
        { IdentityField::Pid, "", true, with([](IdentityValues& v) { v.pid = 0xEA60; }) },
        { IdentityField::Version, "", true, with([](IdentityValues& v) { v.version = 0x0100; }) },
        { IdentityField::MaxPower, "FA", true, with([](IdentityValues& v) { v.maxPower = 0xFA; }) },
        { IdentityField::MaxPower, "", true, with([](IdentityValues& v) { v.maxPower = 0x32; }) },
        { IdentityField::SerialNo, std::string(63, '~'), true,
            with([](IdentityValues& v) { v.serialNo = std::string(63, '~'); }) },
        { IdentityField::SerialNo, "", true, defaults },
        { IdentityField::Product, std::string(126, ' '), true,
            with([](IdentityValues& v) { v.product = std::string(126, ' '); }) },
        { IdentityField::SelfPowered, "1", true, with([](IdentityValues& v) { v.selfPowered = true; }) },
        { IdentityField::Vid, "10000", false, {} },
        { IdentityField::Vid, "0x10", false, {} },
        { IdentityField::Vid, "$10C4", false, {} },
        { IdentityField::Pid, "EA6O", false, {} },
        { IdentityField::Version, "1 00", false, {} },
        { IdentityField::MaxPower, "FB", false, {} },
        { IdentityField::MaxPower, "032", false, {} },
        { IdentityField::SerialNo, std::string(64, '7'), false, {} },
        { IdentityField::SerialNo, "A\tB", false, {} },
        { IdentityField::SerialNo, "\xC3\xBC", false, {} },
        { IdentityField::Product, std::string(127, 'P'), false, {} },
        { IdentityField::Product, "Scanner\x7F", false, {} },
        { IdentityField::SelfPowered, "yes", false, {} },
    };
    // Each case starts from fresh defaults, so a refused text must leave every value untouched.
    for (const FieldCase& c : cases) {
        IdentityValues values;
        const std::string problem = ParseIdentityField(c.field, c.text, values);
        EXPECT_EQ(problem.empty(), c.accepted) << IdentityFieldLabel(c.field) << " \"" << c.text << "\": " << problem;
        const IdentityValues& wanted = c.accepted ? c.expected : defaults;
        EXPECT_EQ(values, wanted) << IdentityFieldLabel(c.field) << " \"" << c.text << "\"";
    }
}

// A byte outside printable ASCII is listed in hex inside brackets, and a release that was never
// read shows as "?".
TEST(IdentityFields, AListingNamesEveryFieldAndMarksWhatWasNotRead)
{
    DeviceIdentity identity;
    identity.vid = 0x10C4;
    identity.pid = 0xEA61;
    identity.serialNo = "A\x01";
    identity.product = "KV Terminal USB";
    identity.maxPower = 0x32;
    identity.selfPowered = false;
    EXPECT_EQ(DescribeIdentity(identity, "|"),
        "vid=10C4|pid=EA61|serial=A[01]|product=KV Terminal USB|release=?|power=32|self-powered=0");
}

} // namespace
} // namespace talvix::test
