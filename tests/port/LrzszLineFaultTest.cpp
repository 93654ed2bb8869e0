// Our XModem against lrzsz through a relay that drops, damages or doubles a few bytes in both
// directions: a transfer either delivers the file intact or ends with a nonzero code. All
// transfers of a test run at once, each on its own line, since lrzsz recovers on timeouts of
// seconds.

#include <sys/socket.h>

#include <random>

#include "ChildProcess.h"
#include "LineFaults.h"
#include "QtLoopFixture.h"
#include "port/MemoryLink.h"
#include "port/TWsComPort.h"
#include "port/TXmProtocol.h"
#include "port/XmBlock.h"
#include "support/TempDir.h"

using namespace talvix;
using namespace talvix::test;
using namespace std::chrono_literals;
using xmodem::BlockCheck;

namespace {

std::string filledToBlocks(std::string data)
{
    data.resize((data.size() + 127) / 128 * 128, xmodem::SUB);
    return data;
}

std::size_t blockLength(BlockCheck check)
{
    return xmodem::blockLength(xmodem::SOH, check);
}

// lrzsz on one end of a socket pair; the other end is relayed, through the faults, to the
// terminal side of an in-memory line whose station end is our port.
struct FaultySession {
    FaultySession(EventLoop& loop, const std::string& workFolder, const std::vector<std::string>& peer,
        LineFaults& toPeerFaults, LineFaults& fromPeerFaults)
        : folder(workFolder)
        , link(loop)
        , toPeer(toPeerFaults)
        , fromPeer(fromPeerFaults)
        , port(loop, { [this](const TWsComPort&) { return link.makeStationEnd(); }, {} })
        , engine(port)
    {
        int pair[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        relay = pair[0];
        child = std::make_unique<ChildProcess>(peer, pair[1], workFolder);
        ::close(pair[1]);
        link.setReceiver([this](std::string_view bytes) {
            const std::string out = toPeer.pass(bytes);
            [[maybe_unused]] const auto n = ::send(relay, out.data(), out.size(), MSG_NOSIGNAL);
        });
        watch = loop.watchFd(relay, FdEvent::Read, [this] {
            char buffer[4096];
            const ssize_t n = ::recv(relay, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                link.write(fromPeer.pass(std::string_view(buffer, static_cast<std::size_t>(n))));
            else
                watch->setEnabled(false);
        });
        port.SetComNumber(1);
        port.SetOutSize(1024);
        port.SetOpen(true);
        engine.SetOnProtocolFinish([this](int c) { code = c; });
        // Shorter waits, so a lost block is asked for again well within lrzsz's own waits; but
        // longer than the second rx keeps still after an EOT, or each EOT would restart it.
        engine.SetXYmodemBlockWait(40);
    }
    ~FaultySession()
    {
        watch.reset();
        ::close(relay);
    }

    int faults() const { return toPeer.injected() + (&fromPeer == &toPeer ? 0 : fromPeer.injected()); }

    std::string folder;
    MemoryLink link;
    LineFaults& toPeer;
    LineFaults& fromPeer;
    TWsComPort port;
    TXmProtocol engine;
    int relay = -1;
    std::unique_ptr<ChildProcess> child;
    std::unique_ptr<FdWatch> watch;
    std::optional<int> code;
};

class LrzszLineFault : public QtLoopFixture {
protected:
    static constexpr unsigned transfers = 8;

    LrzszLineFault()
    {
        std::mt19937 random(11);
        for (int i = 0; i < 3000; ++i)
            data += static_cast<char>(random() & 0xFF);
        expected = filledToBlocks(data);
    }

    // One session more, with lrzsz run as `peer` in its own folder over faults of its own.
    FaultySession& addSession(const std::vector<std::string>& peer, const std::string& source,
        std::unique_ptr<LineFaults> toPeer, std::unique_ptr<LineFaults> fromPeer)
    {
        const std::string folder = dir / std::to_string(sessions.size() + 1);
        WriteFile(folder + "/source.bin", source);
        sessions.push_back(std::make_unique<FaultySession>(loop, folder, peer, *toPeer, *fromPeer));
        faults.push_back(std::move(toPeer));
        faults.push_back(std::move(fromPeer));
        return *sessions.back();
    }

    void runAll(const std::vector<std::string>& peer, const std::function<void(FaultySession&)>& start)
    {
        for (unsigned seed = 1; seed <= transfers; ++seed) {
            // One fault line for both directions.
            auto both = std::make_unique<RandomFaults>(seed, 3, 300);
            LineFaults& shared = *both;
            faults.push_back(std::move(both));
            const std::string folder = dir / std::to_string(seed);
            WriteFile(folder + "/source.bin", data);
            sessions.push_back(std::make_unique<FaultySession>(loop, folder, peer, shared, shared));
            start(*sessions.back());
        }
        finishAll();
    }

    // Serves the loop until every engine has finished; what still runs is what the station's
    // own time-out would cancel.
    void finishAll()
    {
        const auto finished = [&] {
            return std::all_of(sessions.begin(), sessions.end(), [](auto& s) { return s->code.has_value(); });
        };
        serveUntil(finished, 60s);
        for (auto& s : sessions)
            s->engine.CancelProtocol();
        serveUntil(finished, 1s);
    }

    // Gives lrzsz a moment to end after our engine has.
    void waitForPeers()
    {
        serveUntil(
            [&] { return std::all_of(sessions.begin(), sessions.end(), [](auto& s) { return s->child->exited(); }); },
            2s);
    }

    void expectFaultsInjected() const
    {
        int injected = 0;
        for (const auto& s : sessions)
            injected += s->faults();
        EXPECT_GE(injected, static_cast<int>(transfers));
    }

    TempDir dir;
    std::string data;
    std::string expected;
    std::vector<std::unique_ptr<LineFaults>> faults;
    std::vector<std::unique_ptr<FaultySession>> sessions;
};

// How one property transfer runs: the block check, lrzsz's command, and our engine's block wait.
struct Variant {
    BlockCheck check;
    std::vector<std::string> peer;
    int blockWait; // ticks
};

constexpr unsigned seedsPerVariant = 4;

} // namespace

TEST_F(LrzszLineFault, OurReceiveFromSxNeverReportsADamagedFileAsSuccess)
{
    runAll({ "sx", "source.bin" }, [&](FaultySession& s) {
        s.engine.SetFileName(dir / ("RECEIVED" + std::to_string(sessions.size()) + ".TMP"));
        s.engine.StartReceive();
    });
    int succeeded = 0;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        if (sessions[i]->code == 0) {
            ++succeeded;
            EXPECT_TRUE(ReadFile(dir / ("RECEIVED" + std::to_string(i + 1) + ".TMP")) == expected) << i + 1;
        }
    }
    expectFaultsInjected();
    EXPECT_GE(succeeded, static_cast<int>(transfers) / 2) << "lrzsz and we get through most faults";
}

TEST_F(LrzszLineFault, OurSendToRxNeverReportsAnUndeliveredFileAsSuccess)
{
    runAll({ "rx", "-c", "out.bin" }, [&](FaultySession& s) {
        s.engine.SetFileMask(dir / (std::to_string(sessions.size()) + "/source.bin"));
        s.engine.StartTransmit();
    });
    int succeeded = 0;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        if (sessions[i]->code == 0) {
            ++succeeded;
            EXPECT_TRUE(ReadFile(dir / (std::to_string(i + 1) + "/out.bin")) == expected) << i + 1;
        }
    }
    expectFaultsInjected();
    EXPECT_GE(succeeded, static_cast<int>(transfers) / 2) << "lrzsz and we get through most faults";
}

// sx waits a minute for the answer to a block, far longer than our receiver waits for one: when
// the SOH of the last block is lost, the receiver must ask for the block again before sx hears
// anything it could take for that block's ACK.
TEST_F(LrzszLineFault, ALostStartOfTheLastBlockFromSxIsAskedForAgain)
{
    const std::string source(300, 'q');
    for (BlockCheck check : { BlockCheck::Crc16, BlockCheck::Checksum }) {
        FaultySession& s = addSession({ "sx", "source.bin" }, source,
            std::make_unique<ScriptedFaults>(std::map<std::size_t, Fault> {}),
            std::make_unique<ScriptedFaults>(std::map<std::size_t, Fault> { { 2 * blockLength(check), Fault::Drop } }));
        s.engine.SetProtocolType(check == BlockCheck::Crc16 ? TProtocolType::ptXmodemCRC : TProtocolType::ptXmodem);
        s.engine.SetFileName(s.folder + "/RECEIVED.TMP");
        s.engine.StartReceive();
    }
    finishAll();
    for (const auto& s : sessions) {
        EXPECT_EQ(s->faults(), 1) << s->folder;
        EXPECT_EQ(s->code, 0) << s->folder;
        EXPECT_TRUE(ReadFile(s->folder + "/RECEIVED.TMP") == filledToBlocks(source)) << s->folder;
    }
}

// An EOT behind other bytes is asked for again, and sx resends what it sent last: the block whose
// check ends in EOT and lost its SOH, or its EOT when a doubled byte came right before it.
TEST_F(LrzszLineFault, AnEotBehindOtherBytesFromSxIsAskedForAgain)
{
    std::vector<std::string> sent;
    for (BlockCheck check : { BlockCheck::Crc16, BlockCheck::Checksum }) {
        // Four blocks, the third ending in EOT (the number of the second would start a long block).
        std::string source(4 * 128 - 20, 'm');
        const std::string third = blockDataEndingInEot(3, source.substr(256, 128), check);
        ASSERT_FALSE(third.empty());
        source.replace(256, 128, third);
        const std::size_t length = blockLength(check);
        for (const std::map<std::size_t, Fault>& line : { std::map<std::size_t, Fault> { { 2 * length, Fault::Drop } },
                 std::map<std::size_t, Fault> { { 4 * length - 1, Fault::Twice } } }) {
            sent.push_back(source);
            FaultySession& s = addSession({ "sx", "source.bin" }, source,
                std::make_unique<ScriptedFaults>(std::map<std::size_t, Fault> {}),
                std::make_unique<ScriptedFaults>(line));
            s.engine.SetProtocolType(check == BlockCheck::Crc16 ? TProtocolType::ptXmodemCRC : TProtocolType::ptXmodem);
            s.engine.SetFileName(s.folder + "/RECEIVED.TMP");
            s.engine.StartReceive();
        }
    }
    finishAll();
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const FaultySession& s = *sessions[i];
        EXPECT_EQ(s.faults(), 1) << s.folder;
        EXPECT_EQ(s.code, 0) << s.folder;
        EXPECT_TRUE(ReadFile(s.folder + "/RECEIVED.TMP") == filledToBlocks(sent[i])) << s.folder;
    }
}

// Property: a receive from sx that ends with 0 holds exactly the file sent, over faults no block
// check can miss (DetectableFaults), with sx resending sooner (-t 10: three seconds, its shortest)
// or much later (its default minute) than our receiver gives up waiting for a block. Our answers
// are never doubled on their way: sx takes a doubled ACK for the answer to its next block and runs
// a block ahead, and a last block lost then looks to any receiver like the end of the file. That
// is sx's limit, not the receiver's (our own senders drop such an answer).
TEST_F(LrzszLineFault, AReceiveFromSxThatSucceedsHoldsTheFileSent)
{
    const Variant variants[] = {
        { BlockCheck::Crc16, { "sx", "-t", "10", "source.bin" }, 80 },
        { BlockCheck::Checksum, { "sx", "-t", "10", "source.bin" }, 80 },
        { BlockCheck::Crc16, { "sx", "source.bin" }, 40 },
        { BlockCheck::Checksum, { "sx", "source.bin" }, 40 },
    };
    std::vector<std::string> sent;
    unsigned seed = 0;
    for (const Variant& v : variants) {
        for (unsigned n = 0; n < seedsPerVariant; ++n) {
            ++seed;
            sent.push_back(safeTransferData(1000 + 300 * n, seed));
            FaultySession& s = addSession(v.peer, sent.back(),
                std::make_unique<DetectableFaults>(seed + 1000, 2, 6, 0, DetectableFaults::Doubling::Never),
                std::make_unique<DetectableFaults>(seed, 2, 5, blockLength(v.check)));
            s.engine.SetProtocolType(
                v.check == BlockCheck::Crc16 ? TProtocolType::ptXmodemCRC : TProtocolType::ptXmodem);
            s.engine.SetXYmodemBlockWait(v.blockWait);
            s.engine.SetFileName(s.folder + "/RECEIVED.TMP");
            s.engine.StartReceive();
        }
    }
    finishAll();
    int recovered = 0;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const FaultySession& s = *sessions[i];
        if (s.code == 0) {
            recovered += s.faults() > 0;
            EXPECT_TRUE(ReadFile(s.folder + "/RECEIVED.TMP") == filledToBlocks(sent[i])) << s.folder;
        }
    }
    expectFaultsInjected();
    EXPECT_GE(recovered, static_cast<int>(sessions.size()) / 4) << "many transfers get through their faults";
}

// Property: whenever rx ends with 0, it holds exactly the file our engine sent, over faults no
// block check can miss, with our engine resending sooner (2.2 s) or later (6.6 s) than rx waits
// for a block (5 s).
TEST_F(LrzszLineFault, ASendToRxThatRxTakesDeliversTheFile)
{
    const Variant variants[] = {
        { BlockCheck::Crc16, { "rx", "-c", "out.bin" }, 40 },
        { BlockCheck::Checksum, { "rx", "out.bin" }, 40 },
        { BlockCheck::Crc16, { "rx", "-c", "out.bin" }, 120 },
        { BlockCheck::Checksum, { "rx", "out.bin" }, 120 },
    };
    std::vector<std::string> sent;
    unsigned seed = 0;
    for (const Variant& v : variants) {
        for (unsigned n = 0; n < seedsPerVariant; ++n) {
            ++seed;
            sent.push_back(safeTransferData(1000 + 300 * n, seed));
            FaultySession& s
                = addSession(v.peer, sent.back(), std::make_unique<DetectableFaults>(seed, 2, 5, blockLength(v.check)),
                    std::make_unique<DetectableFaults>(seed + 1000, 2, 6, 0));
            s.engine.SetXYmodemBlockWait(v.blockWait);
            s.engine.SetFileMask(s.folder + "/source.bin");
            s.engine.StartTransmit();
        }
    }
    finishAll();
    waitForPeers();
    int recovered = 0;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        FaultySession& s = *sessions[i];
        if (s.child->exitCode() == 0) {
            recovered += s.faults() > 0;
            EXPECT_TRUE(ReadFile(s.folder + "/out.bin") == filledToBlocks(sent[i])) << s.folder;
        }
    }
    expectFaultsInjected();
    EXPECT_GE(recovered, static_cast<int>(sessions.size()) / 4) << "many transfers get through their faults";
}
