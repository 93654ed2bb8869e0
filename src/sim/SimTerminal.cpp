/*
 * Plays a terminal against the station by routing each incoming byte to one of three places: a
 * running XModem transfer, the boot monitor once it is active, or the command reader, whose
 * finished commands are recorded and obeyed. Answers become Pending items in output_, each with a
 * due time no earlier than the one before it. One single-shot timer sends them in order through
 * the line-noise fault. Starting a send or a receive resets the other, so at most one transfer
 * object exists. A program taken whole, from an upload or from the monitor's done callback, goes
 * through programReceived.
 */
#include "sim/SimTerminal.h"

#include <algorithm>
#include <cctype>

#include "sim/SimAnswers.h"
#include "sim/SimRecords.h"
#include "sim/SimUpdateTargets.h"

namespace talvix::sim {

const std::string SimTerminal::errorLogName = "ERROR.LOG";

namespace {

// Byte n (counted from 1 over the terminal's whole output) is inverted or lost when n is a
// multiple of the fault's period.
std::string throughLineNoise(const std::string& bytes, const LineNoise& noise, std::uint64_t& sentCount)
{
    // With no fault set the bytes pass unchanged, but the count still advances so later periods
    // stay aligned with the whole output.
    if (noise.corruptEvery <= 0 && noise.dropEvery <= 0) {
        sentCount += bytes.size();
        return bytes;
    }
    std::string out;
    out.reserve(bytes.size());
    for (char byte : bytes) {
        // The count includes dropped bytes. With dropEvery 3, bytes 3, 6 and 9 are lost. If both
        // periods hit the same byte, the drop wins.
        ++sentCount;
        if (noise.dropEvery > 0 && sentCount % static_cast<std::uint64_t>(noise.dropEvery) == 0)
            continue;
        if (noise.corruptEvery > 0 && sentCount % static_cast<std::uint64_t>(noise.corruptEvery) == 0)
            byte = static_cast<char>(~byte);
        out.push_back(byte);
    }
    return out;
}

} // namespace

SimTerminal::SimTerminal(EventLoop& loop, SimTerminalConfig config)
    : loop_(loop)
    , config_(std::move(config))
    , monitor_(
          config_.monitor, [this](std::string bytes, Millis delay) { answer(std::move(bytes), delay); },
          [this](bool written) {
              // The monitor is built with config_.monitor by reference; config_ is declared before
              // monitor_, so it is initialised first. Only a completely written download counts as
              // a new program.
              if (written)
                  programReceived(monitor_.flash());
          })
    , outputTimer_(loop.createTimer([this] { sendDue(); }))
{
    // Single shot: sendDue re-arms the timer only while output is still queued.
    outputTimer_->setSingleShot(true);
}

SimTerminal::~SimTerminal() = default;

void SimTerminal::setSend(SendFn send)
{
    send_ = std::move(send);
}

void SimTerminal::lineLost()
{
    // Clearing send_ and the pending output means nothing queued for the old line reaches a new
    // one.
    send_ = {};
    onDrop_ = {};
    output_.clear();
    if (transferRunning()) {
        sender_.reset();
        receiver_.reset();
        // Cancelled is reported here only when a transfer was running, so an idle terminal reports
        // nothing.
        if (onTransferEnd_)
            onTransferEnd_(TransferResult::Cancelled);
    }
}

void SimTerminal::setOnCommand(CommandFn onCommand)
{
    onCommand_ = std::move(onCommand);
}

void SimTerminal::setData(std::string file)
{
    data_ = std::move(file);
    recordCount_ = countRecords(data_);
}

void SimTerminal::setOnTransferEnd(std::function<void(TransferResult)> onTransferEnd)
{
    onTransferEnd_ = std::move(onTransferEnd);
}

void SimTerminal::setOnProgramReceived(std::function<void(const std::string& image)> onProgram)
{
    onProgram_ = std::move(onProgram);
}

void SimTerminal::setOnDropConnection(std::function<void()> onDrop)
{
    onDrop_ = std::move(onDrop);
}

void SimTerminal::addRecords(int count)
{
    if (count <= 0)
        return;
    // Transmitted records are replaced rather than appended. The lock falls back to T2 if the
    // terminal inhibits transfers, else to T0.
    if (dataTransmitted(config_.lock)) {
        data_.clear();
        config_.lock = transferInhibited(config_.lock) ? LockFlag::T2 : LockFlag::T0;
    }
    data_ += generateRecordBlock(config_.recordFormat, config_.serialNumber, clock(), nextRecordNumber_, count);
    // Numbering continues across calls: with next 1 and count 5, the block holds records 1 to 5
    // and next becomes 6.
    nextRecordNumber_ += count;
    recordCount_ = countRecords(data_);
}

void SimTerminal::setFile(const std::string& name, std::string bytes)
{
    files_[name] = std::move(bytes);
}

LocalDateTime SimTerminal::clock() const
{
    return loop_.localNow().plus(Millis { clockOffsetMillis_ });
}

void SimTerminal::onBytes(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (transferRunning()) {
            // The arrival as a whole: the sender tells what came together with an answer.
            bytes.remove_prefix(sender_ ? sender_->onBytes(bytes) : receiver_->onBytes(bytes));
            continue;
        }
        if (monitor_.active()) {
            if (!config_.silent)
                monitor_.onBytes(bytes);
            return;
        }
        const char byte = bytes.front();
        bytes.remove_prefix(1);
        auto command = reader_.push(byte);
        if (!command)
            continue;
        commands_.push_back(*command);
        if (onCommand_)
            onCommand_(*command);
        // A silent terminal still records and reports each command but does not obey it.
        if (!config_.silent)
            obey(*command);
    }
}

void SimTerminal::obey(const std::string& command)
{
    // "V" and "S" are tested before the boot-program branch, so the boot program answers them too.
    // Any command other than "X" then stops there.
    if (command == "V") {
        answer(statusAnswer(config_), config_.answerDelay);
    } else if (command == "S") {
        answer(serialLine(config_.serialNumber, recordCount_, config_.lock), config_.answerDelay);
    } else if (config_.bootProgram) {
        // The boot program knows the status poll and the program upload only.
        if (command == "X")
            startUpload();
    } else if (command == "%%%RESET%%%" && config_.generation < 40) {
        // The operating system's text as its version frame gives it: without the leading blank.
        const std::size_t start = config_.os.find_first_not_of(' ');
        monitor_.restart(start == std::string::npos ? std::string() : config_.os.substr(start));
    } else if (command == "XP" && config_.generation >= 40) {
        startUpload();
    } else if (command == "T") {
        answer(clockLine(clock(), config_.generation), config_.answerDelay);
    } else if (command == "T0") {
        config_.lock = LockFlag::T0;
    } else if (command == "T1") {
        config_.lock = transferInhibited(config_.lock) ? LockFlag::T3 : LockFlag::T1;
    } else if (command == "CLRMEM") {
        setData({});
        // Nothing is left that could count as transmitted; an inhibit set on the terminal stays.
        config_.lock = transferInhibited(config_.lock) ? LockFlag::T2 : LockFlag::T0;
    } else if (command.starts_with("S/N:")) {
        if (auto serial = parseSerialNumber(std::string_view(command).substr(4)))
            config_.serialNumber = *serial;
    } else if (command.starts_with("SETTIM:")) {
        if (auto t = parseSetTime(std::string_view(command).substr(7)))
            clockOffsetMillis_ = t->toEpochMillis() - loop_.localNow().toEpochMillis();
    } else if (command == "CLRERR") {
        files_.erase(errorLogName);
    } else if (command == "UA") {
        // Marks the update accepted; programReceived clears the bit again.
        config_.generation |= 1;
    } else if (command == "BP") {
        config_.bootProgram = true;
    } else if (command == "XD") {
        // An inhibited lock passes no file, which the sender refuses.
        startTransfer(transferInhibited(config_.lock) ? std::nullopt : std::optional(data_));
    } else if (command.starts_with("XD:")) {
        startTransfer(namedFile(command.substr(3)));
    } else if (command == "XDMPERR") {
        // A missing error log is sent as an empty file rather than refused.
        startTransfer(namedFile(errorLogName).value_or(std::string()));
    } else if (command == "XDC") {
        startTransfer(configuration());
    } else if (command == "XLC") {
        startReceive([this](std::string file) { configuration_.received(file, config_.generation); });
    } else if (command == "X" || command == "XL") {
        // The command is captured so that receivedFiles tells "X" from "XL".
        startReceive([this, command](std::string file) { received_.push_back({ command, withoutXModemFill(file) }); });
    }
}

std::optional<std::string> SimTerminal::namedFile(const std::string& name) const
{
    const auto sameName = [&name](const std::string& other) {
        // The four-iterator std::equal also requires equal length, so "ERROR.LOG" matches
        // "error.log" but not "ERROR.LOG1".
        return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        });
    };
    for (const auto& [fileName, bytes] : files_)
        if (sameName(fileName))
            return bytes;
    // A real file named DIR.SYS was already returned above; only without it is a listing built.
    if (!sameName("DIR.SYS"))
        return std::nullopt;
    std::string listing;
    // The listing follows std::map order, byte-wise by name, with each name ending in CRLF.
    for (const auto& entry : files_)
        listing += entry.first + "\r\n";
    return listing;
}

void SimTerminal::startTransfer(std::optional<std::string> file)
{
    receiver_.reset();
    auto send = [this](std::string bytes) { answer(std::move(bytes), Millis { 0 }); };
    auto finished = [this](TransferResult result) {
        // The drop marker is queued behind all output already pending, so the connection drops
        // only after those bytes have left.
        if (result == TransferResult::Dropped)
            queue({ loop_.now(), {}, true });
        if (onTransferEnd_)
            onTransferEnd_(result);
    };
    sender_ = std::make_unique<XModemSender>(loop_, std::move(file), config_.transferFaults, send, finished);
}

void SimTerminal::startReceive(std::function<void(std::string file)> kept)
{
    sender_.reset();
    auto send = [this](std::string bytes) { answer(std::move(bytes), Millis { 0 }); };
    auto finished = [this, kept = std::move(kept)](TransferResult result, std::string file) {
        if (result == TransferResult::Completed)
            kept(std::move(file));
        if (onTransferEnd_)
            onTransferEnd_(result);
    };
    receiver_ = std::make_unique<XModemReceiver>(loop_, send, finished);
}

void SimTerminal::startUpload()
{
    startReceive([this](std::string image) {
        // The view passed on refers to the member, so it stays valid for the callback.
        lastUpload_ = std::move(image);
        programReceived(lastUpload_);
    });
}

void SimTerminal::programReceived(std::string_view image)
{
    // Versions are taken before onProgram_ is told, and the boot program and update acceptance end
    // with them.
    takeNewVersions(config_, image);
    config_.bootProgram = false;
    config_.generation &= ~1;
    monitor_.leave();
    if (onProgram_)
        onProgram_(std::string(image));
}

void SimTerminal::answer(std::string bytes, Millis delay)
{
    // A negative delay counts as zero.
    queue({ loop_.now() + std::max(delay, Millis { 0 }), std::move(bytes) });
}

void SimTerminal::queue(Pending item)
{
    // Nothing overtakes what was queued before, even when the delay was shortened meanwhile.
    if (!output_.empty())
        item.due = std::max(item.due, output_.back().due);
    output_.push_back(std::move(item));
    // The timer is armed only when the queue was empty; otherwise it is already waiting for the
    // front item.
    if (output_.size() == 1)
        armOutputTimer();
}

void SimTerminal::armOutputTimer()
{
    // On a real clock the due time may have passed already; a negative interval would never fire.
    outputTimer_->setInterval(std::max(output_.front().due - loop_.now(), Millis { 0 }));
    outputTimer_->start();
}

void SimTerminal::sendDue()
{
    // Sends everything that has fallen due in one go, in queue order.
    while (!output_.empty() && output_.front().due <= loop_.now()) {
        std::string bytes = std::move(output_.front().bytes);
        const bool drop = output_.front().drop;
        output_.pop_front();
        if (drop) {
            if (onDrop_)
                onDrop_();
            continue;
        }
        bytes = throughLineNoise(bytes, config_.noise, sentCount_);
        // Bytes all lost to noise, or with no line attached, are discarded.
        if (send_ && !bytes.empty())
            send_(bytes);
    }
    if (!output_.empty())
        armOutputTimer();
}

} // namespace talvix::sim
