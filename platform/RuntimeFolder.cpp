/*
 * Names and guards the folder that holds server sockets. Path and SocketPath only build names and
 * touch nothing on disk, so Ensure has to run before a socket in the folder is used; it creates
 * the folder and has CheckPrivate judge it.
 */
#include "platform/RuntimeFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Error.h"

namespace zuno::RuntimeFolder {
namespace {

constexpr int32_t kPermissionDenied = 70;
constexpr int32_t kPathFileAccessError = 75;

[[noreturn]] void Refuse(const std::string& folder, const std::string& why) {
    Raise(kPermissionDenied, "Permission denied: the runtime folder '" + folder + "' " + why);
}

}  // namespace

std::string Path() {
    // Relative values are ignored, as the base-directory convention asks.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::string(runtime) + "/zuno";
    return "/tmp/zuno-" + std::to_string(::geteuid());
}

void CheckPrivate(const std::string& folder) {
    // lstat, not stat: a symbolic link is judged as itself and fails the folder test.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        Raise(kPathFileAccessError,
              "Cannot read the runtime folder '" + folder + "': " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) Refuse(folder, "is not a folder");
    if (st.st_uid != ::geteuid())
        Refuse(folder, "belongs to user " + std::to_string(st.st_uid) + ", not to this user (" +
                           std::to_string(::geteuid()) + ")");
    // Any group or other bit counts: 0755 & 077 is 055, so the mode is set to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        Refuse(folder, "is open to other users and cannot be closed");
}

std::string Ensure() {
    const std::string folder = Path();
    // An existing entry of any kind passes here; CheckPrivate decides whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        Raise(kPathFileAccessError,
              "Cannot create the runtime folder '" + folder + "': " + std::strerror(errno));
    CheckPrivate(folder);
    return folder;
}

std::string SocketPath(const std::string& name) { return Path() + "/" + name + ".sock"; }

}  // namespace zuno::RuntimeFolder
