// The processing of a file received from a terminal, whatever bytes it holds.
//
// Each input is one received file plus the station's settings for it, taken three ways:
//   1. read by LineReader with a small buffer (so that long lines and buffer seams happen), mixing
//      next() and takeRegularLines(): the lines and pieces must be those of the text rules;
//   2. given to each shared file function (CopyTlvFile, CheckMultiData, BlockCopy,
//      hasLinesOutsideBlocks, CopyXModemFile, AddFile): the results must be those of a model
//      written from the documented rules;
//   3. stored by a station (ReceiveDataSave, whole or block by block, with the naming patterns,
//      header file names and lock files the input picks): stored means no record line lost,
//      each record line of the file (not empty, no "%%STX" or "%%ETX") appended exactly once and
//      in order; not stored means the received file kept as it was; and nothing written
//      anywhere but the data folder, and no temporary or lock file left behind.

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "station/FileFunctions.h"
#include "station/ReceivedText.h"
#include "station/StationRig.h"

using namespace talvix;
using namespace talvix::fuzz;

namespace {

// Blocks open with the first mark and close with the second; both are found anywhere inside a
// line, so a line holding either counts as a header or a footer.
constexpr std::string_view headerMark = "%%STX";
constexpr std::string_view footerMark = "%%ETX";

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The text rules of ReceivedText.h, written out plainly.
struct Line {
    std::string text;
    bool crlf; // ended by CR LF
};

// Strips only the trailing run of Ctrl-Z bytes, so "AB\r\n\x1A\x1A" gives "AB\r\n", while a Ctrl-Z
// inside the text stays part of its line.
std::string textOf(std::string file)
{
    while (!file.empty() && file.back() == '\x1A')
        file.pop_back();
    return file;
}

// CR alone, LF alone and CR LF each end a line, and only CR LF sets crlf; "a\rb\r\nc" gives a
// (false), b (true), c (false), and an empty text gives no lines.
std::vector<Line> linesOf(std::string_view text)
{
    std::vector<Line> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // Looks one byte ahead so that a CR LF pair ends a single line; the LF is then skipped
            // by moving i past it.
            const bool crlf = i + 1 < text.size() && text[i + 1] == '\n';
            lines.push_back({ current, crlf });
            current.clear();
            i += crlf ? 1 : 0;
        } else if (text[i] == '\n') {
            lines.push_back({ current, false });
            current.clear();
        } else {
            current += text[i];
        }
    }
    // A text that ends with its line end gets no empty last line; only an unended remainder
    // becomes one.
    if (!text.empty() && text.back() != '\r' && text.back() != '\n')
        lines.push_back({ current, false });
    return lines;
}

// Every line gets the end, the last one included; no lines give an empty string.
std::string joined(const std::vector<std::string>& lines, std::string_view end)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + std::string(end);
    return out;
}

// Owns one read-only descriptor and closes it when destroyed; copying is deleted so that the
// descriptor is closed once.
struct OpenFile {
    explicit OpenFile(const std::string& path)
        : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    { }
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

// 1. LineReader against the rules, with a buffer of `capacity` bytes.
void checkLineReader(const std::string& path, const std::string& file, std::size_t capacity, FuzzedDataProvider& input)
{
    const std::string text = textOf(file);
    const std::vector<Line> lines = linesOf(text);
    OpenFile in(path);
    const auto length = textLength(in.fd);
    // If textLength gives no value, the comparison fails and the check aborts before *length is
    // used below.
    check(length == text.size(), [&] { return "textLength " + std::to_string(length.value_or(-1)); });
    LineReader reader(in.fd, *length, capacity);
    // Lines of at least this many characters come from next() in pieces; shorter ones come whole.
    const std::size_t maxLine = reader.maxLineLength();

    std::size_t next = 0;
    while (next < lines.size()) {
        // The input picks bulk or piecewise reading at each step, so the reader's position is
        // handed back and forth between both calls.
        if (input.ConsumeBool()) {
            const LineReader::Run run = reader.takeRegularLines();
            std::vector<std::string> taken;
            for (std::uint64_t i = 0; i < run.lines; ++i, ++next) {
                // A regular line is ended by CR LF, not empty, shorter than maxLine and not the
                // last line; a run of zero lines must come with empty text.
                check(next + 1 < lines.size() && lines[next].crlf && !lines[next].text.empty()
                        && lines[next].text.size() < maxLine,
                    [&] { return "takeRegularLines took line " + std::to_string(next + 1) + ", no regular line"; });
                taken.push_back(lines[next].text);
            }
            checkEqual(run.text, joined(taken, "\r\n"), "lines taken at once");
            continue;
        }
        const Line& line = lines[next];
        const bool lastLine = next + 1 == lines.size();
        LineReader::Chunk chunk;
        std::string pieces;
        do {
            check(reader.next(chunk), [&] { return "the text ended before line " + std::to_string(next + 1); });
            pieces += chunk.text;
            // A line is whole when shorter than maxLine; chunk.last may be set only on the piece
            // that ends the last line.
            const bool whole = line.text.size() < maxLine;
            check(chunk.whole == whole && chunk.text.size() <= maxLine && chunk.last == (lastLine && chunk.endsLine),
                [&] { return "piece flags of line " + std::to_string(next + 1) + " " + shown(line.text); });
            check(whole ? chunk.endsLine : pieces.size() <= line.text.size(),
                [&] { return "a whole line in pieces, or a piece past its line: " + shown(pieces); });
        } while (!chunk.endsLine);
        checkEqual(pieces, line.text, "line " + std::to_string(next + 1));
        ++next;
    }
    LineReader::Chunk after;
    // Once every line has been taken, next() must report the end of the text, and the reader must
    // not report a failure.
    check(!reader.next(after) && !reader.failed(), [&] { return "text after the last line: " + shown(after.text); });
}

// The cleaning of CopyTlvFile, from its documentation.
struct Cleaned {
    std::vector<std::string> lines;
    std::string name;
};

// A header on the first line loses what precedes the mark and is cut at the fourth "/" counted
// from the mark's "X": "xx%%STX/a/b/c/name" leaves "%%STX/a/b/c" and the name "name". With fewer
// slashes the name stays empty and the line is kept whole.
Cleaned cleaned(const std::vector<Line>& lines, bool STXFlag, bool ETXFlag)
{
    Cleaned result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i].text;
        if (i == 0 && contains(line, headerMark)) {
            line.erase(0, line.find(headerMark));
            int slashes = 0;
            for (std::size_t at = 4; at < line.size(); ++at) {
                if (line[at] == '/' && ++slashes == 4) {
                    result.name = line.substr(at + 1);
                    line.erase(at);
                    break;
                }
            }
            // Without STXFlag the header line is emptied, and the next step drops it like any
            // empty line.
            if (!STXFlag)
                line.clear();
        }
        // Empty lines are always dropped; a footer is dropped only on the last line and only
        // without ETXFlag.
        if (line.empty() || (i + 1 == lines.size() && !ETXFlag && contains(line, footerMark)))
            continue;
        result.lines.push_back(line);
    }
    return result;
}

// Block n (1 = from the first header) as BlockCopy documents it.
std::vector<std::string> block(const std::vector<Line>& lines, int n)
{
    std::vector<std::string> result;
    int number = 0;
    for (const Line& line : lines) {
        // Each header line starts the next block number, and block 0 is what precedes the first
        // header; for "a", "%%STX", "b", "%%ETX", "c", block 0 is {a}, block 1 is the three middle
        // lines, block 2 is empty.
        number += contains(line.text, headerMark) ? 1 : 0;
        if (number != n)
            continue;
        result.push_back(line.text);
        if (contains(line.text, footerMark))
            break;
    }
    return result;
}

bool outsideBlocks(const std::vector<Line>& lines)
{
    bool inBlock = false;
    for (const Line& line : lines) {
        // A line holding both marks opens and then closes, so the line after it is outside again;
        // the footer line itself counts as inside.
        inBlock = inBlock || contains(line.text, headerMark);
        if (!inBlock && !line.text.empty())
            return true;
        if (contains(line.text, footerMark))
            inBlock = false;
    }
    return false;
}

// 2. The shared file functions against their models.
void checkFileFunctions(const std::string& folder, const std::string& file, bool STXFlag, bool ETXFlag,
    TLineSeparator separator, const std::string& earlier)
{
    const std::vector<Line> lines = linesOf(textOf(file));
    const std::string received = folder + "/$RCV.tmp";
    test::WriteFile(received, file);

    const int headers = CheckMultiData(received);
    const auto counted
        = std::count_if(lines.begin(), lines.end(), [](const Line& l) { return contains(l.text, headerMark); });
    check(headers == counted,
        [&] { return "CheckMultiData " + std::to_string(headers) + ", headers " + std::to_string(counted); });
    check(hasLinesOutsideBlocks(received) == outsideBlocks(lines), [] { return std::string("hasLinesOutsideBlocks"); });
    // Runs from 0 to one past the last header, so the part before any header and a block that does
    // not exist are checked too; both may be empty.
    for (int n = 0; n <= headers + 1; ++n) {
        check(BlockCopy(received, folder + "/block", n),
            [&] { return "BlockCopy failed for block " + std::to_string(n); });
        checkEqual(test::ReadFile(folder + "/block"), joined(block(lines, n), "\r\n"), "block " + std::to_string(n));
    }

    const std::string summ = folder + "/summ.txt";
    test::WriteFile(summ, earlier);
    check(AddFile(summ, received), [] { return std::string("AddFile failed"); });
    // AddFile appends the text without its trailing Ctrl-Z bytes to what the summary file already
    // held.
    checkEqual(test::ReadFile(summ), earlier + textOf(file), "AddFile");

    std::vector<std::string> all;
    for (const Line& line : lines)
        all.push_back(line.text);
    const std::string xmodem = folder + "/$XM.tmp";
    test::WriteFile(xmodem, file);
    check(CopyXModemFile(xmodem), [] { return std::string("CopyXModemFile failed"); });
    // CopyXModemFile keeps every line, empty ones included, and ends each with CR LF whatever
    // ended it before.
    checkEqual(test::ReadFile(xmodem), joined(all, "\r\n"), "CopyXModemFile");

    const Cleaned expected = cleaned(lines, STXFlag, ETXFlag);
    // Preset to a non-empty value, so the check below fails unless CopyTlvFile sets the name
    // itself, to empty when no header supplies one.
    std::string name = "left over";
    const int written = CopyTlvFile(received, STXFlag, ETXFlag, separator, name);
    check(written == static_cast<int>(expected.lines.size()), [&] {
        return "CopyTlvFile wrote " + std::to_string(written) + " lines of " + std::to_string(expected.lines.size());
    });
    checkEqual(name, expected.name, "header file name");
    // The cleaned lines are written back over the received file, each ended by the separator the
    // input chose.
    checkEqual(test::ReadFile(received), joined(expected.lines, lineEndBytes(separator)), "CopyTlvFile");
}

// The lines of a target file, split at the one line end its station writes.
std::vector<std::string> split(const std::string& content, std::string_view end)
{
    // Every line of a target must end with the station's line end; any bytes after the last end
    // fail the check at the end, and empty content gives no lines.
    std::vector<std::string> result;
    std::size_t start = 0;
    for (std::size_t at = content.find(end); at != std::string::npos; at = content.find(end, start)) {
        result.push_back(content.substr(start, at - start));
        start = at + end.size();
    }
    check(start == content.size(), [&] { return "a target ends without its line end: " + shown(content); });
    return result;
}

bool isRecord(const std::string& line)
{
    return !line.empty() && !contains(line, headerMark) && !contains(line, footerMark);
}

// 3. A station storing the file, with these of its settings.
struct Storing {
    // Passed to the rig's host as its ctrlFiles setting.
    bool ctrlFiles;
    const char* pattern;
    int ZielDateiGroup;
    bool STXCheck, ETXCheck, STXFullFilename, Fg_ReceiveDataSplit;
    TLineSeparator LineSeparator;
};

Storing storingSettings(FuzzedDataProvider& input)
{
    // One pattern names a subfolder, so a target below a folder of its own inside the data folder
    // is covered as well.
    static const char* const patterns[]
        = { "Talvix.txt", "D##.txt", "%F", "R_%F.dat", "%N-%S-%D%T.txt", "#.txt", "sub/%F" };
    // A braced list evaluates its elements from left to right, so the same input always gives the
    // same settings.
    return { input.ConsumeBool(), input.PickValueInArray(patterns), input.ConsumeIntegralInRange(0, 1),
        input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool(),
        static_cast<TLineSeparator>(input.ConsumeIntegralInRange(0, 2)) };
}

void checkStoring(const std::string& scratch, const std::string& file, const Storing& settings)
{
    const std::string data = scratch + "/data";
    const std::string temp = scratch + "/tmp";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(temp);

    test::StationRig rig;
    rig.host.logLevel = 1;
    rig.host.ctrlFiles = settings.ctrlFiles;
    StationSettings& s = rig.station.Settings;
    s.EditDataPath = data;
    s.EditDataFileName = settings.pattern;
    s.ZielDateiGroup = settings.ZielDateiGroup;
    s.STXCheck = settings.STXCheck;
    s.ETXCheck = settings.ETXCheck;
    s.STXFullFilename = settings.STXFullFilename;
    s.Fg_ReceiveDataSplit = settings.Fg_ReceiveDataSplit;
    s.LineSeparator = settings.LineSeparator;
    rig.station.CreatePathAndFileName();
    // Taken after the station has prepared its paths, so only what ReceiveDataSave writes can make
    // the later comparison fail.
    const std::vector<std::string> programFolder = filesBelow(rig.folder.path());

    const std::string received = temp + "/$RCV.tmp";
    test::WriteFile(received, file);
    // The station's temporary files go to TEMP; the rig made its own folders before.
    ::setenv("TEMP", temp.c_str(), 1);
    const bool stored = rig.station.ReceiveDataSave(received);
    ::unsetenv("TEMP");

    // What was appended, in order: each store logs its target and how many lines it wrote.
    const std::string_view end = lineEndBytes(s.LineSeparator);
    std::map<std::string, std::vector<std::string>> targets;
    std::map<std::string, std::size_t> read;
    std::vector<std::string> appended;
    for (const test::LogLine& log : rig.host.log) {
        // Both prefixes are 13 characters long, and the count follows the last " /": "append file:
        // T /3" gives the target T and 3 lines.
        const bool created = log.msg.starts_with("create file: ");
        if (!created && !log.msg.starts_with("append file: "))
            continue;
        const std::size_t count = log.msg.rfind(" /");
        const std::string target = log.msg.substr(13, count - 13);
        check(target.starts_with(data + "/"), [&] { return "stored outside the data folder: " + target; });
        // The first log line of a target must say it was created, and every later one that it was
        // appended to.
        check(created == !targets.count(target), [&] { return "created/appended mixed up for " + target; });
        // Each target is read once, after the store has finished, and read[target] walks through
        // its lines as the logs account for them.
        if (!targets.count(target))
            targets[target] = split(test::ReadFile(target), end);
        std::size_t& at = read[target];
        for (std::size_t n = std::stoul(log.msg.substr(count + 2)); n > 0; --n, ++at) {
            check(at < targets[target].size(), [&] { return "fewer lines in " + target + " than logged"; });
            appended.push_back(targets[target][at]);
        }
    }
    // Lines no log line accounts for mean the target grew by more than was logged.
    for (const auto& target : targets)
        check(read[target.first] == target.second.size(),
            [&] { return "more lines in " + target.first + " than logged"; });

    // Records must appear in the file's order, with only non-record lines between them; with
    // records A, B, the appended lines A, A, B fail at the second A.
    if (stored) {
        check(!std::filesystem::exists(received), [] { return std::string("stored, but the received file kept"); });
        std::size_t at = 0;
        for (const Line& line : linesOf(textOf(file))) {
            if (!isRecord(line.text))
                continue;
            while (at < appended.size() && appended[at] != line.text)
                check(!isRecord(appended[at++]),
                    [&] { return "record stored out of order or twice: " + shown(appended[at - 1]); });
            check(at < appended.size(), [&] { return "record line lost: " + shown(line.text); });
            ++at;
        }
        for (; at < appended.size(); ++at)
            check(!isRecord(appended[at]), [&] { return "record stored twice: " + shown(appended[at]); });
    } else {
        // When nothing was stored, the received file must still hold exactly the bytes it was
        // given.
        check(std::filesystem::exists(received) && test::ReadFile(received) == file,
            [] { return std::string("not stored, and the received file is not kept as it was"); });
    }

    // Allowed are names starting with "data", the tmp folder itself, and the received file when
    // nothing was stored; any other temporary or lock file left behind fails.
    std::vector<std::string> outside;
    for (const std::string& entry : filesBelow(scratch))
        if (!entry.starts_with("data") && entry != "tmp" && !(entry == "tmp/$RCV.tmp" && !stored))
            outside.push_back(entry);
    check(outside.empty(), [&] { return "written outside the data folder or left behind: " + outside.front(); });
    check(
        filesBelow(rig.folder.path()) == programFolder, [] { return std::string("written into the program folder"); });
    // Narrows the "data" prefix allowed above: a sibling such as "data2" or "data.txt" fails here.
    for (const std::string& entry : filesBelow(scratch))
        check(!entry.starts_with("data") || entry.starts_with("data/") || entry == "data",
            [&] { return "written beside the data folder: " + entry; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider input(bytes, size);
    const std::string& scratch = freshScratch();
    // A small buffer makes long lines and buffer seams occur within a few kilobytes of text.
    const auto capacity = input.ConsumeIntegralInRange<std::size_t>(8, 300);
    const bool STXFlag = input.ConsumeBool();
    const bool ETXFlag = input.ConsumeBool();
    const auto separator = static_cast<TLineSeparator>(input.ConsumeIntegralInRange(0, 2));
    const Storing storing = storingSettings(input);
    // Content the summary file holds before AddFile appends to it.
    const std::string earlier = input.ConsumeRandomLengthString(64);
    const std::string file = input.ConsumeRandomLengthString(16384);

    const std::string functions = scratch + "/functions";
    std::filesystem::create_directories(functions);
    test::WriteFile(functions + "/read.txt", file);
    checkLineReader(functions + "/read.txt", file, capacity, input);
    checkFileFunctions(functions, file, STXFlag, ETXFlag, separator, earlier);
    // Removed before storing, or the listing of the scratch folder would count these files as
    // written outside the data folder.
    std::filesystem::remove_all(functions);
    checkStoring(scratch, file, storing);
    return 0;
}
