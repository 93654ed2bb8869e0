// The pages of Tfm_Config30 over the blocks: what each kind of field shows and stores, the
// fields a short device block does not have, and the viewer grid of the key tables.

#include <gtest/gtest.h>

#include "maintenance/Config30Pages.h"
#include "maintenance/ConfigSamples.h"
#include "maintenance/KeyCodeGrid.h"
#include "platform/LocalDateTime.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// The five regions of the image; start gives each one's offset in ConfigBuffer, with Info being
// the header at 0.
enum class Block { Info, Dev, Keyboard, Sound, Display };

std::size_t start(const Config30Layout& l, Block block)
{
    switch (block) {
    case Block::Info:
        return 0;
    case Block::Dev:
        return l.DevBufPnt;
    case Block::Keyboard:
        return l.KeyboardBufPnt;
    case Block::Sound:
        return l.SoundBufPnt;
    case Block::Display:
        return l.DisplayBufPnt;
    }
    // Reached only for a value outside the five enumerators.
    return 0;
}

// The blocks must describe a file parseConfig30 accepts, because the result is dereferenced
// without a check.
Config30Image image(const ImageBlocks& blocks = {})
{
    return *parseConfig30(ImageBytes(blocks)).image;
}

struct FieldCase {
    const char* what;
    Block block;
    // Relative to the start of block, so the cases stay right for any block layout.
    std::size_t offset;
    // Copied into the buffer before the pages are shown, overwriting the sample bytes at that
    // place.
    std::string stored;
    std::string control;
    int shownValue; // for numbers and boxes
    std::string shownText; // for edits and labels (then shownValue is not looked at)
    // Used only on the numeric path, as editedText is used only when shownText is set.
    int editedValue;
    std::string editedText;
    std::string written; // empty: refused
};

// Worked cases: 88 13 read low first is 5000 and 30000 is written as 30 75; a stored 1 shows as
// the lower limit 5, yet writing 5 back stores nothing because the field did not change; 2000
// shows as the upper limit 999; baud index 5 selects no entry (-1); a ticked no-decoder box stores
// 0; masks are hexadecimal in either case and wider masks show low byte last, so FF FF 00 00 reads
// 0000FFFF.
class Config30Field : public ::testing::TestWithParam<FieldCase> { };

// Each case shows the fields, stores the unchanged form, then stores the edited one, and checks
// the buffer after each step.
TEST_P(Config30Field, ShowsAndStores)
{
    const FieldCase& c = GetParam();
    Config30Image img = image();
    const std::size_t at = start(img.layout, c.block) + c.offset;
    std::copy(c.stored.begin(), c.stored.end(), img.ConfigBuffer.begin() + static_cast<std::ptrdiff_t>(at));
    const auto before = img.ConfigBuffer;
    const FieldTable fields = Config30Fields(img.layout);

    const FormState shown = showFields(img.ConfigBuffer, fields);
    FormState edited = shown;
    // An empty shownText chooses the numeric path, so every text case must give a non-empty
    // shownText.
    if (c.shownText.empty()) {
        EXPECT_EQ(shown.value(c.control), c.shownValue);
        edited.setValue(c.control, c.editedValue);
    } else {
        EXPECT_EQ(shown.text(c.control), c.shownText);
        edited.setText(c.control, c.editedText);
    }
    // With the shown form as both sides, no field counts as changed and the buffer must stay byte
    // for byte the same.
    storeChangedFields(shown, shown, fields, img.ConfigBuffer);
    EXPECT_EQ(img.ConfigBuffer, before);

    if (c.written.empty()) {
        // A refused edit throws FieldError and must leave the buffer as it was, with no partial
        // write.
        EXPECT_THROW(storeChangedFields(edited, shown, fields, img.ConfigBuffer), FieldError);
        EXPECT_EQ(img.ConfigBuffer, before);
        return;
    }
    storeChangedFields(edited, shown, fields, img.ConfigBuffer);
    auto expected = before;
    // Only the written bytes at the field's place may differ, so a field writing past its own
    // width fails the case.
    std::copy(c.written.begin(), c.written.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
    EXPECT_EQ(img.ConfigBuffer, expected);
}

using S = std::string;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tables, Config30Field, ::testing::Values(
    FieldCase { "on time 88 13 is 5000", Block::Dev, 53, S("\x88\x13"), "se_DevOnTime", 5000, "", 30000, "", S("\x30\x75") },
    FieldCase { "on time 1 shows 5 and stays", Block::Dev, 53, S("\x01\x00", 2), "se_DevOnTime", 5, "", 5, "", S("\x01\x00", 2) },
    FieldCase { "light time", Block::Dev, 55, S("\x1E\x00", 2), "se_DevLightTime", 30, "", 1, "", S("\x01\x00", 2) },
    FieldCase { "battery capacity without limits", Block::Dev, 59, S("\xB0\x04"), "se_DevBatCapacity", 1200, "", 65535, "", S("\xFF\xFF") },
    FieldCase { "autostart", Block::Dev, 34, S("\x00", 1), "DevApplAutomStart", 0, "", 1, "", S("\x01") },
    FieldCase { "battery use", Block::Dev, 61, S("\x01"), "DevBatteryUse", 1, "", 0, "", S("\x00", 1) },
    FieldCase { "baud rate 32400", Block::Dev, 62, S("\x02"), "TalvixBaudrate", 2, "", 0, "", S("\x00", 1) },
    FieldCase { "baud rate 5 shows nothing", Block::Dev, 62, S("\x05"), "TalvixBaudrate", -1, "", 1, "", S("\x01") },
    FieldCase { "creation date", Block::Dev, 57, S("\xC8\xAF"), "CreationDate", 45000, "", 45001, "", S("\xC9\xAF") },
    FieldCase { "serial number shows six", Block::Dev, 4, S("12345678\0", 9), "ed_DevSerNo", 0, "123456", 0, "654321", S("654321\0\0\0", 9) },
    FieldCase { "ten typed are stored as eight", Block::Dev, 4, S("000000\0\0\0", 9), "ed_DevSerNo", 0, "000000", 0, "1234567890", S("12345678\0", 9) },
    FieldCase { "device name of twenty", Block::Dev, 13, S("MDE\0", 4), "ed_DevName", 0, "MDE", 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", S("ABCDEFGHIJKLMNOPQRST\0", 21) },
    FieldCase { "device name in Windows-1252", Block::Dev, 13, S("Gr\xFCn\0", 5), "ed_DevName", 0, "Gr\xC3\xBCn", 0, "K\xC3\xA4se", S("K\xE4se") + S(17, '\0') },
    FieldCase { "system password", Block::Dev, 35, S("geheim\0", 7), "ed_DevSysPassword", 0, "geheim", 0, "123456789", S("12345678\0", 9) },
    FieldCase { "application password", Block::Dev, 44, S("abc\0", 4), "ed_DevApplPassword", 0, "abc", 0, "", S(9, '\0') },
    FieldCase { "repeat on", Block::Keyboard, 3, S("\x01"), "KeyboardRepeat", 1, "", 0, "", S("\x00", 1) },
    FieldCase { "first repeat time", Block::Keyboard, 4, S("\xF4\x01"), "se_KeyboardRepeatFirstTime", 500, "", 999, "", S("\xE7\x03") },
    FieldCase { "repeat time 2000 shows 999", Block::Keyboard, 6, S("\xD0\x07"), "se_KeyboardRepeatTime", 999, "", 0, "", S("\x00\x00", 2) },
    FieldCase { "no decoder 1 is a clear box", Block::Keyboard, 10, S("\x01"), "KeyboardNoDecoder", 0, "", 1, "", S("\x00", 1) },
    FieldCase { "no decoder 0 is a ticked box", Block::Keyboard, 10, S("\x00", 1), "KeyboardNoDecoder", 1, "", 0, "", S("\x01") },
    FieldCase { "key mask", Block::Keyboard, 11, S("\x3F"), "ed_KeyMask", 0, "3F", 0, "80", S("\x80") },
    FieldCase { "on row in lower case", Block::Keyboard, 13, S("\x07"), "ed_OnRow", 0, "07", 0, "a", S("\x0A") },
    FieldCase { "key mask not hexadecimal", Block::Keyboard, 11, S("\x3F"), "ed_KeyMask", 0, "3F", 0, "GG", "" },
    FieldCase { "key mask empty", Block::Keyboard, 11, S("\x3F"), "ed_KeyMask", 0, "3F", 0, "", "" },
    FieldCase { "repeat mask low byte first", Block::Keyboard, 14, S("\xFF\xFF\x00\x00", 4), "ed_RepeatMask", 0, "0000FFFF", 0, "12345678", S("\x78\x56\x34\x12") },
    FieldCase { "protect mask of nine digits", Block::Keyboard, 18, S(4, '\0'), "ed_ProtectMask", 0, "00000000", 0, "123456789", "" },
    FieldCase { "key table", Block::Keyboard, 22, S(32, '\x31'), "ed_KeyTable", 0, "3131313131313131313131313131313131313131313131313131313131313131", 0,
        "000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F",
        S("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F", 32) },
    FieldCase { "shift table one digit short", Block::Keyboard, 54, S(32, '\x31'), "ed_ShiftTable", 0, "3131313131313131313131313131313131313131313131313131313131313131", 0,
        std::string(63, '0'), "" },
    FieldCase { "alpha mode", Block::Keyboard, 86, S("\x00", 1), "KeyboardAlphaMode", 0, "", 1, "", S("\x01") },
    FieldCase { "volume", Block::Sound, 3, S("\x03\x00", 2), "se_SoundVolume", 3, "", 6, "", S("\x06\x00", 2) },
    FieldCase { "contrast", Block::Display, 3, S("\x0C\x00", 2), "se_DisplayContrast", 12, "", 25, "", S("\x19\x00", 2) },
    FieldCase { "mirror", Block::Display, 6, S("\x00", 1), "DisplayMirror", 0, "", 1, "", S("\x01") },
    FieldCase { "contrast bias", Block::Display, 9, S("\x64\x00", 2), "se_DisplayContrastBias", 100, "", 255, "", S("\xFF\x00", 2) },
    FieldCase { "reverse", Block::Display, 11, S("\x01"), "DisplayReverse", 1, "", 0, "", S("\x00", 1) },
    FieldCase { "row pixel", Block::Display, 14, S("\x40\x00", 2), "se_DisplayRowPixel", 64, "", 999, "", S("\xE7\x03") }));
// clang-format on

} // namespace

// Bytes 3 to 11 hold the OS number and version; here they are split into five and four characters.
TEST(Config30Fields, TheLabelsShowTheHeaders)
{
    std::string bytes = ImageBytes();
    bytes.replace(3, 9, std::string("OS30A1.05", 9));
    const Config30Image img = *parseConfig30(bytes).image;
    const FormState form = showFields(img.ConfigBuffer, Config30Fields(img.layout));
    // 183 is 12 + 63 + 87 + 5 + 16, the header plus the default block sizes.
    EXPECT_EQ(form.text("ConfigSize"), "183");
    EXPECT_EQ(form.text("OSNo"), "OS30A");
    EXPECT_EQ(form.text("OSVersion"), "1.05");
    EXPECT_EQ(form.text("DevID"), "0101");
    EXPECT_EQ(form.text("DevSize"), "63");
    EXPECT_EQ(form.text("DevType"), "2");
    EXPECT_EQ(form.text("KeyboardSize"), "87");
    EXPECT_EQ(form.text("SoundID"), "0103");
    EXPECT_EQ(form.text("DisplaySize"), "16");
}

// The 61-byte device block has neither BatType nor TalvixBaud: bytes 61 and 62 from its start
// are the keyboard block's ID.
TEST(Config30Fields, AShortDeviceBlockShowsAndWritesNoBatteryOrBaudRate)
{
    // Flipping each control and storing shows whether a field is left out for the shorter block:
    // byte 61 belongs to the device block only from 62 bytes on, byte 62 only from 63.
    for (std::size_t devSize : { 61u, 62u, 63u }) {
        Config30Image img = image({ devSize, 87, 5, 16, 0 });
        const auto before = img.ConfigBuffer;
        const FieldTable fields = Config30Fields(img.layout);
        FormState shown = showFields(img.ConfigBuffer, fields);
        ApplyConfig30States(shown, img.layout);
        EXPECT_EQ(shown.visible("DevBatteryUse"), devSize > 61);
        EXPECT_EQ(shown.visible("TalvixBaudrate"), devSize > 62);
        FormState edited = shown;
        edited.setValue("DevBatteryUse", 1 - shown.value("DevBatteryUse"));
        // Picks a baud index that always differs from the shown one, so the field is always a
        // change.
        edited.setValue("TalvixBaudrate", shown.value("TalvixBaudrate") == 1 ? 2 : 1);
        storeChangedFields(edited, shown, fields, img.ConfigBuffer);
        // Both offsets are from the device block's start; for the shorter blocks they fall on the
        // keyboard block's ID.
        const std::size_t battery = img.layout.DevBufPnt + 61, baud = battery + 1;
        EXPECT_EQ(img.ConfigBuffer[battery] != before[battery], devSize > 61) << devSize;
        EXPECT_EQ(img.ConfigBuffer[baud] != before[baud], devSize > 62) << devSize;
    }
}

TEST(Config30Fields, TheSerialNumberEditIsOpenOnlyForAnUnprogrammedTerminal)
{
    // The edit opens when the first six characters are all '0', whatever follows; five zeros
    // followed by a NUL keep it closed, like a real serial does.
    for (const auto& [serial, open] :
        { std::pair { std::string("000000\0\0\0", 9), true }, std::pair { std::string("123456\0\0\0", 9), false },
            std::pair { std::string("0000001\0\0", 9), true }, std::pair { std::string("00000\0\0\0\0", 9), false } }) {
        Config30Image img = image();
        // Offset 16 is the serial's place in the file, the same as SerNo in the editor tests.
        std::copy(serial.begin(), serial.end(), img.ConfigBuffer.begin() + 16);
        FormState form = showFields(img.ConfigBuffer, Config30Fields(img.layout));
        ApplyConfig30States(form, img.layout);
        EXPECT_EQ(form.enabled("ed_DevSerNo"), open) << serial;
    }
}

TEST(Config30Fields, EveryFieldKeepsItsBytesUnedited)
{
    // A fixed seed gives the same 200 layouts on every run; for each one an unchanged form must
    // store nothing.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        Config30Image img = *parseConfig30(RandomImage(rng)).image;
        const auto before = img.ConfigBuffer;
        const FieldTable fields = Config30Fields(img.layout);
        const FormState shown = showFields(img.ConfigBuffer, fields);
        storeChangedFields(shown, shown, fields, img.ConfigBuffer);
        ASSERT_EQ(img.ConfigBuffer, before);
    }
}

TEST(Config30Fields, CreationDatesAreDaysFrom1899)
{
    // Day 0 is 30.12.1899 and 65535, the largest two-byte value, is 04.06.2079; DayNumberOf maps
    // day 0 of LocalDateTime to 25569.
    EXPECT_EQ(DayNumberText(0), "30.12.1899");
    EXPECT_EQ(DayNumberText(45000), "15.03.2023");
    EXPECT_EQ(DayNumberText(65535), "04.06.2079");
    EXPECT_EQ(DayNumberOf(0), 25569);
    EXPECT_EQ(DayNumberText(DayNumberOf(LocalDateTime { 2024, 3, 18 }.dayNumber())), "18.03.2024");
}

TEST(KeyCodeGrid, TitlesAndTheEntriesOfBothTables)
{
    // Key entries 00 to 1F and shift entries 80 to 9F, each as two hexadecimal digits, so a cell
    // shows which table and which entry it read.
    std::string keys, shifts;
    for (int i = 0; i < 32; ++i) {
        keys += hexDigits(static_cast<std::uint32_t>(i), 2);
        shifts += hexDigits(static_cast<std::uint32_t>(0x80 + i), 2);
    }
    // Row 0 holds the titles and column 0 the row names Row0 to Row7; odd columns read the key
    // table and even columns the shift table, for inputs 0 to 3.
    EXPECT_EQ(KeyGridCell(0, 0, keys, shifts), "");
    EXPECT_EQ(KeyGridCell(0, 1, keys, shifts), "Inp0");
    EXPECT_EQ(KeyGridCell(0, 2, keys, shifts), "Shf0");
    EXPECT_EQ(KeyGridCell(0, 7, keys, shifts), "Inp3");
    EXPECT_EQ(KeyGridCell(0, 8, keys, shifts), "Shf3");
    EXPECT_EQ(KeyGridCell(1, 0, keys, shifts), "Row0");
    EXPECT_EQ(KeyGridCell(8, 0, keys, shifts), "Row7");
    // Row 2, column 3: key table entry (2 - 1) * 4 + (3 - 1) / 2 = 5.
    EXPECT_EQ(KeyGridCell(2, 3, keys, shifts), "05");
    EXPECT_EQ(KeyGridCell(2, 4, keys, shifts), "85");
    // Row 8, column 8 is entry 7 * 4 + 3 = 31, which is 9F in the shift table.
    EXPECT_EQ(KeyGridCell(8, 8, keys, shifts), "9F");
    EXPECT_EQ(KeyGridCell(1, 1, keys, shifts), "00");
    // A key string with two entries has no entry 31, so the cell stays empty.
    EXPECT_EQ(KeyGridCell(8, 7, "0102", shifts), "");
}
