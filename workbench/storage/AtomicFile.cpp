#include "workbench/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::workbench::AtomicFile {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what, int error) {
    Raise(ErrorNumbers::kPathFileAccessError,
          path + ": cannot be written (" + what + ": " + std::strerror(error) + ")");
}

// Closes and removes the temporary file unless the rename took it over.
class TempFile {
  public:
    explicit TempFile(std::string pattern) : name_(std::move(pattern)) {
        std::vector<char> buffer(name_.begin(), name_.end());
        buffer.push_back('\0');
        fd_ = ::mkstemp(buffer.data());
        name_ = buffer.data();
    }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Name() const { return name_; }
    bool Close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Keep() { kept_ = true; }

  private:
    std::string name_;
    int fd_ = -1;
    bool kept_ = false;
};

}  // namespace

void Write(const std::string& path, const std::string& content) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    TempFile temp((folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string());
    if (temp.Fd() < 0) Fail(path, "temporary file in " + folder.string(), errno);

    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(temp.Fd(), data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path, "write", errno);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    // The data must be on disk before the rename makes it the file, or a crash right after
    // could leave an empty file in place of the old one.
    if (::fsync(temp.Fd()) != 0) Fail(path, "flush", errno);
    // mkstemp creates the file for the owner only; a user's file gets the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temp.Fd(), 0666 & ~mask);
    if (!temp.Close()) Fail(path, "close", errno);
    if (std::rename(temp.Name().c_str(), path.c_str()) != 0) Fail(path, "rename", errno);
    temp.Keep();
}

}  // namespace zuno::workbench::AtomicFile
