#pragma once

// What the end-to-end evaluation tests share: the workbench program run as a user runs it, and
// its run folders gathered into one folder, as a user who collected the files would.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zuno::workbench::analysis::endtoend {

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `zuno-workbench ARGUMENTS` with its own registry file, its output into `output`; what
// failed of it (the command and what it printed), "" when it succeeded.
inline std::string RunWorkbench(const std::filesystem::path& registry, const std::string& arguments,
                                const std::filesystem::path& output) {
    const std::string command = "ZUNO_REGISTRY='" + registry.string() + "' '" + ZUNO_WORKBENCH +
                                "' " + arguments + " > '" + output.string() + "' 2>&1";
    if (std::system(command.c_str()) == 0) return "";
    return command + "\n" + ReadText(output) + "\n";
}

// Each run writes into a run folder of its own under --out: the files of every run folder in
// `parent` move up into it (their names already carry the module). What failed, "" when a run
// folder was there.
inline std::string GatherRunFolders(const std::filesystem::path& parent) {
    std::vector<std::filesystem::path> runs;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec))
        if (entry.is_directory()) runs.push_back(entry.path());
    if (runs.empty()) return "no run folder in " + parent.string() + "\n";
    for (const auto& run : runs) {
        for (const auto& file : std::filesystem::directory_iterator(run))
            std::filesystem::rename(file.path(), parent / file.path().filename());
        std::filesystem::remove(run);
    }
    return "";
}

}  // namespace zuno::workbench::analysis::endtoend
