// The file of the configuration below generation 30: what each line fills, what is refused, and
// that reading and writing keep every byte.

#include <gtest/gtest.h>

#include "maintenance/ConfigRecord.h"
#include "maintenance/ConfigSamples.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// Bytes 32-98, 100-114 and 116-122 skip the alignment bytes 99, 115 and 123: 67 + 15 + 7 = 89
// bytes, or 178 hex digits.
const std::string Line2
    = HexOf(SampleRecord(), 32, 99) + HexOf(SampleRecord(), 100, 115) + HexOf(SampleRecord(), 116, 123);

} // namespace

TEST(ConfigRecordFile, TheLayoutOfTheTwoLines)
{
    const std::string text = formatConfigRecord(SampleRecord());
    EXPECT_EQ(text, RecordText(SampleRecord()));
    const std::size_t lineEnd = text.find("\r\n");
    EXPECT_EQ(lineEnd, 54u);
    EXPECT_EQ(text.size(), 54u + 2 + 178 + 2);
    // Upper-case digits: byte 10 is 10 * 7 + 3 = 0x49, byte 11 0x50, byte 12 0x57, byte 13 0x5E.
    EXPECT_EQ(text.substr(10, 8), "4950575E");
}

TEST(ConfigRecordFile, ReadsWhatItWrites)
{
    const ConfigRecordRead read = parseConfigRecord(RecordText(SampleRecord()));
    ASSERT_TRUE(read.record) << read.error;
    EXPECT_EQ(*read.record, SampleRecord());
}

// Seed 4711 fixes the 500 records. Formatting the parsed record again must give the same text, so
// upper-case digits and CR LF are what the writer produces.
TEST(ConfigRecordFile, RoundTripsOverGeneratedRecords)
{
    std::mt19937 rng(4711);
    for (int i = 0; i < 500; ++i) {
        const TConfigBuf record = RandomRecord(rng);
        const std::string text = formatConfigRecord(record);
        const ConfigRecordRead read = parseConfigRecord(text);
        ASSERT_TRUE(read.record) << read.error;
        ASSERT_EQ(*read.record, record);
        ASSERT_EQ(formatConfigRecord(*read.record), text);
    }
}

struct ShortLine1Case {
    std::string line1;
    std::size_t bytesFilled; // bytes 10.. that come from the line
};

class ConfigRecordLine1 : public ::testing::TestWithParam<ShortLine1Case> { };

// n = length / 2 + 5 (at most 32) bytes come from line 1; the rest stays 0.
TEST_P(ConfigRecordLine1, FillsAsManyBytesAsItHoldsPairs)
{
    const ConfigRecordRead read = parseConfigRecord(GetParam().line1 + "\r\n" + Line2 + "\r\n");
    ASSERT_TRUE(read.record) << read.error;
    const TConfigBuf& r = *read.record;
    // Each "11" pair gives 0x11, and bytes without a pair stay 0.
    for (std::size_t i = 10; i < 32; ++i)
        EXPECT_EQ(r[i], i < 10 + GetParam().bytesFilled ? 0x11 : 0) << "byte " << i;
}

// "ORB 123456" is the ten-character name alone and fills nothing. Twenty more digits fill bytes
// 10-19. A 21st digit has no partner and adds nothing. From 44 digits on, the fill stops at byte
// 31, so 60 digits still give 22 bytes.
INSTANTIATE_TEST_SUITE_P(Lengths, ConfigRecordLine1,
    ::testing::Values(ShortLine1Case { "ORB 123456", 0 }, ShortLine1Case { "ORB 12345611", 1 },
        ShortLine1Case { "ORB 123456" + std::string(20, '1'), 10 },
        ShortLine1Case { "ORB 123456" + std::string(21, '1'), 10 },
        ShortLine1Case { "ORB 123456" + std::string(44, '1'), 22 },
        ShortLine1Case { "ORB 123456" + std::string(60, '1'), 22 }));

TEST(ConfigRecordFile, TheNameIsTheFirstTenCharactersOfLine1)
{
    ConfigRecordRead read = parseConfigRecord("ORB\r\n" + Line2 + "\r\n");
    ASSERT_TRUE(read.record);
    EXPECT_EQ(std::string(read.record->begin(), read.record->begin() + 10), "ORB       ");
    read = parseConfigRecord("Kx80 Marlow\r\n" + Line2);
    ASSERT_TRUE(read.record);
    EXPECT_EQ(std::string(read.record->begin(), read.record->begin() + 10), "Kx80 Marlo");
}

// The lowering starts at 10 so that the name keeps its case. A lone LF or a lone CR at position 54
// is also read as the line end.
TEST(ConfigRecordFile, ReadsEitherCaseAndAnyLineEnd)
{
    const TConfigBuf expected = SampleRecord();
    std::string lower = RecordText(expected);
    for (std::size_t i = 10; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    for (const std::string& text :
        { lower, RecordText(expected).replace(54, 2, "\n"), RecordText(expected).replace(54, 2, "\r") }) {
        const ConfigRecordRead read = parseConfigRecord(text);
        ASSERT_TRUE(read.record) << read.error;
        EXPECT_EQ(*read.record, expected);
    }
}

// A file received by XModem ends in fill bytes; a terminal may also leave out the last line end.
TEST(ConfigRecordFile, WhatFollowsTheSecondLineIsIgnored)
{
    const std::string text = RecordText(SampleRecord());
    // The four endings: 84 fill bytes, a missing final CR LF with 20 fill bytes, an extra third
    // line, and two blank lines.
    for (const std::string& received : { text + std::string(84, '\x1A'),
             text.substr(0, text.size() - 2) + std::string(20, '\x1A'), text + "third line\r\n", text + "\r\n\r\n" }) {
        const ConfigRecordRead read = parseConfigRecord(received);
        ASSERT_TRUE(read.record) << read.error;
        EXPECT_EQ(*read.record, SampleRecord());
    }
}

struct DamagedCase {
    const char* what;
    std::string text;
    // Only a substring of the error text has to match.
    std::string error;
};

class DamagedRecordFile : public ::testing::TestWithParam<DamagedCase> { };

TEST_P(DamagedRecordFile, IsRefusedWithItsReason)
{
    const ConfigRecordRead read = parseConfigRecord(GetParam().text);
    EXPECT_FALSE(read.record);
    EXPECT_NE(read.error.find(GetParam().error), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedRecordFile,
    ::testing::Values(DamagedCase { "empty", "", "has 0" },
        DamagedCase { "one line, as the cleared record", "TARN 1234 0102\r\n", "has 1" },
        DamagedCase { "bad digit on line 1", "TARN 1234 01G2\r\n" + Line2, "line 1: \"G2\" at character 13" },
        DamagedCase { "bad digit on line 2", "TARN\r\n" + Line2.substr(0, 40) + "x0" + Line2.substr(42),
            "line 2: \"x0\" at character 41" },
        DamagedCase { "short line 2", "TARN\r\n" + Line2.substr(0, 177), "line 2 ends at character 177" },
        DamagedCase { "empty line 2", "TARN\r\n\r\n", "line 2 ends at character 0" },
        DamagedCase { "blank in a pair", "TARN\r\n" + Line2.substr(0, 10) + " 1" + Line2.substr(12), "\" 1\"" }),
    CaseName<DamagedCase>);

// The cleared record is named "none" padded with blanks, and every byte after the name is 0.
TEST(ConfigRecordFile, TheClearedRecordIsNamedNone)
{
    const TConfigBuf cleared = ClearedConfigBuf();
    EXPECT_EQ(std::string(cleared.begin(), cleared.begin() + 10), "none      ");
    EXPECT_TRUE(std::all_of(cleared.begin() + 10, cleared.end(), [](std::uint8_t b) { return b == 0; }));
}
