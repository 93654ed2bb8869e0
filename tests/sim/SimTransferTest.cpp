/*
 * Tests the simulated terminal as the XModem sender of "XD": after the receiver's handshake it
 * sends its data memory in blocks, with CRC-16 after "C" and a plain checksum after NAK, then EOT.
 * The tests also cover repeats on NAK or silence, giving up after too many errors, cancels, a lost
 * or dropped line, a stalled sender, what each transfer command sends, and how new records fill
 * the data. Each test drives SimTerminalFixture: exchange feeds bytes in and yields what the
 * terminal sent back, and loop.advance moves simulated time so timeouts fire. transferEnds
 * collects one result for each transfer that ends.
 */
#include <gtest/gtest.h>

#include "sim/SimAnswers.h"
#include "sim/SimRecords.h"
#include "sim/SimTerminalFixture.h"
#include "sim/XModemBlocks.h"

using namespace talvix;
using namespace talvix::sim;
using namespace talvix::sim::xmodem;
using namespace std::chrono_literals;
using SimTransferTest = talvix::test::SimTerminalFixture;

namespace {

// 300 bytes: three blocks, the last one filled.
std::string threeBlockFile()
{
    // The bytes run 0..250 and then 0..48, so the blocks differ from one another.
    std::string file;
    for (int i = 0; i < 300; ++i)
        file.push_back(static_cast<char>(i % 251));
    return file;
}

// Single protocol bytes to compare with exchange results; cancel is three CANs, the form the
// terminal sends.
const std::string ack(1, ACK);
const std::string nak(1, NAK);
const std::string eot(1, EOT);
const std::string cancel(3, CAN);

} // namespace

TEST_F(SimTransferTest, SendsTheDataMemoryBlockByBlockThenTakesCommandsAgain)
{
    const std::string file = threeBlockFile();
    terminal.setData(file);
    EXPECT_EQ(exchange("XD\r"), "") << "the sender waits for the receiver's handshake";
    // The full exchange: "C" brings block 0, ACK brings block 1, NAK brings block 1 again, noise
    // then ACK brings block 2, ACK brings EOT, NAK brings EOT again, and a final ACK ends with
    // nothing sent.
    EXPECT_EQ(exchange("C"), frameBlock(file, 0, BlockCheck::Crc16));
    EXPECT_EQ(exchange(ack), frameBlock(file, 1, BlockCheck::Crc16));
    EXPECT_EQ(exchange(nak), frameBlock(file, 1, BlockCheck::Crc16));
    EXPECT_EQ(exchange("\x55" + ack), frameBlock(file, 2, BlockCheck::Crc16)) << "noise before the ACK is ignored";
    EXPECT_EQ(exchange(ack), eot);
    EXPECT_EQ(exchange(nak), eot);
    EXPECT_EQ(exchange(ack), "");
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Completed }));
    // The data stay after a completed transfer.
    EXPECT_EQ(terminal.data(), file) << "only CLRMEM clears the data";
    EXPECT_EQ(exchange("V\r"), statusAnswer(terminal.config()));
    // Handshake and reply bytes are never recorded as commands; only the two command lines are.
    EXPECT_EQ(terminal.commands(), (std::vector<std::string> { "XD", "V" }));
}

TEST_F(SimTransferTest, NakHandshakeSelectsTheChecksum)
{
    const std::string file = threeBlockFile();
    terminal.setData(file);
    exchange("XD\r");
    // A NAK as the handshake selects the checksum for every later block, as block 1 shows.
    EXPECT_EQ(exchange(nak), frameBlock(file, 0, BlockCheck::Checksum));
    EXPECT_EQ(exchange(ack), frameBlock(file, 1, BlockCheck::Checksum));
}

TEST_F(SimTransferTest, RepeatsABlockOnNakOrSilenceAndGivesUpAfterTenRepeats)
{
    const std::string file = threeBlockFile();
    const std::string first = frameBlock(file, 0, BlockCheck::Crc16);
    terminal.setData(file);
    exchange("XD\r");
    EXPECT_EQ(exchange("C"), first);
    // A second "C" before any ACK counts as the first repeat of block 0.
    EXPECT_EQ(exchange("C"), first) << "a receiver that missed block 1 asks again";
    received.clear();
    // Silence is answered just at replyWait: nothing at 1 ms before it, the block at that moment.
    // This is the second repeat, so the loop runs the NAK repeats from 3 up to maxErrors, and one
    // more NAK is answered with a cancel.
    loop.advance(XModemSender::replyWait - 1ms);
    EXPECT_EQ(received, "");
    loop.advance(1ms);
    EXPECT_EQ(received, first);
    for (int repeat = 3; repeat <= XModemSender::maxErrors; ++repeat)
        EXPECT_EQ(exchange(nak), first) << repeat;
    EXPECT_EQ(exchange(nak), cancel);
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::TooManyErrors }));
    EXPECT_FALSE(terminal.transferRunning());
}

// Bytes that came together with the answer the sender acted on came before its next block and
// cannot answer it; a cancel among them is still heard.
TEST_F(SimTransferTest, WhatCameWithTheAnswerThatLetsABlockGoAnswersNothing)
{
    const std::string file = threeBlockFile();
    terminal.setData(file);
    exchange("XD\r");
    // The second "C" arrived in the same chunk as the first, so it came before block 0 was sent
    // and cannot ask for it again.
    EXPECT_EQ(exchange("CC"), frameBlock(file, 0, BlockCheck::Crc16)) << "a doubled C sends block 1 once";
    EXPECT_EQ(exchange(ack + ack), frameBlock(file, 1, BlockCheck::Crc16)) << "a doubled ACK lets one block go";
    EXPECT_EQ(exchange(nak + nak), frameBlock(file, 1, BlockCheck::Crc16)) << "a doubled NAK repeats it once";
    EXPECT_EQ(exchange(ack), frameBlock(file, 2, BlockCheck::Crc16));
    // The ACK lets EOT go and the two bytes behind it still count as a cancel, so the transfer
    // ends Cancelled and not Completed.
    EXPECT_EQ(exchange(ack + "\x18\x18"), eot) << "a cancel behind the ACK";
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Cancelled }));
}

TEST_F(SimTransferTest, TwoCansCancelAndTheRestOfTheCancelSequenceIsNoCommand)
{
    const std::string file = threeBlockFile();
    terminal.setData(file);
    exchange("XD\r");
    exchange("C");
    // One CAN alone is ignored, and the ACK after it still lets block 1 go.
    EXPECT_EQ(exchange(std::string(1, CAN) + ack), frameBlock(file, 1, BlockCheck::Crc16)) << "a single CAN is noise";
    // The cancel bytes and the backspaces end the transfer without being read as a command line,
    // so only "V" follows as a command and gets its status answer.
    EXPECT_EQ(exchange("\x18\x18\x18\b\b\bV\r"), statusAnswer(terminal.config()));
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Cancelled }));
    EXPECT_EQ(terminal.commands(), (std::vector<std::string> { "XD", "V" }));
}

TEST_F(SimTransferTest, ReceiverThatNeverAsksLeavesTheTerminalDeafForAMinuteOnly)
{
    terminal.setData("1\r\n");
    exchange("XD\r");
    // While the sender waits for a handshake, command lines are not answered; after handshakeWait
    // the transfer ends NoHandshake and commands work again.
    EXPECT_EQ(exchange("V\r"), "");
    loop.advance(XModemSender::handshakeWait);
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::NoHandshake }));
    EXPECT_EQ(exchange("V\r"), statusAnswer(terminal.config()));
}

TEST_F(SimTransferTest, ALostLineEndsTheTransferAndTheNextLineFindsTheTerminalAnswering)
{
    const std::string file = threeBlockFile();
    terminal.setData(file);
    exchange("XD\r");
    exchange("C");
    // A lost line ends the transfer as Cancelled, and with no line the terminal sends nothing
    // until setSend gives it a new one.
    terminal.lineLost();
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Cancelled }));
    EXPECT_FALSE(terminal.transferRunning());
    EXPECT_EQ(exchange("V\r"), "") << "nobody to talk to";

    terminal.setSend([this](const std::string& bytes) { received += bytes; });
    EXPECT_EQ(exchange("V\r"), statusAnswer(terminal.config()));
    EXPECT_EQ(terminal.data(), file) << "the data stay for the next transfer";
}

TEST_F(SimTransferTest, WhatEachTransferCommandSends)
{
    // With empty data "XD" answers the handshake with EOT at once. The stored names are matched
    // without regard to case ("CONF.CFG" finds "Conf.cfg"), "DIR.SYS" lists the stored files one
    // per CRLF line, and an unknown name is refused with a cancel.
    terminal.setData("");
    terminal.setFile("Conf.cfg", "abc");
    terminal.setFile(SimTerminal::errorLogName, "E17\r\n");
    struct Case {
        std::string command;
        std::string firstAnswer;
        TransferResult end;
    };
    const Case cases[] = {
        { "XD", eot, TransferResult::Completed },
        { "XD:CONF.CFG", frameBlock("abc", 0, BlockCheck::Crc16), TransferResult::Completed },
        { "XD:DIR.SYS", frameBlock("Conf.cfg\r\nERROR.LOG\r\n", 0, BlockCheck::Crc16), TransferResult::Completed },
        { "XDMPERR", frameBlock("E17\r\n", 0, BlockCheck::Crc16), TransferResult::Completed },
        { "XD:NOPE.TXT", cancel, TransferResult::Refused },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        transferEnds.clear();
        exchange(c.command + "\r");
        EXPECT_EQ(exchange("C"), c.firstAnswer);
        // A one-block answer needs an ACK for its EOT; the ACK at the end then completes it, or
        // finds a refused transfer already over.
        if (c.firstAnswer != eot && c.firstAnswer != cancel) {
            EXPECT_EQ(exchange(ack), eot);
        }
        exchange(ack);
        EXPECT_EQ(transferEnds, (std::vector<TransferResult> { c.end }));
    }
}

TEST_F(SimTransferTest, InhibitedTerminalRefusesItsData)
{
    terminal.setData("1\r\n");
    // With lock flag T3 the terminal answers the handshake with a cancel and ends Refused.
    terminal.config().lock = LockFlag::T3;
    exchange("XD\r");
    EXPECT_EQ(exchange("C"), cancel);
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Refused }));
}

TEST_F(SimTransferTest, StallingSenderFallsSilentButStillHearsCan)
{
    const std::string file = threeBlockFile();
    terminal.setData(file);
    // After one block the sender falls silent: no repeat and no timeout even after ten minutes,
    // yet the transfer keeps running and two CANs still end it.
    terminal.config().transferFaults.stallAfterBlocks = 1;
    exchange("XD\r");
    exchange("C");
    EXPECT_EQ(exchange(ack), "");
    received.clear();
    loop.advance(10min);
    EXPECT_EQ(received, "");
    EXPECT_TRUE(terminal.transferRunning());
    exchange("\x18\x18");
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Cancelled }));
}

TEST_F(SimTransferTest, DropsTheConnectionAfterTheGivenBlocks)
{
    const std::string file = threeBlockFile();
    terminal.setData(file);
    // The drop comes when the ACK for block 1 arrives, the second block. The ACK goes straight to
    // onBytes and zero time is advanced so the work due at once runs; the connection drops and
    // nothing more is sent.
    terminal.config().transferFaults.dropAfterBlocks = 2;
    exchange("XD\r");
    exchange("C");
    exchange(ack);
    EXPECT_EQ(drops, 0);
    received.clear();
    terminal.onBytes(ack);
    loop.advance(0ms);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(received, "");
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Dropped }));
}

TEST_F(SimTransferTest, NewRecordsAreAppendedAsBlocksAndReplaceTransmittedOnes)
{
    // Two batches are appended with continuing numbers (1 to 3, then 4 and 5), and the serial
    // answer shows the count in columns 16 to 20. After "T1" the next record resets the lock to T0
    // and replaces the five sent ones, yet keeps the numbering at 000006. CLRMEM empties the data.
    terminal.config().recordFormat = RecordFormat { true, "inv.txt", true };
    terminal.addRecords(3);
    terminal.addRecords(2);
    EXPECT_EQ(terminal.recordCount(), 5);
    EXPECT_EQ(columns(serialAnswer(), 16, 20), "00005");
    EXPECT_EQ(terminal.data(),
        generateRecordBlock(terminal.config().recordFormat, "123456", terminal.clock(), 1, 3)
            + generateRecordBlock(terminal.config().recordFormat, "123456", terminal.clock(), 4, 2));
    exchange("T1\r");
    terminal.addRecords(1);
    EXPECT_EQ(lockFlag(), "T0");
    EXPECT_EQ(terminal.recordCount(), 1);
    EXPECT_NE(terminal.data().find("\r\n000006;"), std::string::npos) << terminal.data();
    exchange("CLRMEM\r");
    EXPECT_EQ(terminal.recordCount(), 0);
    EXPECT_EQ(terminal.data(), "");
}
