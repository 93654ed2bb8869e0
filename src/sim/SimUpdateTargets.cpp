/*
 * Builds station engines over one shared set of services. Both creators go through services(),
 * which builds the port back ends and the services record only on the first call, so every later
 * station gets a reference to the same objects.
 */
#include "sim/SimUpdateTargets.h"

#include <cctype>

namespace talvix::sim {
namespace {

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::vector<ProgramIdentity> programIdentities(std::string_view image)
{
    static constexpr std::string_view tag = "@(#)";
    constexpr std::size_t length = 10; // "SCAN1 1.24"
    std::vector<ProgramIdentity> found;
    // The search restarts one character past each tag, so tags next to each other are all tried. A
    // tag is skipped when the ten characters after it don't have the form "NNNNN d.dd", or when it
    // lies too near the end and substr returns fewer than ten.
    for (std::size_t at = image.find(tag); at != std::string_view::npos; at = image.find(tag, at + 1)) {
        const std::string_view text = image.substr(at + tag.size(), length);
        if (text.size() == length && text[5] == ' ' && isDigit(text[6]) && text[7] == '.' && isDigit(text[8])
            && isDigit(text[9]))
            found.push_back({ std::string(text.substr(0, 5)), std::string(text.substr(6)) });
    }
    return found;
}

std::string programName(std::string_view versionText)
{
    const std::size_t start = versionText.find_first_not_of(' ');
    // Takes the five characters after any leading blanks. An empty or all-blank text gives an
    // empty name, which never equals a five-character identity name.
    return start == std::string_view::npos ? std::string() : std::string(versionText.substr(start, 5));
}

bool takeNewVersions(SimTerminalConfig& config, std::string_view image)
{
    bool changed = false;
    // Below generation 40 the text keeps a leading blank. For example, SCAN1 1.24 becomes " SCAN1
    // 1.24" at generation 20 and "SCAN1 1.24" at generation 40.
    const std::string lead = config.generation < 40 ? " " : "";
    for (const ProgramIdentity& id : programIdentities(image)) {
        for (std::string* text : { &config.ap, &config.os }) {
            if (programName(*text) != id.name)
                continue;
            const std::string updated = lead + id.name + " " + id.version;
            // Only a real difference sets changed, so giving the same image twice reports false
            // the second time.
            changed = changed || *text != updated;
            *text = updated;
        }
    }
    return changed;
}

} // namespace talvix::sim
