#include "workbench/storage/RunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zuno::workbench::RunLock {

State StateOf(const std::string& folder) {
    const std::string path = folder + "/" + kFileName;
    // Not blocking and not following a link: a pipe or a link placed under the lock's name must
    // neither hold the reader up nor be taken for the lock of the file it points to.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return State::Ended;
    // Shared: readers never stand in each other's way, and only the writer's hold refuses it.
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held ? State::Writing : State::Unfinished;
}

int Take(const std::string& folder) {
    const std::string path = folder + "/" + kFileName;
    // The folder is new: a lock file already in it was not made by this run.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    // A reader asking for the state may hold the file for a moment between its making and
    // this lock; it lets go at once, so the lock is asked for again for a short while before
    // the folder is given up.
    int locked = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        locked = flock(fd, LOCK_EX | LOCK_NB);
        if (locked == 0 || errno != EWOULDBLOCK) break;
        usleep(1000);
    }
    if (locked != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (write(fd, pid.data(), pid.size()) < 0) {
        // The lock is what counts; the process id is for the reader.
    }
    return fd;
}

void Release(const std::string& folder, int lock) {
    const std::string path = folder + "/" + kFileName;
    unlink(path.c_str());
    close(lock);
}

std::string Note(const std::string& folder) {
    switch (StateOf(folder)) {
        case State::Writing:
            return "the run is still measuring (its run.lock is held): the data is incomplete";
        case State::Unfinished:
            return "the run did not end (its run.lock was left behind, it was killed): the data "
                   "is what was stored until then";
        case State::Ended:
            break;
    }
    return {};
}

}  // namespace zuno::workbench::RunLock
