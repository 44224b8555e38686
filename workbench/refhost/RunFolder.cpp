/*
 * Makes the time-stamped folder a run writes into and holds its lock for as long as the object
 * lives. Claim first runs PrepareParent, then tries one name after another until mkdir succeeds,
 * locks that folder and hands it to the caller. Failures are raised as errors, and the destructor
 * gives the lock back.
 */
#include "workbench/refhost/RunFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/Error.h"
#include "workbench/storage/RunFiles.h"
#include "workbench/storage/RunLock.h"

namespace zuno::workbench {
namespace {

constexpr int kMaxSuffix = 1000;

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H%M%S", &local);
    return text;
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

void RunFolder::PrepareParent(const std::string& parent) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (parent.empty()) Raise(ErrorNumbers::kPathNotFound, "--out names no folder");
    fs::create_directories(parent, ec);
    // This test decides, not the result of the create, so a parent that already exists passes.
    if (!fs::is_directory(parent, ec))
        Raise(ErrorNumbers::kPathNotFound, "--out " + parent +
                                               " is not a folder the results can go in" +
                                               (ec ? " (" + ec.message() + ")" : std::string()));
    // Making an entry in a folder takes both write and search permission on it.
    if (access(parent.c_str(), W_OK | X_OK) != 0)
        Raise(ErrorNumbers::kPathNotFound,
              "--out " + parent + ": no folder can be made in it (" + Reason(errno) + ")");
}

std::unique_ptr<RunFolder> RunFolder::Claim(const std::string& parent, const std::string& module) {
    PrepareParent(parent);
    const std::string stamp = Stamp();
    const std::string base = parent + "/" + RunFiles::FolderName(stamp, module, 1);
    // The stamp counts whole seconds, so two runs of one module started in the same second want
    // the same name; the later one finds it taken and goes on to n = 2.
    for (int n = 1; n <= kMaxSuffix; ++n) {
        const std::string path = parent + "/" + RunFiles::FolderName(stamp, module, n);
        if (mkdir(path.c_str(), 0777) != 0) {
            if (errno == EEXIST) continue;
            Raise(ErrorNumbers::kPathFileAccessError,
                  "Cannot make the run folder " + path + ": " + Reason(errno));
        }
        const int lock = RunLock::Take(path);
        if (lock < 0) {
            // Kept before the message is built, since building strings may change errno.
            const int error = errno;
            Raise(ErrorNumbers::kPathFileAccessError,
                  "Cannot lock the run folder " + path + ": " + Reason(error));
        }
        return std::unique_ptr<RunFolder>(new RunFolder(path, lock));
    }
    Raise(ErrorNumbers::kPathFileAccessError, "Cannot make a run folder in " + parent + ": " +
                                                  base + " and " + std::to_string(kMaxSuffix - 1) +
                                                  " more names are taken");
}

RunFolder::~RunFolder() { RunLock::Release(path_, lockFd_); }

}  // namespace zuno::workbench
