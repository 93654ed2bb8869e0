// The simulated terminal's side of the software update: what-strings, the app package upload
// with its XModem receiver, the boot program's upload, the boot monitor's frames.
#include <gtest/gtest.h>

#include "sim/SimAnswers.h"
#include "sim/SimTerminalFixture.h"
#include "sim/SimUpdateTargets.h"
#include "sim/XModemBlocks.h"

using namespace talvix;
using namespace talvix::sim;
using namespace talvix::sim::xmodem;
using SimUpdatesTest = talvix::test::SimTerminalFixture;

namespace {

// One-byte strings of the XModem control characters, so each test compares a whole reply with
// EXPECT_EQ.
const std::string ack(1, ACK);
const std::string nak(1, NAK);
const std::string eot(1, EOT);

std::string package()
{
    // The what-string sits after four leading bytes, so the parser has to find it inside a file
    // and not only at its start; 4 + 14 + 200 = 218 bytes fill two 128-byte blocks.
    std::string bytes = "PK\x03\x04@(#)SCAN1 1.24";
    // Every byte value from 0 to 199 goes into the package, control characters included.
    for (int i = 0; i < 200; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

TEST(SimUpdateTargets, WhatStringsNameProgramsAndVersions)
{
    EXPECT_EQ(programIdentities("x@(#)SCAN1 1.24;y@(#)OSYS1 2.05"),
        (std::vector<ProgramIdentity> { { "SCAN1", "1.24" }, { "OSYS1", "2.05" } }));
    // A version ending early, as in 1.2 at the end of the text, or one with a letter yields no
    // identity at all.
    EXPECT_TRUE(programIdentities("@(#)SCAN1 1.2").empty()) << "cut short";
    EXPECT_TRUE(programIdentities("@(#)SCAN1 x.24").empty());
    EXPECT_TRUE(programIdentities("@(#)").empty());
    EXPECT_EQ(programName(" SCAN1 1.23"), "SCAN1");
    EXPECT_EQ(programName("SCAN1 1.23"), "SCAN1");

    SimTerminalConfig older;
    // Below generation 40 both stored names keep a leading blank; the third identity changes
    // neither field.
    EXPECT_TRUE(takeNewVersions(older, "@(#)SCAN1 1.30@(#)OSYS1 1.06@(#)OTHER 9.99"));
    EXPECT_EQ(older.ap, " SCAN1 1.30");
    EXPECT_EQ(older.os, " OSYS1 1.06");
    SimTerminalConfig android;
    android.generation = 40;
    android.ap = "SCAN1 1.23";
    EXPECT_TRUE(takeNewVersions(android, "@(#)SCAN1 1.24"));
    EXPECT_EQ(android.ap, "SCAN1 1.24") << "no leading blank from generation 40 on";
    // The same version again changes nothing, so false is returned.
    EXPECT_FALSE(takeNewVersions(android, "@(#)SCAN1 1.24"));
}

TEST_F(SimUpdatesTest, AppTerminalTakesAPackageBlockByBlock)
{
    terminal.config().generation = 41;
    terminal.config().ap = "SCAN1 1.23";
    const std::string file = package();
    EXPECT_EQ(exchange("XP\r"), "C");
    EXPECT_EQ(exchange(frameBlock(file, 0, BlockCheck::Crc16)), ack);
    // The repeated first block is acknowledged but stored only once: the upload checked below is
    // 256 bytes, not 384.
    EXPECT_EQ(exchange(frameBlock(file, 0, BlockCheck::Crc16)), ack) << "a repeat whose ACK was lost";
    std::string damaged = frameBlock(file, 1, BlockCheck::Crc16);
    // One flipped bit inside the frame breaks its CRC-16; the reply stays empty until blockWait
    // has passed without bytes.
    damaged[40] ^= 1;
    EXPECT_EQ(exchange(damaged), "") << "the NAK waits for the line to be quiet";
    loop.advance(XModemReceiver::blockWait);
    EXPECT_EQ(received, nak);
    EXPECT_EQ(exchange(frameBlock(file, 1, BlockCheck::Crc16)), ack);
    EXPECT_EQ(exchange(eot), ack);
    std::string sent = file;
    // 218 bytes padded with FILL up to the two whole blocks of 256 bytes.
    sent.resize(256, FILL);
    EXPECT_EQ(terminal.lastUpload(), sent);
    EXPECT_EQ(terminal.config().ap, "SCAN1 1.24");
    EXPECT_EQ(terminal.config().generation, 40) << "the acceptance is used up";
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Completed }));
    EXPECT_NE(exchange("V\r"), "") << "commands again";
}

TEST_F(SimUpdatesTest, UploadReceiverAsksAgainAndGivesUp)
{
    terminal.config().generation = 40;
    EXPECT_EQ(exchange("XP\r"), "C");
    received.clear();
    // Three seconds without a block make the receiver send its 'C' again.
    loop.advance(Millis { 3000 });
    EXPECT_EQ(received, "C") << "the handshake is repeated";
    received.clear();
    exchange(frameBlock(package(), 0, BlockCheck::Crc16));
    received.clear();
    loop.advance(Millis { 10000 });
    EXPECT_EQ(received, nak) << "a block that does not come is asked for again";
    // Block 2 after block 0 skips block 1, so the receiver answers with three CAN bytes and keeps
    // nothing.
    EXPECT_EQ(exchange(frameBlock(package(), 2, BlockCheck::Crc16)), std::string(3, CAN)) << "out of order";
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Cancelled }));
    EXPECT_TRUE(terminal.lastUpload().empty());
}

TEST_F(SimUpdatesTest, BootProgramTakesAnUploadAfterX)
{
    terminal.config().generation = 20;
    // BP puts the terminal into its boot program, where only X starts an upload.
    exchange("BP\r");
    EXPECT_EQ(exchange("XP\r"), "") << "not an app terminal";
    EXPECT_EQ(exchange("X\r"), "C");
    const std::string file = package();
    exchange(frameBlock(file, 0, BlockCheck::Crc16));
    exchange(frameBlock(file, 1, BlockCheck::Crc16));
    exchange(eot);
    EXPECT_FALSE(terminal.config().bootProgram) << "runs its new program";
    // Generation 20 is below 40, so the new name keeps its leading blank.
    EXPECT_EQ(terminal.config().ap, " SCAN1 1.24");
}

TEST_F(SimUpdatesTest, AppTerminalHasNoBootMonitor)
{
    terminal.config().generation = 40;
    exchange("%%%RESET%%%\r\n");
    loop.advance(Millis { 1000 });
    EXPECT_FALSE(terminal.monitor().active());
    EXPECT_EQ(exchange("V\r"), statusAnswer(terminal.config())) << "the line's LF is no part of the next command";
}

TEST_F(SimUpdatesTest, BootMonitorAnswersItsFrames)
{
    terminal.config().generation = 30;
    terminal.onBytes("%%%RESET%%%\r\n");
    loop.advance(Millis { 200 });
    EXPECT_EQ(received, "(>)");
    EXPECT_EQ(exchange("(80)"), "(0)");
    EXPECT_EQ(exchange("(84)"), "(M16C-MON 2.09)");
    EXPECT_EQ(exchange("(85)"), "(OSYS1 1.05)");
    EXPECT_EQ(exchange("(820800)"), "(0)");
    // The answer of 83 is 0 before the two 81 frames; 811234 is answered 1 and 814711 is answered
    // 2, after which 83 also reports 2.
    EXPECT_EQ(exchange("(83)"), "(0)") << "locked";
    EXPECT_EQ(exchange("(0B)"), "(1)") << "no erase while locked";
    EXPECT_EQ(exchange("(811234)"), "(1)");
    EXPECT_EQ(exchange("(814711)"), "(2)");
    EXPECT_EQ(exchange("(83)"), "(2)");
    received.clear();
    // onBytes instead of exchange, because the erase is answered only after virtual time has
    // passed.
    terminal.onBytes("(0B)");
    loop.advance(Millis { 500 });
    EXPECT_EQ(received, "(0)") << "after the erase time";
    // One block of three bytes, ESC among them, at the start of the erased C block.
    const std::string data("A\x1B[C", 4);
    unsigned sum = 0;
    for (char c : data)
        sum += static_cast<unsigned char>(c);
    char check[3];
    // The two hex digits make the byte sum come out at zero modulo 256: A, ESC, [ and C add to 65
    // + 27 + 91 + 67 = 250, giving 256 - 250 = 6, sent as 06; the outer % 256 turns a sum of 0
    // into 00 rather than 100.
    std::snprintf(check, sizeof check, "%02X", (256 - sum % 256) % 256);
    EXPECT_EQ(exchange("(0B0C00000003" + data + check + ".)"), "(0)");
    // The four characters sent become three flash bytes, A, ESC and C; the fourth byte read back
    // keeps the erased value 0xFF.
    EXPECT_EQ(terminal.monitor().flashBytes(0xC0000, 4),
        std::string("A\x1B"
                    "C\xFF",
            4));
    EXPECT_FALSE(terminal.monitor().active()) << "the new program runs";
}

TEST_F(SimUpdatesTest, BootMonitorRefusesDataOutsideTheErasedBlocks)
{
    terminal.config().generation = 30;
    terminal.onBytes("%%%RESET%%%\r");
    loop.advance(Millis { 200 });
    // Three frames in one write: they set up the same state as the frames sent one by one in the
    // test above.
    exchange("(80)(814711)(820800)");
    terminal.onBytes("(0B)");
    loop.advance(Millis { 500 });
    // Z is 90, and 256 - 90 = 166 = A6 is the right checksum, so only the address is refused.
    EXPECT_EQ(exchange("(0B0D00000001ZA6.)"), "(1)") << "the D block was not erased";
    // 00 does not balance Z's 90, so a frame aimed at the erased C block is still answered 1.
    EXPECT_EQ(exchange("(0B0C00000001Z00.)"), "(1)") << "a wrong checksum";
}

} // namespace
