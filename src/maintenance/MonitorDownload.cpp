/*
 * Turns the checked program lines into the monitor's frame one piece at a time. next() walks the
 * lines with a cursor and gathers the data of contiguous S2 records in txData_, while flashAdr_
 * and flashBytes_ record where that run starts and how many unstuffed bytes it holds. takeBlock()
 * turns the run into a block and empties it. The first block carries the frame opening, and the S8
 * record produces the closing piece.
 */
#include "maintenance/MonitorDownload.h"

#include "maintenance/SRecordFile.h"

namespace talvix {

MonitorDownload::MonitorDownload(std::vector<std::string> lines)
    : lines_(std::move(lines))
{ }

std::string MonitorDownload::takeBlock()
{
    // The checksum covers the bytes as sent, after stuffing, but the count field uses flashBytes_,
    // the data length before stuffing.
    const std::string sent = EscStuffed(txData_);
    std::string block = headerSent_ ? std::string() : std::string("(0B");
    headerSent_ = true;
    block += HexDigits(static_cast<std::uint32_t>(flashAdr_), 6) + HexDigits(static_cast<std::uint32_t>(flashBytes_), 4)
        + sent + MonitorCheckSum(sent);
    txData_.clear();
    return block;
}

std::optional<MonitorDownload::Piece> MonitorDownload::next()
{
    while (!finished_ && next_ < lines_.size()) {
        const std::string& line = lines_[next_++];
        if (line.starts_with("S2") && line.size() >= 10) {
            const auto count = HexToBinary(std::string_view(line).substr(2, 2));
            const auto address = HexToBinary(std::string_view(line).substr(4, 6));
            if (!count || !address || static_cast<unsigned char>((*count)[0]) < 4) {
                failed_ = finished_ = true;
                return std::nullopt;
            }
            const std::size_t n = static_cast<unsigned char>((*count)[0]) - 4u;
            const std::int64_t start = static_cast<unsigned char>((*address)[0]) << 16
                | static_cast<unsigned char>((*address)[1]) << 8 | static_cast<unsigned char>((*address)[2]);
            const auto data = HexToBinary(std::string_view(line).substr(10, std::min(n * 2, line.size() - 10)));
            if (!data || data->size() != n) {
                failed_ = finished_ = true;
                return std::nullopt;
            }
            std::optional<Piece> closed;
            // The -1 start address never equals a record's address, so the first S2 record always
            // opens a block. With 16-byte records from 0xA0000, nine records collect 144 bytes,
            // and the tenth sees 144 > 128 and closes that block.
            if (flashAdr_ + static_cast<std::int64_t>(flashBytes_) != start || flashBytes_ > BlockLimit) {
                if (!txData_.empty())
                    closed = Piece { takeBlock(), false };
                flashBytes_ = 0;
                flashAdr_ = start;
            }
            txData_ += *data;
            flashBytes_ += n;
            // The closed block is returned only after this record's data was added to the new run,
            // so the record begins the next block and is not lost.
            if (closed)
                return closed;
        } else if (line.starts_with("S0")) {
            // Resets the run's position, so the next S2 record starts a block at its own address.
            flashAdr_ = -1;
            flashBytes_ = 0;
        } else if (line.starts_with("S8")) {
            finished_ = true;
            std::string last = txData_.empty() ? std::string() : takeBlock();
            // Any data still collected leaves together with the ".)" in one piece, and that piece
            // is marked last.
            return Piece { last + ".)", true };
        }
    }
    // Reached when the lines run out or the frame is finished; failed_ is not set here.
    return std::nullopt;
}

} // namespace talvix
