/*
 * Sends one file from the simulated terminal over XModem. The constructor arms the reply timer for
 * the handshake. onBytes feeds each arrival to onByte until something has been sent; after that it
 * only watches for a cancel. onByte picks the block check and answers ACK, NAK and repeated "C".
 * onAck moves on to the next block or to EOT. faultDue applies the configured stall or drop before
 * each move. sendCurrent sends the current block or EOT and re-arms the timer, and finish ends
 * everything once.
 */
#include "sim/XModemSender.h"

namespace talvix::sim {

using namespace xmodem;

const char* toString(TransferResult result)
{
    switch (result) {
    case TransferResult::Completed:
        return "completed";
    case TransferResult::Cancelled:
        return "cancelled by the receiver";
    case TransferResult::TooManyErrors:
        return "given up after too many errors";
    case TransferResult::NoHandshake:
        return "no handshake from the receiver";
    case TransferResult::Refused:
        return "refused";
    case TransferResult::Dropped:
        return "connection dropped";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

XModemSender::XModemSender(
    EventLoop& loop, std::optional<std::string> file, TransferFaults faults, SendFn send, FinishFn finish)
    : file_(std::move(file))
    , faults_(faults)
    , send_(std::move(send))
    , finish_(std::move(finish))
    , replyTimer_(loop.createTimer([this] {
        if (state_ == State::Handshake)
            this->finish(TransferResult::NoHandshake, false);
        else
            onRepeatRequest();
    }))
{
    // Without a file there are zero blocks, and the handshake is refused.
    blocks_ = file_ ? blockCount(file_->size()) : 0;
    replyTimer_->setSingleShot(true);
    replyTimer_->setInterval(handshakeWait);
    replyTimer_->start();
}

XModemSender::~XModemSender() = default;

std::size_t XModemSender::onBytes(std::string_view bytes)
{
    // Once onByte has sent something, the remaining bytes of the same arrival go only to
    // cancelHeard. For example, an arrival of ACK ACK sends block 2 for the first ACK, and the
    // second ACK is not taken as acknowledging block 2.
    const std::size_t sentBefore = sent_;
    std::size_t taken = 0;
    while (taken < bytes.size() && running()) {
        const char byte = bytes[taken++];
        if (sent_ == sentBefore)
            onByte(byte);
        else if (cancelHeard(byte))
            finish(TransferResult::Cancelled, false);
    }
    return taken;
}

bool XModemSender::cancelHeard(char byte)
{
    const bool cancelled = byte == CAN && lastWasCan_;
    lastWasCan_ = byte == CAN;
    return cancelled;
}

void XModemSender::onByte(char byte)
{
    if (cancelHeard(byte)) {
        finish(TransferResult::Cancelled, false);
        return;
    }
    switch (state_) {
    case State::Handshake:
        if (byte != CRC_REQUEST && byte != NAK)
            return;
        if (!file_) {
            finish(TransferResult::Refused, true);
            return;
        }
        // NAK as the handshake asks for the plain checksum.
        check_ = byte == CRC_REQUEST ? BlockCheck::Crc16 : BlockCheck::Checksum;
        // An empty file goes straight to EOT.
        state_ = blocks_ == 0 ? State::EotReply : State::BlockReply;
        // A fault set to 0 is already due here, before block 1 is sent.
        if (!faultDue())
            sendCurrent();
        return;
    case State::BlockReply:
    case State::EotReply:
        if (byte == ACK)
            onAck();
        else if (byte == NAK || (byte == CRC_REQUEST && state_ == State::BlockReply && current_ == 0))
            onRepeatRequest();
        return;
    case State::Stalled:
    case State::Finished:
        return;
    }
}

void XModemSender::onAck()
{
    if (state_ == State::EotReply) {
        finish(TransferResult::Completed, false);
        return;
    }
    ++acknowledged_;
    errors_ = 0;
    ++current_;
    if (current_ == blocks_)
        state_ = State::EotReply;
    if (!faultDue())
        sendCurrent();
}

bool XModemSender::faultDue()
{
    // A negative count turns the fault off. The drop is checked first, so when both faults are
    // due, Dropped wins.
    const auto reached
        = [this](int blocks) { return blocks >= 0 && acknowledged_ >= static_cast<std::size_t>(blocks); };
    if (reached(faults_.dropAfterBlocks)) {
        finish(TransferResult::Dropped, false);
        return true;
    }
    if (reached(faults_.stallAfterBlocks)) {
        state_ = State::Stalled;
        // Stopping the timer means a stalled sender never repeats or times out. Since it is not
        // Finished, onBytes still feeds it, and only a double CAN ends it.
        replyTimer_->stop();
        return true;
    }
    return false;
}

void XModemSender::onRepeatRequest()
{
    // errors_ is reset on each ACK, so this counts repeats of one block or EOT; the eleventh
    // repeat request gives up.
    if (++errors_ > maxErrors) {
        finish(TransferResult::TooManyErrors, true);
        return;
    }
    sendCurrent();
}

void XModemSender::sendCurrent()
{
    ++sent_;
    send_(state_ == State::EotReply ? std::string(1, EOT) : frameBlock(*file_, current_, check_));
    replyTimer_->setInterval(replyWait);
    replyTimer_->start();
}

void XModemSender::finish(TransferResult result, bool sendCancel)
{
    state_ = State::Finished;
    replyTimer_->stop();
    if (sendCancel)
        send_(std::string(3, CAN));
    if (finish_)
        finish_(result);
}

} // namespace talvix::sim
