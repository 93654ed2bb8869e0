#pragma once
// The configurator's log: with "LogLevel" above 0, one file per day "yyyy-mm-dd.log" in the log
// folder, files older than the validity period deleted, written in the background. A line is the
// date, a blank, the time, a blank and the text, with every byte below 32 or above 127 written as
// "[hh]". The folder must exist: without it the log stays off for the run. An event-loop timer
// asks the writer every 60 seconds whether the day has changed.

#include <memory>
#include <string>

#include "platform/EventLoop.h"
#include "platform/LogWriter.h"
#include "usbconfig/KvUsbConfigSettings.h"

namespace talvix {

inline constexpr const char* CannotCreateLogFileText = "Cannot create log file!";

class KvUsbConfigLog {
public:
    static constexpr Millis DayCheckInterval { 60000 };

    explicit KvUsbConfigLog(EventLoop& loop);
    ~KvUsbConfigLog();
    KvUsbConfigLog(const KvUsbConfigLog&) = delete;
    KvUsbConfigLog& operator=(const KvUsbConfigLog&) = delete;

    // Starts the log as the settings say and writes "start prog". A missing folder leaves the
    // log off and returns "Cannot create log file!" for the caller to show; else empty.
    std::string start(const KvUsbConfigSettings& settings);
    bool active() const { return writer_ != nullptr; }
    void line(const std::string& text);
    // Returns when every line so far is on disk.
    void waitUntilWritten();

private:
    EventLoop& loop_;
    std::unique_ptr<LogWriter> writer_;
    std::unique_ptr<Timer> dayCheck_;
};

} // namespace talvix
