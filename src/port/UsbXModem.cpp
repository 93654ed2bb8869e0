/*
 * Runs one XModem-CRC transfer over a USB port, one step per pass of the caller, which hands in
 * the shared receive buffer each time. Every send, status and finish is appended to the effects
 * list for the caller to carry out. Receiving writes each accepted block only when the next
 * arrives or EOT ends the transfer, so the last block's SUB padding can be trimmed. Sending moves
 * on at each ACK. Timeouts are counted in passes.
 */
#include "port/UsbXModem.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "port/FileMask.h"
#include "port/XmBlock.h"
#include "station/FileFunctions.h"

namespace talvix {

using namespace xmodem;

namespace {
constexpr std::size_t BlockLength = 133; // SOH, number, complement, 128 data bytes, CRC
constexpr char CrcRequest = 'C';
} // namespace

UsbBlockVerdict judgeUsbBlock(std::string_view block, std::uint8_t expected)
{
    // The block comes without its SOH: number, complement, the data bytes, then the CRC high and
    // low bytes.
    const auto number = static_cast<std::uint8_t>(block[0]);
    // Number and complement must add to 0xFF in 8 bits; block 3 carries 252.
    if (static_cast<std::uint8_t>(number + static_cast<std::uint8_t>(block[1])) != 0xFF)
        return UsbBlockVerdict::Nak;
    // The previous number, taken in 8 bits so that 0 follows 255, marks a block sent again after a
    // lost ACK; it is judged before its CRC.
    if (number == static_cast<std::uint8_t>(expected - 1))
        return UsbBlockVerdict::Repeat;
    if (number != expected)
        return UsbBlockVerdict::OutOfStep;
    const std::uint16_t crc = CRCCheck(block.data() + 2, static_cast<int>(shortBlockData));
    const auto high = static_cast<std::uint8_t>(block[2 + shortBlockData]);
    const auto low = static_cast<std::uint8_t>(block[3 + shortBlockData]);
    return (crc >> 8) == high && (crc & 0xFF) == low ? UsbBlockVerdict::Accept : UsbBlockVerdict::Nak;
}

UsbXModem::~UsbXModem()
{
    abandon();
}

void UsbXModem::StartReceive(const std::string& fileName, std::string& RcvBuf, UsbXmEffects& out)
{
    fFileName = fileName;
    fXModemReceive = true;
    fFileStream = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // On an open failure only a Finish effect with the error is queued, and the status goes back
    // to xmNone.
    if (fFileStream < 0) {
        fXModemStatus = TXModemStatus::xmError;
        finish(out);
        fXModemStatus = TXModemStatus::xmNone;
        return;
    }
    fXModemStatus = TXModemStatus::xmStart;
    fNAKCount = MAXNAK;
    RecCountHelp = ByteCountHelp = 0;
    fSeqCount = 1;
    quietPasses_ = 0;
    status(out);
    RcvBuf.clear();
    // XModemBlock holds the last accepted block not yet written; empty means none is pending.
    XModemBlock.clear();
}

void UsbXModem::StartTransmit(const std::string& fileName, std::string& RcvBuf, UsbXmEffects& out)
{
    fFileName = fileName;
    fXModemReceive = false;
    const MaskMatch file = firstFileMatching(fileName);
    fFileStream = file.error == 0 ? ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fFileStream < 0) {
        fXModemStatus = TXModemStatus::xmError;
        finish(out);
        fXModemStatus = TXModemStatus::xmNone;
        return;
    }
    fTimeout = AnswerPasses;
    fXModemStatus = TXModemStatus::xmStart;
    fNAKCount = MAXNAK;
    RecCountHelp = ByteCountHelp = 0;
    status(out);
    RcvBuf.clear();
    XModemBlock.clear();
    // fSeqCount starts at 0 because buildBlock raises it before numbering, so the first block is
    // 1. That block is built now and goes out on the receiver's first 'C' or NAK.
    fSeqCount = 0;
    buildBlock();
}

void UsbXModem::step(std::uint16_t pass, std::string& RcvBuf, bool newBytes, UsbXmEffects& out)
{
    if (!running())
        return;
    if (fXModemReceive)
        stepReceive(pass, RcvBuf, newBytes, out);
    else
        stepSend(RcvBuf, out);
}

void UsbXModem::stepReceive(std::uint16_t pass, std::string& RcvBuf, bool newBytes, UsbXmEffects& out)
{
    const std::size_t L = RcvBuf.size();
    // quietPasses_ counts passes without new bytes; a lone EOT ends the transfer only after
    // EotQuietPasses of them.
    quietPasses_ = newBytes ? 0 : quietPasses_ + 1;
    // Without an SOH, a block's length of bytes is garbage and brings a NAK. With an SOH, the pass
    // waits until 133 bytes follow from it: 140 bytes with SOH at 10 leave 130 and wait.
    if (L >= BlockLength) {
        const std::size_t soh = RcvBuf.find(SOH);
        if (soh == std::string::npos)
            request(NAK, RcvBuf, out);
        else if (L - soh >= BlockLength)
            judge(RcvBuf, soh, out);
    } else if (L >= 1) {
        const bool blockUnderWay = RcvBuf.find(SOH) != std::string::npos;
        // CAN is honoured only with no SOH in the buffer, since that byte value can occur inside a
        // partial block.
        if (RcvBuf.back() == CAN && !blockUnderWay) {
            failOnCan(out);
            return;
        }
        if (L == 1 && RcvBuf[0] == EOT && quietPasses_ >= EotQuietPasses) {
            complete(RcvBuf, out);
            return;
        }
    }
    if (!running())
        return;
    switch (fXModemStatus) {
    // xmStart arms RequestPasses; when xmStarting counts them down, a 'C' is sent and the cycle
    // repeats. Each 'C' uses one of fNAKCount, so an unanswered start is cancelled after MAXNAK
    // requests.
    case TXModemStatus::xmStart:
        fTimeout = RequestPasses;
        fXModemStatus = TXModemStatus::xmStarting;
        break;
    case TXModemStatus::xmStarting:
        if (--fTimeout <= 0) {
            fXModemStatus = TXModemStatus::xmStart;
            request(CrcRequest, RcvBuf, out);
        }
        break;
    case TXModemStatus::xmProcess:
        // BlockPasses, set by each answer, passing without a complete block brings a NAK.
        if (--fTimeout <= 0)
            request(NAK, RcvBuf, out);
        if (running() && pass % StatusEvery == 0)
            status(out);
        break;
    default:
        break;
    }
}

void UsbXModem::judge(std::string& RcvBuf, std::size_t soh, UsbXmEffects& out)
{
    // Everything up to the end of the block goes, including any bytes before its SOH.
    const std::string block = RcvBuf.substr(soh + 1, BlockLength - 1);
    RcvBuf.erase(0, soh + BlockLength);
    switch (judgeUsbBlock(block, fSeqCount)) {
    case UsbBlockVerdict::Nak:
        request(NAK, RcvBuf, out);
        return;
    case UsbBlockVerdict::Repeat:
        answer(ACK, RcvBuf, out);
        return;
    case UsbBlockVerdict::Accept:
        accept(std::string_view(block).substr(2, shortBlockData), RcvBuf, out);
        return;
    case UsbBlockVerdict::OutOfStep:
        cancel(RcvBuf, out);
        return;
    }
}

void UsbXModem::accept(std::string_view data, std::string& RcvBuf, UsbXmEffects& out)
{
    // The held block is written only now, so if EOT follows, complete can trim the new one's SUB
    // padding; a write failure cancels.
    if (!XModemBlock.empty() && !write(XModemBlock)) {
        cancel(RcvBuf, out);
        return;
    }
    ++fSeqCount;
    fNAKCount = MAXNAK;
    XModemBlock.assign(data);
    fXModemStatus = TXModemStatus::xmProcess;
    ByteCountHelp += static_cast<int>(data.size());
    RecCountHelp += static_cast<int>(std::count(data.begin(), data.end(), '\r'));
    answer(ACK, RcvBuf, out);
}

void UsbXModem::complete(std::string& RcvBuf, UsbXmEffects& out)
{
    // Trailing SUB bytes are cut: 100 data bytes and 28 SUB keep 100, and a block of all SUB keeps
    // none.
    const std::size_t kept = XModemBlock.find_last_not_of(SUB);
    XModemBlock.erase(kept == std::string::npos ? 0 : kept + 1);
    const bool written = write(XModemBlock);
    XModemBlock.clear();
    if (!written) {
        cancel(RcvBuf, out);
        return;
    }
    // The EOT is acknowledged only after the held data is written.
    answer(ACK, RcvBuf, out);
    closeFile();
    fXModemStatus = TXModemStatus::xmFinish;
    status(out);
    finish(out);
    fXModemStatus = TXModemStatus::xmNone;
}

void UsbXModem::failOnCan(UsbXmEffects& out)
{
    // Unlike cancel, no CAN is sent back and the received part of the file is kept.
    fXModemStatus = TXModemStatus::xmError;
    status(out);
    finish(out);
    fXModemStatus = TXModemStatus::xmNone;
    closeFile();
}

void UsbXModem::request(char c, std::string& RcvBuf, UsbXmEffects& out)
{
    // fNAKCount, reset to MAXNAK by each accepted block, bounds requests in a row; once it is used
    // up, the transfer is cancelled.
    if (fNAKCount <= 0) {
        cancel(RcvBuf, out);
        return;
    }
    --fNAKCount;
    answer(c, RcvBuf, out);
}

void UsbXModem::answer(char c, std::string& RcvBuf, UsbXmEffects& out)
{
    send(std::string(1, c), out);
    // RcvBuf is cleared with each reply, so bytes received before it are not read as part of the
    // next block.
    RcvBuf.clear();
    fTimeout = BlockPasses;
}

void UsbXModem::cancel(std::string& RcvBuf, UsbXmEffects& out)
{
    if (!running())
        return;
    send(std::string(cancelSequence), out);
    fXModemStatus = TXModemStatus::xmError;
    closeFile();
    // Only a receive deletes its partial file; a send leaves its source alone.
    if (fXModemReceive)
        std::remove(fFileName.c_str());
    status(out);
    finish(out);
    fXModemStatus = TXModemStatus::xmNone;
    RcvBuf.clear();
}

void UsbXModem::abandon()
{
    if (!running())
        return;
    closeFile();
    if (fXModemReceive)
        std::remove(fFileName.c_str());
    fXModemStatus = TXModemStatus::xmNone;
}

void UsbXModem::stepSend(std::string& RcvBuf, UsbXmEffects& out)
{
    const int byte = RcvBuf.empty() ? -1 : static_cast<unsigned char>(RcvBuf.back());
    RcvBuf.clear();
    // fTimeout falls by one each pass, and reaching 0 fails the send: at 1, a pass with no answer
    // ends it.
    if (fTimeout >= 0)
        --fTimeout;
    if (byte == CAN || fTimeout == 0) {
        sendFailed(out);
        return;
    }
    switch (fXModemStatus) {
    case TXModemStatus::xmStart:
        // 'C' and NAK both start the send; blocks always carry a CRC-16.
        if (byte == CrcRequest || byte == NAK) {
            // A file of no bytes has only its EOT to send.
            fXModemStatus = fXModemTxStr == std::string(1, EOT) ? TXModemStatus::xmEOT : TXModemStatus::xmProcess;
            status(out);
            send(fXModemTxStr, out);
            fTimeout = AnswerPasses;
        }
        return;
    case TXModemStatus::xmProcess:
        // NAK resends the same block; ACK builds and sends the next, which after the end of the
        // file is the EOT.
        if (byte == NAK) {
            send(fXModemTxStr, out);
            fTimeout = AnswerPasses;
        } else if (byte == ACK) {
            buildBlock();
            send(fXModemTxStr, out);
            status(out);
            fTimeout = AnswerPasses;
        }
        return;
    case TXModemStatus::xmEOT:
        // Only an ACK of the EOT finishes; other bytes wait for the timeout.
        if (byte == ACK) {
            fXModemStatus = TXModemStatus::xmFinish;
            status(out);
            finish(out);
            fXModemStatus = TXModemStatus::xmNone;
        }
        return;
    default:
        return;
    }
}

void UsbXModem::sendFailed(UsbXmEffects& out)
{
    fXModemStatus = TXModemStatus::xmError;
    status(out);
    finish(out);
    fXModemStatus = TXModemStatus::xmNone;
    closeFile();
}

void UsbXModem::buildBlock()
{
    ++fSeqCount;
    char data[shortBlockData];
    std::size_t filled = 0;
    // Reads until the block is full or the file ends, repeating short reads and EINTR, so only the
    // last block can be short.
    while (fFileStream >= 0 && filled < sizeof data) {
        const ssize_t n = ::read(fFileStream, data + filled, sizeof data - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        filled += static_cast<std::size_t>(n);
    }
    ByteCountHelp += static_cast<int>(filled);
    if (filled == 0) {
        fXModemTxStr.assign(1, EOT);
        closeFile();
        // At the start nothing has been sent yet: the EOT waits for the receiver's request.
        if (fXModemStatus != TXModemStatus::xmStart) {
            fXModemStatus = TXModemStatus::xmEOT;
            fTimeout = BlockPasses;
        }
        return;
    }
    fXModemTxStr = makeBlock(fSeqCount, std::string_view(data, filled), BlockCheck::Crc16);
}

void UsbXModem::send(std::string bytes, UsbXmEffects& out)
{
    out.push_back({ UsbXmEffect::Kind::Send, std::move(bytes) });
}

void UsbXModem::status(UsbXmEffects& out)
{
    out.push_back({ UsbXmEffect::Kind::Status, {}, fXModemStatus, RecCountHelp, ByteCountHelp, 0 });
}

void UsbXModem::finish(UsbXmEffects& out)
{
    out.push_back({ UsbXmEffect::Kind::Finish, {}, fXModemStatus, RecCountHelp, ByteCountHelp,
        fXModemStatus == TXModemStatus::xmError ? FinishError : 0 });
}

bool UsbXModem::write(std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fFileStream, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin.
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void UsbXModem::closeFile()
{
    if (fFileStream >= 0)
        ::close(fFileStream);
    fFileStream = -1;
}

} // namespace talvix
