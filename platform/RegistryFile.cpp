/*
 * Keeps the registered component classes in a text file, one tab-separated line per class, and
 * reads, adds and removes them. Each operation loads the complete file through ParseLine; the two
 * that change it rebuild the list of lines and hand it to Store. Lines carry their own text along,
 * so comments, blank lines and untouched entries keep their order and content. A malformed line
 * raises while loading, so a file that was not understood is not overwritten.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"

namespace zuno {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeader = "# ZUNO component registry, format 1";
constexpr const char* kHeaderStem = "# ZUNO component registry, format";
constexpr const char* kExecutable = "executable";  // the marker of a class served by a program

// Store writes text alone and does not look at entry, so a changed entry needs new text from
// EntryText as well.
struct Line {
    std::string text;
    std::optional<RegisteredClass> entry;  // empty for comments and blank lines
};

std::string Trim(std::string_view s) { return std::string(AsciiText::Trim(s)); }

[[noreturn]] void BadLine(const std::string& file, size_t number, const std::string& problem) {
    Raise(ErrorNumbers::kBadFileFormat, file + ": line " + std::to_string(number) + ": " + problem);
}

[[noreturn]] void AccessError(const std::string& what, const std::string& file, int err) {
    Raise(ErrorNumbers::kPathFileAccessError, what + " '" + file + "': " + std::strerror(err));
}

Line ParseLine(const std::string& file, size_t number, std::string text) {
    // getline leaves the '\r' of a CRLF file at the end, where it would become part of the library
    // path or the marker.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == '#') {
        // A first line ending in "format 2" raises here, while some other comment in its place is
        // accepted.
        if (number == 1 && trimmed.rfind(kHeaderStem, 0) == 0 && trimmed != kHeader)
            BadLine(file, number, "unsupported registry format '" + trimmed + "'");
        return Line{std::move(text), std::nullopt};
    }
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = text.find('\t', start);
        // With no tab left, npos as the length takes the rest of the line. Empty fields count:
        // "a\t\tb" gives "a", "" and "b", so a missing ProgID is noticed below instead of shifting
        // the path.
        fields.push_back(text.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    const bool executable = fields.size() == 4 && fields[3] == kExecutable;
    if (fields.size() != 3 && !executable)
        BadLine(file, number,
                "expected CLSID, ProgID and library path separated by tabs, found " +
                    std::to_string(fields.size()) + " field(s)");
    const auto clsid = Guid::Parse(Trim(fields[0]));
    if (!clsid) BadLine(file, number, "bad CLSID '" + fields[0] + "'");
    const std::string progId = Trim(fields[1]);
    if (progId.empty()) BadLine(file, number, "empty ProgID");
    // The path is kept untrimmed, since blanks may belong to a file name.
    if (fields[2].empty()) BadLine(file, number, "empty library path");
    return Line{std::move(text), RegisteredClass{*clsid, progId, fields[2], executable}};
}

// The lines of the registry file; a missing file has none. Raises for a file that cannot be read
// or is malformed, before anybody writes.
std::vector<Line> Load(const std::string& file) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec) {
        // A missing file can be reported with ec set or without it, so both cases are tested; the
        // first Add then starts from an empty list.
        if (status.type() == fs::file_type::not_found) return {};
        AccessError("Cannot read the component registry", file, ec.value());
    }
    if (status.type() == fs::file_type::not_found) return {};
    // Linux lets a directory be opened for reading and fails only at the first read, so it is
    // turned away here with its own error.
    if (status.type() == fs::file_type::directory)
        AccessError("Cannot read the component registry", file, EISDIR);
    std::ifstream in(file, std::ios::binary);
    if (!in) AccessError("Cannot read the component registry", file, errno ? errno : EACCES);
    std::vector<Line> lines;
    std::string text;
    size_t number = 0;
    while (std::getline(in, text)) lines.push_back(ParseLine(file, ++number, std::move(text)));
    // The loop ends the same way at the end of the file and on a read error. Only bad() tells them
    // apart, and a list cut short must not reach Store.
    if (in.bad()) AccessError("Cannot read the component registry", file, errno ? errno : EIO);
    return lines;
}

// Checked before writing, so that the file never receives a line it could not read back.
void CheckEntry(const RegisteredClass& entry) {
    auto bad = [&](const std::string& problem) {
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "Cannot register class '" + entry.progId + "': " + problem);
    };
    // ParseLine trims the ProgID, so one with blanks around it would read back as a different
    // name.
    if (entry.progId.empty() || Trim(entry.progId) != entry.progId) bad("bad ProgID");
    if (entry.progId.front() == '#') bad("a ProgID may not start with '#'");
    if (entry.libraryPath.empty()) bad("empty library path");
    // A library path "/a\texecutable" would read back as the path "/a" with the marker set.
    for (const std::string* s : {&entry.progId, &entry.libraryPath})
        if (s->find_first_of("\t\r\n") != std::string::npos) bad("tab or line break in an entry");
}

// The inverse of ParseLine: three fields for a library, a fourth with the marker for a program.
std::string EntryText(const RegisteredClass& entry) {
    return entry.clsid.ToString() + "\t" + entry.progId + "\t" + entry.libraryPath +
           (entry.executable ? std::string("\t") + kExecutable : std::string());
}

// Replaced as a whole, so a failure at any point leaves the previous registry as it was.
void Store(const std::string& file, std::vector<Line> lines) {
    // A file without the header gets one when it is next written, and its old first line moves
    // down to second place.
    if (lines.empty() || Trim(lines.front().text) != kHeader)
        lines.insert(lines.begin(), Line{kHeader, std::nullopt});

    std::error_code ec;
    const fs::path parent = fs::path(file).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) AccessError("Cannot create the folder", parent.string(), ec.value());
    }

    std::string content;
    for (const auto& line : lines) content += line.text + "\n";
    if (auto failure = AtomicFile::TryReplace(file, content))
        AccessError("Cannot write the component registry", file, failure->error);
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    Raise(ErrorNumbers::kPathNotFound, "No folder for the component registry: HOME is not set");
}

}  // namespace

namespace RegistryFile {

std::string Path() {
    if (const char* path = std::getenv("ZUNO_REGISTRY"); path && *path) return path;
    // Relative values are ignored, as the base-directory convention asks.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/zuno/registry";
    return HomeFolder() + "/.config/zuno/registry";
}

std::vector<RegisteredClass> Read() {
    std::vector<RegisteredClass> entries;
    for (auto& line : Load(Path()))
        if (line.entry) entries.push_back(std::move(*line.entry));
    return entries;
}

// One call can replace several lines: with entries (1, "A") and (2, "B"), adding (1, "b") matches
// the first by CLSID and the second by ProgID, and leaves a single line where the first stood.
// Afterwards no other line shares either key.
void Add(const RegisteredClass& entry) {
    CheckEntry(entry);
    const std::string file = Path();
    std::vector<Line> lines;
    bool placed = false;
    const std::string progId = ToLowerAscii(entry.progId);
    for (auto& line : Load(file)) {
        if (line.entry &&
            (line.entry->clsid == entry.clsid || ToLowerAscii(line.entry->progId) == progId)) {
            // The new entry takes the place of the first one it replaces.
            if (!placed) lines.push_back(Line{EntryText(entry), entry});
            placed = true;
            continue;
        }
        lines.push_back(std::move(line));
    }
    if (!placed) lines.push_back(Line{EntryText(entry), entry});
    Store(file, std::move(lines));
}

bool Remove(const Guid& clsid) {
    const std::string file = Path();
    std::vector<Line> lines;
    bool removed = false;
    for (auto& line : Load(file)) {
        if (line.entry && line.entry->clsid == clsid) {
            removed = true;
            continue;
        }
        lines.push_back(std::move(line));
    }
    // Without a match nothing is written, so removing an absent class neither creates the file nor
    // changes it.
    if (removed) Store(file, std::move(lines));
    return removed;
}

}  // namespace RegistryFile
}  // namespace zuno
