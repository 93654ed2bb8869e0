#pragma once
// The USB port's XModem engine: XModem with CRC-16 and 128-byte blocks, both ways, advanced by
// one step per pass of the port's receive loop and timed in such passes (an idle pass is about
// 10 ms). It works on the port's receive buffer under the port's lock and never does I/O with
// the device itself: what it sends and the events it raises are effects, which the port carries
// out on the loop thread, in order, after the step.
//
// Receiving: "C" every 100 passes until the first block (at most ten requests), then blocks
// judged as they complete (a repeat is acknowledged and dropped, a damaged one asked again with
// NAK, one out of step cancels); the data of each accepted block is held back until the next
// block or the EOT, so that the SUB bytes filling the last block can be stripped. A wait of 300
// passes without a block is answered with NAK; ten requests in a row without an accepted block
// cancel. A cancel sends the cancel sequence (CAN three times: a sender takes one CAN for line
// noise) and deletes the file; a CAN from the sender ends the transfer and keeps what was
// written. Sending: the first block goes out on the receiver's "C" or NAK, NAK
// sends it again, ACK the next one, then EOT; 800 passes without an answer end the transfer.
// Every failure ends with the finish code 6007.
//
// Unlike the classic engine of this port, an EOT (or a CAN) is taken as such only when no block
// can still be arriving: a lone EOT once the line has stayed quiet for EotQuietPasses (a block
// numbered 4 whose SOH was lost would otherwise end the transfer short), a CAN only outside a
// block (its number, complement, data or CRC may be the byte 24). A file of no bytes is sent as
// a lone EOT on the receiver's request instead of never answering it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "port/PortTypes.h"

namespace talvix {

// One thing the engine asks of the port, on the loop thread.
struct UsbXmEffect {
    enum class Kind { Send, Status, Finish };
    Kind kind;
    std::string bytes; // Send
    // Status and Finish: the state and the counters as they were when the event was raised.
    TXModemStatus state = TXModemStatus::xmNone;
    int records = 0;
    int byteCount = 0;
    int errorCode = 0; // Finish
};
using UsbXmEffects = std::vector<UsbXmEffect>;

// How a complete block (number, complement, 128 data bytes, CRC high byte first) is taken.
enum class UsbBlockVerdict { Nak, Repeat, Accept, OutOfStep };
UsbBlockVerdict judgeUsbBlock(std::string_view block, std::uint8_t expected);

class UsbXModem {
public:
    static constexpr int MAXNAK = 10;
    static constexpr int FinishError = 6007;
    static constexpr int RequestPasses = 100;
    static constexpr int BlockPasses = 300;
    static constexpr int AnswerPasses = 800;
    static constexpr int StatusEvery = 20;
    static constexpr int EotQuietPasses = 10;

    UsbXModem() = default;
    ~UsbXModem();
    UsbXModem(const UsbXModem&) = delete;
    UsbXModem& operator=(const UsbXModem&) = delete;

    // Each empties RcvBuf. A file that cannot be created or opened ends at once with 6007.
    void StartReceive(const std::string& fileName, std::string& RcvBuf, UsbXmEffects& out);
    void StartTransmit(const std::string& fileName, std::string& RcvBuf, UsbXmEffects& out);
    bool running() const { return fXModemStatus != TXModemStatus::xmNone; }
    TXModemStatus state() const { return fXModemStatus; }

    // One pass of the receive loop; newBytes: bytes arrived in this pass.
    void step(std::uint16_t pass, std::string& RcvBuf, bool newBytes, UsbXmEffects& out);
    // Ends a running transfer as the engine's own cancel does (the user's cancel, a lost device).
    void cancel(std::string& RcvBuf, UsbXmEffects& out);
    // The port closes under a running transfer: it ends without events; a partial receive goes.
    void abandon();

private:
    void stepReceive(std::uint16_t pass, std::string& RcvBuf, bool newBytes, UsbXmEffects& out);
    void stepSend(std::string& RcvBuf, UsbXmEffects& out);
    void judge(std::string& RcvBuf, std::size_t soh, UsbXmEffects& out);
    void accept(std::string_view data, std::string& RcvBuf, UsbXmEffects& out);
    void complete(std::string& RcvBuf, UsbXmEffects& out);
    void failOnCan(UsbXmEffects& out);
    void sendFailed(UsbXmEffects& out);
    // "C" or NAK, using up one of fNAKCount; cancels instead when none is left.
    void request(char c, std::string& RcvBuf, UsbXmEffects& out);
    // An answer: sent, RcvBuf emptied, fTimeout 300.
    void answer(char c, std::string& RcvBuf, UsbXmEffects& out);
    void send(std::string bytes, UsbXmEffects& out);
    void buildBlock();
    void status(UsbXmEffects& out);
    void finish(UsbXmEffects& out);
    bool write(std::string_view data);
    void closeFile();

    std::string XModemBlock;
    TXModemStatus fXModemStatus = TXModemStatus::xmNone;
    std::string fXModemTxStr;
    std::string fFileName;
    int fFileStream = -1;
    int RecCountHelp = 0;
    int ByteCountHelp = 0;
    int fTimeout = -1;
    int fNAKCount = 0;
    std::uint8_t fSeqCount = 0;
    bool fXModemReceive = false;
    int quietPasses_ = 0;
};

} // namespace talvix
