// The pure functions of the software update and the boot loader, as tables of cases.
#include <gtest/gtest.h>

#include "maintenance/MonitorDownload.h"
#include "maintenance/ProgramVersions.h"
#include "maintenance/SRecordFile.h"
#include "maintenance/SRecordWriter.h"
#include "maintenance/UpdateFileSearch.h"
#include "support/TempDir.h"

using namespace talvix;
using namespace talvix::test;

namespace {

// One parse case: the panel text, the terminal generation, and the program name and version the
// two parsers must give for them.
struct PanelCase {
    std::string panel;
    int generation;
    std::string name;
    int version;
};

// Below generation 40 the text starts with a blank, so " SCAN1 1.23" gives name SCAN1 and version
// 1 and 23 joined, 123. Read the same way without its blank, "SCAN1 1.23" on generation 20 yields
// "CAN1 ". On failure a parse gives 0 below generation 40 but 999 from 40 on, as the "x.23" and
// empty cases show.
TEST(ProgramVersions, PanelTextsGiveNameAndVersion)
{
    const PanelCase cases[] = {
        { " SCAN1 1.23", 20, "SCAN1", 123 },
        { " SCAN1 1.23", 38, "SCAN1", 123 },
        { "SCAN1 1.23", 40, "SCAN1", 123 },
        { "SCAN1 1.23", 20, "CAN1 ", 0 }, // an older terminal's text without its blank: too short
        { " SCAN1 1.2", 20, "SCAN1", 0 }, // 10 characters: too short
        { "SCAN1 1.2", 40, "SCAN1", 999 }, // 9 characters on generation 40: no file is newer
        { " SCAN1 x.23", 30, "SCAN1", 0 },
        { "SCAN1 x.23", 42, "SCAN1", 999 },
        { " SCAN1 1.2-", 20, "SCAN1", 0 },
        { "", 20, "", 0 },
        { "", 40, "", 999 },
        { " OSYS1 2.05 beta", 30, "OSYS1", 205 },
    };
    for (const PanelCase& c : cases) {
        // The streamed text names the failing case, because the loop itself reports no case index.
        EXPECT_EQ(GetObjProgName(c.panel, c.generation), c.name) << '"' << c.panel << "\" " << c.generation;
        EXPECT_EQ(GetObjProgVersion(c.panel, c.generation), c.version) << '"' << c.panel << "\" " << c.generation;
    }
}

// The version is the three digits after the five-character program name in the base name, so "007"
// gives 7. A directory part with either separator is dropped. Non-digits or a name too short give
// 0. A combination name yields one version from each side of the '+'.
TEST(ProgramVersions, FileNamesGiveTheirVersions)
{
    EXPECT_EQ(GetProgVersion("SCAN1123.mot"), 123);
    EXPECT_EQ(GetProgVersion("/upd/SCAN1123.apk"), 123);
    EXPECT_EQ(GetProgVersion("C:\\upd\\SCAN1007.mot"), 7);
    EXPECT_EQ(GetProgVersion("SCAN1X23.mot"), 0);
    EXPECT_EQ(GetProgVersion("SCAN.mot"), 0);
    EXPECT_EQ(GetProgVersion(""), 0);
    EXPECT_EQ(GetComboVersions("OSYS1105+SCAN1123.mot").os, 105);
    EXPECT_EQ(GetComboVersions("OSYS1105+SCAN1123.mot").ap, 123);
    EXPECT_EQ(GetComboVersions("/u/OSYS1abc+SCAN1123.mot").os, 0);
    EXPECT_EQ(GetComboVersions("OSYS1105+SCAN1.mot").ap, 0);
}

// Matching ignores case and must cover the whole name, so ".bak" fails. A '?' takes exactly one
// character, which is why a four-digit OSYS part does not match. In the last case the name's own
// '*' is matched by the pattern's wildcards.
TEST(UpdateFileSearch, PatternsMatchLikeTheTerminalsHomeSystem)
{
    struct Case {
        std::string name, pattern;
        bool match;
    };
    const Case cases[] = {
        { "SCAN1123.mot", "SCAN1*.mot", true },
        { "scan1123.MOT", "SCAN1*.mot", true },
        { "SCAN1123.mot.bak", "SCAN1*.mot", false },
        { "SCAN2123.mot", "SCAN1*.mot", false },
        { "OSYS1105+SCAN1123.mot", "OSYS1???+SCAN1???.mot", true },
        { "OSYS11050+SCAN1123.mot", "OSYS1???+SCAN1???.mot", false },
        { "OSYS1105+SCAN112.mot", "OSYS1???+SCAN1???.mot", false },
        { "anything.mot", "*.mot", true },
        { "a*b", "a*b*", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// The greatest name by byte comparison is taken, and it is returned only if its version exceeds
// the current one. Against 121, SCAN1123 wins (123 > 121). Against 123 the result is empty, since
// equal is not newer.
TEST(UpdateFileSearch, NewestSingleFileByGreatestName)
{
    const std::vector<std::string> names { "SCAN1120.mot", "SCAN1123.mot" };
    EXPECT_EQ(NewestSingleUpdate(names, 121), "SCAN1123.mot");
    EXPECT_EQ(NewestSingleUpdate(names, 123), "");
    EXPECT_EQ(NewestSingleUpdate({}, 0), "");
    // Byte-wise: the lower-case name is the greatest, whatever its version.
    EXPECT_EQ(NewestSingleUpdate({ "SCAN1130.mot", "scan1099.mot" }, 100), "");
}

// A combination file is returned when either its OS or its AP version is greater than the current
// one. Against 105/123 only the second file qualifies (AP 125). Against 100/120 only the first
// qualifies (OS 105). Equal versions give an empty result.
TEST(UpdateFileSearch, ComboFileReplacedWhenEitherVersionIsGreater)
{
    EXPECT_EQ(
        NewestComboUpdate({ "OSYS1105+SCAN1120.mot", "OSYS1100+SCAN1125.mot" }, 105, 123), "OSYS1100+SCAN1125.mot");
    EXPECT_EQ(
        NewestComboUpdate({ "OSYS1105+SCAN1120.mot", "OSYS1100+SCAN1119.mot" }, 100, 120), "OSYS1105+SCAN1120.mot");
    EXPECT_EQ(NewestComboUpdate({ "OSYS1105+SCAN1120.mot" }, 105, 120), "");
    EXPECT_EQ(NewestComboUpdate({}, 0, 0), "");
}

// Below generation 40 only .mot files count, so SCAN1125.apk is ignored at generation 30. At
// generation 40 that same file is chosen. A directory named SCAN1999.mot is skipped, and a missing
// folder gives an empty result.
TEST(UpdateFileSearch, SearchesTheFolder)
{
    TempDir dir;
    for (const char* name : { "SCAN1120.mot", "SCAN1123.mot", "SCAN1125.apk", "OSYS1106+SCAN1121.mot" })
        WriteFile(dir / name, "x");
    std::filesystem::create_directory(dir / "SCAN1999.mot");
    // Results are this prefix joined directly to a file name, so the path keeps its trailing
    // slash.
    const std::string path = dir.path() + "/";
    EXPECT_EQ(CheckNewUpdate(path, " SCAN1 1.21", 20), path + "SCAN1123.mot") << "a folder is no file";
    EXPECT_EQ(CheckNewUpdate(path, " SCAN1 1.23", 30), "");
    EXPECT_EQ(CheckNewUpdate(path, "SCAN1 1.23", 40), path + "SCAN1125.apk");
    EXPECT_EQ(CheckNewUpdate(path, "SCAN1 1.2", 40), "") << "9 characters: version 999";
    EXPECT_EQ(CheckNewComboUpdate(path, " OSYS1 1.05", " SCAN1 1.21", 30), path + "OSYS1106+SCAN1121.mot");
    EXPECT_EQ(CheckNewComboUpdate(path, " OSYS1 1.06", " SCAN1 1.21", 30), "");
    EXPECT_EQ(CheckNewUpdate(dir / "missing/", " SCAN1 1.00", 20), "");
}

// Hex is read in digit pairs of either case, and a bad digit gives an empty optional. The checksum
// is the negated byte sum modulo 256 as two upper-case hex digits. For "ABC", 0x41+0x42+0x43 =
// 0xC6, so 0x100-0xC6 = 0x3A. For 256 bytes of 0x01 the sum is 0x100, giving "00". Stuffing puts
// '[' after each ESC.
TEST(SRecordFile, HexAndChecksums)
{
    EXPECT_EQ(HexToBinary("414243"), std::string("ABC"));
    EXPECT_EQ(HexToBinary("41424"), std::string("AB")) << "an odd last digit is ignored";
    EXPECT_EQ(HexToBinary("1b1B"), std::string("\x1B\x1B"));
    EXPECT_FALSE(HexToBinary("4G"));
    EXPECT_EQ(HexToBinary(""), std::string());
    EXPECT_EQ(MonitorCheckSum("ABC"), "3A");
    EXPECT_EQ(MonitorCheckSum(""), "00");
    EXPECT_EQ(MonitorCheckSum(std::string("\x01", 1)), "FF");
    EXPECT_EQ(MonitorCheckSum(std::string(256, '\x01')), "00");
    EXPECT_EQ(EscStuffed(std::string("a\x1B"
                                     "b\x1B",
                  4)),
        std::string("a\x1B[b\x1B[", 6));
    EXPECT_EQ(HexDigits(0xA1234, 6), "0A1234");
    EXPECT_EQ(HexDigits(0x3FFC, 4), "3FFC");
}

// The case lines end right after their 24-bit address field. The expected word is a function of
// the addresses the lines carry; the last case is too short to hold an address at all.
TEST(SRecordFile, FlashAreaWord)
{
    struct Case {
        std::vector<std::string> lines;
        std::uint16_t word;
    };
    const Case cases[] = {
        { { "S2140C0000", "S2140C1000" }, 0x0800 },
        { { "S2140A0000", "S2140F0000" }, 0x3FFC },
        { { "S2140A0000", "S2140B0000" }, 0x3000 },
        { { "S2140A0000", "S2140C0000" }, 0x3800 },
        { { "S1130C00", "S214090000", "S00F0C00" }, 0 },
        { { "S2" }, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckDateiFlashArea(c.lines), c.word) << c.lines.front();
}

TEST(SRecordFile, ProgramFileCheckedWhole)
{
    // 40 bytes at 0xF0000 make five lines: the header, data records of 16, 16 and 8 bytes, and the
    // end record.
    const std::vector<std::string> good = sRecordLines(std::string(40, 'x'), 0xF0000);
    EXPECT_FALSE(CheckProgramFile(good));
    auto withEmptyLine = good;
    withEmptyLine.insert(withEmptyLine.begin() + 1, "");
    EXPECT_FALSE(CheckProgramFile(withEmptyLine));

    struct Case {
        std::string name;
        std::function<void(std::vector<std::string>&)> damage;
        int line;
        std::string reason;
    };
    const Case cases[] = {
        { "checksum", [](auto& l) { l[2].back() = l[2].back() == '0' ? '1' : '0'; }, 3, "checksum wrong" },
        { "count", [](auto& l) { l[1][3] = l[1][3] == '0' ? '1' : '0'; }, 2, "byte count wrong" },
        { "hex", [](auto& l) { l[2][12] = 'G'; }, 3, "not hexadecimal" },
        { "not a record", [](auto& l) { l[1] = "hello"; }, 2, "not an S-record" },
        { "cut line", [](auto& l) { l[3].pop_back(); }, 4, "not hexadecimal" },
        { "no end", [](auto& l) { l.pop_back(); }, 0, "end record missing" },
        { "no data", [](auto& l) { l.erase(l.begin() + 1, l.end() - 1); }, 2, "end record before any data" },
        { "outside the flash", [](auto& l) { l[1] = sRecord('2', 0x9FFF0, 3, "abc"); }, 2,
            "address outside the flash" },
        { "crossing the end", [](auto& l) { l[1] = sRecord('2', 0xFFFFE, 3, "abc"); }, 2, "address outside the flash" },
        { "16-bit data", [](auto& l) { l[1] = sRecord('1', 0x1000, 2, "abc"); }, 2,
            "data record without a 24-bit address" },
        { "header inside", [](auto& l) { l.insert(l.begin() + 2, sRecord('0', 0, 2, "X")); }, 3,
            "header record inside the data" },
        { "data after the end", [](auto& l) { l.push_back(sRecord('2', 0xF0000, 3, "a")); }, 6,
            "record after the end record" },
    };
    for (const Case& c : cases) {
        auto lines = good;
        c.damage(lines);
        const auto fault = CheckProgramFile(lines);
        ASSERT_TRUE(fault) << c.name;
        EXPECT_EQ(fault->line, c.line) << c.name;
        EXPECT_EQ(fault->reason, c.reason) << c.name;
    }
}

// Every piece of a download, joined.
std::vector<MonitorDownload::Piece> pieces(const std::vector<std::string>& lines)
{
    // next() keeps returning pieces until it gives an empty optional, which happens both at the
    // end and after a failure.
    MonitorDownload download(lines);
    std::vector<MonitorDownload::Piece> all;
    while (auto piece = download.next())
        all.push_back(*piece);
    return all;
}

// 300 bytes split as 144 + 144 + 12, each 144 being nine 16-byte records. A piece carries a
// six-digit address, a four-digit count (0x90 = 144), the data and a checksum. The first piece
// opens with "(0B", the second starts at 0xF0090, and the last adds ".)".
TEST(MonitorDownload, ContiguousRecordsMakeBlocksOf144Bytes)
{
    const std::string image(300, 'a');
    const auto all = pieces(sRecordLines(image, 0xF0000));
    ASSERT_EQ(all.size(), 3u);
    const std::string block1 = "(0B0F00000090" + std::string(144, 'a') + MonitorCheckSum(std::string(144, 'a'));
    EXPECT_EQ(all[0].bytes, block1);
    EXPECT_EQ(all[1].bytes, "0F00900090" + std::string(144, 'a') + MonitorCheckSum(std::string(144, 'a')));
    EXPECT_EQ(all[2].bytes, "0F0120000C" + std::string(12, 'a') + MonitorCheckSum(std::string(12, 'a')) + ".)");
    EXPECT_TRUE(all[2].last);
    EXPECT_FALSE(all[0].last);
}

TEST(MonitorDownload, AGapClosesTheBlockEarlyAndEscIsStuffed)
{
    // S0 and S5 records carry no data and are not sent. 0xC0000 and 0xC0002 join because the first
    // record's two bytes end where the second begins, while the jump to 0xC0100 starts a new
    // piece.
    std::vector<std::string> lines { sRecord('0', 0, 2, "H"), sRecord('2', 0xC0000, 3, "ab"),
        sRecord('2', 0xC0002, 3,
            std::string("\x1B"
                        "c",
                2)),
        sRecord('2', 0xC0100, 3, "z"), sRecord('5', 3, 2, ""), sRecord('8', 0xC0000, 3, "") };
    const auto all = pieces(lines);
    ASSERT_EQ(all.size(), 2u);
    const std::string sent("ab\x1B[c", 5);
    EXPECT_EQ(all[0].bytes, "(0B0C00000004" + sent + MonitorCheckSum(sent)) << "count 4: the [ is not counted";
    EXPECT_EQ(all[1].bytes, "0C01000001z" + MonitorCheckSum("z") + ".)");
}

TEST(MonitorDownload, InvalidHexStopsTheDownload)
{
    std::vector<std::string> lines = sRecordLines(std::string(64, 'q'), 0xD0000);
    // This puts a bad character into the data of the third data record. The download fails before
    // its first 144-byte piece is complete, so nothing at all is handed out.
    lines[3][14] = 'X';
    MonitorDownload download(lines);
    std::vector<MonitorDownload::Piece> all;
    while (auto piece = download.next())
        all.push_back(*piece);
    EXPECT_TRUE(download.failed());
    EXPECT_TRUE(all.empty()) << "the first two records are still collected, never sent";
}

} // namespace
