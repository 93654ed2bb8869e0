/*
 * Builds the simulated terminals that every front end asks for and keeps them for the life of the
 * tool. create() copies the shared settings into a new terminal, gives it the next serial number
 * and its starting data, and hooks its callbacks to print lines that carry its prefix. Each
 * terminal is owned by an entry together with that prefix, and prefix() and addRecords() walk the
 * same list. The list only grows, and each terminal sits on the heap, so the reference create()
 * returns stays valid while the set lives.
 */
#include "TerminalSet.h"

#include <cstdio>
#include <fstream>

#include "sim/SimAnswers.h"

namespace talvix::termsim {

namespace {

// Commands carry control bytes (the reset sequence, CAN); show those as \xNN.
std::string printable(const std::string& bytes)
{
    // A byte is copied only if it is printable ASCII. Anything else becomes a four-character
    // escape, for example CAN (0x18) becomes \x18. The backslash is escaped as well (\x5C), so a
    // literal backslash in a command can't be read as the start of an escape.
    std::string out;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out.push_back(c);
        } else {
            // "\xNN" plus its terminator needs 5 bytes, so 8 always holds it.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    return out;
}

} // namespace

void printLine(const std::string& line)
{
    // The line is flushed at once, so a reader on a pipe sees each line as soon as it happens.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

TerminalSet::TerminalSet(EventLoop& loop, TerminalSettings settings, std::string recordsFileContents)
    : loop_(loop)
    , settings_(std::move(settings))
    , recordsFileContents_(std::move(recordsFileContents))
{ }

sim::SimTerminal& TerminalSet::create(const std::string& label)
{
    sim::SimTerminalConfig config = settings_.config;
    // The offset is the number of terminals made so far, and the sum wraps at six digits. For
    // example, base 999999 and the third terminal give 1000001 % 1000000 = 1, so "1" is passed to
    // sixDigitSerial.
    config.serialNumber
        = sim::sixDigitSerial(std::to_string((settings_.serialBase + static_cast<long>(entries_.size())) % 1000000));
    auto terminal = std::make_unique<sim::SimTerminal>(loop_, config);
    // A records file, when set, replaces the generated records entirely.
    if (!settings_.recordsFile.empty())
        terminal->setData(recordsFileContents_);
    else
        terminal->addRecords(settings_.records);
    if (!settings_.configuration.empty())
        terminal->setConfiguration(settings_.configuration);

    // The number in the prefix counts from 1, while the serial offset counts from 0: the first
    // terminal with base 123456 is "[tcp 10001 #1 S/N 123456]".
    const std::string prefix
        = "[" + label + " #" + std::to_string(entries_.size() + 1) + " S/N " + config.serialNumber + "]";
    // Quiet mode drops only the per-command lines; transfer and program lines below still print.
    if (!settings_.quiet)
        terminal->setOnCommand([prefix](const std::string& command) { printLine(prefix + " " + printable(command)); });
    terminal->setOnTransferEnd(
        [prefix](sim::TransferResult result) { printLine(prefix + " transfer " + sim::toString(result)); });
    // A raw pointer is taken before the unique_ptr is moved into entries_. The terminal object
    // itself never moves, so the callback can still reach it.
    sim::SimTerminal* self = terminal.get();
    terminal->setOnProgramReceived([this, prefix, self](const std::string& image) {
        printLine(prefix + " program received: " + std::to_string(image.size()) + " bytes, AP \"" + self->config().ap
            + "\", OS \"" + self->config().os + "\"");
        if (settings_.keepPrograms.empty())
            return;
        // programsKept_ counts across every terminal of the set, so each file gets a number of its
        // own even if two terminals share a serial number.
        const std::string path = settings_.keepPrograms + "/program-" + self->config().serialNumber + "-"
            + std::to_string(++programsKept_) + ".bin";
        std::ofstream(path, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
        printLine(prefix + " program written to " + path);
    });
    entries_.push_back({ std::move(terminal), prefix });
    return *entries_.back().terminal;
}

std::string TerminalSet::prefix(const sim::SimTerminal& terminal) const
{
    // This is a linear search. A terminal not made by this set gets an empty prefix.
    for (const auto& entry : entries_)
        if (entry.terminal.get() == &terminal)
            return entry.prefix;
    return {};
}

void TerminalSet::addRecords(int count)
{
    for (auto& entry : entries_) {
        // The line reports the count after adding, as recordCount() returns it.
        entry.terminal->addRecords(count);
        printLine(entry.prefix + " " + std::to_string(count) + " new records, "
            + std::to_string(entry.terminal->recordCount()) + " in memory");
    }
}

} // namespace talvix::termsim
