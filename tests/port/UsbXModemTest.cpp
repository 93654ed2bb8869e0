// The USB port's XModem engine on its own: blocks, passes and the effects it asks for.

#include <gtest/gtest.h>

#include <filesystem>

#include "port/UsbXModem.h"
#include "port/XmBlock.h"
#include "support/TempDir.h"

namespace talvix::test {
namespace {

using namespace xmodem;
using Kind = UsbXmEffect::Kind;

// Every block in these tests uses CRC-16, matching the "C" the receiver sends.
std::string block(std::uint8_t number, std::string_view data)
{
    return makeBlock(number, data, BlockCheck::Crc16);
}

class UsbXModemTest : public ::testing::Test {
protected:
    // One pass; bytes arrived in it.
    void pass(const std::string& bytes = {})
    {
        RcvBuf += bytes;
        // passes is incremented before each step, so the engine sees pass numbers 1, 2, 3 and so
        // on. The flag tells it whether this pass brought bytes. RcvBuf keeps any bytes the engine
        // leaves in it.
        engine.step(++passes, RcvBuf, !bytes.empty(), effects);
    }
    void passes_(int count)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }
    // What was sent since the last call, in order.
    std::string sent()
    {
        // Collects the Send effects and then removes them, so the next call sees only new ones.
        // Finish and Status effects stay for finishes() and the status checks.
        std::string bytes;
        for (const UsbXmEffect& effect : effects)
            if (effect.kind == Kind::Send)
                bytes += effect.bytes;
        effects.erase(
            std::remove_if(effects.begin(), effects.end(), [](const auto& e) { return e.kind == Kind::Send; }),
            effects.end());
        return bytes;
    }
    std::vector<int> finishes() const
    {
        // Reads the finish codes without removing them, so repeated calls return the same list.
        std::vector<int> codes;
        for (const UsbXmEffect& effect : effects)
            if (effect.kind == Kind::Finish)
                codes.push_back(effect.errorCode);
        return codes;
    }
    void startReceive()
    {
        engine.StartReceive(target, RcvBuf, effects);
        // The first "C" goes out after RequestPasses.
        passes_(UsbXModem::RequestPasses + 1);
        ASSERT_EQ(sent(), "C");
    }
    // A block and the quiet that follows the EOT.
    void receiveEot()
    {
        // The EOT comes alone and is followed by EotQuietPasses empty passes, which the engine
        // needs before it takes the EOT.
        pass(std::string(1, EOT));
        passes_(UsbXModem::EotQuietPasses);
    }

    TempDir dir;
    const std::string target = dir / "received.dat";
    UsbXModem engine;
    std::string RcvBuf;
    UsbXmEffects effects;
    std::uint16_t passes = 0;
};

TEST(UsbBlockJudgement, TakesEachBlockAsTheEngineMust)
{
    const std::string data(128, 'd');
    struct Row {
        const char* what;
        std::string block;
        std::uint8_t expected;
        UsbBlockVerdict verdict;
    };
    // substr(1) drops the SOH, which judgeUsbBlock does not expect. Flipping the low bit of the
    // last byte spoils the CRC.
    std::string badCrc = block(5, data).substr(1);
    badCrc.back() ^= 0x01;
    std::string badComplement = block(5, data).substr(1);
    // Without the SOH, index 0 is the number and index 1 its complement, so zeroing index 1 makes
    // them disagree.
    badComplement[1] = 0x00;
    const Row rows[] = {
        { "the expected block", block(5, data).substr(1), 5, UsbBlockVerdict::Accept },
        { "the previous block again", block(4, data).substr(1), 5, UsbBlockVerdict::Repeat },
        { "previous across the wrap", block(255, data).substr(1), 0, UsbBlockVerdict::Repeat },
        { "expected after the wrap", block(0, data).substr(1), 0, UsbBlockVerdict::Accept },
        { "a wrong CRC", badCrc, 5, UsbBlockVerdict::Nak },
        { "number and complement disagree", badComplement, 5, UsbBlockVerdict::Nak },
        { "a block skipped", block(7, data).substr(1), 5, UsbBlockVerdict::OutOfStep },
        { "a previous block with a wrong CRC is still a repeat",
            [&] {
                // The number is judged before the CRC: a block numbered one less than expected is
                // a Repeat even when its CRC is wrong.
                std::string b = block(4, data).substr(1);
                b.back() ^= 0x01;
                return b;
            }(),
            5, UsbBlockVerdict::Repeat },
    };
    for (const Row& row : rows)
        EXPECT_EQ(judgeUsbBlock(row.block, row.expected), row.verdict) << row.what;
}

TEST_F(UsbXModemTest, ATerminalThatNeverSendsIsAskedTenTimesThenCancelledAndTheFileGoes)
{
    engine.StartReceive(target, RcvBuf, effects);
    ASSERT_TRUE(std::filesystem::exists(target));
    std::vector<int> requestedAt;
    // Twelve request intervals leave room for the eleven sends expected below.
    for (int i = 0; i < 12 * (UsbXModem::RequestPasses + 1) && engine.running(); ++i) {
        pass();
        const std::string bytes = sent();
        if (!bytes.empty())
            requestedAt.push_back(passes);
        if (bytes == cancelSequence)
            break;
        if (!bytes.empty()) {
            EXPECT_EQ(bytes, "C");
        }
    }
    // Eleven sends: ten "C" requests and then the cancel sequence, which is recorded before the
    // loop breaks. Each pair is exactly RequestPasses + 1 passes apart.
    ASSERT_EQ(requestedAt.size(), 11u);
    for (std::size_t i = 1; i < requestedAt.size(); ++i)
        EXPECT_EQ(requestedAt[i] - requestedAt[i - 1], UsbXModem::RequestPasses + 1);
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(finishes(), std::vector<int> { UsbXModem::FinishError });
    // A receive that is cancelled before any block arrives deletes the file it created.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(UsbXModemTest, StoresTheBlocksWithoutTheSubBytesThatFillTheLast)
{
    struct Row {
        const char* what;
        std::string file;
        std::string stored;
    };
    const std::string text = "12345\r67890\r";
    const Row rows[] = {
        { "a short last block", std::string(300, 'a') + text, std::string(300, 'a') + text },
        { "exactly 128 bytes ending in SUB", std::string(120, 'b') + std::string(8, SUB), std::string(120, 'b') },
        { "a last block of SUB only", std::string(128, 'c') + std::string(128, SUB), std::string(128, 'c') },
    };
    for (const Row& row : rows) {
        // The same engine runs every row, so effects are cleared and a fresh receive starts each
        // time.
        effects.clear();
        startReceive();
        for (std::size_t offset = 0, n = 1; offset < row.file.size(); offset += 128, ++n) {
            pass(block(static_cast<std::uint8_t>(n), std::string_view(row.file).substr(offset, 128)));
            EXPECT_EQ(sent(), std::string(1, ACK)) << row.what;
        }
        receiveEot();
        EXPECT_EQ(sent(), std::string(1, ACK)) << row.what;
        EXPECT_EQ(finishes(), std::vector<int> { 0 }) << row.what;
        EXPECT_EQ(ReadFile(target), row.stored) << row.what;
        EXPECT_FALSE(engine.running());
    }
}

TEST_F(UsbXModemTest, ARepeatIsAcknowledgedAndStoredOnceAndOnlyCarriageReturnsAreRecords)
{
    startReceive();
    std::string data(128, 'x');
    data[10] = '\r';
    data[20] = '\r';
    for (int n = 1; n <= 14; ++n) {
        pass(block(static_cast<std::uint8_t>(n), data));
        if (n == 3)
            pass(block(3, data)); // its ACK was lost
    }
    // Fourteen blocks plus the repeat of block 3 give 15 ACKs.
    EXPECT_EQ(sent(), std::string(15, ACK));
    // Block 13 carries the number 13 (a carriage return) in its header: no record of its own.
    effects.clear();
    passes_(UsbXModem::StatusEvery);
    const auto last
        = std::find_if(effects.rbegin(), effects.rend(), [](const auto& e) { return e.kind == Kind::Status; });
    ASSERT_NE(last, effects.rend());
    // Each data block holds two carriage returns, so 14 blocks give 28 records. The repeat of
    // block 3 adds none, and neither does block 13's header.
    EXPECT_EQ(last->records, 28);
    // The byte count is 14 × 128; the repeated block is counted only once.
    EXPECT_EQ(last->byteCount, 14 * 128);
    receiveEot();
    EXPECT_EQ(ReadFile(target).size(), 14u * 128);
}

TEST_F(UsbXModemTest, ABlockIsJudgedOnlyWhenItHasArrivedCompletely)
{
    startReceive();
    const std::string first = block(1, std::string(128, 'y'));
    pass(first.substr(0, 70));
    // A 70-byte piece of a 133-byte block gets no answer at all, neither ACK nor NAK.
    EXPECT_EQ(sent(), "");
    pass(first.substr(70));
    EXPECT_EQ(sent(), std::string(1, ACK));
}

TEST_F(UsbXModemTest, AnEotIsTakenOnlyOnceTheLineIsQuiet)
{
    startReceive();
    pass(block(1, std::string(128, 'z')));
    pass(block(2, std::string(128, 'z')));
    pass(block(3, std::string(128, 'z')));
    sent();
    // Block 4 loses its SOH: its number 4 arrives first, looking like an EOT, and the rest later.
    const std::string fourth = block(4, std::string(128, 'w')).substr(1);
    pass(fourth.substr(0, 1));
    // The first byte arrives alone, then three quiet passes, then the rest of the block. The
    // engine neither acknowledges anything nor ends.
    passes_(3);
    pass(fourth.substr(1));
    EXPECT_EQ(sent(), "");
    EXPECT_TRUE(engine.running());
    // The sender hears nothing and sends the block again, whole.
    passes_(UsbXModem::BlockPasses);
    EXPECT_EQ(sent(), std::string(1, NAK));
    pass(block(4, std::string(128, 'w')));
    EXPECT_EQ(sent(), std::string(1, ACK));
    pass(std::string(1, EOT));
    // EotQuietPasses - 1 quiet passes are not enough; the ACK comes only on the next pass.
    passes_(UsbXModem::EotQuietPasses - 1);
    EXPECT_EQ(sent(), "");
    pass();
    EXPECT_EQ(sent(), std::string(1, ACK));
    // Three blocks of 'z' give 384 bytes, and the resent block 4 adds 128 bytes of 'w'.
    EXPECT_EQ(ReadFile(target), std::string(384, 'z') + std::string(128, 'w'));
}

TEST_F(UsbXModemTest, AByteTwentyFourInsideABlockIsNoCancel)
{
    startReceive();
    for (int n = 1; n <= 23; ++n)
        pass(block(static_cast<std::uint8_t>(n), std::string(128, 'q')));
    sent();
    // Block 24 carries CAN as its number; it arrives in pieces that end right after it.
    const std::string twentyFour = block(24, std::string(128, 'q'));
    // The first piece is the SOH and the number 24, which is the value of CAN, so the pass ends on
    // a byte that looks like a cancel.
    pass(twentyFour.substr(0, 2));
    pass(twentyFour.substr(2));
    EXPECT_EQ(sent(), std::string(1, ACK));
    // A CAN that arrives on its own between blocks ends the receive with FinishError.
    pass(std::string(1, CAN));
    EXPECT_FALSE(engine.running());
    EXPECT_EQ(finishes(), std::vector<int> { UsbXModem::FinishError });
    EXPECT_EQ(ReadFile(target).size(), 23u * 128) << "a CAN from the sender keeps what was written";
}

TEST_F(UsbXModemTest, AWaitBetweenBlocksIsAnsweredWithNakAndTenInARowCancel)
{
    startReceive();
    pass(block(1, std::string(128, 'n')));
    EXPECT_EQ(sent(), std::string(1, ACK));
    std::string requests;
    // Each BlockPasses of silence brings one NAK. After ten NAKs in a row the engine sends the
    // cancel sequence instead of an eleventh.
    for (int i = 0; i < 11 * UsbXModem::BlockPasses && engine.running(); ++i) {
        pass();
        requests += sent();
    }
    EXPECT_EQ(requests, std::string(10, NAK) + std::string(cancelSequence));
    EXPECT_EQ(finishes(), std::vector<int> { UsbXModem::FinishError });
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(UsbXModemTest, ABlockOutOfStepCancels)
{
    startReceive();
    pass(block(1, std::string(128, 'o')));
    pass(block(3, std::string(128, 'o')));
    // Block 1 is acknowledged. Block 3 skips block 2, so the engine cancels at once instead of
    // sending a NAK.
    EXPECT_EQ(sent(), std::string(1, ACK) + std::string(cancelSequence));
    EXPECT_EQ(finishes(), std::vector<int> { UsbXModem::FinishError });
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(UsbXModemTest, SendsBlocksOnRequestRepeatsOnNakAndEndsWithEot)
{
    const std::string source = dir / "send.dat";
    const std::string file = std::string(200, 's');
    WriteFile(source, file);
    engine.StartTransmit(source, RcvBuf, effects);
    pass();
    EXPECT_EQ(sent(), "") << "nothing goes out before the receiver asks";
    pass("C");
    // Only the receiver's "C" starts the transmit, and it brings block 1.
    EXPECT_EQ(sent(), block(1, file.substr(0, 128)));
    pass(std::string(1, NAK));
    // A NAK brings the same block again, unchanged.
    EXPECT_EQ(sent(), block(1, file.substr(0, 128)));
    pass(std::string(1, ACK));
    EXPECT_EQ(sent(), block(2, file.substr(128)));
    pass(std::string(1, ACK));
    // Once the last block is acknowledged, the engine sends EOT and finishes with 0 on the ACK
    // that follows.
    EXPECT_EQ(sent(), std::string(1, EOT));
    pass(std::string(1, ACK));
    EXPECT_EQ(finishes(), std::vector<int> { 0 });
    EXPECT_FALSE(engine.running());
    // The transmit never changes the source file.
    EXPECT_EQ(ReadFile(source), file);
}

TEST_F(UsbXModemTest, AFileOfNoBytesIsSentAsAnEotOnRequest)
{
    const std::string source = dir / "empty.dat";
    WriteFile(source, "");
    engine.StartTransmit(source, RcvBuf, effects);
    passes_(5);
    EXPECT_EQ(sent(), "");
    pass("C");
    // An empty file has no blocks, so the first request is answered with the EOT.
    EXPECT_EQ(sent(), std::string(1, EOT));
    pass(std::string(1, ACK));
    EXPECT_EQ(finishes(), std::vector<int> { 0 });
}

TEST_F(UsbXModemTest, ASendEndsWithTheErrorCodeOnCanOrSilence)
{
    const std::string source = dir / "send.dat";
    WriteFile(source, "abc");
    // The same engine runs both cases, so effects are cleared before each start.
    for (const bool cancelled : { true, false }) {
        effects.clear();
        engine.StartTransmit(source, RcvBuf, effects);
        pass("C");
        if (cancelled)
            pass(std::string(1, CAN));
        else
            passes_(UsbXModem::AnswerPasses);
        EXPECT_EQ(finishes(), std::vector<int> { UsbXModem::FinishError }) << cancelled;
        EXPECT_FALSE(engine.running());
    }
    EXPECT_EQ(ReadFile(source), "abc");
}

TEST_F(UsbXModemTest, AFileThatCannotBeOpenedEndsAtOnce)
{
    // The folder does not exist, so the finish with FinishError is among the effects of
    // StartReceive itself, before any pass.
    engine.StartReceive(dir / "no/such/folder/x.dat", RcvBuf, effects);
    EXPECT_EQ(finishes(), std::vector<int> { UsbXModem::FinishError });
    effects.clear();
    engine.StartTransmit(dir / "missing.dat", RcvBuf, effects);
    EXPECT_EQ(finishes(), std::vector<int> { UsbXModem::FinishError });
    EXPECT_FALSE(engine.running());
}

} // namespace
} // namespace talvix::test
