/*
 * Implements the log file naming, the expiry rule and the writer thread. Callers append commands
 * under mutex_ and count them in queued_; run() swaps out the whole queue and handles it without
 * the lock. It gathers lines in one pending buffer, written once per batch or before a day check,
 * then adds the batch to handled_ for waitUntilWritten() to compare. stop() sets stopping_ and
 * joins; the thread first drains what is queued, then closes the file.
 */
#include "platform/LogWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "platform/DateTimeFormat.h"

namespace talvix {

namespace {

// The caller must keep from + count within s; IsExpiredLogFile checks the length first.
bool digitsAt(const std::string& s, std::size_t from, std::size_t count)
{
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Compares the last four characters without regard to case, so ".LOG" counts too.
bool endsWithLogExtension(const std::string& name)
{
    static const std::string ext = ".log";
    return name.size() >= ext.size()
           && std::equal(ext.begin(), ext.end(), name.end() - static_cast<std::ptrdiff_t>(ext.size()),
                         [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

} // namespace

std::string LogFileName(const LocalDateTime& day)
{
    return FormatDateTime("yyyy-mm-dd", day) + ".log";
}

bool IsExpiredLogFile(const std::string& fileName, const LocalDateTime& today, int validityDays)
{
    // 14 is the length of "yyyy-mm-dd.log"; longer names that begin with a date and end in ".log"
    // pass too.
    if (fileName.size() < 14 || !endsWithLogExtension(fileName))
        return false;
    if (!digitsAt(fileName, 0, 4) || fileName[4] != '-' || !digitsAt(fileName, 5, 2) || fileName[7] != '-'
        || !digitsAt(fileName, 8, 2))
        return false;
    const int year = std::stoi(fileName.substr(0, 4));
    const unsigned month = static_cast<unsigned>(std::stoi(fileName.substr(5, 2)));
    const unsigned day = static_cast<unsigned>(std::stoi(fileName.substr(8, 2)));
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
    // Rejects impossible dates such as month 13 or day 31 of a 30-day month, so such files are
    // kept.
    if (!date.ok())
        return false;
    const LocalDateTime fileDay{year, static_cast<int>(month), static_cast<int>(day)};
    // With validityDays 7, a file dated 8 days before today is expired and one dated 7 days before
    // is kept.
    return today.dayNumber() - fileDay.dayNumber() > validityDays;
}

LogWriter::LogWriter(std::string folder, int validityDays, LogLineFormat format, const LocalDateTime& today)
    : folder_(std::move(folder)), validityDays_(std::max(validityDays, 0)), format_(std::move(format))
{
    queue_.emplace_back(Begin{today});
    queued_ = 1;
    thread_ = std::thread([this] { run(); });
}

LogWriter::~LogWriter()
{
    stop();
}

void LogWriter::add(LogEntry entry)
{
    std::lock_guard lock(mutex_);
    // After stop() the entry is dropped and not counted, so waitUntilWritten() does not wait for
    // it.
    if (stopping_)
        return;
    queue_.emplace_back(std::move(entry));
    ++queued_;
    wake_.notify_one();
}

void LogWriter::checkDay(const LocalDateTime& now)
{
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    queue_.emplace_back(DayCheck{now});
    ++queued_;
    wake_.notify_one();
}

void LogWriter::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable())
        thread_.join();
}

void LogWriter::waitUntilWritten()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return handled_ == queued_; });
}

bool LogWriter::failed() const
{
    std::lock_guard lock(mutex_);
    return failed_;
}

void LogWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
            break; // stopping, and everything is written
        std::deque<Command> batch;
        // Taking the whole queue at once lets callers keep adding while this batch is written.
        batch.swap(queue_);
        lock.unlock();
        std::string pending;
        for (Command& command : batch)
            handle(command, pending);
        flush(pending);
        lock.lock();
        // The batch is counted only after its lines were written, so waitUntilWritten() returns
        // once they are in the file.
        handled_ += batch.size();
        idle_.notify_all();
    }
    lock.unlock();
    closeFile();
}

void LogWriter::handle(Command& command, std::string& pending)
{
    if (const auto* begin = std::get_if<Begin>(&command)) {
        openDay(begin->today);
        return;
    }
    // With fd_ negative, day checks return here too, so no later day's file is ever tried.
    if (fd_ < 0)
        return; // given up: lines are dropped
    if (const auto* entry = std::get_if<LogEntry>(&command)) {
        pending += format_(*entry);
        pending += "\r\n";
        return;
    }
    const LocalDateTime& now = std::get<DayCheck>(command).now;
    flush(pending); // what came before the check belongs to the current file
    if (!now.sameDate(fileDay_)) {
        closeFile();
        openDay(now);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && st.st_size >= reopenSize) {
        closeFile();
        openFile();
    }
}

void LogWriter::openDay(const LocalDateTime& day)
{
    fileDay_ = day;
    deleteExpired(day);
    openFile();
}

void LogWriter::openFile()
{
    // Adds a slash only when folder_ is non-empty and lacks one; an empty folder_ names the file
    // relative to the working directory.
    const std::string path = folder_ + (folder_.empty() || folder_.back() == '/' ? "" : "/") + LogFileName(fileDay_);
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        // failed_ is read by failed() on other threads, hence the lock.
        std::lock_guard lock(mutex_);
        failed_ = true;
    }
}

void LogWriter::flush(std::string& pending)
{
    std::size_t written = 0;
    while (fd_ >= 0 && written < pending.size()) {
        const ssize_t n = ::write(fd_, pending.data() + written, pending.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // a full disk loses these lines, not the program
        written += static_cast<std::size_t>(n);
    }
    // pending is cleared even when writing stopped early or no file is open, so unwritten lines
    // are dropped.
    pending.clear();
}

void LogWriter::closeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void LogWriter::deleteExpired(const LocalDateTime& today) const
{
    std::error_code error;
    // An error opening or advancing the directory ends the loop quietly; a missing folder deletes
    // nothing.
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_regular_file(ignored) && IsExpiredLogFile(it->path().filename().string(), today, validityDays_))
            std::filesystem::remove(it->path(), ignored);
    }
}

} // namespace talvix
