#pragma once
// The terminal's XModem-CRC receiver, for the uploads it takes (a program through its boot
// program, an app package): the counterpart of XModemSender, a passive engine driven by the
// bytes handed to onBytes() and by its one wait timer, with the same framing rules.
//
// It asks with "C" every handshakeWait until a block comes (giving up after maxErrors asks),
// acknowledges each good block and the EOT, asks again (NAK) for a damaged block or one that did
// not arrive within replyWait, acknowledges and drops a repeat of the previous block, and gives up
// with CAN CAN CAN on a block out of order or after maxErrors asks for one block. Two CAN in a
// row from the sender cancel. What it keeps is every accepted block's 128 data bytes, so the last
// block's fill bytes are kept too: exactly the bytes that were sent.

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
    using FinishFn = std::function<void(TransferResult result, std::string data)>;

    static constexpr Millis handshakeWait { 3000 };
    static constexpr Millis replyWait { 10000 };
    static constexpr int maxErrors = 10;

    // Sends the first "C" at once.
    XModemReceiver(EventLoop& loop, SendFn send, FinishFn finish);
    ~XModemReceiver();
    XModemReceiver(const XModemReceiver&) = delete;
    XModemReceiver& operator=(const XModemReceiver&) = delete;

    // Takes the bytes up to the one that ends the transfer and returns how many.
    std::size_t onBytes(std::string_view bytes);
    bool running() const { return running_; }
    std::size_t blocksReceived() const { return data_.size() / xmodem::blockSize; }

private:
    void onByte(char byte);
    void judgeBlock();
    void ask(char request);
    void finish(TransferResult result, bool sendCancel);

    SendFn send_;
    FinishFn finish_;
    std::unique_ptr<Timer> waitTimer_;
    bool running_ = true;
    bool started_ = false; // a block has begun
    bool lastWasCan_ = false;
    int errors_ = 0;
    std::uint8_t expected_ = 1;
    std::string block_;
    std::string data_;
};

} // namespace talvix::sim
