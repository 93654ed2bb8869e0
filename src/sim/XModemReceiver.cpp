#include "sim/XModemReceiver.h"

namespace talvix::sim {

using namespace xmodem;

namespace {

constexpr std::size_t crcBlockSize = blockSize + 5;
// How long the receiver waits for the next block or EOT after answering.
constexpr Millis replyWait { 10000 };

} // namespace

XModemReceiver::XModemReceiver(EventLoop& loop, SendFn send, FinishFn finish)
    : send_(std::move(send))
    , finish_(std::move(finish))
    , waitTimer_(loop.createTimer([this] { onWaitOver(); }))
{
    waitTimer_->setSingleShot(true);
    answer(CRC_REQUEST);
    waitTimer_->setInterval(handshakeWait);
    waitTimer_->start();
}

XModemReceiver::~XModemReceiver() = default;

std::size_t XModemReceiver::onBytes(std::string_view bytes)
{
    std::size_t taken = 0;
    while (taken < bytes.size() && running())
        onByte(bytes[taken++]);
    return taken;
}

void XModemReceiver::onByte(char byte)
{
    if (state_ == State::InBlock) {
        block_.push_back(byte);
        if (block_.size() == crcBlockSize) {
            judgeBlock();
        } else {
            waitTimer_->setInterval(blockWait);
            waitTimer_->start();
        }
        return;
    }
    if (nakDue_) {
        // The rest of a damaged block: the NAK waits until the line is quiet.
        waitTimer_->setInterval(blockWait);
        waitTimer_->start();
        return;
    }
    const bool cancel = byte == CAN && lastWasCan_;
    lastWasCan_ = byte == CAN;
    if (cancel) {
        finish(TransferResult::Cancelled, false);
    } else if (byte == SOH) {
        state_ = State::InBlock;
        block_.assign(1, SOH);
        waitTimer_->setInterval(blockWait);
        waitTimer_->start();
    } else if (byte == EOT) {
        answer(ACK);
        finish(TransferResult::Completed, false);
    }
}

void XModemReceiver::judgeBlock()
{
    state_ = State::BlockStart;
    const auto number = static_cast<std::uint8_t>(block_[1]);
    const auto complement = static_cast<std::uint8_t>(block_[2]);
    const std::string_view data = std::string_view(block_).substr(3, blockSize);
    const auto crc = static_cast<std::uint16_t>(
        static_cast<std::uint8_t>(block_[blockSize + 3]) << 8 | static_cast<std::uint8_t>(block_[blockSize + 4]));
    if (number != static_cast<std::uint8_t>(~complement) || crc16(data) != crc) {
        repeatRequest();
        return;
    }
    if (number == expected_) {
        file_ += data;
        ++expected_;
    } else if (number != static_cast<std::uint8_t>(expected_ - 1)) {
        finish(TransferResult::Cancelled, true);
        return;
    }
    errors_ = 0;
    answer(ACK);
    waitTimer_->setInterval(replyWait);
    waitTimer_->start();
}

void XModemReceiver::repeatRequest()
{
    state_ = State::BlockStart;
    if (++errors_ > maxErrors) {
        finish(TransferResult::TooManyErrors, true);
        return;
    }
    nakDue_ = true;
    waitTimer_->setInterval(blockWait);
    waitTimer_->start();
}

void XModemReceiver::onWaitOver()
{
    switch (state_) {
    case State::Handshake:
        if (++errors_ > maxErrors) {
            finish(TransferResult::NoHandshake, false);
            return;
        }
        answer(CRC_REQUEST);
        waitTimer_->setInterval(handshakeWait);
        waitTimer_->start();
        return;
    case State::InBlock:
    case State::BlockStart:
        // A damaged block whose rest has passed needs no second count; a block cut short or none
        // at all counts now.
        if (nakDue_) {
            nakDue_ = false;
        } else if (++errors_ > maxErrors) {
            finish(TransferResult::TooManyErrors, true);
            return;
        }
        state_ = State::BlockStart;
        answer(NAK);
        waitTimer_->setInterval(replyWait);
        waitTimer_->start();
        return;
    case State::Finished:
        return;
    }
}

void XModemReceiver::answer(char byte)
{
    send_(std::string(1, byte));
}

void XModemReceiver::finish(TransferResult result, bool sendCancel)
{
    state_ = State::Finished;
    waitTimer_->stop();
    if (sendCancel)
        send_(std::string(3, CAN));
    if (finish_)
        finish_(result, result == TransferResult::Completed ? std::move(file_) : std::string());
}

} // namespace talvix::sim
