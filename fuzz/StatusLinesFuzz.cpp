// The terminal's answers: random bytes from the line, cut into random pieces, reach a station
// (on the status page or the utilities page) through its port, as a terminal's would.
//
// Checked against a model written from the documented rules rather than from the code:
//   - the lines are the runs between CRs with every byte up to 0x14 left out; a run longer than
//     256 bytes is dropped whole, an empty one is nothing; the bytes after the last CR wait;
//   - each line fills the fields as the line format says (version texts from position 4, serial
//     number at 5-10, records at 16-20, lock flag at 22-23, device name; date and time on the
//     utilities page), each field at most 25 characters, and sets its answer bit only when its
//     value equals the one before; a lock flag that drops returns the station to Status.
// The parsers are also held to their formats on every line, whatever the station does with it.

#include <algorithm>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "station/StationRig.h"
#include "station/StatusParsers.h"

using namespace talvix;
using namespace talvix::fuzz;

namespace {

constexpr std::size_t fieldLength = 25;

// Delphi's Copy with 1-based positions.
std::string copy(const std::string& s, std::size_t pos, std::size_t count)
{
    return pos <= s.size() ? s.substr(pos - 1, count) : std::string();
}

bool isVersionText(const std::string& line)
{
    static const std::vector<std::string> kinds = { "AP", "OS", "DS", "BP", "LB" };
    return std::find(kinds.begin(), kinds.end(), line.substr(0, 2)) != kinds.end();
}

void checkSerialLine(const SerialNumberLine& s, const std::string& line)
{
    checkEqual(s.SNr, copy(line, 5, 6), "serial number of " + shown(line));
    checkEqual(s.Rec, copy(line, 16, 5), "records of " + shown(line));
    const std::string flag = copy(line, 22, 2);
    check(s.datenSperre == (flag == "T1" || flag == "T3") && s.transferSperre == (flag == "T2" || flag == "T3"),
        [&] { return "lock flags of " + shown(line); });
}

// The parsers on one line, held to the line formats.
void checkParsers(const std::string& line)
{
    const StatusLine status = parseStatusLine(line);
    if (line.empty() || line.size() > MaxParsedLineLength) {
        check(std::holds_alternative<std::monostate>(status), [&] { return "overlong line parsed: " + shown(line); });
    } else if (const auto* text = std::get_if<VersionTextLine>(&status)) {
        check(isVersionText(line), [&] { return "version text from " + shown(line); });
        checkEqual(text->value, copy(line, 4, fieldLength), "version text of " + shown(line));
    } else if (const auto* number = std::get_if<VersionNumberLine>(&status)) {
        check(line[0] == 'V' && number->number >= -9 && number->number <= 99,
            [&] { return "version number " + std::to_string(number->number) + " from " + shown(line); });
    } else if (const auto* serial = std::get_if<SerialNumberLine>(&status)) {
        check(line.starts_with('S') && line.size() > 1 && line[1] == '/', [&] { return "serial from " + shown(line); });
        checkSerialLine(*serial, line);
    } else if (const auto* name = std::get_if<DeviceNameLine>(&status)) {
        check(std::string("AODBLSV").find(line[0]) == std::string::npos,
            [&] { return "device name from " + shown(line); });
        checkEqual(name->name, line.substr(0, fieldLength), "device name of " + shown(line));
    } else {
        check(!isVersionText(line) && std::string("AODBLS").find(line[0]) != std::string::npos,
            [&] { return "line ignored: " + shown(line); });
    }

    const TimePageLine timePage = parseTimePageLine(line);
    if (const auto* serial = std::get_if<SerialNumberLine>(&timePage)) {
        check(line.starts_with("S/N") && line.size() <= MaxParsedLineLength,
            [&] { return "time page serial from " + shown(line); });
        checkSerialLine(*serial, line);
    } else if (const auto* dateTime = std::get_if<DateTimeLine>(&timePage)) {
        check(line.size() <= MaxParsedLineLength && line.find('.') == 5, [&] { return "date from " + shown(line); });
        checkEqual(dateTime->text, line.substr(0, fieldLength), "date/time text of " + shown(line));
        const TerminalDateTime split = splitTerminalDateTime(dateTime->text);
        check(split.date.size() <= 10 && split.time.size() <= 8, [&] { return "date/time split of " + shown(line); });
    }
    splitTerminalDateTime(line);
    numberOrZero(line);
}

// What the station must have made of the lines.
struct Expected {
    TMode mode;
    std::string AP, OS, DS, BP, LB, Art, SNr, Rec, TimeDate;
    int LowerVersion = DefaultLowerVersion;
    std::uint16_t RcvOK = 0;
    bool datenSperre = false;
    bool transferSperre = false;

    void take(std::string& field, const std::string& value, std::uint16_t bit)
    {
        if (field == value)
            RcvOK |= bit;
        field = value;
    }

    void serial(const std::string& line)
    {
        const std::string flag = copy(line, 22, 2);
        const bool d = flag == "T1" || flag == "T3";
        const bool t = flag == "T2" || flag == "T3";
        take(SNr, copy(line, 5, 6), answer::SerialNumber);
        Rec = copy(line, 16, 5);
        if ((datenSperre && !d) || (transferSperre && !t))
            mode = Status;
        datenSperre = d;
        transferSperre = t;
    }

    void line(const std::string& line)
    {
        if (line.size() > MaxParsedLineLength)
            return;
        if (mode == CmdPageMode) {
            const std::size_t colon = line.find(':');
            if (line.starts_with("S/N"))
                serial(line);
            else if (line.find('.') == 5 && (colon == 14 || colon == 16)) {
                TimeDate = line.substr(0, fieldLength);
                RcvOK |= answer::DateTime;
            }
            return;
        }
        const std::string value = copy(line, 4, fieldLength);
        const std::string kind = line.substr(0, 2);
        if (kind == "AP")
            take(AP, value, answer::AP);
        else if (kind == "OS")
            take(OS, value, answer::OS);
        else if (kind == "DS")
            take(DS, value, answer::DS);
        else if (kind == "BP")
            take(BP, value, answer::BP);
        else if (kind == "LB")
            take(LB, value, answer::LB);
        else if (std::string("AODBL").find(line[0]) != std::string::npos)
            return;
        else if (line[0] == 'S' && line.size() > 1 && line[1] == '/')
            serial(line);
        else if (line[0] == 'S')
            return;
        else if (line[0] == 'V')
            version(line);
        else
            take(Art, line.substr(0, fieldLength), answer::DeviceName);
    }

    void version(const std::string& line)
    {
        std::string digits = copy(line, 2, 2);
        while (!digits.empty() && digits.front() == ' ')
            digits.erase(0, 1);
        if (!digits.empty() && digits.front() == '+')
            digits.erase(0, 1);
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        const bool number = !digits.empty() && digits != "-"
            && std::all_of(digits.begin() + (digits.front() == '-' ? 1 : 0), digits.end(), digit);
        const int n = number ? std::stoi(digits) : DefaultLowerVersion;
        LowerVersion = n & ~1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    test::StationRig rig;
    rig.terminal.config().silent = true;
    rig.start(Status);
    rig.station.Timer1->setEnabled(false);
    TMDIChild& station = rig.station;
    if (input.ConsumeBool())
        station.SetMode(CmdPageMode);

    Expected expected { station.Mode, station.AP, station.OS, station.DS, station.BP, station.LB, station.Art,
        station.SNr, station.Rec, station.TimeDate, station.LowerVersion, station.RcvOK, station.Fg_DatenSperre,
        station.Fg_TransferSperre };
    std::string stream;
    while (input.remaining_bytes() > 0) {
        const std::string piece = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 300));
        stream += piece;
        rig.link.write(piece);
        if (input.ConsumeBool())
            rig.loop.advance(Millis(0));
        check(station.HelpBuf.size() <= MaxHelpBufLength, [] { return std::string("HelpBuf grew past its bound"); });
    }
    rig.loop.advance(Millis(0));

    std::string run;
    for (const char c : stream) {
        if (c == '\r') {
            checkParsers(run);
            if (!run.empty() && run.size() <= MaxHelpBufLength)
                expected.line(run);
            run.clear();
        } else if (static_cast<unsigned char>(c) > 0x14) {
            run += c;
        }
    }
    checkParsers(run);

    checkEqual(station.HelpBuf, run.size() <= MaxHelpBufLength ? run : "", "the line still waiting for its CR");
    checkEqual(station.AP, expected.AP, "AP");
    checkEqual(station.OS, expected.OS, "OS");
    checkEqual(station.DS, expected.DS, "DS");
    checkEqual(station.BP, expected.BP, "BP");
    checkEqual(station.LB, expected.LB, "LB");
    checkEqual(station.Art, expected.Art, "device name");
    checkEqual(station.SNr, expected.SNr, "serial number");
    checkEqual(station.Rec, expected.Rec, "records");
    checkEqual(station.TimeDate, expected.TimeDate, "date/time");
    check(station.LowerVersion == expected.LowerVersion && station.RcvOK == expected.RcvOK
            && station.Mode == expected.mode && station.Fg_DatenSperre == expected.datenSperre
            && station.Fg_TransferSperre == expected.transferSperre,
        [&] {
            return "station state: LowerVersion " + std::to_string(station.LowerVersion) + "/"
                + std::to_string(expected.LowerVersion) + " RcvOK " + std::to_string(station.RcvOK) + "/"
                + std::to_string(expected.RcvOK) + " mode " + std::to_string(station.Mode) + "/"
                + std::to_string(expected.mode);
        });
    return 0;
}
