// The INI reader and writer against whatever bytes a settings file may hold.
//
// The input is a file, then one change to it (a key written, or a section erased). Reading is
// checked against a small model of the private-profile rules: every key of every section listed
// and read as the model finds it (first section and first key win, without regard to case,
// trimmed, cut at 2047 characters). Writing is checked by its promises: the key reads back as
// written (flattened, trimmed, cut, and in a Windows-1252 file as that code page can hold it),
// every other key reads as before, and every other line keeps its bytes.
//
// Callers write keys that are identifiers and trimmed section names; the generated ones are
// such. Keys taken from the file are used as they are.

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/ProfileFile.h"
#include "platform/Windows1252.h"

using namespace talvix;
using namespace talvix::fuzz;

namespace {

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string firstChars(const std::string& s, std::size_t count)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == count)
            return s.substr(0, i);
    return s;
}

bool windows1252File(std::string_view bytes)
{
    if (bytes.starts_with(utf8Bom))
        bytes.remove_prefix(utf8Bom.size());
    return !IsValidUtf8(bytes);
}

// The file as the private-profile rules read it: sections in order (first spelling), and for
// each the keys of its first occurrence in order with the value of their first occurrence.
struct Model {
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    std::vector<Section> sections;

    explicit Model(std::string_view bytes)
    {
        const bool cp1252 = windows1252File(bytes);
        if (bytes.starts_with(utf8Bom))
            bytes.remove_prefix(utf8Bom.size());
        const std::string text = cp1252 ? Windows1252ToUtf8(bytes) : std::string(bytes);
        Section* current = nullptr;
        bool firstOccurrence = false;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t lf = std::min(text.find('\n', start), text.size());
            const std::string line = trimmed(std::string_view(text).substr(start, lf - start));
            start = lf + 1;
            if (line.starts_with('[')) {
                const std::string name = trimmed(line.substr(1, line.find(']') - 1));
                current = find(name);
                firstOccurrence = current == nullptr;
                if (!current)
                    current = &sections.emplace_back(Section { name, {} });
                continue;
            }
            const std::size_t eq = line.find('=');
            if (line.empty() || line.front() == ';' || eq == std::string::npos || !current || !firstOccurrence)
                continue;
            const std::string key = trimmed(line.substr(0, eq));
            const bool known = std::any_of(current->keys.begin(), current->keys.end(),
                [&](const auto& k) { return lower(k.first) == lower(key); });
            if (!key.empty() && !known)
                current->keys.emplace_back(key, trimmed(line.substr(eq + 1)));
        }
    }

    Section* find(const std::string& name)
    {
        for (Section& s : sections)
            if (lower(s.name) == lower(name))
                return &s;
        return nullptr;
    }
};

std::string readBytes(const std::string& path)
{
    return test::ReadFile(path);
}

void checkReadsAsModel(const ProfileFile& ini, Model& model)
{
    std::vector<std::string> names;
    for (const auto& s : model.sections)
        names.push_back(s.name);
    check(ini.sections() == names, [] { return std::string("sections() differs from the file's sections"); });
    for (const auto& section : model.sections) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : section.keys)
            keys.push_back(key);
        check(ini.keys(section.name) == keys, [&] { return "keys() of [" + section.name + "] differ"; });
        for (const auto& entry : section.keys) {
            const std::string& key = entry.first;
            const std::string expected = firstChars(entry.second, ProfileFile::maxValueLength);
            checkEqual(ini.readString(section.name, key, "\x01"), expected, "value of " + section.name + "/" + key);
            checkEqual(ini.readString(upper(section.name), lower(key), "\x01"), expected, "read in other case");
            check(ini.valueExists(section.name, key), [&] { return "valueExists false for " + key; });
            int number = 0;
            const auto [end, error] = std::from_chars(expected.data(), expected.data() + expected.size(), number);
            if (error == std::errc {} && end == expected.data() + expected.size() && !expected.empty())
                check(ini.readInteger(section.name, key, number + 1) == number,
                    [&] { return "readInteger of " + shown(expected); });
            ini.readBool(section.name, key, false);
        }
    }
}

// What a Windows-1252 file can hold of a UTF-8 text: every character it has a byte for, "?" for
// the rest. Built from the decoding of the 256 bytes, not from the encoder under test.
std::string as1252CanHold(const std::string& text)
{
    static const std::map<std::string, bool> holdable = [] {
        std::map<std::string, bool> m;
        for (int b = 0; b < 256; ++b)
            m[Windows1252ToUtf8(std::string(1, static_cast<char>(b)))] = true;
        return m;
    }();
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
            ++len;
        const std::string character = text.substr(i, len);
        out += holdable.count(character) ? character : "?";
        i += len;
    }
    return out;
}

std::string flattened(std::string s)
{
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return s;
}

// Any input as a UTF-8 text: valid UTF-8 as it is, anything else read as Windows-1252.
std::string text(FuzzedDataProvider& input, std::size_t maxLength)
{
    return ToUtf8(input.ConsumeRandomLengthString(maxLength));
}

// A trimmed name of printable ASCII characters, as the program's own names are; no "]" in a
// section name, and a key neither holds "=" nor starts like a section or a comment.
std::string generatedName(FuzzedDataProvider& input, bool key)
{
    std::string name = input.ConsumeRandomLengthString(40);
    std::erase_if(name, [&](char c) { return c < 0x20 || c > 0x7E || c == ']' || (key && c == '='); });
    name = trimmed(name);
    while (key && !name.empty() && (name.front() == '[' || name.front() == ';'))
        name = trimmed(name.substr(1));
    return key && name.empty() ? "Key" : name;
}

std::vector<std::string> lines(std::string_view bytes)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = std::min(bytes.find('\n', start), bytes.size());
        result.emplace_back(bytes.substr(start, lf - start));
        start = lf + 1;
    }
    return result;
}

// The lines of `before` that are not there in `after` (at most `replaced`, in one place where at
// most `added` new lines stand), or nothing when every other line kept its bytes.
std::string linesChanged(std::string_view before, std::string_view after, std::size_t replaced, std::size_t added)
{
    if (before.starts_with(utf8Bom) && after.starts_with(utf8Bom)) {
        before.remove_prefix(utf8Bom.size());
        after.remove_prefix(utf8Bom.size());
    }
    const std::vector<std::string> a = lines(before);
    const std::vector<std::string> b = lines(after);
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix
        && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    if (a.size() - prefix - suffix <= replaced && b.size() - prefix - suffix <= added)
        return {};
    return "other lines changed: line " + std::to_string(prefix + 1) + " was "
        + (prefix < a.size() ? shown(a[prefix]) : "(end)") + ", is " + (prefix < b.size() ? shown(b[prefix]) : "(end)");
}

// A last line without a line end gets the file's own when a line is added after it.
void checkOtherLinesKept(const std::string& before, const std::string& after, std::size_t replaced, std::size_t added)
{
    const std::string changed = linesChanged(before, after, replaced, added);
    if (changed.empty() || before.empty() || before.back() == '\n')
        return check(changed.empty(), [&] { return changed; });
    const std::size_t firstLf = before.find('\n');
    const bool crlf = firstLf != std::string::npos && firstLf > 0 && before[firstLf - 1] == '\r';
    const std::string ended = before + (crlf ? "\r\n" : "\n");
    check(linesChanged(ended, after, replaced, added).empty(), [&] { return changed; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string path = freshScratch() + "/Talvix5.ini";
    const std::string before = input.ConsumeRandomLengthString(8192);
    test::WriteFile(path, before);

    ProfileFile ini(path);
    Model model(before);
    checkReadsAsModel(ini, model);

    const bool existingSection = !model.sections.empty() && input.ConsumeBool();
    const std::string section = existingSection
        ? model.sections[input.ConsumeIntegralInRange<std::size_t>(0, model.sections.size() - 1)].name
        : generatedName(input, false);
    const Model::Section* inFile = model.find(section);

    if (input.ConsumeProbability<float>() < 0.1f) {
        ini.eraseSection(section);
        const std::string after = readBytes(path);
        check(!ini.sectionExists(section), [&] { return "section " + section + " still there after erasing"; });
        Model erased(before);
        std::erase_if(erased.sections, [&](const auto& s) { return lower(s.name) == lower(section); });
        if (windows1252File(before) == windows1252File(after))
            checkReadsAsModel(ini, erased);
        return 0;
    }

    // A key of the file holding a line break or NUL is one no caller could write.
    std::string key = inFile && !inFile->keys.empty() && input.ConsumeBool()
        ? inFile->keys[input.ConsumeIntegralInRange<std::size_t>(0, inFile->keys.size() - 1)].first
        : std::string();
    if (key.empty() || trimmed(flattened(key)) != key)
        key = generatedName(input, true);
    const std::string value = text(input, 3000);
    const std::string keyWritten = trimmed(flattened(key));
    const bool keyInFile = inFile && std::any_of(inFile->keys.begin(), inFile->keys.end(), [&](const auto& k) {
        return lower(k.first) == lower(keyWritten);
    });

    ini.writeString(section, key, value);
    const std::string after = readBytes(path);

    // Reading back: the value as written, as far as the file's code page holds it. A file read
    // as Windows-1252 whose only non-UTF-8 line was rewritten reads as UTF-8 afterwards: its
    // bytes are then kept, not their meaning, for names and values alike.
    const bool was1252 = windows1252File(before);
    const bool is1252 = windows1252File(after);
    const auto asRead = [&](const std::string& s) { return was1252 && !is1252 ? Utf8ToWindows1252(s) : s; };
    std::string expected = trimmed(flattened(value));
    if (was1252)
        expected = is1252 ? as1252CanHold(expected) : Utf8ToWindows1252(expected);
    expected = firstChars(trimmed(expected), ProfileFile::maxValueLength);
    checkEqual(ini.readString(asRead(section), asRead(keyWritten), "\x01"), expected,
        "value read back after writing [" + section + "] " + shown(key) + "\n  file before " + shown(before)
            + "\n  file after  " + shown(after));

    checkOtherLinesKept(before, after, keyInFile ? 1 : 0, inFile ? 1 : 3);
    if (was1252 != is1252)
        return 0;
    Model unchanged(before);
    Model::Section* changed = unchanged.find(section);
    if (!changed)
        changed = &unchanged.sections.emplace_back(Model::Section { trimmed(flattened(section)), {} });
    auto at = std::find_if(
        changed->keys.begin(), changed->keys.end(), [&](const auto& k) { return lower(k.first) == lower(keyWritten); });
    if (at == changed->keys.end())
        changed->keys.emplace_back(keyWritten, expected);
    else
        at->second = expected;
    checkReadsAsModel(ini, unchanged);
    return 0;
}
