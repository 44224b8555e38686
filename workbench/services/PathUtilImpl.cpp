/*
 * Picks an existing folder by falling back from the given one to the default and then the working
 * directory.
 */
#include "workbench/services/PathUtilImpl.h"

#include <filesystem>

namespace zuno::workbench {
namespace {

bool IsFolder(const std::string& path) {
    // With an error code, a failed check counts as no folder instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

}  // namespace

std::string PathUtilImpl::ResolveDir(const std::string& directory) const {
    if (IsFolder(directory)) return directory;
    if (IsFolder(defaultDir_)) return defaultDir_;
    std::error_code ec;
    auto current = std::filesystem::current_path(ec);
    return ec ? std::string(".") : current.string();
}

}  // namespace zuno::workbench
