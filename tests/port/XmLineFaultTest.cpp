// Our receiver against a sender (ours, or the simulated terminal's) over an in-memory line that
// drops, damages or doubles bytes in either direction. Whatever happens, a receive either
// delivers the file exactly or ends with a nonzero code: a damaged or cut-short file is never
// reported as success.
//
// Virtual time: a transfer that waits out a dozen twelve-second block waits takes microseconds.

#include <gtest/gtest.h>

#include <iostream>
#include <random>

#include "LineFaults.h"
#include "platform/VirtualLoop.h"
#include "port/MemoryLink.h"
#include "port/TWsComPort.h"
#include "port/TXmProtocol.h"
#include "port/XmBlock.h"
#include "sim/XModemSender.h"
#include "support/TempDir.h"

using namespace talvix;
using namespace talvix::test;
using namespace std::chrono_literals;
using xmodem::BlockCheck;

namespace {

enum class Sender { Ours, Simulated };

struct Peers {
    Sender sender = Sender::Ours;
    BlockCheck check = BlockCheck::Crc16; // what the receiver asks for
    int senderWait = 220; // ticks our sender waits for a reply (the simulated one waits 10 s)
    int receiverWait = 220; // ticks the receiver waits for a block

    std::string name() const
    {
        return (sender == Sender::Ours ? "our sender waiting " + std::to_string(senderWait) + " ticks"
                                       : std::string("the simulated sender"))
            + ", receiver waiting " + std::to_string(receiverWait) + " ticks, "
            + (check == BlockCheck::Crc16 ? "CRC" : "checksum");
    }
};

std::size_t blockLength(BlockCheck check)
{
    return xmodem::blockLength(xmodem::SOH, check);
}

std::string filledToBlocks(std::string data)
{
    data.resize((data.size() + 127) / 128 * 128, xmodem::SUB);
    return data;
}

struct Outcome {
    int sent; // the sender's end: 0 for success
    int received;
    std::string file;
};

// One transfer of `data` from the sender to our receiver; `toReceiver` and `toSender` are the
// line's two directions.
Outcome transfer(
    const Peers& peers, const std::string& data, LineFaults& toReceiver, LineFaults& toSender, const TempDir& dir)
{
    VirtualLoop loop;
    MemoryLink link(loop);
    TWsComPort station(loop, { [&](const TWsComPort&) { return link.makeStationEnd(); }, {} });
    station.SetComNumber(1);
    station.SetOutSize(1024);
    station.SetOpen(true);
    TXmProtocol receiver(station);
    receiver.SetProtocolType(peers.check == BlockCheck::Crc16 ? TProtocolType::ptXmodemCRC : TProtocolType::ptXmodem);
    receiver.SetXYmodemBlockWait(peers.receiverWait);
    std::optional<int> received;
    std::optional<int> sent;
    receiver.SetOnProtocolFinish([&](int code) { received = code; });
    const std::string target = dir / "RECEIVE.TMP";
    receiver.SetFileName(target);

    std::unique_ptr<TWsComPort> terminal;
    std::unique_ptr<TXmProtocol> ours;
    std::unique_ptr<sim::XModemSender> simulated;
    if (peers.sender == Sender::Ours) {
        terminal = std::make_unique<TWsComPort>(loop,
            PortDevices { [&](const TWsComPort&) {
                             return std::make_unique<FaultyDevice>(link.makeTerminalEnd(), toReceiver, toSender);
                         },
                {} });
        terminal->SetComNumber(1);
        terminal->SetOutSize(1024);
        terminal->SetOpen(true);
        ours = std::make_unique<TXmProtocol>(*terminal);
        ours->SetXYmodemBlockWait(peers.senderWait);
        ours->SetOnProtocolFinish([&](int code) { sent = code; });
        WriteFile(dir / "data.txt", data);
        ours->SetFileMask(dir / "data.txt");
        ours->StartTransmit();
    } else {
        simulated = std::make_unique<sim::XModemSender>(
            loop, data, sim::TransferFaults {}, [&](const std::string& bytes) { link.write(toReceiver.pass(bytes)); },
            [&](sim::TransferResult result) { sent = result == sim::TransferResult::Completed ? 0 : 1; });
        link.setReceiver([&](std::string_view bytes) { simulated->onBytes(toSender.pass(bytes)); });
    }
    receiver.StartReceive();

    // A sender left alone by its receiver resends for ever; the station cancels it in the end.
    loop.serveUntil([&] { return received && sent; }, 600s);
    receiver.CancelProtocol();
    if (ours)
        ours->CancelProtocol();
    loop.serveUntil([&] { return received && sent; }, 1s);
    link.setReceiver({});
    return { sent.value_or(1), received.value_or(1), ReadFile(target) };
}

} // namespace

TEST(XmLineFaultTest, NoDamagedFileIsEverReportedAsSuccess)
{
    TempDir dir;
    std::string data;
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i)
        data += static_cast<char>(random() & 0xFF);

    int recoveredFromFaults = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        RandomFaults faults(seed, 3, 250);
        const Outcome o = transfer({}, data, faults, faults, dir);
        if (o.received == 0) {
            EXPECT_TRUE(o.file == filledToBlocks(data)) << "seed " << seed;
        }
        if (o.sent == 0) {
            EXPECT_EQ(o.received, 0) << "seed " << seed;
        }
        if (o.received == 0 && faults.injected() > 0)
            ++recoveredFromFaults;
    }
    // The faults did happen, and most transfers got through them.
    EXPECT_GT(recoveredFromFaults, 75);
}

// The block start of the last block is lost, and the receiver's block wait runs out before the
// sender's reply wait. The receiver must ask for the block again: were it to repeat its ACK of the
// block before, the sender would take it for the answer to the last block and end the transfer
// without it.
TEST(XmLineFaultTest, ALostStartOfTheLastBlockIsAskedForAgain)
{
    TempDir dir;
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>('a' + i % 26);
    const Peers peerSets[] = {
        { Sender::Ours, BlockCheck::Crc16, 220, 220 },
        { Sender::Ours, BlockCheck::Checksum, 220, 220 },
        { Sender::Simulated, BlockCheck::Crc16, 0, 100 },
        { Sender::Simulated, BlockCheck::Checksum, 0, 100 },
    };
    for (const Peers& peers : peerSets) {
        ScriptedFaults toReceiver({ { 2 * blockLength(peers.check), Fault::Drop } });
        ScriptedFaults toSender({});
        const Outcome o = transfer(peers, data, toReceiver, toSender, dir);
        EXPECT_EQ(toReceiver.injected(), 1) << peers.name();
        EXPECT_EQ(o.received, 0) << peers.name();
        EXPECT_EQ(o.sent, 0) << peers.name();
        EXPECT_TRUE(o.file == filledToBlocks(data)) << peers.name() << ": " << o.file.size() << " bytes";
    }
}

// An EOT behind other bytes may be the last check byte of a block that lost its SOH, the sender
// waiting quietly for the answer as it does after a real EOT. The receiver asks again, and the
// sender resends what it sent last: the block, or the EOT, which then comes alone. A middle block
// whose check ends in EOT loses its SOH; or the last block's last byte is doubled, so that a byte
// of noise comes right before the real EOT.
TEST(XmLineFaultTest, AnEotBehindOtherBytesIsAskedForAgain)
{
    TempDir dir;
    const Peers peerSets[] = {
        { Sender::Ours, BlockCheck::Crc16, 220, 220 },
        { Sender::Ours, BlockCheck::Checksum, 220, 220 },
        { Sender::Ours, BlockCheck::Crc16, 40, 220 },
        { Sender::Simulated, BlockCheck::Crc16, 0, 220 },
        { Sender::Simulated, BlockCheck::Checksum, 0, 220 },
    };
    for (const Peers& peers : peerSets) {
        // Four blocks, the third ending in EOT (the number of the second would start a long block).
        std::string data(4 * 128 - 20, 'm');
        const std::string third = blockDataEndingInEot(3, data.substr(256, 128), peers.check);
        ASSERT_FALSE(third.empty());
        data.replace(256, 128, third);
        const std::size_t length = blockLength(peers.check);
        const std::pair<const char*, std::map<std::size_t, Fault>> lines[] = {
            { "the third block's SOH lost", { { 2 * length, Fault::Drop } } },
            { "the last byte before the EOT doubled", { { 4 * length - 1, Fault::Twice } } },
        };
        for (const auto& [what, faults] : lines) {
            ScriptedFaults toReceiver(faults);
            ScriptedFaults toSender({});
            const Outcome o = transfer(peers, data, toReceiver, toSender, dir);
            EXPECT_EQ(toReceiver.injected(), 1) << peers.name() << ", " << what;
            EXPECT_EQ(o.received, 0) << peers.name() << ", " << what;
            EXPECT_EQ(o.sent, 0) << peers.name() << ", " << what;
            EXPECT_TRUE(o.file == filledToBlocks(data))
                << peers.name() << ", " << what << ": " << o.file.size() << " bytes";
        }
    }
}

// Property: whenever a receive ends with 0, the file is exactly the one sent. Senders that resend
// sooner and later than the receiver gives up waiting, both block checks, and lines that drop,
// flip and double bytes in both directions, in ways no block check can miss (DetectableFaults).
TEST(XmLineFaultTest, ASuccessfulReceiveAlwaysHoldsTheFileSent)
{
    TempDir dir;
    const Peers senders[] = {
        { Sender::Ours, BlockCheck::Crc16, 40, 220 },
        { Sender::Ours, BlockCheck::Crc16, 220, 220 },
        { Sender::Ours, BlockCheck::Crc16, 400, 220 },
        { Sender::Simulated, BlockCheck::Crc16, 0, 220 },
        { Sender::Simulated, BlockCheck::Crc16, 0, 100 },
    };
    constexpr unsigned seeds = 100;
    int transfers = 0;
    int withFaults = 0;
    int recovered = 0;
    for (const Peers& sender : senders) {
        for (BlockCheck check : { BlockCheck::Crc16, BlockCheck::Checksum }) {
            Peers peers = sender;
            peers.check = check;
            for (unsigned seed = 1; seed <= seeds; ++seed) {
                std::mt19937 random(seed);
                const std::string data = safeTransferData(random() % 1300, seed);
                DetectableFaults toReceiver(seed, 3, 4, blockLength(check));
                DetectableFaults toSender(seed + 1000, 3, 2, 0);
                const Outcome o = transfer(peers, data, toReceiver, toSender, dir);
                const int faults = toReceiver.injected() + toSender.injected();
                ++transfers;
                withFaults += faults > 0;
                recovered += faults > 0 && o.received == 0;
                if (o.received == 0) {
                    EXPECT_TRUE(o.file == filledToBlocks(data))
                        << peers.name() << ", seed " << seed << ": " << o.file.size() << " of "
                        << filledToBlocks(data).size() << " bytes";
                }
            }
        }
    }
    // The faults did happen, and many transfers got through them.
    EXPECT_GT(withFaults, transfers * 3 / 4);
    EXPECT_GT(recovered, withFaults / 3);
    std::cout << transfers << " transfers, " << withFaults << " with faults, " << recovered
              << " of them received in full\n";
}
