#pragma once
// Faulty lines for transfer tests. A LineFaults decides, byte by byte, what a line does to what
// passes it: nothing, drop the byte, flip one of its bits, or deliver it twice. FaultyDevice puts
// such faults on what a device writes and what it reads.
//
// RandomFaults drops or flips any byte now and then; DetectableFaults damages an XModem transfer
// only in ways a receiver can always tell; ScriptedFaults hits given positions.

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "port/ByteDevice.h"
#include "port/XmBlock.h"

namespace talvix::test {

enum class Fault { None, Drop, Flip, Twice };

class LineFaults {
public:
    virtual ~LineFaults() = default;

    std::string pass(std::string_view bytes)
    {
        std::string out;
        for (char c : bytes) {
            const Hit hit = next(c);
            if (hit.fault != Fault::None)
                ++injected_;
            switch (hit.fault) {
            case Fault::None:
                out += c;
                break;
            case Fault::Drop:
                break;
            case Fault::Flip:
                out += static_cast<char>(c ^ (1 << hit.bit));
                break;
            case Fault::Twice:
                out += c;
                out += c;
                break;
            }
        }
        return out;
    }
    int injected() const { return injected_; }

protected:
    struct Hit {
        Fault fault = Fault::None;
        unsigned bit = 0; // of a flip
    };
    // What the line does to the next byte, c.
    virtual Hit next(char c) = 0;

private:
    int injected_ = 0;
};

// Drops or flips any byte: on average one in `oneIn` bytes, at most `budget` in all.
class RandomFaults final : public LineFaults {
public:
    RandomFaults(unsigned seed, int budget, unsigned oneIn)
        : random_(seed)
        , budget_(budget)
        , oneIn_(oneIn)
    { }

private:
    Hit next(char) override
    {
        if (budget_ == 0 || random_() % oneIn_ != 0)
            return {};
        --budget_;
        if (random_() % 2 == 0)
            return { Fault::Drop };
        return { Fault::Flip, static_cast<unsigned>(random_() % 8) };
    }

    std::mt19937 random_;
    int budget_;
    unsigned oneIn_;
};

// Faults an XModem receiver can always tell from good data, so that no block check is ever fooled
// and a transfer that ends with success must have delivered the file exactly. The line cuts what
// passes into units: a block (SOH and the `blockLength` - 1 bytes after it) or any other single
// byte (EOT, an answer, a CAN). Per unit it makes at most one fault:
// - inside a block it only flips one bit: CRC-16 and the 8-bit sum both catch every single
//   changed byte, and a changed number byte no longer matches its complement;
// - the first byte of a unit (a block's SOH, EOT, an answer) may also be dropped or sent twice.
//   A block that lost its SOH leaves the receiver looking for a block start among its other bytes.
//   With safeTransferData() no data or check byte looks like one; a number byte that does (block
//   1, 2, 4 or 24) starts a block whose number is the complement and whose complement is the
//   first data byte, which would have to equal the number byte to fit, and cannot. A doubled SOH
//   reads as block 1 with the number byte as complement, which fits block 254 only, and the files
//   here stay far below 254 blocks;
// - a flipped bit never turns C, NAK, CAN or BS into ACK, so no answer is forged.
// blockLength 0: a line that carries answers only, every byte a unit of its own.
class DetectableFaults final : public LineFaults {
public:
    enum class Doubling { Allowed, Never };

    // On average one fault in `oneIn` units, at most `budget` in all.
    DetectableFaults(
        unsigned seed, int budget, unsigned oneIn, std::size_t blockLength, Doubling doubling = Doubling::Allowed)
        : random_(seed)
        , budget_(budget)
        , oneIn_(oneIn)
        , blockLength_(blockLength)
        , doubling_(doubling)
    { }

private:
    Hit next(char c) override
    {
        if (left_ == 0)
            startUnit(c);
        --left_;
        if (position_++ != target_)
            return {};
        const unsigned bit = random_() % 8;
        if (target_ > 0)
            return { Fault::Flip, bit };
        static constexpr Fault atStart[] = { Fault::Drop, Fault::Flip, Fault::Twice };
        return { atStart[random_() % (doubling_ == Doubling::Allowed ? 3 : 2)], bit };
    }

    void startUnit(char c)
    {
        left_ = blockLength_ > 0 && c == xmodem::SOH ? blockLength_ : 1;
        position_ = 0;
        target_ = noFault;
        if (budget_ == 0 || random_() % oneIn_ != 0)
            return;
        --budget_;
        // Half of them hit the unit's first byte, where a lost or doubled block start hurts most.
        target_ = random_() % 2 == 0 ? 0 : random_() % left_;
    }

    static constexpr std::size_t noFault = static_cast<std::size_t>(-1);
    std::mt19937 random_;
    int budget_;
    unsigned oneIn_;
    std::size_t blockLength_;
    Doubling doubling_;
    std::size_t left_ = 0;
    std::size_t position_ = 0;
    std::size_t target_ = noFault;
};

// `size` bytes for a transfer over DetectableFaults: no data byte, and no check byte of any
// 128-byte block (the last one filled with SUB), is one that starts a block (SOH, STX, EOT, CAN).
inline std::string safeTransferData(std::size_t size, unsigned seed)
{
    const auto startsBlock
        = [](char c) { return c == xmodem::SOH || c == xmodem::STX || c == xmodem::EOT || c == xmodem::CAN; };
    const auto checksStartNoBlock = [&](std::string_view data) {
        for (xmodem::BlockCheck check : { xmodem::BlockCheck::Crc16, xmodem::BlockCheck::Checksum }) {
            const std::string block = xmodem::makeBlock(1, data, check);
            for (std::size_t i = 3 + xmodem::shortBlockData; i < block.size(); ++i)
                if (startsBlock(block[i]))
                    return false;
        }
        return true;
    };
    std::mt19937 random(seed);
    const auto safeByte = [&] {
        char c;
        do
            c = static_cast<char>(random() & 0xFF);
        while (startsBlock(c));
        return c;
    };
    std::string data;
    while (data.size() < size) {
        const std::size_t length = std::min(xmodem::shortBlockData, size - data.size());
        std::string block(length, '\0');
        for (char& c : block)
            c = safeByte();
        while (!checksStartNoBlock(block))
            block.back() = safeByte();
        data += block;
    }
    return data;
}

// The 128 data bytes of block `number` with its last two bytes chosen, printable, so that the
// block framed with `check` ends in the byte EOT: a block that loses its SOH then ends in what
// looks like the end of a transfer, with the sender waiting quietly for the answer.
inline std::string blockDataEndingInEot(std::uint8_t number, std::string data, xmodem::BlockCheck check)
{
    data.resize(xmodem::shortBlockData, 'e');
    for (char a = ' '; a <= '~'; ++a) {
        for (char b = ' '; b <= '~'; ++b) {
            data[126] = a;
            data[127] = b;
            if (xmodem::makeBlock(number, data, check).back() == xmodem::EOT)
                return data;
        }
    }
    return {};
}

// Drops, flips (bit 0) or doubles the bytes at the given positions of what passes (from 0).
class ScriptedFaults final : public LineFaults {
public:
    explicit ScriptedFaults(std::map<std::size_t, Fault> faults)
        : faults_(std::move(faults))
    { }

private:
    Hit next(char) override
    {
        const auto it = faults_.find(position_++);
        return it == faults_.end() ? Hit {} : Hit { it->second, 0 };
    }

    std::map<std::size_t, Fault> faults_;
    std::size_t position_ = 0;
};

// A device seen through a faulty line: what it writes passes `written`, what it reads `read`
// (one LineFaults may serve both directions).
class FaultyDevice final : public ByteDevice {
public:
    FaultyDevice(std::unique_ptr<ByteDevice> inner, LineFaults& faults)
        : FaultyDevice(std::move(inner), faults, faults)
    { }
    FaultyDevice(std::unique_ptr<ByteDevice> inner, LineFaults& written, LineFaults& read)
        : inner_(std::move(inner))
        , written_(written)
        , read_(read)
    { }

    void open() override
    {
        inner_->setEvents(events());
        inner_->open();
    }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    std::size_t write(std::string_view bytes) override
    {
        inner_->write(written_.pass(bytes));
        return bytes.size();
    }
    // A doubled byte may leave more than fits; the rest waits for the next read.
    std::size_t read(char* buffer, std::size_t capacity) override
    {
        if (waiting_.size() < capacity) {
            std::string raw(capacity - waiting_.size(), '\0');
            raw.resize(inner_->read(raw.data(), raw.size()));
            waiting_ += read_.pass(raw);
        }
        const std::size_t n = std::min(capacity, waiting_.size());
        std::copy_n(waiting_.begin(), n, buffer);
        waiting_.erase(0, n);
        return n;
    }
    void setReading(bool enabled) override { inner_->setReading(enabled); }

private:
    std::unique_ptr<ByteDevice> inner_;
    LineFaults& written_;
    LineFaults& read_;
    std::string waiting_;
};

} // namespace talvix::test
