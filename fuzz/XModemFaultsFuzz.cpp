// The station's XModem receiver over a faulty line: success must mean the exact file.
//
// The input gives the file, which sender plays the terminal (our own engine with a short or a
// long resend wait, or the simulator's), the receiver's check (CRC-16 or checksum), the line
// speed and a fault pattern. Faults strike units the sender sends (a block, an EOT): the whole
// unit dropped, only its header byte dropped, its header or last byte doubled (an EOT doubled
// whole), or one byte after the header flipped; and single bytes the receiver answers: dropped
// or flipped. A transfer may fail under them; when the receiver ends with 0, its file must be
// the sent one, padded with SUB to whole blocks.
//
// No check-value collision can pass a damaged block, by construction: each unit takes at most one
// fault; a flip changes exactly one byte of the number, data or check, which the complement, the
// checksum and the CRC always detect, and never yields a byte that starts a block or a transfer's
// end; the file holds no SOH or STX byte and no block whose check bytes hold STX, and has fewer
// than 127 blocks. So a receiver that lost a header can only find a header-like byte in a block
// number or a check byte, and the bytes after it never pass as number and complement of a block
// it would take, except for the real block that follows a check byte SOH whole.
//
// Left out as well, because no receiver could tell: whatever makes the sender take an ACK for a
// block the receiver has not acknowledged. A block arriving twice, or a doubled or extra answer,
// draws a second ACK that the sender takes for its next block; from then on it sends each block
// before the last one is answered, and if the last block is then damaged, its EOT follows the
// receiver's NAK at once, and the file ends one block short. So no whole block is doubled, no
// answer byte is doubled, and no flip of an answer yields ACK.

#include <map>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/VirtualLoop.h"
#include "port/MemoryLink.h"
#include "port/TWsComPort.h"
#include "port/TXmProtocol.h"
#include "port/XmBlock.h"
#include "sim/XModemSender.h"

using namespace talvix;
using namespace talvix::fuzz;
using namespace std::chrono_literals;
namespace xm = talvix::xmodem;

namespace {

// Well below the 127 blocks the construction needs, and small enough to run many transfers.
constexpr std::size_t maxBlocks = 40;

enum class FaultKind { DropUnit, DropHeader, Duplicate, Flip };

struct Fault {
    FaultKind kind = FaultKind::Flip;
    std::size_t position = 0; // of the flipped byte, counted from the block number on
    std::uint8_t mask = 1; // not 0
};

// A byte a flip may produce: none that starts a block or ends a transfer.
bool harmlessFlip(std::uint8_t byte)
{
    return byte != xm::SOH && byte != xm::STX && byte != xm::EOT && byte != xm::CAN;
}

// The line between the station's port and the terminal side, seen from the station's end: the
// sender's bytes pass the unit faults on their way in, the receiver's answers the byte faults on
// their way out. A unit fault names its unit by block number (0 for the EOT) and by how often
// that unit was sent before, so that resends do not move it; a block's header byte is held back
// until its number has come (one byte time). The sender's units are told apart by their header;
// a block's length depends on the check the sender chose, from the first "C" or NAK it got.
class FaultyStationEnd final : public ByteDevice {
public:
    static std::size_t unitKey(std::uint8_t number, std::size_t attempt) { return number * 8 + attempt; }

    FaultyStationEnd(std::unique_ptr<ByteDevice> inner, std::map<std::size_t, Fault> unitFaults,
        std::map<std::size_t, Fault> answerFaults)
        : inner_(std::move(inner))
        , unitFaults_(std::move(unitFaults))
        , answerFaults_(std::move(answerFaults))
    { }

    void open() override
    {
        inner_->setEvents(events());
        inner_->open();
    }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    void setReading(bool enabled) override { inner_->setReading(enabled); }
    std::size_t pendingOutput() const override { return inner_->pendingOutput(); }
    void discardOutput() override { inner_->discardOutput(); }

    // An answer byte is dropped, flipped (never into ACK), or passed.
    std::size_t write(std::string_view bytes) override
    {
        std::string passed;
        for (const char c : bytes) {
            const auto fault = answerFaults_.find(answersSeen_++);
            if (fault == answerFaults_.end() || fault->second.kind == FaultKind::Duplicate)
                passed += c;
            else if (fault->second.kind == FaultKind::Flip)
                passed += static_cast<char>(flipped(static_cast<std::uint8_t>(c), fault->second.mask, xm::ACK));
            else if (fault->second.kind != FaultKind::DropUnit && fault->second.kind != FaultKind::DropHeader)
                passed += c;
        }
        for (const char c : passed)
            if (!check_ && (c == 'C' || c == xm::NAK))
                check_ = c == 'C' ? xm::BlockCheck::Crc16 : xm::BlockCheck::Checksum;
        inner_->write(passed);
        return bytes.size();
    }

    std::size_t read(char* buffer, std::size_t capacity) override
    {
        if (pending_.size() < capacity) {
            std::string raw(capacity, '\0');
            raw.resize(inner_->read(raw.data(), capacity));
            for (const char c : raw)
                pass(c);
        }
        const std::size_t n = std::min(capacity, pending_.size());
        std::copy_n(pending_.begin(), n, buffer);
        pending_.erase(0, n);
        return n;
    }

private:
    // One byte of the sender's, inside its unit.
    void pass(char c)
    {
        if (unit_.empty()) {
            unitLength_ = c == xm::SOH ? xm::blockLength(c, check_.value_or(xm::BlockCheck::Crc16)) : 1;
            fault_ = c == xm::EOT ? faultOf(0) : std::nullopt;
        }
        unit_ += c;
        if (unit_[0] == xm::SOH && unit_.size() == 1)
            return;
        if (unit_[0] == xm::SOH && unit_.size() == 2) {
            fault_ = faultOf(static_cast<std::uint8_t>(c));
            emit(unit_[0], 0);
        }
        emit(c, unit_.size() - 1);
        if (unit_.size() == unitLength_)
            unit_.clear();
    }

    std::optional<Fault> faultOf(std::uint8_t number)
    {
        const auto found = unitFaults_.find(unitKey(number, sent_[number]++));
        return found == unitFaults_.end() ? std::nullopt : std::optional(found->second);
    }

    // Byte `at` of the current unit, through the unit's fault.
    void emit(char c, std::size_t at)
    {
        const bool last = at + 1 == unitLength_;
        if (!fault_) {
            pending_ += c;
        } else if (fault_->kind == FaultKind::Flip) {
            const bool flipHere = unitLength_ > 1 && at == 1 + fault_->position % (unitLength_ - 1);
            pending_ += flipHere ? static_cast<char>(flipped(static_cast<std::uint8_t>(c), fault_->mask, xm::SOH)) : c;
        } else if (fault_->kind == FaultKind::Duplicate) {
            // The header byte or the last one, as the position says; an EOT is both.
            const bool twice = fault_->position % 2 == 0 ? at == 0 : last;
            pending_ += twice ? std::string(2, c) : std::string(1, c);
        } else if (fault_->kind == FaultKind::DropHeader && at != 0) {
            pending_ += c;
        }
    }

    // byte with a nonzero mask applied that yields neither a byte that starts a block or ends a
    // transfer, nor `avoid`.
    static std::uint8_t flipped(std::uint8_t byte, std::uint8_t mask, char avoid)
    {
        for (;; ++mask) {
            const auto result = static_cast<std::uint8_t>(byte ^ mask);
            if (mask != 0 && harmlessFlip(result) && result != static_cast<std::uint8_t>(avoid))
                return result;
        }
    }

    std::unique_ptr<ByteDevice> inner_;
    std::map<std::size_t, Fault> unitFaults_;
    std::map<std::size_t, Fault> answerFaults_;
    std::optional<xm::BlockCheck> check_;
    std::string unit_;
    std::size_t unitLength_ = 1;
    std::optional<Fault> fault_; // of the current unit
    std::map<std::uint8_t, std::size_t> sent_; // units per block number so far
    std::size_t answersSeen_ = 0;
    std::string pending_;
};

// A file of `length` bytes from the input's remaining bytes, repeated with a running change so
// that a short input makes a file of many different blocks; made free of check collisions as the
// opening comment says.
std::string collisionFreeFile(std::size_t length, const std::string& source)
{
    std::string data(length, 'x');
    for (std::size_t i = 0; i < length && !source.empty(); ++i)
        data[i] = static_cast<char>(source[i % source.size()] + i / source.size());
    for (char& c : data)
        if (c == xm::SOH || c == xm::STX)
            c = static_cast<char>(c | 0x40);
    for (std::size_t start = 0; start < data.size(); start += xm::shortBlockData) {
        const std::size_t last = std::min(start + xm::shortBlockData, data.size()) - 1;
        const auto clean = [&] {
            const auto number = static_cast<std::uint8_t>(start / xm::shortBlockData + 1);
            const std::string_view block(data.data() + start, last + 1 - start);
            const std::string crc = xm::makeBlock(number, block, xm::BlockCheck::Crc16);
            const std::string sum = xm::makeBlock(number, block, xm::BlockCheck::Checksum);
            return crc.find(xm::STX, 131) == std::string::npos && sum.back() != xm::STX;
        };
        while (!clean())
            do
                ++data[last];
            while (data[last] == xm::SOH || data[last] == xm::STX);
    }
    return data;
}

// Faults of the sender's units: a block number up to `blocks` (0 for the EOT) and which of its
// first three sendings.
std::map<std::size_t, Fault> unitFaults(FuzzedDataProvider& input, std::size_t blocks)
{
    std::map<std::size_t, Fault> result;
    for (int i = input.ConsumeIntegralInRange(0, 6); i > 0; --i) {
        const auto number = input.ConsumeIntegralInRange<std::uint8_t>(0, static_cast<std::uint8_t>(blocks));
        const std::size_t attempt = input.ConsumeIntegralInRange(0, 2);
        result[FaultyStationEnd::unitKey(number, attempt)]
            = { static_cast<FaultKind>(input.ConsumeIntegralInRange(0, 3)), input.ConsumeIntegral<std::uint8_t>(),
                  input.ConsumeIntegralInRange<std::uint8_t>(1, 255) };
    }
    return result;
}

// Faults of the receiver's answer bytes, by their count; there are about two per block.
std::map<std::size_t, Fault> answerFaults(FuzzedDataProvider& input, std::size_t blocks)
{
    std::map<std::size_t, Fault> result;
    for (int i = input.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, 2 * blocks + 8);
        result[index] = { static_cast<FaultKind>(input.ConsumeIntegralInRange(0, 3)), 0,
            input.ConsumeIntegralInRange<std::uint8_t>(1, 255) };
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool simulatedSender = input.ConsumeBool();
    // Our sender's resend wait in ticks: short (but longer than the quiet that confirms an EOT,
    // which a sender repeating EOT faster would never leave), or the station's own.
    const int resendWait = input.ConsumeBool() ? input.ConsumeIntegralInRange(3, 40) : 220;
    const bool checksum = input.ConsumeBool();
    const std::uint32_t bytesPerSecond = input.PickValueInArray({ 0u, 960u, 11520u });
    const auto length = input.ConsumeIntegralInRange<std::size_t>(0, maxBlocks * xm::shortBlockData);
    const std::size_t blocks = (length + xm::shortBlockData - 1) / xm::shortBlockData;
    const std::map<std::size_t, Fault> unitFault = unitFaults(input, blocks);
    const std::map<std::size_t, Fault> answerFault = answerFaults(input, blocks);
    const std::string file = collisionFreeFile(length, input.ConsumeRemainingBytesAsString());

    const std::string& folder = freshScratch();
    const std::string sent = folder + "/data.bin";
    const std::string received = folder + "/RECEIVE.TMP";
    test::WriteFile(sent, file);

    VirtualLoop loop;
    MemoryLink link(loop, bytesPerSecond);
    TWsComPort station(loop,
        { [&](const TWsComPort&) {
             return std::make_unique<FaultyStationEnd>(link.makeStationEnd(), unitFault, answerFault);
         },
            {} });
    station.SetComNumber(1);
    station.SetOutSize(1024);
    station.SetOpen(true);
    TXmProtocol receiver(station);
    std::optional<int> receivedCode;
    receiver.SetOnProtocolFinish([&](int code) { receivedCode = code; });
    receiver.SetProtocolType(checksum ? TProtocolType::ptXmodem : TProtocolType::ptXmodemCRC);
    receiver.SetFileName(received);

    std::unique_ptr<TWsComPort> terminal;
    std::unique_ptr<TXmProtocol> ourSender;
    std::unique_ptr<sim::XModemSender> simSender;
    if (simulatedSender) {
        simSender = std::make_unique<sim::XModemSender>(
            loop, file, sim::TransferFaults {}, [&](const std::string& bytes) { link.write(bytes); }, nullptr);
        link.setReceiver([&](std::string_view bytes) { simSender->onBytes(bytes); });
    } else {
        terminal = std::make_unique<TWsComPort>(
            loop, PortDevices { [&](const TWsComPort&) { return link.makeTerminalEnd(); }, {} });
        terminal->SetComNumber(1);
        terminal->SetOutSize(1024);
        terminal->SetOpen(true);
        ourSender = std::make_unique<TXmProtocol>(*terminal);
        ourSender->SetXYmodemBlockWait(resendWait);
        ourSender->SetFileMask(sent);
        ourSender->StartTransmit();
    }
    receiver.StartReceive();

    // The station's own watchdog ends a transfer that stalls; this limit plays its part.
    loop.serveUntil([&] { return receivedCode.has_value(); }, 400s);
    receiver.CancelProtocol();
    if (ourSender)
        ourSender->CancelProtocol();
    loop.serveUntil([&] { return receivedCode.has_value(); }, 1s);

    if (receivedCode == 0) {
        std::string expected = file;
        expected.resize((file.size() + 127) / 128 * 128, xm::SUB);
        const std::string got = test::ReadFile(received);
        check(got == expected, [&] {
            std::string faultList;
            for (const auto& [key, fault] : unitFault)
                faultList += " block " + std::to_string(key / 8) + " sending " + std::to_string(key % 8 + 1) + ":"
                    + std::to_string(static_cast<int>(fault.kind));
            for (const auto& [index, fault] : answerFault)
                faultList += " answer " + std::to_string(index) + ":" + std::to_string(static_cast<int>(fault.kind));
            // Blocks whose last byte, the one before the sender waits for an answer, is EOT.
            std::string endingInEot;
            for (std::size_t start = 0; start < file.size(); start += xm::shortBlockData) {
                const auto number = static_cast<std::uint8_t>(start / xm::shortBlockData + 1);
                const std::string_view data(file.data() + start, std::min(xm::shortBlockData, file.size() - start));
                const xm::BlockCheck used = checksum ? xm::BlockCheck::Checksum : xm::BlockCheck::Crc16;
                if (xm::makeBlock(number, data, used).back() == xm::EOT)
                    endingInEot += " " + std::to_string(number);
            }
            faultList += "; blocks ending in an EOT byte:" + endingInEot;
            return "the receiver reported success with " + std::to_string(got.size()) + " bytes for "
                + std::to_string(expected.size()) + (got.size() == expected.size() ? " (contents differ)" : "")
                + "\n  sender " + (simulatedSender ? "simulator" : "ours, resend wait " + std::to_string(resendWait))
                + (checksum ? ", checksum" : ", CRC") + ", " + std::to_string(bytesPerSecond)
                + " bytes/s; faults (block 0 is the EOT; 0 drop, 1 drop header, 2 double a byte, 3 flip):" + faultList;
        });
    }
    return 0;
}
