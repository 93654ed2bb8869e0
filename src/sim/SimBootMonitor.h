#pragma once
// The M16C boot monitor of a simulated terminal: what answers the station's boot loader.
//
// The terminal's program restarts into it on "%%%RESET%%%": after restartTime it sends its prompt
// frame "(>)" (at 38400 baud, which the simulation does not model) and then answers the frames of
// the station one by one: "(80)" opens the dialogue, "(84)" and "(85)" give the monitor's and the
// operating system's versions, "(82" + word + ")" selects flash blocks, "(81" + key + ")" unlocks
// the flash with the right key only ("(2)", else "(1)"), "(83)" reports the security state,
// "(0B)" erases the selected blocks (after eraseTime) and "(0B" + blocks + ".)" programs them:
// each block's checksum is checked and its data (ESC "[" taken back to ESC) written; data outside
// an erased block or a bad checksum fails the whole download ("(1)"). After a good download it
// answers "(0)" and the terminal runs its new program: the flash holds exactly the bytes sent.
//
// Flash areas: 0xA0000-0xBFFFF (selection bits 0x3000), 0xC0000-0xCFFFF (0x0800) and
// 0xD0000-0xFFFFF (0x3FFC); an erase takes every area all of whose bits are selected.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EventLoop.h"

namespace talvix::sim {

struct BootMonitorConfig {
    std::string securityKey = "4711";
    std::string version = "M16C-MON 2.09";
    Millis restartTime { 200 };
    Millis eraseTime { 500 };
    // Fault: after this many bytes of program data the monitor falls silent (-1: never).
    long silentAfterDataBytes = -1;
};

class SimBootMonitor {
public:
    static constexpr std::uint32_t FlashStart = 0xA0000;
    static constexpr std::uint32_t FlashEnd = 0x100000;

    using SendFn = std::function<void(std::string bytes, Millis delay)>;
    // A download ended; true when it was written completely.
    using DoneFn = std::function<void(bool written)>;

    SimBootMonitor(BootMonitorConfig& config, SendFn send, DoneFn done);

    // The terminal restarts into the monitor: the prompt follows after restartTime.
    void restart(const std::string& osVersion);
    bool active() const { return active_; }
    // The program leaves the monitor (after a download).
    void leave() { active_ = false; }
    void onBytes(std::string_view bytes);

    // The whole flash from FlashStart; 0xFF where nothing was written.
    const std::string& flash() const { return flash_; }
    std::string flashBytes(std::uint32_t address, std::size_t length) const;
    // Frames received, for tests ("(80)", "(0B)", "(0B...)" as "(0B data)").
    const std::vector<std::string>& frames() const { return frames_; }
    bool unlocked() const { return unlocked_; }

private:
    enum class Parse { Idle, Frame, Data };
    void onFrame(const std::string& frame);
    void onDataByte(char c);
    void endData();
    void answer(const std::string& text, Millis delay = Millis { 0 });

    BootMonitorConfig& config_;
    SendFn send_;
    DoneFn done_;
    bool active_ = false;
    bool unlocked_ = false;
    std::uint16_t selection_ = 0;
    std::string osVersion_;
    std::string flash_;
    std::vector<bool> erased_; // per area
    std::vector<std::string> frames_;

    Parse parse_ = Parse::Idle;
    std::string frame_;
    // The data frame: header digits, then data bytes, then checksum digits, block after block.
    std::string header_;
    std::string sent_; // data bytes of the block as sent (ESC "[" kept), for its checksum
    std::string data_;
    std::size_t count_ = 0;
    bool escPending_ = false;
    std::string checksum_;
    bool failed_ = false;
    long dataBytes_ = 0;
};

} // namespace talvix::sim
