// Files a station loads into the simulated terminal: tables and the upload file ("X", "XL"), a
// new configuration ("XLC"), and the configuration it sends ("XDC"); the terminal's XModem
// receiver with the faults of a line.

#include <gtest/gtest.h>

#include "sim/SimAnswers.h"
#include "sim/SimConfiguration.h"
#include "sim/SimTerminalFixture.h"
#include "sim/XModemBlocks.h"

using namespace talvix;
using namespace talvix::sim;
using namespace talvix::sim::xmodem;
using namespace std::chrono_literals;
using SimLoadTest = talvix::test::SimTerminalFixture;

namespace {

// Single protocol bytes to compare with the terminal's answers; cancel is three CANs, the form the
// terminal sends.
const std::string C(1, CRC_REQUEST);
const std::string ack(1, ACK);
const std::string nak(1, NAK);
const std::string eot(1, EOT);
const std::string cancel(3, CAN);

std::string table()
{
    std::string file;
    for (int i = 0; i < 20; ++i)
        file += "4000000000" + std::to_string(100 + i) + ";Artikel " + std::to_string(i) + "\r\n";
    return file; // 2 blocks and a bit
}

// Every block here is framed with CRC-16, because the terminal asks with "C".
std::string block(const std::string& file, std::size_t index)
{
    return frameBlock(file, index, BlockCheck::Crc16);
}

} // namespace

// The terminal asks for CRC at once. Each block and the EOT are acknowledged, and the one stored
// file, under the command "X", equals the table byte for byte, with no fill.
TEST_F(SimLoadTest, KeepsATableWithoutItsFillBytes)
{
    const std::string file = table();
    ASSERT_EQ(blockCount(file.size()), 4u);
    EXPECT_EQ(exchange("X\r"), C) << "asks for CRC at once";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(exchange(block(file, i)), ack) << i;
    EXPECT_EQ(exchange(eot), ack);
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Completed }));
    ASSERT_EQ(terminal.receivedFiles().size(), 1u);
    EXPECT_EQ(terminal.receivedFiles()[0].command, "X");
    EXPECT_EQ(terminal.receivedFiles()[0].bytes, file);
    EXPECT_EQ(exchange("S\r"), serialLine("123456", 0, LockFlag::T0)) << "takes commands again";
}

TEST_F(SimLoadTest, AnswersLineFaultsAndKeepsTheFileWhole)
{
    const std::string file = table();
    exchange("XL\r");
    std::string damaged = block(file, 0);
    // Flipping a bit in byte 50 breaks the block's check. The NAK comes only after blockWait of
    // quiet line, not at once.
    damaged[50] ^= 0x10;
    EXPECT_EQ(exchange(damaged), "") << "the NAK waits for the line to be quiet";
    loop.advance(XModemReceiver::blockWait);
    EXPECT_EQ(received, nak);
    EXPECT_EQ(exchange(block(file, 0)), ack);
    // A repeated block 0 gets an ACK again but is stored only once, as the final bytes show.
    EXPECT_EQ(exchange(block(file, 0)), ack) << "a repeat whose ACK was lost";
    // Only the first 60 bytes arrive, so after blockWait the block is refused as cut short.
    EXPECT_EQ(exchange(block(file, 1).substr(0, 60)), "");
    received.clear();
    loop.advance(XModemReceiver::blockWait);
    EXPECT_EQ(received, nak) << "a block cut short";
    EXPECT_EQ(exchange(block(file, 1)), ack);
    EXPECT_EQ(exchange(block(file, 2)), ack);
    EXPECT_EQ(exchange(block(file, 3)), ack);
    // EOT and a command in one chunk: the ACK for the EOT comes first, then the status answer.
    EXPECT_EQ(exchange(eot + "V\r"), ack + statusAnswer(terminal.config())) << "what follows EOT is a command again";
    ASSERT_EQ(terminal.receivedFiles().size(), 1u);
    EXPECT_EQ(terminal.receivedFiles()[0].command, "XL");
    EXPECT_EQ(terminal.receivedFiles()[0].bytes, file);
}

TEST_F(SimLoadTest, ABlockOutOfSequenceCancels)
{
    const std::string file = table();
    exchange("X\r");
    exchange(block(file, 0));
    // Block 2 right after block 0 skips block 1, so the transfer is cancelled and nothing is
    // stored.
    EXPECT_EQ(exchange(block(file, 2)), cancel);
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Cancelled }));
    EXPECT_TRUE(terminal.receivedFiles().empty());
}

TEST_F(SimLoadTest, TheSenderMayCancel)
{
    exchange("X\r");
    // Two CANs end the transfer without any answer.
    EXPECT_EQ(exchange(std::string(2, CAN)), "");
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::Cancelled }));
    EXPECT_FALSE(terminal.transferRunning());
}

TEST_F(SimLoadTest, GivesUpWithoutASender)
{
    exchange("X\r");
    received.clear();
    // The receiver repeats "C" once per handshakeWait, so ten periods give ten requests, and the
    // eleventh period ends the transfer NoHandshake.
    loop.advance(XModemReceiver::handshakeWait * 10);
    EXPECT_EQ(received, std::string(10, CRC_REQUEST));
    loop.advance(XModemReceiver::handshakeWait);
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::NoHandshake }));
}

TEST_F(SimLoadTest, GivesUpAfterTooManyDamagedBlocks)
{
    const std::string file = table();
    exchange("X\r");
    std::string damaged = block(file, 0);
    // Flipping the last byte damages the block's check. maxErrors damaged blocks are each refused
    // and the transfer keeps running; the next one brings the cancel.
    damaged.back() ^= 1;
    for (int i = 0; i < XModemReceiver::maxErrors; ++i) {
        exchange(damaged);
        loop.advance(XModemReceiver::blockWait);
    }
    EXPECT_TRUE(terminal.transferRunning());
    received.clear();
    exchange(damaged);
    EXPECT_EQ(received, cancel);
    EXPECT_EQ(transferEnds, (std::vector<TransferResult> { TransferResult::TooManyErrors }));
}

TEST_F(SimLoadTest, SendsItsConfigurationAndTakesANewOne)
{
    // The held configuration starts as the default. On "XDC" it goes out as two blocks, EOT
    // follows the second ACK, and the last ACK gets no answer.
    const std::string held = terminal.configuration();
    EXPECT_EQ(held, defaultConfiguration(terminal.config()));
    exchange("XDC\r");
    EXPECT_EQ(exchange(C), block(held, 0));
    EXPECT_EQ(exchange(ack), block(held, 1));
    exchange(ack);
    EXPECT_EQ(exchange(ack), "");

    std::string changed = held;
    // One changed byte makes the loaded configuration distinguishable. "XLC" replaces the
    // configuration and does not add a received file.
    changed[5] = '9';
    exchange("XLC\r");
    exchange(block(changed, 0));
    exchange(block(changed, 1));
    exchange(eot);
    EXPECT_EQ(terminal.configuration(), changed);
    EXPECT_TRUE(terminal.receivedFiles().empty());
}

TEST_F(SimLoadTest, TheConfigurationFollowsTheGeneration)
{
    const std::string record = terminal.configuration();
    // At the default generation the configuration is text: 54 bytes, CRLF, 178 bytes, CRLF, 236
    // bytes in all.
    ASSERT_EQ(record.size(), 54u + 2 + 178 + 2);
    EXPECT_EQ(record.substr(0, 10), "MDE TX5 SI");
    EXPECT_EQ(record.substr(54, 2), "\r\n");

    terminal.config().generation = 31;
    const std::string image = terminal.configuration();
    ASSERT_EQ(image.size(), 183u);
    // Generation 31 gives a 183-byte image whose first two bytes hold its size, low byte first
    // (183, 0). The serial starts at byte 16, padded with zeros to 9 bytes.
    EXPECT_EQ(static_cast<std::uint8_t>(image[0]) | static_cast<std::uint8_t>(image[1]) << 8, 183);
    EXPECT_EQ(image.substr(16, 9), std::string("123456\0\0\0", 9));

    // A received block structure is kept up to its size, whatever fill follows.
    std::string filled = image + std::string(73, FILL);
    // Byte 183, the first one after the image, is changed, and received() still keeps only the
    // first 183 bytes. The text record with fill behind it is likewise kept up to its 236 bytes.
    filled[183] = 'x';
    SimConfiguration configuration;
    configuration.received(filled, 30);
    EXPECT_EQ(configuration.bytes(terminal.config()), image);
    configuration.received(record + std::string(10, FILL), 20);
    EXPECT_EQ(configuration.bytes(terminal.config()), record);
}
