#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/Windows1252.h"

namespace talvix {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string lowerCopy(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Cuts UTF-8 text after maxChars code points.
std::string cutChars(std::string_view s, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return std::string(s.substr(0, i));
            ++chars;
        }
    }
    return std::string(s);
}

// One line break or control run becomes a blank: a value stays on its own line.
std::string flatten(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return out;
}

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";

enum class LineKind { Section, Key, Other };

// What one line of the file is; name and value point into the line.
struct LineView {
    LineKind kind = LineKind::Other;
    std::string_view name; // section name or key
    std::string_view value; // key value, trimmed, not yet cut
};

LineView classify(std::string_view text)
{
    LineView line;
    const std::string_view t = trim(text);
    if (!t.empty() && t.front() == '[') {
        const std::size_t close = t.find(']');
        line.kind = LineKind::Section;
        line.name = trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else if (!t.empty() && t.front() != ';') {
        const std::size_t eq = t.find('=');
        if (eq != std::string_view::npos && !trim(t.substr(0, eq)).empty()) {
            line.kind = LineKind::Key;
            line.name = trim(t.substr(0, eq));
            line.value = trim(t.substr(eq + 1));
        }
    }
    return line;
}

// Calls visit(line) for every line without its line end (LF or CR LF) until visit returns false.
// The line is a view into text.
template <typename Visit> void forEachLine(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!visit(line))
            return;
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    }
}

// Calls visit(lineView) for every line of the first section of that name until visit returns false.
template <typename Visit> void forEachLineOfSection(std::string_view text, std::string_view section, Visit visit)
{
    bool inside = false;
    forEachLine(text, [&](std::string_view lineText) {
        const LineView line = classify(lineText);
        if (line.kind == LineKind::Section) {
            if (inside)
                return false; // only the first section of a name counts
            inside = equalsNoCase(line.name, section);
            return true;
        }
        return !inside || visit(line);
    });
}

} // namespace

ProfileWriteError::ProfileWriteError(const std::string& path)
    : std::runtime_error("In " + path + " kann nicht geschrieben werden")
    , path_(path)
{ }

// The file as last read. The first lookup scans the text once, line by line, without copying it;
// a further lookup in the same content indexes it in one such pass (views into the text, nothing
// copied) and from then on costs a hash lookup however large the file is. So a program that looks
// up one value pays one pass, and one that reads every value of hundreds of sections does not scan
// the whole file for each.
struct ProfileFile::Content {
    bool present = false;
    std::string raw; // the bytes the file held
    std::string decoded; // the text as UTF-8 when the file is Windows-1252
    bool windows1252 = false;
    bool byteOrderMark = false;

    void decode()
    {
        // Editors on Windows often start UTF-8 files with a byte order mark; it is kept on write.
        std::string_view bytes = raw;
        byteOrderMark = bytes.starts_with(utf8Bom);
        if (byteOrderMark)
            bytes.remove_prefix(utf8Bom.size());
        windows1252 = !IsValidUtf8(bytes);
        if (windows1252)
            decoded = Windows1252ToUtf8(bytes);
    }

    std::string_view text() const
    {
        if (windows1252)
            return decoded;
        std::string_view bytes = raw;
        if (byteOrderMark)
            bytes.remove_prefix(utf8Bom.size());
        return bytes;
    }

    std::optional<std::string_view> findValue(std::string_view section, std::string_view key) const
    {
        if (const Sections* sections = index()) {
            const auto found = sections->find(section);
            if (found == sections->end())
                return std::nullopt;
            const auto value = found->second.find(key);
            return value == found->second.end() ? std::nullopt : std::optional(value->second);
        }
        std::optional<std::string_view> value;
        forEachLineOfSection(text(), section, [&](const LineView& line) {
            if (line.kind == LineKind::Key && equalsNoCase(line.name, key))
                value = line.value; // the first of two equal keys wins
            return !value;
        });
        return value;
    }

    bool hasSection(std::string_view section) const
    {
        if (const Sections* sections = index())
            return sections->contains(section);
        bool found = false;
        forEachLine(text(), [&](std::string_view lineText) {
            const LineView line = classify(lineText);
            found = line.kind == LineKind::Section && equalsNoCase(line.name, section);
            return !found;
        });
        return found;
    }

private:
    struct NoCaseHash {
        std::size_t operator()(std::string_view s) const
        {
            std::size_t hash = 14695981039346656037u; // FNV-1a
            for (char c : s)
                hash = (hash ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211u;
            return hash;
        }
    };
    struct NoCaseEqual {
        bool operator()(std::string_view a, std::string_view b) const { return equalsNoCase(a, b); }
    };
    // Section name -> key -> value, names without regard to ASCII case; only the first section
    // of a name and the first of two equal keys in it count, as in the scan. Keys before the
    // first section belong to none.
    using Keys = std::unordered_map<std::string_view, std::string_view, NoCaseHash, NoCaseEqual>;
    using Sections = std::unordered_map<std::string_view, Keys, NoCaseHash, NoCaseEqual>;

    // Null for the first lookup, which scans; the index from the second on.
    const Sections* index() const
    {
        if (!index_ && lookups_++ > 0) {
            index_.emplace();
            Keys* current = nullptr;
            forEachLine(text(), [&](std::string_view lineText) {
                const LineView line = classify(lineText);
                if (line.kind == LineKind::Section) {
                    const auto [it, added] = index_->try_emplace(line.name);
                    current = added ? &it->second : nullptr;
                } else if (line.kind == LineKind::Key && current) {
                    current->try_emplace(line.name, line.value);
                }
                return true;
            });
        }
        return index_ ? &*index_ : nullptr;
    }

    mutable std::optional<Sections> index_;
    mutable int lookups_ = 0;
};

// The file as lines that a write changes, and back to bytes in the file's own encoding.
struct EditableLines {
    struct Line {
        std::string text;
        LineKind kind;
        std::string name;
        std::string end; // the line end it was read with; empty for a new line: the file's eol
    };
    std::vector<Line> lines;
    std::string eol = "\n";
    bool endsWithEol = true;

    static Line makeLine(std::string text)
    {
        const LineView view = classify(text);
        std::string name(view.name);
        return Line { std::move(text), view.kind, std::move(name), {} };
    }

    explicit EditableLines(std::string_view text)
    {
        const std::size_t firstLf = text.find('\n');
        eol = (firstLf != std::string_view::npos && firstLf > 0 && text[firstLf - 1] == '\r') ? "\r\n" : "\n";
        endsWithEol = text.empty() || text.back() == '\n';
        // Each line keeps its own line end, so a write changes no other line's bytes.
        forEachLine(text, [&](std::string_view line) {
            const std::string_view rest
                = text.substr(static_cast<std::size_t>(line.data() - text.data()) + line.size());
            lines.push_back(makeLine(std::string(line)));
            lines.back().end = rest.substr(0, rest.starts_with("\r\n") ? 2 : rest.starts_with('\n') ? 1 : 0);
            return true;
        });
    }

    std::size_t findSection(std::string_view section) const
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == LineKind::Section && equalsNoCase(lines[i].name, section))
                return i;
        return std::string::npos;
    }

    // One past the last line of the section starting at header.
    std::size_t sectionEnd(std::size_t header) const
    {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != LineKind::Section)
            ++i;
        return i;
    }

    std::string serialize(bool windows1252, bool byteOrderMark) const;
};

std::string EditableLines::serialize(bool windows1252, bool byteOrderMark) const
{
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i].text;
        if (i + 1 < lines.size() || endsWithEol)
            out += lines[i].end.empty() ? eol : lines[i].end;
    }
    // The mark is kept as it was, also before a file that then turned out not to be UTF-8.
    return (byteOrderMark ? std::string(utf8Bom) : std::string()) + (windows1252 ? Utf8ToWindows1252(out) : out);
}

ProfileFile::ProfileFile(std::string path)
    : path_(std::move(path))
{ }

ProfileFile::~ProfileFile() = default;

bool ProfileFile::exists() const
{
    struct stat st { };
    return ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// The whole regular file, or nothing when it is missing or not a regular file.
std::optional<std::string> readRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() + 4096); // the file may have grown since fstat
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

} // namespace

const ProfileFile::Content& ProfileFile::load() const
{
    // Every read looks at the file's current bytes; timestamps are too coarse to tell two quick
    // edits apart, the bytes are not.
    std::optional<std::string> raw = readRegularFile(path_);
    const bool present = raw.has_value();
    if (!raw)
        raw.emplace();
    if (cache_ && cache_->present == present && cache_->raw == *raw)
        return *cache_;

    auto content = std::make_unique<Content>();
    content->present = present;
    content->raw = std::move(*raw);
    content->decode();
    cache_ = std::move(content);
    return *cache_;
}

void ProfileFile::store(const std::string& data)
{
    if (writeProtected_)
        throw ProfileWriteError(path_);
    // Write beside the target and rename over it, so a failed write never leaves half a file.
    char resolved[PATH_MAX];
    const std::string target = ::realpath(path_.c_str(), resolved) ? std::string(resolved) : path_;
    const std::string temp = target + ".~wr";

    struct stat st { };
    const bool existing = ::stat(target.c_str(), &st) == 0;
    // A file without any write permission is read-only, as the Windows attribute would make it,
    // even for a user whose rights would let the rename below replace it.
    if (existing && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        throw ProfileWriteError(path_);
    const mode_t mode = existing ? (st.st_mode & 07777) : 0644;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw ProfileWriteError(path_);
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    const bool ok = written == data.size() && ::close(fd) == 0;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        throw ProfileWriteError(path_);
    }
    cache_.reset();
}

std::string ProfileFile::readString(
    const std::string& section, const std::string& key, const std::string& defaultValue) const
{
    const auto value = load().findValue(section, key);
    return value ? cutChars(*value, maxValueLength) : defaultValue;
}

int ProfileFile::readInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    const auto found = load().findValue(section, key);
    if (!found)
        return defaultValue;
    std::string v = cutChars(*found, maxValueLength);
    if (v.empty())
        return defaultValue;
    bool negative = false;
    std::size_t i = 0;
    if (v[0] == '-' || v[0] == '+') {
        negative = v[0] == '-';
        i = 1;
    }
    int base = 10;
    if (i < v.size() && v[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= v.size())
        return defaultValue;
    long long value = 0;
    for (; i < v.size(); ++i) {
        const char c = v[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return defaultValue;
        value = value * base + digit;
        if (value > 0xFFFFFFFFLL)
            return defaultValue;
    }
    if (base == 16 && !negative)
        return static_cast<int>(static_cast<std::uint32_t>(value));
    if (negative)
        value = -value;
    if (value > 2147483647LL || value < -2147483648LL)
        return defaultValue;
    return static_cast<int>(value);
}

bool ProfileFile::readBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool ProfileFile::sectionExists(const std::string& section) const
{
    return load().hasSection(section);
}

bool ProfileFile::valueExists(const std::string& section, const std::string& key) const
{
    return load().findValue(section, key).has_value();
}

std::vector<std::string> ProfileFile::keys(const std::string& section) const
{
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    forEachLineOfSection(load().text(), section, [&](const LineView& line) {
        if (line.kind == LineKind::Key && seen.insert(lowerCopy(line.name)).second)
            result.emplace_back(line.name);
        return true;
    });
    return result;
}

std::vector<std::string> ProfileFile::sections() const
{
    std::vector<std::string> result;
    std::unordered_set<std::string> seen;
    forEachLine(load().text(), [&](std::string_view lineText) {
        const LineView line = classify(lineText);
        if (line.kind == LineKind::Section && seen.insert(lowerCopy(line.name)).second)
            result.emplace_back(line.name);
        return true;
    });
    return result;
}

void ProfileFile::writeString(const std::string& section, const std::string& rawKey, const std::string& rawValue)
{
    const std::string key(trim(flatten(rawKey)));
    const std::string value(trim(flatten(rawValue)));
    if (key.empty())
        return;
    const Content& original = load();
    EditableLines c(original.text());
    std::size_t header = c.findSection(section);
    if (header == std::string::npos) {
        if (!c.lines.empty() && !trim(c.lines.back().text).empty())
            c.lines.push_back(EditableLines::makeLine(""));
        c.lines.push_back(EditableLines::makeLine("[" + std::string(trim(flatten(section))) + "]"));
        header = c.lines.size() - 1;
    }
    const std::size_t end = c.sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        auto& line = c.lines[i];
        if (line.kind == LineKind::Key && equalsNoCase(line.name, key)) {
            line.text = line.name + "=" + value;
            store(c.serialize(original.windows1252, original.byteOrderMark));
            return;
        }
    }
    // New key: after the section's last non-blank line, so blank separators stay below it.
    std::size_t insertAt = end;
    while (insertAt > header + 1 && trim(c.lines[insertAt - 1].text).empty())
        --insertAt;
    c.lines.insert(c.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), EditableLines::makeLine(key + "=" + value));
    store(c.serialize(original.windows1252, original.byteOrderMark));
}

void ProfileFile::writeInteger(const std::string& section, const std::string& key, int value)
{
    writeString(section, key, std::to_string(value));
}

void ProfileFile::writeBool(const std::string& section, const std::string& key, bool value)
{
    writeString(section, key, value ? "1" : "0");
}

void ProfileFile::eraseSection(const std::string& section)
{
    const Content& original = load();
    EditableLines c(original.text());
    // Every section of that name goes, in one pass.
    std::vector<EditableLines::Line> kept;
    kept.reserve(c.lines.size());
    bool erasing = false;
    bool erased = false;
    for (auto& line : c.lines) {
        if (line.kind == LineKind::Section) {
            erasing = equalsNoCase(line.name, section);
            erased = erased || erasing;
        }
        if (!erasing)
            kept.push_back(std::move(line));
    }
    if (!erased)
        return;
    c.lines = std::move(kept);
    store(c.serialize(original.windows1252, original.byteOrderMark));
}

} // namespace talvix
