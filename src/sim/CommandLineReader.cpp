/*
 * Feeds one byte at a time into pending_ and returns a command when a CR or the reset sequence
 * completes one; overflowed_ keeps a too-long line discarded until its CR arrives.
 */
#include "sim/CommandLineReader.h"

namespace talvix::sim {

// The explicit length keeps the embedded NUL bytes; without it the string would end at the first
// one.
const std::string CommandLineReader::resetSequence { "\xFF\xF0\x00\x00\x4F\xF4\x72", 7 };

std::optional<std::string> CommandLineReader::push(char byte)
{
    constexpr char dc1 = 0x11;
    constexpr char dc3 = 0x13;
    constexpr char bs = 0x08;
    constexpr char lf = 0x0A;
    if (byte == dc1 || byte == dc3 || byte == lf)
        return std::nullopt;
    if (byte == bs) {
        if (!pending_.empty())
            pending_.pop_back();
        return std::nullopt;
    }
    // For the bytes A, B, BS, C, CR the returned command is "AC".
    if (byte == '\r') {
        std::string command;
        command.swap(pending_);
        const bool dropped = overflowed_;
        overflowed_ = false;
        if (dropped || command.empty())
            return std::nullopt;
        return command;
    }
    if (overflowed_)
        return std::nullopt;
    pending_.push_back(byte);
    // Checked before the length limit and anywhere in the line, so the bytes before the sequence
    // are discarded with it.
    if (pending_.ends_with(resetSequence)) {
        pending_.clear();
        return resetSequence;
    }
    if (pending_.size() > maxLength) {
        pending_.clear();
        overflowed_ = true;
    }
    return std::nullopt;
}

} // namespace talvix::sim
