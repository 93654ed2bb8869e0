#pragma once
// The terminal's XModem receiver, for the files a station loads into it (tables, the upload
// file, configurations, a program through the boot program, an app package): a passive engine
// driven by the bytes handed to onBytes() and by its one wait timer, like the terminal's sender.
//
// It asks for CRC-16 with "C" at once and again after each handshakeWait, up to maxErrors times;
// then it takes 128-byte blocks (SOH, number, complement, data, CRC high byte first). A good block
// with the expected number is kept and acknowledged; a good repeat of the block before is
// acknowledged and dropped (its ACK was lost); a damaged block, or silence within a block for
// blockWait, is answered with NAK once the line has been quiet, and counted; a block out of
// sequence cancels (CAN CAN CAN). EOT ends the transfer with ACK; two CAN in a row cancel it.
// More than maxErrors errors in a row give up with CAN CAN CAN. The file is the data of the blocks
// kept, fill bytes included, as a receiver cannot know where the file ended.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/EventLoop.h"
#include "sim/XModemBlocks.h"
#include "sim/XModemSender.h"

namespace talvix::sim {

class XModemReceiver {
public:
    using SendFn = std::function<void(std::string bytes)>;
    // The file is complete only with TransferResult::Completed.
    using FinishFn = std::function<void(TransferResult result, std::string file)>;

    static constexpr Millis handshakeWait { 3000 };
    static constexpr Millis blockWait { 1000 };
    static constexpr int maxErrors = 10;

    XModemReceiver(EventLoop& loop, SendFn send, FinishFn finish);
    ~XModemReceiver();
    XModemReceiver(const XModemReceiver&) = delete;
    XModemReceiver& operator=(const XModemReceiver&) = delete;

    // One arrival from the sender. Takes the bytes up to the one that ends the transfer, if any,
    // and returns how many it took.
    std::size_t onBytes(std::string_view bytes);
    bool running() const { return state_ != State::Finished; }
    // Blocks kept so far.
    std::size_t blocksReceived() const { return file_.size() / xmodem::blockSize; }

private:
    enum class State { Handshake, BlockStart, InBlock, Finished };

    void onByte(char byte);
    void onWaitOver();
    void judgeBlock();
    // A damaged or missing block: NAK once the line is quiet, or give up after too many.
    void repeatRequest();
    void answer(char byte);
    void finish(TransferResult result, bool sendCancel);

    SendFn send_;
    FinishFn finish_;
    std::unique_ptr<Timer> waitTimer_;

    State state_ = State::Handshake;
    std::string block_;
    std::string file_;
    std::uint8_t expected_ = 1;
    int errors_ = 0;
    bool lastWasCan_ = false;
    // A damaged block's NAK waits until its rest has passed.
    bool nakDue_ = false;
};

} // namespace talvix::sim
