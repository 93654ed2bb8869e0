// The pages of Tfm_Config over the record: for each kind of field, what a stored value shows,
// what an edit stores, and that a value the pages cannot show is kept.

#include <gtest/gtest.h>

#include <map>

#include "maintenance/ConfigRecordPages.h"
#include "maintenance/ConfigSamples.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Short names for the three block offsets in the record. Each case adds a position inside a block,
// e.g. SW1 + 46 for the baud rate or SW2 + 0 for the two switch-off bytes.
constexpr std::size_t SW1 = SWConfigBuf1, SW2 = SWConfigBuf2, SW3 = SWConfigBuf3;

// A control shown from stored bytes, then edited, and the bytes that edit stores.
struct FieldCase {
    const char* what;
    // Where both the stored and the written bytes sit in the record. A two-byte field such as
    // V_PwrOffTime gives both bytes here.
    std::size_t offset;
    // Copied over the sample record before the pages show it. The bytes around it keep their
    // sample values, so a write that strays past the field changes a byte the test compares.
    std::vector<std::uint8_t> stored;
    std::string control;
    // -1 is the value when the stored bytes match no entry, as MemSize 9 or BCRType 7 do.
    int shown; // value shown (list index, check box, spin value)
    int edited; // value the user sets
    // The bytes expected at offset after the edit. Every other byte of the record must still equal
    // the unedited record.
    std::vector<std::uint8_t> written;
};

// A plain parameterised fixture that holds no state; each FieldCase runs as its own test named by
// index.
class RecordField : public ::testing::TestWithParam<FieldCase> { };

// Three checks per case: the shown value, an unedited store, and an edit that changes only the
// case's control. Traced on the display byte 0xC2: bits 0-5 give type 2 and bits 6-7 give light 3.
// A type edit to 1 writes 0xC1, and a light edit to 1 writes 0x42. The bits of the other control
// stay in both cases.
TEST_P(RecordField, ShowsAndStores)
{
    const FieldCase& c = GetParam();
    // SampleRecord gives every byte except the alignment bytes a distinct value, so a byte that a
    // neighbouring field overwrites shows up in the comparison.
    TConfigBuf record = SampleRecord();
    std::copy(c.stored.begin(), c.stored.end(), record.begin() + static_cast<std::ptrdiff_t>(c.offset));
    // The snapshot taken after the overlay is the reference for both stores that follow.
    const TConfigBuf before = record;

    // Reads every field of the table from the record into controls. Later stores compare against
    // this state to find the controls that changed.
    const FormState shown = showFields(record, ConfigRecordFields());
    EXPECT_EQ(shown.value(c.control), c.shown);

    // Unedited, every byte stays.
    storeChangedFields(shown, shown, ConfigRecordFields(), record);
    // Covers the values no control can show. MemSize 9 shows -1, yet the store leaves the 9 in
    // place. Switch-off time 5 shows 10 and still keeps 0x00 0x05.
    EXPECT_EQ(record, before);

    // Only c.control differs from shown, so storeChangedFields, given shown as the baseline,
    // writes just this one field.
    FormState edited = shown;
    edited.setValue(c.control, c.edited);
    // Some stores transform the edit rather than copy it. Handshake 0x9A shows XON/XOFF (index 1),
    // and picking RTS/CTS (index 0) writes 0x99, keeping 0x98. A handshake time-out of 60 is
    // written as 0x17 0x70 (6000). A receive time-out of 0x96 (150) shows 1, and 2 is written as
    // 0xC8 (200).
    storeChangedFields(edited, shown, ConfigRecordFields(), record);
    // The expected record is the unedited one with only the case's bytes replaced, so any extra
    // write fails the comparison.
    TConfigBuf expected = before;
    std::copy(c.written.begin(), c.written.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.offset));
    EXPECT_EQ(record, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Tables, RecordField, ::testing::Values(
    FieldCase { "MemSize 255 shows 32 kByte", 10, { 255 }, "L_MemSize", 0, 2, { 1 } },
    FieldCase { "MemSize 0 shows 128 kByte", 10, { 0 }, "L_MemSize", 1, 0, { 255 } },
    FieldCase { "MemSize 9 shows nothing", 10, { 9 }, "L_MemSize", -1, 1, { 0 } },
    FieldCase { "BCRType 16 shows SE-900", 12, { 16 }, "bx_BCRType", 4, 5, { 32 } },
    FieldCase { "BCRType 7 shows no entry", 12, { 7 }, "bx_BCRType", -1, 3, { 6 } },
    FieldCase { "display type in bits 0-5", 13, { 0xC2 }, "bx_DspType", 2, 1, { 0xC1 } },
    FieldCase { "display light in bits 6-7", 13, { 0xC2 }, "bx_DspLight", 3, 1, { 0x42 } },
    FieldCase { "display type 5 keeps its bits", 13, { 0x45 }, "bx_DspType", -1, 0, { 0x40 } },
    FieldCase { "DspSize 80 is 4 x 20", 14, { 80 }, "bx_DspSize", 3, 1, { 32 } },
    FieldCase { "DspSize 5 shows kein", 14, { 5 }, "bx_DspSize", 0, 2, { 64 } },
    FieldCase { "KbdSize 32 is 32 keys", 16, { 32 }, "bx_KbdSize", 2, 1, { 16 } },
    FieldCase { "KbdSize 0 is none", 16, { 0 }, "bx_KbdSize", 0, 2, { 32 } },
    FieldCase { "KbdType is the index", 15, { 9 }, "bx_KbdType", 9, 0, { 0 } },
    FieldCase { "baud rate 19200", SW1 + 46, { 6 }, "L_Baudrate", 6, 0, { 0 } },
    FieldCase { "handshake 0x81 is RTS/CTS", SW1 + 53, { 0x81 }, "L_Handshake", 0, 2, { 0x84 } },
    FieldCase { "handshake PROT/RS-485", SW1 + 53, { 0x20 }, "L_Handshake", 3, 4, { 0x40 } },
    FieldCase { "handshake XON/XOFF keeps 0x98", SW1 + 53, { 0x9A }, "L_Handshake", 1, 0, { 0x99 } },
    FieldCase { "Code 39 length", SW1 + 31, { 14 }, "V_C39Lng1", 14, 255, { 255 } },
    FieldCase { "Code 11 third length", SW1 + 45, { 3 }, "V_C11Lng3", 3, 0, { 0 } },
    FieldCase { "Code 39 check digit out: bit clear", SW1 + 18, { 0x00 }, "lb_C39CheckInc", 1, 0, { 0x02 } },
    FieldCase { "Code 39 check digit not out: bit set", SW1 + 18, { 0x02 }, "lb_C39CheckInc", 0, 1, { 0x00 } },
    FieldCase { "Codabar start/stop", SW1 + 18, { 0x40 }, "lb_CBStartStopInc", 1, 0, { 0x00 } },
    FieldCase { "2/5 standard check digit out", SW1 + 19, { 0xEF }, "lb_C25sCheckInc", 1, 0, { 0xFF } },
    FieldCase { "UPC-A in bit 7", SW1 + 20, { 0x40 }, "lb_UPCA", 0, 1, { 0xC0 } },
    FieldCase { "EAN check digit out in bit 7", SW1 + 21, { 0x80 }, "lb_EANCheckDigitInc", 1, 0, { 0x00 } },
    FieldCase { "decode repeat 2 is ticked", SW1 + 52, { 2 }, "lb_DecodeRepeat", 1, 0, { 0 } },
    FieldCase { "hide deleted records", SW1 + 55, { 0 }, "lb_HideDelRec", 0, 1, { 1 } },
    FieldCase { "beeper volume 3", SW1 + 57, { 3 }, "V_BeepVolume", 3, 4, { 4 } },
    FieldCase { "beeper volume 9 shows 4", SW1 + 57, { 9 }, "V_BeepVolume", 4, 0, { 0 } },
    FieldCase { "good-read beep LSL", SW1 + 58, { 6 }, "bx_GoodReadBeep", 6, 0, { 0 } },
    FieldCase { "auto login cold start keeps other bits", SW1 + 60, { 0xF8 }, "lb_AutoLogCS", 0, 1, { 0xF9 } },
    FieldCase { "LED time 20 raises the maximum", SW1 + 63, { 20 }, "V_DecodeLedTime", 20, 200, { 200 } },
    FieldCase { "LED time 10", SW1 + 63, { 10 }, "V_DecodeLedTime", 10, 11, { 10 } },
    FieldCase { "transfer lock LSV-2", SW1 + 64, { 0x01 }, "lb_TransLockLSV2", 0, 1, { 0x03 } },
    FieldCase { "country Portugal", SW1 + 65, { 8 }, "bx_Country", 8, 3, { 3 } },
    FieldCase { "language 9 shows nothing", SW1 + 66, { 9 }, "bx_Language", -1, 1, { 1 } },
    FieldCase { "switch-off time high byte first", SW2 + 0, { 0x01, 0x2C }, "V_PwrOffTime", 300, 9999, { 0x27, 0x0F } },
    FieldCase { "switch-off time 5 shows 10 and stays", SW2 + 0, { 0x00, 0x05 }, "V_PwrOffTime", 10, 10, { 0x00, 0x05 } },
    FieldCase { "handshake time-out 03 E8 is 10 s", SW2 + 2, { 0x03, 0xE8 }, "V_HndShkTimeout", 10, 60, { 0x17, 0x70 } },
    FieldCase { "10 s is written as 03 E8", SW2 + 2, { 0x00, 0x00 }, "V_HndShkTimeout", 0, 10, { 0x03, 0xE8 } },
    FieldCase { "receive time-out 150 hundredths shows 1 s", SW2 + 4, { 0x00, 0x96 }, "V_RcvTimeout", 1, 2, { 0x00, 0xC8 } },
    FieldCase { "standard barcode menu bit 1", SW2 + 6, { 0x01 }, "lb_StandardCodes", 0, 1, { 0x03 } },
    FieldCase { "radio block length", SW2 + 7, { 64 }, "V_RFBlockLng", 64, 1, { 1 } },
    FieldCase { "protocol time-out", SW2 + 10, { 0x01, 0xF4 }, "V_TransTimeout", 5, 0, { 0x00, 0x00 } },
    FieldCase { "manual protocol LSV-2", SW2 + 14, { 2 }, "bx_ManuelProtocol", 2, 1, { 1 } },
    FieldCase { "light time", SW3 + 0, { 0x00, 0x1E }, "V_LCDLightTime", 30, 0, { 0x00, 0x00 } },
    FieldCase { "poll answer", SW3 + 6, { 0x41 }, "V_PollAnswer", 65, 255, { 0xFF } }));
// clang-format on

// The radio pairs: with neither checked the stored byte stays.
struct RadioCase {
    // A single byte that holds both radio buttons of the pair.
    std::size_t offset;
    std::uint8_t stored;
    // The control names of the two buttons in the pair.
    std::string first, second;
    // Each is 1 when the stored byte shows that button checked, else 0. Both 0 when the byte
    // matches neither.
    int firstShown, secondShown;
    // The button set to 1, with the other set to 0. A name matching neither control, such as
    // "neither", clears both buttons.
    std::string picked;
    // The whole byte expected after the store, including the bits the pair does not own.
    std::uint8_t written;
};

class RecordRadioPair : public ::testing::TestWithParam<RadioCase> { };

// Unlike RecordField, this test does no unedited store first and checks only the one byte.
TEST_P(RecordRadioPair, ShowsAndStores)
{
    const RadioCase& c = GetParam();
    TConfigBuf record = SampleRecord();
    // Only the one byte is overwritten; the rest of the sample record stays.
    record[c.offset] = c.stored;
    const FormState shown = showFields(record, ConfigRecordFields());
    EXPECT_EQ(shown.value(c.first), c.firstShown);
    EXPECT_EQ(shown.value(c.second), c.secondShown);
    FormState edited = shown;
    // Both buttons are set explicitly, as a radio group would leave them, so the store sees the
    // old and the new button change together.
    edited.setValue(c.first, c.picked == c.first ? 1 : 0);
    edited.setValue(c.second, c.picked == c.second ? 1 : 0);
    storeChangedFields(edited, shown, ConfigRecordFields(), record);
    EXPECT_EQ(record[c.offset], c.written);
}

// On SW2 + 12, 73 shows lb_ArtQuantity and 64 shows lb_ArtOnly. Each pick writes the other value.
// 12 shows neither and stays when neither is picked. On SW1 + 60 the pair sits in bit 2: 0x07 with
// lb_CSLogout picked becomes 0x03, and 0xF8 with lb_CSLogin picked becomes 0xFC, so the other bits
// stay.
INSTANTIATE_TEST_SUITE_P(Pairs, RecordRadioPair,
    ::testing::Values(RadioCase { SW1 + 47, 0, "lb_DestMem", "lb_DestCom", 1, 0, "lb_DestCom", 1 },
        RadioCase { SW1 + 47, 5, "lb_DestMem", "lb_DestCom", 0, 0, "lb_DestMem", 0 },
        RadioCase { SW1 + 48, 1, "lb_TransChargeCTS", "lb_TransUserCmd", 0, 1, "lb_TransChargeCTS", 0 },
        RadioCase { SW2 + 12, 73, "lb_ArtQuantity", "lb_ArtOnly", 1, 0, "lb_ArtOnly", 64 },
        RadioCase { SW2 + 12, 64, "lb_ArtQuantity", "lb_ArtOnly", 0, 1, "lb_ArtQuantity", 73 },
        RadioCase { SW2 + 12, 12, "lb_ArtQuantity", "lb_ArtOnly", 0, 0, "neither", 12 },
        RadioCase { SW1 + 60, 0x07, "lb_CSLogin", "lb_CSLogout", 1, 0, "lb_CSLogout", 0x03 },
        RadioCase { SW1 + 60, 0xF8, "lb_CSLogin", "lb_CSLogout", 0, 1, "lb_CSLogin", 0xFC }));

// Bits 4-5 of BCFormat byte 0: 2 concatenated, 3 photo; clearing both stores 0.
TEST(RecordFields, CodabarDoubleSymbol)
{
    TConfigBuf record = SampleRecord();
    // BCFormat byte 0. Bit 6 holds the Codabar start/stop box, which the "Codabar start/stop"
    // field case also uses with 0x40.
    const std::size_t b0 = SW1 + 18;
    // 0x2B is 0010 1011, so bits 4-5 hold 2: the concatenated box is ticked and the photo box is
    // not.
    record[b0] = 0x2B;
    FormState shown = showFields(record, ConfigRecordFields());
    EXPECT_EQ(shown.value("lb_CBConcat"), 1);
    EXPECT_EQ(shown.value("lb_CBPhoto"), 0);

    FormState edited = shown;
    edited.setValue("lb_CBPhoto", 1);
    // The click handler works on the form alone. Ticking photo clears the concatenated box and
    // ticks start/stop inclusion, so the store sees three changed controls.
    CodabarDoubleSymbolClicked(edited, "lb_CBPhoto");
    EXPECT_EQ(edited.value("lb_CBConcat"), 0);
    EXPECT_EQ(edited.value("lb_CBStartStopInc"), 1);
    storeChangedFields(edited, shown, ConfigRecordFields(), record);
    // Bits 4-5 become 3 and bit 6 is set: 0x2B becomes 0x7B, while the low nibble 0xB stays.
    EXPECT_EQ(record[b0], 0x3B | 0x40);

    shown = showFields(record, ConfigRecordFields());
    edited = shown;
    edited.setValue("lb_CBPhoto", 0);
    // Unticking photo also clears start/stop inclusion.
    CodabarDoubleSymbolClicked(edited, "lb_CBPhoto");
    EXPECT_EQ(edited.value("lb_CBStartStopInc"), 0);
    storeChangedFields(edited, shown, ConfigRecordFields(), record);
    // Bits 4-6 are all cleared, leaving only the untouched low bits 0x0B.
    EXPECT_EQ(record[b0], 0x0B);

    // Bits 4-5 at 1 show neither box and stay while neither is touched.
    record[b0] = 0x10;
    // 0x10 puts 1 in bits 4-5, a value neither box stands for.
    shown = showFields(record, ConfigRecordFields());
    EXPECT_EQ(shown.value("lb_CBConcat") + shown.value("lb_CBPhoto"), 0);
    // An unedited store must not rewrite the 1 to 0.
    storeChangedFields(shown, shown, ConfigRecordFields(), record);
    EXPECT_EQ(record[b0], 0x10);
}

// Lx_25I / Lx_25S: the number of leading lengths that are not 0, computed when they change.
TEST(RecordFields, LeadingLengthsFollowTheLengths)
{
    TConfigBuf record = SampleRecord();
    // The six length bytes SW1 + 22 to SW1 + 27 are all set non-zero, and the leading-count bytes
    // are checked against them.
    for (std::size_t i = 0; i < 6; ++i)
        record[SW1 + 22 + i] = 10;
    // SW1 + 49 agrees with the three non-zero lengths.
    record[SW1 + 49] = 3;
    record[SW1 + 50] = 7; // not what the lengths say: kept while they stay
    const FormState shown = showFields(record, ConfigRecordFields());
    // With no length edited, the count is not recomputed, so the wrong 7 survives.
    storeChangedFields(shown, shown, ConfigRecordFields(), record);
    EXPECT_EQ(record[SW1 + 50], 7);

    // The count stops at the first zero. { 5, 0, 5 } gives 1 although the third length is
    // non-zero, and { 0, 5, 5 } gives 0.
    const std::vector<std::pair<std::vector<int>, int>> cases
        = { { { 0, 5, 5 }, 0 }, { { 5, 0, 5 }, 1 }, { { 5, 5, 0 }, 2 }, { { 5, 5, 5 }, 3 } };
    for (const auto& [lengths, leading] : cases) {
        FormState edited = shown;
        for (std::size_t i = 0; i < 3; ++i) {
            edited.setValue("V_C25iLng" + std::to_string(i + 1), lengths[i]);
            edited.setValue("V_C25sLng" + std::to_string(i + 1), lengths[i]);
        }
        // Each case stores into its own copy, so every case starts from the same record and the
        // same baseline.
        TConfigBuf copy = record;
        storeChangedFields(edited, shown, ConfigRecordFields(), copy);
        EXPECT_EQ(copy[SW1 + 49], leading);
        EXPECT_EQ(copy[SW1 + 50], leading);
    }
}

struct TextCase {
    const char* what;
    std::size_t offset;
    // Raw characters copied into the record at offset, blanks included.
    std::string stored;
    std::string control;
    // Field-separator controls show the byte as two upper-case hex digits: ';' shows "3B".
    std::string shown;
    std::string edited;
    std::string written; // empty: refused
};

class RecordTextField : public ::testing::TestWithParam<TextCase> { };

// A refused edit must throw FieldError before any byte changes. An accepted one is compared only
// over written.size() bytes at offset.
TEST_P(RecordTextField, ShowsAndStores)
{
    const TextCase& c = GetParam();
    TConfigBuf record = SampleRecord();
    std::copy(c.stored.begin(), c.stored.end(), record.begin() + static_cast<std::ptrdiff_t>(c.offset));
    const TConfigBuf before = record;
    const FormState shown = showFields(record, ConfigRecordFields());
    EXPECT_EQ(shown.text(c.control), c.shown);
    FormState edited = shown;
    edited.setText(c.control, c.edited);
    // The field-separator cases with "", "G1" or "100" land here.
    if (c.written.empty()) {
        EXPECT_THROW(storeChangedFields(edited, shown, ConfigRecordFields(), record), FieldError);
        EXPECT_EQ(record, before);
        return;
    }
    storeChangedFields(edited, shown, ConfigRecordFields(), record);
    // The compared range is as long as written, so a name check covers all ten name bytes, blanks
    // included.
    EXPECT_EQ(std::string(record.begin() + static_cast<std::ptrdiff_t>(c.offset),
                  record.begin() + static_cast<std::ptrdiff_t>(c.offset + c.written.size())),
        c.written);
}

// The name is padded with blanks to ten and cut at ten: "Fennic 1500 X" is stored as "Fennic 150".
// UTF-8 "Grün" is stored with 0xFC for ü. The field separator takes one or two hex digits: "09"
// stores a tab and "a" stores 0x0A. An empty decimal separator stores a 0 byte.
INSTANTIATE_TEST_SUITE_P(Texts, RecordTextField,
    ::testing::Values(
        TextCase { "name without its blanks", 0, "Orb       ", "bx_DevName", "Orb", "Marlow", "Marlow    " },
        TextCase { "name cut to ten", 0, "Orb       ", "bx_DevName", "Orb", "Fennic 1500 X", "Fennic 150" },
        TextCase { "name in Windows-1252", 0, "Orb       ", "bx_DevName", "Orb", "Gr\xC3\xBCn", "Gr\xFCn      " },
        TextCase { "decimal separator", SW3 + 2, ",", "V_DecimalSeparator", ",", ".", "." },
        TextCase {
            "empty decimal separator stores 0", SW3 + 2, ",", "V_DecimalSeparator", ",", "", std::string(1, '\0') },
        TextCase { "field separator", SW3 + 3, ";", "V_FieldSeparator", "3B", "09", "\t" },
        TextCase { "field separator in lower case", SW3 + 3, ";", "V_FieldSeparator", "3B", "a", "\n" },
        TextCase { "empty field separator", SW3 + 3, ";", "V_FieldSeparator", "3B", "", "" },
        TextCase { "invalid field separator", SW3 + 3, ";", "V_FieldSeparator", "3B", "G1", "" },
        TextCase { "three-digit field separator", SW3 + 3, ";", "V_FieldSeparator", "3B", "100", "" }),
    CaseName<TextCase>);

// Checks 200 random records for each field at once. The fixed seed makes every run check the same
// records, and ASSERT stops at the first record that changes.
TEST(RecordFields, EveryFieldKeepsItsBytesUnedited)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 200; ++i) {
        TConfigBuf record = RandomRecord(rng);
        const TConfigBuf before = record;
        const FormState shown = showFields(record, ConfigRecordFields());
        storeChangedFields(shown, shown, ConfigRecordFields(), record);
        ASSERT_EQ(record, before);
    }
}

// The seven hardware lists are enabled only in test mode. L_MemSize stays disabled and bx_DevName
// stays enabled in both modes.
TEST(RecordFields, HardwareListsOpenOnlyInTestMode)
{
    for (bool testMode : { false, true }) {
        FormState form = showFields(SampleRecord(), ConfigRecordFields());
        ApplyConfigRecordStates(form, testMode);
        for (const char* list :
            { "bx_BCRType", "bx_ComType", "bx_DspSize", "bx_DspType", "bx_DspLight", "bx_KbdType", "bx_KbdSize" })
            EXPECT_EQ(form.enabled(list), testMode) << list;
        EXPECT_FALSE(form.enabled("L_MemSize"));
        EXPECT_TRUE(form.enabled("bx_DevName"));
    }
}

TEST(RecordFields, TheProtocolBlockFollowsTheHandshake)
{
    // Starts from an empty form, so L_Handshake is the only value ApplyProtocolBlock can read.
    FormState form;
    for (int handshake = 0; handshake < 5; ++handshake) {
        form.setValue("L_Handshake", handshake);
        ApplyProtocolBlock(form);
        // Indices 0 and 1 (RTS/CTS and XON/XOFF in the field cases) turn the block off. Indices 2
        // to 4 turn it on.
        const bool protocol = handshake > 1;
        for (const std::string& control : ProtocolBlockControls())
            EXPECT_EQ(form.enabled(control), protocol) << control << " at " << handshake;
        for (const std::string& caption : ProtocolBlockCaptions())
            EXPECT_EQ(form.greyed(caption), !protocol) << caption << " at " << handshake;
    }
    // The protocol CR box and the poll answer only turn grey; they stay usable.
    EXPECT_TRUE(form.enabled("lb_ProtCR"));
    EXPECT_TRUE(form.enabled("V_PollAnswer"));
}

TEST(RecordFields, TheFieldSeparatorTakesHexDigitsOnly)
{
    // Each typed key maps to what the filter passes on. Lower-case a-f pass as upper case.
    // Backspace passes unchanged. Anything else, including space, DEL and 0xFC, gives nullopt.
    const std::map<char, std::optional<char>> keys = { { '0', '0' }, { '9', '9' }, { 'A', 'A' }, { 'F', 'F' },
        { 'a', 'A' }, { 'f', 'F' }, { 'G', std::nullopt }, { 'g', std::nullopt }, { 'z', std::nullopt },
        { ' ', std::nullopt }, { '\b', '\b' }, { '\x7F', std::nullopt }, { '\xFC', std::nullopt } };
    for (const auto& [typed, passed] : keys)
        EXPECT_EQ(FieldSeparatorKey(typed), passed) << static_cast<int>(typed);
}

} // namespace
