#pragma once
// The program-data frame of the M16C boot monitor, cut into the blocks it is sent in.
//
// The frame opens with "(0B" and closes with ".)"; in between, blocks follow one another: six hex
// digits start address, four hex digits data byte count, the data bytes (every ESC followed by an
// added "[", not counted), two hex digits MonitorCheckSum of the data as sent. A block collects
// the data of consecutive contiguous S2 records and is closed at the first record that is not
// contiguous or that finds more than 128 bytes collected (so 16-byte records make 144-byte
// blocks); an S0 record starts afresh, the S8 record closes the frame. Other lines are skipped.
//
// next() hands out one piece at a time, so the file is never queued whole: the first block
// carries the frame's opening, the last piece its closing. Pure: no I/O, no timing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvix {

class MonitorDownload {
public:
    // Data bytes after which a block is closed.
    static constexpr std::size_t BlockLimit = 128;

    explicit MonitorDownload(std::vector<std::string> lines);

    struct Piece {
        std::string bytes;
        bool last = false; // closes the frame: nothing follows
    };
    // The next piece to send; nothing when the frame is complete, or when a line's hexadecimal
    // text is invalid (then failed() is true and nothing further is sent).
    std::optional<Piece> next();

    bool failed() const { return failed_; }
    // Lines taken so far (StrListPnt) and in all.
    std::size_t linesUsed() const { return next_; }
    std::size_t lineCount() const { return lines_.size(); }

private:
    std::string takeBlock();

    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    bool headerSent_ = false;
    bool finished_ = false;
    bool failed_ = false;
    std::int64_t flashAdr_ = -1; // FlashAdr
    std::size_t flashBytes_ = 0; // FlashBytes
    std::string txData_; // TxData
};

} // namespace talvix
