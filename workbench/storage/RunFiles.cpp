/*
 * Translates between a module name with a file kind and the file name for them, and finds runs and
 * methods by those names. One suffix table serves both directions: FileName appends a suffix and
 * Parse strips it. DataFilesIn, RunsIn and MethodBeside rest on Parse, so a name it refuses is
 * passed over there too.
 */
#include "workbench/storage/RunFiles.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string_view>

#include "workbench/storage/DataStore.h"
#include "workbench/storage/MethodFile.h"
#include "workbench/storage/RunLock.h"

namespace zuno::workbench::RunFiles {
namespace {

namespace fs = std::filesystem;

struct Suffix {
    Kind kind;
    std::string_view text;
};
// A new Kind needs an entry here. No suffix is the ending of another, so Parse does not depend on
// the order of the entries; an added one must keep that so.
constexpr Suffix kSuffixes[] = {
    {Kind::Data, "-data.sqlite"}, {Kind::Method, "-method.json"}, {Kind::Table, "-table.txt"},
    {Kind::Graph, "-graph.svg"},  {Kind::Page, "-page.svg"},
};

std::string_view SuffixOf(Kind kind) {
    for (const Suffix& s : kSuffixes)
        if (s.kind == kind) return s.text;
    return {};
}

bool PlainModuleName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    // Without the cast, bytes from 0x80 up, as in UTF-8 names, could be negative and count as
    // control characters.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

}  // namespace

std::string FileName(const std::string& module, Kind kind) {
    return module + std::string(SuffixOf(kind));
}

std::string Pattern(Kind kind) { return FileName("*", kind); }

std::string PathIn(const std::string& folder, const std::string& module, Kind kind) {
    return folder + "/" + FileName(module, kind);
}

std::string SampleGraphPathIn(const std::string& folder, const std::string& module, size_t n) {
    return folder + "/" + module + "-sample-" + std::to_string(n) + ".svg";
}

std::optional<ParsedName> Parse(const std::string& fileName) {
    const std::string_view name = fileName;
    for (const Suffix& s : kSuffixes) {
        // The <= refuses a bare suffix: "-data.sqlite" has 12 characters and leaves no module,
        // while "uv-data.sqlite" has 14 and leaves "uv".
        if (name.size() <= s.text.size() || !name.ends_with(s.text)) continue;
        const std::string_view module = name.substr(0, name.size() - s.text.size());
        if (!PlainModuleName(module)) return std::nullopt;
        return ParsedName{std::string(module), s.kind};
    }
    return std::nullopt;
}

std::string FolderName(const std::string& stamp, const std::string& module, int n) {
    const std::string name = stamp + "_" + module;
    return n <= 1 ? name : name + "-" + std::to_string(n);
}

std::vector<std::string> DataFilesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // The increment sets ec afresh, so a failed is_regular_file skips just that entry, while a
    // failed open or step ends the loop with what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto parsed = Parse(it->path().filename().string());
        if (parsed && parsed->kind == Kind::Data && it->is_regular_file(ec))
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> RunsIn(const std::string& parent) {
    std::vector<std::string> runs;
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !DataFilesIn(it->path().string()).empty())
            runs.push_back(it->path().string());
    // Plain text order: of runs with the same name, "-10" comes before "-2".
    std::sort(runs.begin(), runs.end());
    return runs;
}

// False covers a killed run as well, so it does not mean that the data is complete.
bool StillWriting(const std::string& folder) {
    return RunLock::StateOf(folder) == RunLock::State::Writing;
}

std::string MethodBeside(const std::string& dataPath) {
    const fs::path path(dataPath);
    const auto parsed = Parse(path.filename().string());
    if (!parsed || parsed->kind != Kind::Data) return {};
    const fs::path method = path.parent_path() / FileName(parsed->module, Kind::Method);
    std::error_code ec;
    return fs::exists(method, ec) ? method.string() : std::string();
}

std::string RunMethod::From(const std::string& dataPath) const {
    return file.empty() ? "the method stored in " + dataPath : file;
}

RunMethod MethodOf(const std::string& dataPath, const std::string& chosen,
                   const std::string& moduleID) {
    RunMethod found;
    // A chosen file that is missing raises in Load; there is no falling back to the method beside
    // the data.
    found.file = chosen.empty() ? MethodBeside(dataPath) : chosen;
    found.method = found.file.empty() ? DataStore::StoredMethod(dataPath)
                                      : MethodFile::Load(found.file, moduleID);
    return found;
}

}  // namespace zuno::workbench::RunFiles
