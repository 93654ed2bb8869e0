/*
 * Simulates a station's boot monitor: onBytes cuts the incoming bytes into parenthesised frames,
 * onFrame answers the commands, and a program-data frame starting with "(0B" goes byte by byte to
 * onDataByte, which writes blocks into the flash image. Every reply leaves through answer as
 * "(text)" with a delay. Erasing needs the unlock first, and a byte is written only inside an area
 * erased since the last restart; endData answers the transfer once and reports it to done_.
 */
#include "sim/SimBootMonitor.h"

#include <array>

namespace talvix::sim {
namespace {

constexpr char ESC = 0x1B;

// An address range from start up to but not including end, erased when selection_ has all of its
// bits set.
struct FlashArea {
    std::uint32_t start;
    std::uint32_t end;
    std::uint16_t bits;
};
constexpr std::array<FlashArea, 3> areas { {
    { 0xA0000, 0xC0000, 0x3000 },
    { 0xC0000, 0xD0000, 0x0800 },
    { 0xD0000, 0x100000, 0x3FFC },
} };

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// An upper-case hexadecimal number, or -1.
long hexNumber(std::string_view digits)
{
    // Only upper-case digits count; an empty string gives 0, and "0010" gives 16.
    long value = 0;
    for (char c : digits) {
        const int v = hexValue(c);
        if (v < 0)
            return -1;
        value = value * 16 + v;
    }
    return value;
}

// Its own checksum rule, written from the monitor's side: the byte that makes the sum zero.
std::string blockChecksum(std::string_view sent)
{
    unsigned sum = 0;
    for (char c : sent)
        sum += static_cast<unsigned char>(c);
    // For the sent bytes "AB" the sum is 0x83 and the check byte 0x7D, sent as "7D".
    const unsigned check = (0x100 - (sum & 0xFF)) & 0xFF;
    static constexpr char hex[] = "0123456789ABCDEF";
    return { hex[check >> 4], hex[check & 0xF] };
}

} // namespace

// The flash image starts as all 0xFF bytes with no area erased; restart later clears the erase
// flags but keeps the image.
SimBootMonitor::SimBootMonitor(BootMonitorConfig& config, SendFn send, DoneFn done)
    : config_(config)
    , send_(std::move(send))
    , done_(std::move(done))
    , flash_(FlashEnd - FlashStart, '\xFF')
    , erased_(areas.size(), false)
{ }

void SimBootMonitor::restart(const std::string& osVersion)
{
    active_ = true;
    unlocked_ = false;
    selection_ = 0;
    osVersion_ = osVersion;
    std::fill(erased_.begin(), erased_.end(), false);
    parse_ = Parse::Idle;
    frame_.clear();
    answer(">", config_.restartTime);
}

std::string SimBootMonitor::flashBytes(std::uint32_t address, std::size_t length) const
{
    if (address < FlashStart || address >= FlashEnd)
        return {};
    // substr cuts the length at the end of the image, so a read running past FlashEnd comes back
    // short.
    return flash_.substr(address - FlashStart, length);
}

void SimBootMonitor::answer(const std::string& text, Millis delay)
{
    // A negative silentAfterDataBytes never silences; otherwise, once that many data bytes have
    // arrived, every answer is dropped, the final one included.
    if (config_.silentAfterDataBytes >= 0 && dataBytes_ >= config_.silentAfterDataBytes)
        return;
    send_("(" + text + ")", delay);
}

void SimBootMonitor::onBytes(std::string_view bytes)
{
    for (char c : bytes) {
        switch (parse_) {
        case Parse::Idle:
            if (c == '(') {
                parse_ = Parse::Frame;
                frame_ = "(";
            }
            break;
        case Parse::Frame:
            frame_.push_back(c);
            // "(0B" alone is still open: a following ")" makes it the erase command, while any
            // other byte starts program data and is that data's first byte.
            if (frame_ == "(0B") {
                break;
            }
            if (frame_.size() == 4 && frame_.starts_with("(0B") && c != ')') {
                // The program-data frame: blocks follow.
                parse_ = Parse::Data;
                frames_.push_back("(0B data)");
                header_.clear();
                sent_.clear();
                data_.clear();
                checksum_.clear();
                escPending_ = false;
                failed_ = false;
                dataBytes_ = 0;
                onDataByte(c);
            } else if (c == ')') {
                parse_ = Parse::Idle;
                frames_.push_back(frame_);
                onFrame(frame_);
            } else if (frame_.size() > 16) {
                parse_ = Parse::Idle; // noise
            }
            break;
        case Parse::Data:
            onDataByte(c);
            break;
        }
    }
}

void SimBootMonitor::onFrame(const std::string& frame)
{
    const std::string body = frame.substr(1, frame.size() - 2);
    if (body == "80") {
        answer("0");
    } else if (body == "84") {
        answer(config_.version);
    } else if (body == "85") {
        answer(osVersion_);
    } else if (body.size() == 6 && body.starts_with("82") && hexNumber(body.substr(2)) >= 0) {
        selection_ = static_cast<std::uint16_t>(hexNumber(body.substr(2)));
        answer("0");
    } else if (body.size() == 6 && body.starts_with("81")) {
        // Every 81 frame decides the lock anew, so a wrong key locks an unlocked monitor again.
        unlocked_ = body.substr(2) == config_.securityKey;
        answer(unlocked_ ? "2" : "1");
    } else if (body == "83") {
        answer(unlocked_ ? "2" : "0");
    } else if (body == "0B") {
        if (!unlocked_) {
            answer("1");
            return;
        }
        for (std::size_t i = 0; i < areas.size(); ++i) {
            // With selection_ 0x3800 the first two areas are erased, since their bits 0x3000 and
            // 0x0800 are all set, and the third is not, since 0x3800 lacks some bits of 0x3FFC.
            if ((selection_ & areas[i].bits) == areas[i].bits) {
                std::fill(flash_.begin() + (areas[i].start - FlashStart), flash_.begin() + (areas[i].end - FlashStart),
                    '\xFF');
                erased_[i] = true;
            }
        }
        answer("0", config_.eraseTime);
    } else {
        answer("1");
    }
}

void SimBootMonitor::onDataByte(char c)
{
    // A "." where a block header would begin ends the data; only ")" may follow, and any other
    // byte marks the transfer failed.
    if (header_.empty() && c == '.') {
        header_ = ".";
        return;
    }
    if (header_ == ".") {
        if (c == ')')
            endData();
        else
            failed_ = true;
        return;
    }
    // The header is ten hex digits, six of address and four of count: "0A00000010" means 16 bytes
    // at 0xA0000.
    if (header_.size() < 10) {
        header_.push_back(c);
        if (header_.size() == 10) {
            count_ = static_cast<std::size_t>(hexNumber(std::string_view(header_).substr(6)));
            if (hexNumber(header_) < 0)
                failed_ = true;
        }
        return;
    }
    // An ESC in the data must be followed by "[", which counts in the checksum through sent_ but
    // is not stored as data.
    if (data_.size() < count_ || escPending_) {
        sent_.push_back(c);
        if (escPending_) {
            escPending_ = false;
            failed_ = failed_ || c != '[';
            return;
        }
        data_.push_back(c);
        ++dataBytes_;
        escPending_ = c == ESC;
        return;
    }
    checksum_.push_back(c);
    if (checksum_.size() < 2)
        return;
    const long address = hexNumber(std::string_view(header_).substr(0, 6));
    if (checksum_ != blockChecksum(sent_))
        failed_ = true;
    // Once failed_ is set, no further byte is written, in this block or in any later block of the
    // transfer.
    for (std::size_t i = 0; i < data_.size() && !failed_; ++i) {
        const std::uint32_t at = static_cast<std::uint32_t>(address) + static_cast<std::uint32_t>(i);
        bool writable = false;
        for (std::size_t a = 0; a < areas.size(); ++a)
            writable = writable || (erased_[a] && at >= areas[a].start && at < areas[a].end);
        if (!writable)
            failed_ = true;
        else
            flash_[at - FlashStart] = data_[i];
    }
    header_.clear();
    sent_.clear();
    data_.clear();
    checksum_.clear();
}

void SimBootMonitor::endData()
{
    parse_ = Parse::Idle;
    header_.clear();
    answer(failed_ ? "1" : "0");
    if (done_)
        done_(!failed_);
}

} // namespace talvix::sim
