/*
 * Turns log settings and line requests into queued lines. start() fixes the level and delimiter,
 * checks the folder, creates the background writer with a formatter that puts the time before each
 * line, and starts a timer that checks for a new day. AddMsg2Log is the only path to the writer;
 * MainWindowLine and StationLine only filter by level before calling it. The closing line is
 * written only by shutdown(), not by the destructor.
 */
#include "shell/TalvixLog.h"

#include <sys/stat.h>

#include "platform/DateTimeFormat.h"
#include "platform/LogText.h"

namespace talvix {

namespace {

bool isFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A code that would break the line (NUL, LF, CR) or is no byte gives the blank.
char delimiterFor(int code)
{
    if (code < 1 || code > 255 || code == '\n' || code == '\r')
        return ' ';
    // Codes 128 to 255 pass through unsigned char, so the byte keeps its value.
    return static_cast<char>(static_cast<unsigned char>(code));
}

// station, type, serial number, record count and text joined by the delimiter: the line after
// its time. A serial number under 6 characters becomes "000000", a record count under 5 "00000".
std::string logFields(int station, int typ, const std::string& snr, const std::string& rec, const std::string& s,
                      char delimiter)
{
    const std::string d(1, delimiter);
    // Example: station 2, typ 1, snr "12345678", rec "12", s "ok" and delimiter ';' give
    // "2;01;12345678;00000;ok".
    const std::string type = (typ < 10 ? "0" : "") + std::to_string(typ);
    return std::to_string(station) + d + type + d + (snr.size() < 6 ? "000000" : snr) + d
           + (rec.size() < 5 ? "00000" : rec) + d + s;
}

} // namespace

TalvixLog::TalvixLog(EventLoop& loop) : loop_(loop) {}

TalvixLog::~TalvixLog()
{
    // The timer goes first because its callback dereferences writer_.
    dayCheck_.reset();
    writer_.reset();
}

std::string TalvixLog::start(const LogSettings& settings)
{
    logLevel_ = settings.LogLevel;
    delimiter_ = delimiterFor(settings.LogDelimiter);
    // Returning here skips the folder check, so level 0 works without a log folder.
    if (logLevel_ <= 0)
        return {};
    if (!isFolder(settings.LogPath)) {
        logLevel_ = 0;
        return CannotCreateLogText;
    }
    writer_ = std::make_unique<LogWriter>(
        settings.LogPath, settings.LogFileValidityPeriod,
        [d = delimiter_](const LogEntry& entry) { return FormatDateTime("hh:nn:ss", entry.time) + d + entry.text; },
        loop_.localNow());
    // Created only after writer_ exists, because the callback uses writer_ without a check.
    dayCheck_ = loop_.createTimer([this] { writer_->checkDay(loop_.localNow()); });
    dayCheck_->setInterval(dayCheckInterval);
    dayCheck_->start();
    MainWindowLine("start Talvix");
    return {};
}

void TalvixLog::AddMsg2Log(int station, int typ, const std::string& snr, const std::string& rec, const std::string& s)
{
    // writer_ is null before start(), and it stays null when the level or a missing folder kept
    // start() from creating it.
    if (logLevel_ <= 0 || !writer_)
        return;
    writer_->add(LogEntry{loop_.localNow(), logFields(station, typ, snr, rec, s, delimiter_)});
}

void TalvixLog::MainWindowLine(const std::string& text)
{
    if (logLevel_ > 0 && logLevel_ <= 2)
        AddMsg2Log(0, 0, "", "", text);
}

void TalvixLog::StationLine(int StationsNr, int Level, const std::string& serialNumber, const std::string& records,
                            const std::string& Msg)
{
    if (logLevel_ > 0 && Level >= logLevel_)
        AddMsg2Log(StationsNr, 1, serialNumber, records, EscapeLogText(Msg));
}

void TalvixLog::shutdown()
{
    MainWindowLine("close Talvix");
    // The day timer stops before the writer, so no day check reaches a stopped writer.
    dayCheck_.reset();
    if (writer_)
        writer_->stop();
}

void TalvixLog::waitUntilWritten()
{
    if (writer_)
        writer_->waitUntilWritten();
}

} // namespace talvix
