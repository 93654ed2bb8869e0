#include <gtest/gtest.h>

#include "platform/Windows1252.h"

using namespace talvix;

TEST(Windows1252, RoundTripsTheTerminalTexts)
{
    const std::string terminal = "Daten\xFC" "bertragung \x80 \x96";
    const std::string utf8 = Windows1252ToUtf8(terminal);
    EXPECT_EQ(utf8, "Daten\xC3\xBC" "bertragung \xE2\x82\xAC \xE2\x80\x93");
    EXPECT_EQ(Utf8ToWindows1252(utf8), terminal);
}

TEST(Windows1252, DetectsUtf8AndFallsBack)
{
    EXPECT_TRUE(IsValidUtf8("Stra\xC3\x9F" "e"));
    EXPECT_FALSE(IsValidUtf8("Stra\xDF" "e"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF")); // overlong
    EXPECT_FALSE(IsValidUtf8("\xE2\x82")); // cut short
    EXPECT_EQ(ToUtf8("Stra\xDF" "e"), "Stra\xC3\x9F" "e");
    EXPECT_EQ(ToUtf8("Stra\xC3\x9F" "e"), "Stra\xC3\x9F" "e");
    EXPECT_EQ(Utf8ToWindows1252("\xE4\xB8\xAD"), "?"); // not in the code page
}

// U+0080 to U+009F are not the characters of the bytes 0x80 to 0x9F (0x80 is "€", 0x9F "Ÿ"): all
// but the five undefined bytes' own code points become "?", and every byte reads back as it was.
TEST(Windows1252, C1ControlsAreNotTakenForTheCharactersOfTheirBytes)
{
    EXPECT_EQ(Utf8ToWindows1252("\xC2\x80 \xC2\x9F \xC2\x96"), "? ? ?");
    EXPECT_EQ(Utf8ToWindows1252("\xC2\x81 \xC2\x8D \xC2\x8F \xC2\x90 \xC2\x9D"), "\x81 \x8D \x8F \x90 \x9D");
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(one)), one) << "byte " << byte;
    }
}
