/*
 * Drives the send side of the XMODEM engine against a scripted receiver in virtual time. The
 * fixture writes the bytes under test to Prog.tbl and makes that file the mask. A reply function
 * gets each unit the engine sends and returns the receiver's answer. startWithReceiver installs
 * that function, starts the transmit and then writes the receiver's opening "C". blocksOf builds
 * the CRC frames a correct send must produce, so the tests compare exact byte streams. Tests that
 * loop over cases clear sent, finishes and, where they count them, units before each case.
 */
#include <fstream>

#include "XmTestPeer.h"
#include "port/PortTick.h"

using namespace talvix;
using namespace talvix::test;
using namespace talvix::xmodem;
using namespace std::chrono_literals;

namespace {

const std::string ack(1, ACK);
const std::string nak(1, NAK);
const std::string eot(1, EOT);

class XmSend : public XmEngineFixture {
protected:
    void sendFile(const std::string& bytes)
    {
        source = dir / "Prog.tbl";
        WriteFile(source, bytes);
        engine.SetFileMask(source);
    }
    // A receiver that opens with "C" and answers as `reply` says.
    void startWithReceiver(std::function<std::string(const std::string&)> reply)
    {
        // The reply function is installed before the transmit starts, so the first unit cannot go
        // unanswered. The "C" is written last so that it reaches a running handshake.
        receiveWith(std::move(reply));
        engine.StartTransmit();
        link.write("C");
    }
    std::string source;
};

std::string blocksOf(const std::string& data)
{
    std::string out;
    // Each frame is 133 bytes: SOH, number, complement, 128 data bytes and two CRC bytes. Numbers
    // run from 1, and the loop yields no frame for empty data. 300 bytes give three frames.
    for (std::size_t i = 0; i * 128 < data.size(); ++i)
        out += makeBlock(static_cast<std::uint8_t>(i + 1), data.substr(i * 128, 128), BlockCheck::Crc16);
    return out;
}

} // namespace

TEST_F(XmSend, AZeroLengthFileSendsOnlyEot)
{
    sendFile("");
    startWithReceiver([](const std::string&) { return ack; });
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(sentBytes(), eot);
    EXPECT_EQ(engine.BytesTransferred(), 0);
}

TEST_F(XmSend, BlocksAreFilledResentOnNakAndCounted)
{
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>(i * 7);
    sendFile(data);
    int blocksSeen = 0;
    // Only the second frame the receiver sees is refused. That frame is block 2, so block 2 goes
    // out twice.
    startWithReceiver([&](const std::string& unit) { return unit[0] == SOH && ++blocksSeen == 2 ? nak : ack; });
    EXPECT_EQ(runToEnd(), 0);
    const std::string blocks = blocksOf(data);
    // Blocks 1 and 2 (266 bytes), then block 2 again and block 3 (from offset 133), then the EOT.
    EXPECT_EQ(sentBytes(), blocks.substr(0, 266) + blocks.substr(133) + eot);
    // The sender counts the 300 file bytes, not the padded 384 that the receive side counts.
    EXPECT_EQ(engine.BytesTransferred(), 300);
    EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(XmSend, ANakOpensAChecksumTransfer)
{
    sendFile("sum");
    receiveWith([](const std::string&) { return ack; }, 132);
    engine.StartTransmit();
    // A NAK instead of "C" as the handshake makes the engine frame the block with a one-byte
    // checksum.
    link.write(nak);
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(sentBytes(), makeBlock(1, "sum", BlockCheck::Checksum) + eot);
}

TEST_F(XmSend, AnswersToTheEndOfTransmission)
{
    struct Case {
        const char* what;
        std::vector<std::string> answers; // to each EOT in turn
        int code;
        int eots;
    };
    const Case cases[] = {
        { "ACK ends it", { ack }, 0, 1 },
        { "a NAK first is answered with a second EOT", { nak, ack }, 0, 2 },
        { "the third NAK gives up", { nak, nak, nak }, -6008, 3 },
        { "garbage counts as errors until more than five", { "?", "?", "?", "?", "?", "?" }, -6008, 6 },
        { "silence repeats EOT", { "", "", ack }, 0, 3 },
        { "a doubled NAK sends one EOT", { nak + nak, ack }, 0, 2 },
        { "a burst of noise counts once", { "??????", ack }, 0, 2 },
    };
    for (const Case& c : cases) {
        sent.clear();
        finishes.clear();
        sendFile("x");
        std::size_t eots = 0;
        startWithReceiver([&](const std::string& unit) {
            if (unit[0] == SOH)
                return ack;
            // Once the scripted answers run out, the receiver stays silent.
            return eots < c.answers.size() ? c.answers[eots++] : std::string();
        });
        EXPECT_EQ(runToEnd(), c.code) << c.what;
        // Offset 133 skips the single CRC frame holding "x", leaving only the end of transmission
        // and any cancel.
        const std::string out = sentBytes().substr(133);
        EXPECT_EQ(static_cast<int>(std::count(out.begin(), out.end(), EOT)), c.eots) << c.what;
        const bool cancelled = out.ends_with(cancelSequence);
        // Every failing case must end with the cancel sequence, and no successful case may.
        EXPECT_EQ(cancelled, c.code != 0) << c.what;
    }
}

TEST_F(XmSend, TheFirstEotWaitsTheShortTimeoutTheNextOnesTheBlockWait)
{
    sendFile("");
    std::size_t eots = 0;
    // The first two EOTs get silence and the third gets ACK, so exactly three EOTs leave.
    startWithReceiver([&](const std::string&) { return ++eots == 3 ? ack : std::string(); });
    EXPECT_EQ(runToEnd(), 0);
    ASSERT_EQ(sent.size(), 3u);
    // The first EOT waits 550ms for an answer. Each repeat waits the 12100ms block wait.
    EXPECT_EQ(sent[1].at - sent[0].at, 550ms);
    EXPECT_EQ(sent[2].at - sent[1].at, 12100ms);
}

TEST_F(XmSend, RepliesToABlock)
{
    struct Case {
        const char* what;
        std::string reply; // to every block
        int code;
        int blocksSent;
    };
    const Case cases[] = {
        { "NAK every time: six sends, then too many errors", nak, -6008, 6 },
        { "a wrong byte counts like NAK", "*", -6008, 6 },
        { "CAN cancels", "\x18", -6005, 1 },
    };
    for (const Case& c : cases) {
        sent.clear();
        finishes.clear();
        units.clear();
        sendFile("data");
        // The same reply answers every frame, repeats included.
        startWithReceiver([&](const std::string&) { return c.reply; });
        EXPECT_EQ(runToEnd(), c.code) << c.what;
        EXPECT_EQ(static_cast<int>(std::count_if(units.begin(), units.end(), [](auto& u) { return u[0] == SOH; })),
            c.blocksSent)
            << c.what;
    }
}

// A doubled answer came before the block it would answer: taken for its ACK, it would let a block
// whose start the line lost pass for delivered.
TEST_F(XmSend, WhatCameWithTheAnswerThatLetsABlockGoAnswersNothing)
{
    struct Case {
        const char* what;
        std::string handshake;
        std::string replyToBlock1;
    };
    const Case cases[] = {
        { "a doubled ACK", "C", ack + ack },
        { "a doubled C", "CC", ack },
        { "an ACK with a NAK behind it", "C", ack + nak },
    };
    const std::string data(3 * 128, 'd');
    const std::string blocks = blocksOf(data);
    for (const Case& c : cases) {
        sent.clear();
        finishes.clear();
        sendFile(data);
        int blocksSeen = 0;
        receiveWith([&](const std::string&) { return ++blocksSeen == 1 ? c.replyToBlock1 : std::string(); });
        engine.StartTransmit();
        link.write(c.handshake);
        // Block 2 waits for its own answer, which the silent receiver never gives.
        loop.advance(12000ms);
        EXPECT_EQ(sentBytes(), blocks.substr(0, 2 * 133)) << c.what;
        engine.CancelProtocol();
        EXPECT_EQ(runToEnd(), -6005) << c.what;
    }
}

TEST_F(XmSend, ASilentReceiverGetsTheBlockAgainUntilTheStationCancels)
{
    sendFile("data");
    startWithReceiver([](const std::string&) { return std::string(); });
    // Each time the block leaves (seen within a tick), then the block wait runs out.
    loop.advance(10 * (12100ms + portTick));
    EXPECT_TRUE(engine.InProgress());
    EXPECT_EQ(units.size(), 11u); // silence is no error: never "too many"
    engine.CancelProtocol();
    EXPECT_EQ(runToEnd(), -6005);
    EXPECT_TRUE(sentBytes().ends_with(cancelSequence));
}

TEST_F(XmSend, TheHandshake)
{
    struct Case {
        const char* what;
        std::string fromReceiver;
        int code;
        Millis endsAt;
    };
    const Case cases[] = {
        { "no answer: ten waits of a second", "", -6006, 9900ms },
        { "CAN cancels", "\x18", -6005, 0ms },
        { "each other byte uses up an attempt", std::string(10, 'x'), -6006, 0ms },
        { "some noise, then C", "xyC", 0, 0ms },
    };
    for (const Case& c : cases) {
        sent.clear();
        finishes.clear();
        sendFile("");
        receiveWith([](const std::string&) { return ack; });
        engine.StartTransmit();
        // finishedAt is absolute loop time, so the start is taken before the receiver's bytes are
        // written.
        const Millis start = loop.now();
        link.write(c.fromReceiver);
        EXPECT_EQ(runToEnd(), c.code) << c.what;
        // With no answer the ten waits run 990ms each, 9900ms in all. The noise cases fail or
        // succeed at once, since each byte is consumed as it arrives.
        EXPECT_EQ(finishedAt - start, c.endsAt) << c.what;
    }
}

TEST_F(XmSend, NoFileToSend)
{
    struct Case {
        std::string mask;
        int code;
    };
    const Case cases[] = { { "", -6002 }, { dir / "none.tbl", -6003 }, { dir / "gone/none.tbl", -6004 } };
    for (const Case& c : cases) {
        finishes.clear();
        engine.SetFileMask(c.mask);
        engine.StartTransmit();
        // Each missing file, empty mask or missing folder has its own code, and the engine sends
        // nothing on the line.
        EXPECT_EQ(runToEnd(), c.code) << c.mask;
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(XmSend, WithoutRoomInTheOutputBufferTheSendTimesOut)
{
    // 100 bytes cannot hold one 133-byte frame, so no block ever leaves. The send gives up after
    // 550ms.
    port.SetOutSize(100);
    sendFile("data");
    startWithReceiver([](const std::string&) { return ack; });
    EXPECT_EQ(runToEnd(), -6006);
    EXPECT_EQ(finishedAt, 550ms);
    EXPECT_TRUE(units.empty());
}

TEST_F(XmSend, TheFileIsReadBlockByBlock)
{
    // Appended while the transfer runs: a sender holding the whole file would miss it.
    sendFile(std::string(128, 'a'));
    int blocks = 0;
    startWithReceiver([&](const std::string& unit) {
        if (unit[0] == SOH && ++blocks == 1)
            std::ofstream(source, std::ios::binary | std::ios::app) << std::string(10, 'b');
        return ack;
    });
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(blocks, 2);
    // 128 + 10 = 138 file bytes are counted across the two blocks.
    EXPECT_EQ(engine.BytesTransferred(), 138);
}
