/*
 * Names the per-user folder for local server sockets, checks that it belongs to this user alone,
 * and opens files that must be this user's own. Ensure creates the folder and passes it to
 * CheckPrivate, so an existing one is checked like a new one. OpenPrivateFile examines the open
 * descriptor, so its checks hold for the very file the caller gets.
 */
#include "platform/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::RuntimeFolder {
namespace {

using ErrorNumbers::kPathFileAccessError;
using ErrorNumbers::kPermissionDenied;

[[noreturn]] void Refuse(const std::string& folder, const std::string& why) {
    RaiseAbout(kPermissionDenied, "the runtime folder '" + folder + "' " + why);
}

}  // namespace

std::string Path() {
    // Relative values are ignored, as the base-directory convention asks.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::string(runtime) + "/zuno";
    return "/tmp/zuno-" + std::to_string(::geteuid());
}

void CheckPrivate(const std::string& folder) {
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder fails the next check.
    if (::lstat(folder.c_str(), &st) != 0)
        Raise(kPathFileAccessError,
              "Cannot read the runtime folder '" + folder + "': " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) Refuse(folder, "is not a folder");
    if (st.st_uid != ::geteuid())
        Refuse(folder, "belongs to user " + std::to_string(st.st_uid) + ", not to this user (" +
                           std::to_string(::geteuid()) + ")");
    // A mode of 0755 leaves 055 under the mask and is set to 0700; 0700 leaves 0 and stays. The
    // owner check comes first because root could change the mode of another user's folder.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        Refuse(folder, "is open to other users and cannot be closed");
}

std::string Ensure() {
    const std::string folder = Path();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        Raise(kPathFileAccessError,
              "Cannot create the runtime folder '" + folder + "': " + std::strerror(errno));
    CheckPrivate(folder);
    return folder;
}

int OpenPrivateFile(const std::string& path, int flags) {
    // With O_TRUNC passed to open, another user's file or a hard-linked one would be emptied
    // before the checks could refuse it.
    const bool truncate = (flags & O_TRUNC) != 0;
    // Non-blocking, so that a planted fifo cannot hold the open; checked before it is used.
    const int fd =
        ::open(path.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (errno == ELOOP)
            RaiseAbout(kPermissionDenied,
                       "'" + path + "' is a link; this user's own file was expected");
        Raise(kPathFileAccessError, "Cannot open '" + path + "': " + std::strerror(errno));
    }
    struct stat st {};
    // Stays empty as long as each step succeeds; the first failure fills it, skips the later steps
    // and leads to the one close below.
    std::string wrong;
    if (::fstat(fd, &st) != 0)
        wrong = std::string("cannot be examined: ") + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        wrong = "is no regular file";
    else if (st.st_uid != ::geteuid())
        wrong = "belongs to user " + std::to_string(st.st_uid);
    else if (st.st_nlink != 1)
        wrong = "has further names (hard links)";
    if (wrong.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        wrong = std::string("cannot be used: ") + std::strerror(errno);
    if (wrong.empty() && truncate && ::ftruncate(fd, 0) != 0)
        wrong = std::string("cannot be emptied: ") + std::strerror(errno);
    if (!wrong.empty()) {
        ::close(fd);
        RaiseAbout(kPermissionDenied,
                   "'" + path + "' " + wrong + "; this user's own file was expected");
    }
    return fd;
}

// Builds the path without creating or checking the folder, which is left to Ensure.
std::string SocketPath(const std::string& name) { return Path() + "/" + name + ".sock"; }

}  // namespace zuno::RuntimeFolder
