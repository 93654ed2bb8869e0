/*
 * Drives the receive side of the XMODEM engine against a scripted sender in virtual time. It
 * checks the bytes the engine sends and when, the file it writes and the code it ends with. The
 * fixture points the engine at RECEIVE.TMP in its folder. Each test scripts the sender with
 * answerInTurn, calls StartReceive and runs the loop to the finish with runToEnd. The fixture's
 * sent and finishes records carry over between StartReceive calls, so tests that start again clear
 * them first. Blocks are stored whole, so data that ends mid-block is padded with SUB up to the
 * next 128 bytes.
 */
#include "LineFaults.h"
#include "ReferenceCrc.h"
#include "XmTestPeer.h"

using namespace talvix;
using namespace talvix::test;
using namespace talvix::xmodem;
using namespace std::chrono_literals;

namespace {

const std::string C = "C";
const std::string ack(1, ACK);
const std::string nak(1, NAK);
const std::string eot(1, EOT);

// Cycles through the letters a to z and puts a '\r' at every 50th byte (index 49, 99, ...).
// pattern(300) therefore holds six '\r', which is the record count the three-block test expects.
std::string pattern(std::size_t n)
{
    std::string data;
    for (std::size_t i = 0; i < n; ++i)
        data += (i % 50 == 49) ? '\r' : static_cast<char>('a' + i % 26);
    return data;
}

// CRC-16 is the default because a receive that opens with "C" expects CRC frames; pass
// BlockCheck::Checksum for the fallback case.
std::string block(std::uint8_t number, const std::string& data, BlockCheck check = BlockCheck::Crc16)
{
    return makeBlock(number, data, check);
}

class XmReceive : public XmEngineFixture {
protected:
    XmReceive()
    {
        target = dir / "RECEIVE.TMP";
        engine.SetFileName(target);
    }
    std::string target;
};

} // namespace

// Ten attempts are made 990ms apart: four with 'C', then six with NAK, the last at 8910ms. At
// 9900ms the engine gives up by sending three CAN and three BS at the same instant, and finishes
// once.
TEST_F(XmReceive, AnUnansweredHandshakeAsksFourTimesWithCThenWithNakAndGivesUp)
{
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), -6008);
    const std::vector<SentByte> expected = {
        { 0ms, 'C' },
        { 990ms, 'C' },
        { 1980ms, 'C' },
        { 2970ms, 'C' },
        { 3960ms, NAK },
        { 4950ms, NAK },
        { 5940ms, NAK },
        { 6930ms, NAK },
        { 7920ms, NAK },
        { 8910ms, NAK },
        { 9900ms, CAN },
        { 9900ms, CAN },
        { 9900ms, CAN },
        { 9900ms, BS },
        { 9900ms, BS },
        { 9900ms, BS },
    };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(finishedAt, 9900ms);
    EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(XmReceive, ThreeHundredBytesAreStoredAsThreeWholeBlocks)
{
    // 300 bytes fill blocks of 128, 128 and 44, so the third block carries 84 SUB. The file is 384
    // bytes, and BytesTransferred counts those padded bytes.
    const std::string data = pattern(300);
    answerInTurn(
        C + ACK, { block(1, data.substr(0, 128)), block(2, data.substr(128, 128)), block(3, data.substr(256)), eot });
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(ReadFile(target), data + std::string(84, SUB));
    EXPECT_EQ(engine.BytesTransferred(), 384);
    EXPECT_EQ(engine.RecordsTransferred(), 6);
    // One 'C', an ACK for each of the three blocks and one ACK for the EOT.
    EXPECT_EQ(sentBytes(), "C" + std::string(4, ACK));
    EXPECT_EQ(engine.FileName(), target);
}

TEST_F(XmReceive, TheReceiverTablesOfPeerBehaviour)
{
    const std::string one = pattern(128);
    const std::string two = pattern(256).substr(128);
    struct Case {
        const char* what;
        std::vector<std::string> replies; // to "C", then to each ACK or NAK
        int code;
        std::string file;
        std::string sent;
    };
    // Byte 2 of a frame is the complement of the block number. Block 2 needs 0xFD there, so 0
    // cannot match.
    std::string badComplement = block(2, two);
    badComplement[2] = 0;
    std::string badCrc = block(2, two);
    // Index 70 lies inside the 128 data bytes (offsets 3 to 130). Flipping one bit there leaves
    // the frame's length intact but breaks its CRC.
    badCrc[70] ^= 0x40;
    // Block 3: the number of block 2 would start a long block.
    const std::string endsInEot = blockDataEndingInEot(3, one, BlockCheck::Crc16);
    ASSERT_FALSE(endsInEot.empty());
    const std::string cancel(cancelSequence);
    // Worked example, "a bad crc": block 1 draws an ACK, the corrupted block 2 a NAK, its repeat
    // an ACK and the EOT an ACK. That gives "C", ack, nak, ack, ack, and a file of exactly 256
    // bytes, since both blocks are full.
    const Case cases[] = {
        { "a repeated block is acknowledged and dropped", { block(1, one), block(1, one), block(2, two), eot }, 0,
            one + two, "C" + std::string(4, ACK) },
        { "a bad complement cancels at once", { block(1, one), badComplement }, -6009, one, "C" + ack + cancel },
        { "a bad crc is refused and the repeat taken", { block(1, one), badCrc, block(2, two), eot }, 0, one + two,
            "C" + ack + nak + ack + ack },
        { "a block out of order cancels", { block(1, one), block(3, two) }, -6009, one, "C" + ack + cancel },
        { "noise before a block start is skipped", { "\r\n>" + block(1, one), eot }, 0, one, "C" + ack + ack },
        { "two CAN are ignored", { "\x18\x18" + block(1, one), eot }, 0, one, "C" + ack + ack },
        { "the third CAN in a row cancels", { block(1, one), "\x18\x18\x18" }, -6005, one, "C" + ack + cancel },
        { "CAN not in a row do not add up", { "\x18\x18z\x18" + block(1, one), eot }, 0, one, "C" + ack + ack },
        { "an empty file is just EOT", { eot }, 0, "", "C" + ack },
        { "a block that lost its SOH and ends in an EOT byte is asked for again",
            { block(1, one), block(2, two), block(3, endsInEot).substr(1), block(3, endsInEot), eot }, 0,
            one + two + endsInEot, "C" + ack + ack + nak + ack + ack },
        { "an EOT behind noise is asked for again", { block(1, one), "\r\n" + eot, eot }, 0, one,
            "C" + ack + nak + ack },
        { "an EOT behind noise in the handshake is asked for again", { "\r" + eot, eot }, 0, "", "CC" + ack },
        { "an EOT that came with the block before it is no answer to that block's ACK",
            { block(1, one) + eot, "", block(1, one), block(2, two), eot }, 0, one + two,
            "C" + ack + nak + std::string(3, ACK) },
    };
    // The same engine runs every case. Clearing sent and finishes keeps each case's checks to its
    // own run.
    for (const Case& c : cases) {
        sent.clear();
        finishes.clear();
        std::vector<std::string> replies = c.replies;
        answerInTurn(C + ACK + NAK, replies);
        engine.StartReceive();
        EXPECT_EQ(runToEnd(), c.code) << c.what;
        EXPECT_EQ(ReadFile(target), c.file) << c.what;
        EXPECT_EQ(sentBytes(), c.sent) << c.what;
        // Sixty quiet seconds after the finish must add no byte and no second finish.
        loop.advance(60s); // nothing more after the end
        EXPECT_EQ(sentBytes(), c.sent) << c.what;
        EXPECT_EQ(finishes.size(), 1u) << c.what;
    }
}

TEST_F(XmReceive, ALongBlockIsAcceptedThoughNeverAskedFor)
{
    // 1024 bytes fill the long block exactly, so the file has no SUB padding and BytesTransferred
    // is 1024.
    const std::string data(1024, 'k');
    answerInTurn(C + ACK, { longBlock(1, data), eot });
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(ReadFile(target), data);
    EXPECT_EQ(engine.BytesTransferred(), 1024);
}

TEST_F(XmReceive, AfterTheFallbackToChecksumTheResetTypeAsksWithCAgain)
{
    const std::string data = pattern(100);
    // The sender answers only NAK or ACK. The four 'C' go unanswered, and the first NAK switches
    // the engine to checksum frames. The 100 bytes then arrive padded with 28 SUB.
    answerInTurn(nak + ACK, { block(1, data, BlockCheck::Checksum), eot });
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(sentBytes(), "CCCC" + nak + ack + ack);
    EXPECT_EQ(engine.BlockCheckMethod(), BlockCheck::Checksum);
    EXPECT_EQ(ReadFile(target), data + std::string(28, SUB));

    sent.clear();
    finishes.clear();
    // A start with no protocol must not begin a transfer. Switching back to CRC must restore
    // CRC-16, so the next handshake succeeds with a single 'C'.
    engine.SetProtocolType(TProtocolType::ptNoProtocol);
    engine.StartReceive();
    EXPECT_FALSE(engine.InProgress());
    engine.SetProtocolType(TProtocolType::ptXmodemCRC);
    EXPECT_EQ(engine.BlockCheckMethod(), BlockCheck::Crc16);
    answerInTurn(C + ACK, { block(1, data), eot });
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(sentBytes(), "C" + ack + ack);
}

TEST_F(XmReceive, ADroppedBlockStartNeverPassesForTheEnd)
{
    // Block 4 loses its SOH, so its number byte 4 looks like EOT at a block start. The bytes
    // right behind it show that it was none; the block wait runs out, block 4 is asked for
    // again, and the sender's next try of it goes through.
    const std::string data(512, 'x');
    std::vector<std::string> replies;
    for (int i = 0; i < 4; ++i)
        replies.push_back(block(static_cast<std::uint8_t>(i + 1), data.substr(128 * i, 128)));
    replies[3].erase(0, 1);
    replies.push_back(block(4, data.substr(384)));
    replies.push_back(eot);
    // NAK is a trigger, so the NAK sent after the block wait brings the whole block 4 again.
    answerInTurn(C + ACK + NAK, replies);
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(ReadFile(target), data);
    EXPECT_EQ(sentBytes(), "C" + std::string(3, ACK) + nak + ack + ack);
    // The transfer sits idle for one block wait of 12100ms after the headless block 4. The repeat
    // and the EOT follow at once, and the final ACK comes 110ms later once the line is quiet.
    EXPECT_EQ(finishedAt, 12100ms + 110ms);
}

TEST_F(XmReceive, TheEndIsAcknowledgedOnceTheLineStaysQuiet)
{
    answerInTurn(C + ACK, { block(1, "z"), eot });
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), 0);
    // The three bytes are 'C', the ACK for block 1 and the ACK for the EOT.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].byte, ACK);
    // The EOT is not acknowledged on arrival. The ACK waits until 110ms of quiet have passed.
    EXPECT_EQ(sent[2].at, 110ms);
}

// A sender whose next block lost its SOH must not be told that the block arrived.
TEST_F(XmReceive, BetweenBlocksSilenceIsAnsweredWithNak)
{
    answerInTurn(C, { block(1, "z") });
    engine.StartReceive();
    // Three block waits of 12100ms each bring one NAK apiece, the first at 12100ms.
    loop.advance(3 * 12100ms);
    EXPECT_EQ(sentBytes(), "C" + ack + std::string(3, NAK));
    EXPECT_EQ(sent[2].at, 12100ms);
    EXPECT_TRUE(engine.InProgress());
    EXPECT_EQ(runToEnd(), -6008);
    // The give-up comes at the sixth expiry of the 12100ms wait, 72600ms in.
    EXPECT_EQ(finishedAt, 6 * 12100ms);
}

TEST_F(XmReceive, AnUnfinishedBlockIsRefusedAfterTheBlockWait)
{
    const std::string whole = block(1, "z");
    // The first reply holds only 60 of the block's 133 bytes. The engine must wait out the 12100ms
    // block wait, then NAK, which makes the sender send the whole block.
    answerInTurn(C + NAK + ACK, { whole.substr(0, 60), whole, eot });
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(sentBytes(), "C" + nak + ack + ack);
    EXPECT_EQ(sent[1].at, 12100ms);
    EXPECT_EQ(ReadFile(target), "z" + std::string(127, SUB));
}

TEST_F(XmReceive, CancelProtocolSendsTheCancelSequenceAndKeepsThePartialFile)
{
    answerInTurn(C, { block(1, "part") });
    engine.StartReceive();
    // After one second block 1 has been received and acknowledged, so the cancel comes
    // mid-transfer.
    loop.advance(1s);
    engine.CancelProtocol();
    EXPECT_EQ(runToEnd(), -6005);
    EXPECT_EQ(sentBytes(), "C" + ack + std::string(cancelSequence));
    EXPECT_EQ(ReadFile(target), "part" + std::string(124, SUB));
    // A second cancel after the finish must not produce another finish event.
    engine.CancelProtocol();
    loop.advance(1s);
    EXPECT_EQ(finishes.size(), 1u);
}

TEST_F(XmReceive, StatusEventsOpenRepeatAndCloseTheTransferThenOneFinish)
{
    // Nobody answers, so the run ends after 9.9s with the same give-up as the unanswered
    // handshake.
    engine.StartReceive();
    EXPECT_TRUE(engine.InProgress());
    EXPECT_EQ(runToEnd(), -6008);
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), TXmProtocol::firstCall);
    EXPECT_EQ(statuses.back(), TXmProtocol::lastCall);
    // 9.9 s at one status every 0.55 s (the one due with the end may give way to the last).
    const auto periodic = std::count(statuses.begin(), statuses.end(), 0);
    EXPECT_GE(periodic, 17);
    EXPECT_LE(periodic, 18);
    // Every status event came before the finish, and InProgress is already false inside the finish
    // handler.
    EXPECT_EQ(statusesBeforeFinish, statuses.size());
    EXPECT_FALSE(inProgressInFinish);
}

TEST_F(XmReceive, FilesThatCannotBeWritten)
{
    engine.SetFileName("");
    engine.StartReceive();
    // A failure to create the file ends the run before any byte is sent. A missing folder surfaces
    // as the negated errno.
    EXPECT_EQ(runToEnd(), -6010);
    finishes.clear();
    engine.SetFileName(dir / "no/such/folder/X.TMP");
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), -ENOENT);
    EXPECT_TRUE(sent.empty());
}

TEST_F(XmReceive, ReceivingReplacesAnExistingFile)
{
    WriteFile(target, std::string(1000, 'o'));
    answerInTurn(C + ACK, { block(1, "new"), eot });
    engine.StartReceive();
    EXPECT_EQ(runToEnd(), 0);
    // The 1000-byte old content is gone: the file holds just the one padded 128-byte block.
    EXPECT_EQ(ReadFile(target), "new" + std::string(125, SUB));
}

TEST_F(XmReceive, APortThatClosesUnderTheTransferEndsIt)
{
    answerInTurn(C, { block(1, "z") });
    engine.StartReceive();
    loop.advance(1s);
    // The port closes after block 1 has been received, while the engine waits for the next block.
    port.SetOpen(false);
    EXPECT_EQ(runToEnd(), -6014);
}
