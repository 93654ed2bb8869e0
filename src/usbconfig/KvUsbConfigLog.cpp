/*
 * Owns the configurator's optional log. start() creates the background writer only when the
 * settings enable logging and the folder exists, then a repeating event-loop timer lets the writer
 * notice a new day. line() and waitUntilWritten() do nothing while the log is off.
 */
#include "usbconfig/KvUsbConfigLog.h"

#include <filesystem>

#include "platform/DateTimeFormat.h"
#include "platform/LogText.h"

namespace talvix {

KvUsbConfigLog::KvUsbConfigLog(EventLoop& loop)
    : loop_(loop)
{ }

KvUsbConfigLog::~KvUsbConfigLog()
{
    // The timer goes first because its callback dereferences writer_; the reverse order would
    // leave a moment where it could fire on a destroyed writer.
    dayCheck_.reset();
    writer_.reset();
}

std::string KvUsbConfigLog::start(const KvUsbConfigSettings& settings)
{
    // A level of 0 or below keeps the log off without any message.
    if (settings.LogLevel <= 0)
        return {};
    std::error_code error;
    // The error_code overload makes an unreadable path count as missing instead of throwing.
    if (!std::filesystem::is_directory(settings.LogPath, error))
        return CannotCreateLogFileText;
    writer_ = std::make_unique<LogWriter>(
        settings.LogPath, settings.LogFileValidityPeriod,
        [](const LogEntry& entry) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", entry.time) + " " + entry.text; },
        loop_.localNow());
    dayCheck_ = loop_.createTimer([this] { writer_->checkDay(loop_.localNow()); });
    dayCheck_->setInterval(DayCheckInterval);
    dayCheck_->start();
    line("start prog");
    return {};
}

void KvUsbConfigLog::line(const std::string& text)
{
    // Lines given while the log is off are dropped, not buffered. Escaping happens here, so
    // callers pass raw device text.
    if (writer_)
        writer_->add(LogEntry { loop_.localNow(), EscapeLogText(text) });
}

void KvUsbConfigLog::waitUntilWritten()
{
    if (writer_)
        writer_->waitUntilWritten();
}

} // namespace talvix
