/*
 * Builds the new content in a temporary file and swaps it in with a rename. The public functions
 * all end in TryReplaceWith: TryReplace hands its failure back, the other two turn it into a
 * raised error. TempFile guards the steps, so an early return or an exception before the rename
 * also removes the temporary file.
 */
#include "platform/AtomicFile.h"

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

namespace zuno::AtomicFile {
namespace {

namespace fs = std::filesystem;

// Closes and removes the temporary file unless the rename took it over.
class TempFile {
  public:
    // mkstemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // copy, and the name is read back from that copy.
    explicit TempFile(const std::string& pattern) {
        std::vector<char> buffer(pattern.begin(), pattern.end());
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
    // fd_ is cleared before the close, so the destructor does not close the same number again even
    // when this close fails.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void Keep() { kept_ = true; }

  private:
    std::string name_;
    int fd_ = -1;
    bool kept_ = false;
};

// The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::optional<Failure> WriteAll(int fd, std::string_view content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failure{"write", errno};
        }
        // write may take less than it was given: of 10 bytes with 4 taken, the next round sends
        // the 6 from offset 4.
        data += n;
        left -= static_cast<size_t>(n);
    }
    return std::nullopt;
}

std::optional<Failure> TryReplaceWith(const std::string& path,
                                      const std::function<void(const PieceWriter&)>& produce,
                                      bool createFolders) {
    // Replacing a link would cut it off from its file: write the file it points at.
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    fs::path folder = target.parent_path();
    // A bare file name has no parent path; "." keeps the temporary file in the current folder.
    if (folder.empty()) folder = ".";
    if (createFolders) {
        fs::create_directories(folder, ec);
        if (ec) return Failure{"folder " + folder.string(), ec.value()};
    }
    // A rename cannot cross file systems, hence the target's own folder: "/a/b.txt" is prepared as
    // "/a/.b.txt.tmp-" and six characters.
    TempFile temp((folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string());
    if (temp.Fd() < 0) return Failure{"temporary file in " + folder.string(), errno};

    std::optional<Failure> failed;
    produce([&](std::string_view piece) {
        if (!failed) failed = WriteAll(temp.Fd(), piece);
    });
    if (failed) return failed;
    // The data must be on disk before the rename makes it the file, or a crash right after
    // could leave an empty file in place of the old one.
    if (::fsync(temp.Fd()) != 0) return Failure{"flush", errno};
    // mkstemp creates the file for the owner only.
    struct stat original {};
    // The mask 07777 drops the file type from st_mode and keeps the permission bits. fchmod
    // ignores the process's mask, so NewFileMode has already taken it off.
    const mode_t mode =
        ::stat(target.c_str(), &original) == 0 ? (original.st_mode & 07777) : NewFileMode();
    // Set while the file still has its temporary name, so the target never appears with owner-only
    // access.
    if (::fchmod(temp.Fd(), mode) != 0) return Failure{"permissions", errno};
    // Some file systems report a failed write only at close, so this result counts too.
    if (!temp.Close()) return Failure{"close", errno};
    if (std::rename(temp.Name().c_str(), target.c_str()) != 0) return Failure{"rename", errno};
    temp.Keep();
    return std::nullopt;
}

}  // namespace

std::string Failure::Text() const { return step + ": " + std::strerror(error); }

std::optional<Failure> TryReplace(const std::string& path, std::string_view content,
                                  bool createFolders) {
    // The whole content is one piece. Empty content writes no bytes and still replaces the target
    // with an empty file.
    return TryReplaceWith(
        path, [&](const PieceWriter& write) { write(content); }, createFolders);
}

void Replace(const std::string& path, std::string_view content) {
    if (auto failure = TryReplace(path, content))
        Raise(ErrorNumbers::kPathFileAccessError,
              path + ": cannot be written (" + failure->Text() + ")");
}

void ReplaceInPieces(const std::string& path,
                     const std::function<void(const PieceWriter& write)>& produce) {
    if (auto failure = TryReplaceWith(path, produce, false))
        Raise(ErrorNumbers::kPathFileAccessError,
              path + ": cannot be written (" + failure->Text() + ")");
}

}  // namespace zuno::AtomicFile
