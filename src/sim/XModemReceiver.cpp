/*
 * Receives an XModem-CRC file for the simulated terminal. The constructor sends the first "C".
 * onBytes passes bytes one at a time to onByte, which recognises EOT and a double CAN between
 * frames and gathers a frame that starts with SOH. judgeBlock checks each full frame, keeps it and
 * acknowledges it. The single-shot wait timer repeats the last kind of request and counts the
 * misses. finish stops the timer and the byte loop, and hands the file over once.
 */
#include "sim/XModemReceiver.h"

namespace talvix::sim {

using namespace xmodem;

namespace {
// With 128-byte data blocks this is 133 bytes.
constexpr std::size_t frameLength = blockSize + 5; // SOH, number, complement, data, CRC
}

XModemReceiver::XModemReceiver(EventLoop& loop, SendFn send, FinishFn finish)
    : send_(std::move(send))
    , finish_(std::move(finish))
    , waitTimer_(loop.createTimer([this] {
        // A half-received frame is thrown away on timeout, so the next SOH starts a fresh one.
        // Before the first good block the repeat is "C" and the result on giving up is
        // NoHandshake; after it the repeat is NAK and the result is TooManyErrors.
        block_.clear();
        if (++errors_ > maxErrors)
            this->finish(started_ ? TransferResult::TooManyErrors : TransferResult::NoHandshake, true);
        else
            ask(started_ ? NAK : CRC_REQUEST);
    }))
{
    waitTimer_->setSingleShot(true);
    ask(CRC_REQUEST);
}

XModemReceiver::~XModemReceiver() = default;

void XModemReceiver::ask(char request)
{
    send_(std::string(1, request));
    // The wait is handshakeWait until a block has been kept, and replyWait after that.
    waitTimer_->setInterval(started_ ? replyWait : handshakeWait);
    waitTimer_->start();
}

std::size_t XModemReceiver::onBytes(std::string_view bytes)
{
    std::size_t taken = 0;
    while (taken < bytes.size() && running_)
        onByte(bytes[taken++]);
    return taken;
}

void XModemReceiver::onByte(char byte)
{
    if (block_.empty()) {
        // CAN is only looked for between frames; inside a frame it is ordinary data.
        const bool cancelled = byte == CAN && lastWasCan_;
        lastWasCan_ = byte == CAN;
        if (cancelled) {
            finish(TransferResult::Cancelled, false);
        } else if (byte == EOT) {
            send_(std::string(1, ACK));
            finish(TransferResult::Completed, false);
        } else if (byte == SOH) {
            block_.push_back(byte);
        }
        // Anything else between blocks is line noise.
        return;
    }
    block_.push_back(byte);
    if (block_.size() == frameLength)
        judgeBlock();
}

void XModemReceiver::judgeBlock()
{
    const auto number = static_cast<std::uint8_t>(block_.at(1));
    const auto complement = static_cast<std::uint8_t>(block_.at(2));
    const std::string data = block_.substr(3, blockSize);
    const std::uint16_t crc = static_cast<std::uint16_t>(static_cast<std::uint8_t>(block_.at(frameLength - 2)) << 8
        | static_cast<std::uint8_t>(block_.at(frameLength - 1)));
    block_.clear();
    // The number and its complement must add up to 0xFF. For example, block 1 comes with 0xFE:
    // 0x01 + 0xFE = 0xFF.
    if (number + complement != 0xFF || crc16(data) != crc) {
        if (++errors_ > maxErrors)
            finish(TransferResult::TooManyErrors, true);
        else
            ask(NAK);
        return;
    }
    // The cast lets the repeat test wrap. After block 255, expected_ is 0, and 0 - 1 becomes 255.
    // started_ is checked so that a block numbered 0 is not taken for a repeat before any block
    // was kept.
    if (number == static_cast<std::uint8_t>(expected_ - 1) && started_) {
        ask(ACK); // its acknowledgement was lost
        return;
    }
    if (number != expected_) {
        finish(TransferResult::TooManyErrors, true);
        return;
    }
    started_ = true;
    // Clearing errors_ makes maxErrors count errors in a row only.
    errors_ = 0;
    ++expected_;
    data_ += data;
    ask(ACK);
}

void XModemReceiver::finish(TransferResult result, bool sendCancel)
{
    running_ = false;
    waitTimer_->stop();
    if (sendCancel)
        send_(std::string(3, CAN));
    if (finish_)
        finish_(result, result == TransferResult::Completed ? std::move(data_) : std::string());
}

} // namespace talvix::sim
