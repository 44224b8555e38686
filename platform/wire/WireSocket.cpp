/*
 * Connects to a local stream socket and moves length-prefixed frames over it within a deadline.
 * SendFrame and ReceiveFrame try the transfer first and go to poll only when the socket has no
 * room or no data, so a call that can finish at once succeeds even with a deadline already past.
 * Connect hands back a blocking descriptor, yet the transfers do not depend on that mode, as each
 * passes MSG_DONTWAIT. The code keeps no state between calls, and the caller owns the descriptor.
 */
#include "platform/wire/WireSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/wire/WireProtocol.h"

namespace zuno::WireSocket {
namespace {

// Milliseconds left until the deadline, for poll; 0 once it has passed.
int Remaining(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return 0;
    // The cap keeps the cast inside int for a deadline that lies very far off.
    return left > 1000000 ? 1000000 : static_cast<int>(left);
}

// Waits until fd is ready for `events`; Done, TimedOut or Failed (a poll error).
Outcome Wait(int fd, short events, Deadline deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, Remaining(deadline));
        if (n > 0) return Outcome::Done;  // errors and hang-ups show in the next recv/send
        if (n == 0) return Outcome::TimedOut;
        // An interrupted poll starts again with the time recomputed, so signals do not stretch the
        // wait.
        if (errno != EINTR) return Outcome::Failed;
    }
}

Outcome ReceiveExactly(int fd, char* out, size_t size, Deadline deadline) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::recv(fd, out + done, size - done, MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // The peer ended the stream. For size 0 the loop never runs and the result is Done,
        // without a look at the socket.
        if (n == 0) return Outcome::Closed;
        if (errno == EINTR) continue;
        if (errno == ECONNRESET) return Outcome::Closed;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Outcome::Failed;
        const Outcome ready = Wait(fd, POLLIN, deadline);
        if (ready != Outcome::Done) return ready;
    }
    return Outcome::Done;
}

}  // namespace

int Connect(const std::string& path, Deadline deadline) {
    sockaddr_un addr{};
    // The terminating null must fit as well, so a path exactly as long as sun_path is refused.
    if (path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // Not blocking: a listener whose backlog is full (a server that does not accept) would
    // otherwise hold the caller for as long as it pleases.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        // Saved at once because close may overwrite errno.
        const int err = errno;
        if (err == EINTR) continue;
        if (err == EAGAIN && std::chrono::steady_clock::now() < deadline) {
            ::usleep(5000);
            continue;
        }
        ::close(fd);
        errno = err == EAGAIN ? ETIMEDOUT : err;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// After TimedOut part of the frame may already be sent, so a further frame on this descriptor
// would land in the middle of it.
Outcome SendFrame(int fd, std::string_view body, Deadline deadline) {
    if (body.size() > WireProtocol::kMaxFrame) return Outcome::Failed;
    const std::string frame = Frame(body);
    size_t done = 0;
    while (done < frame.size()) {
        const ssize_t n =
            ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EPIPE || errno == ECONNRESET) return Outcome::Closed;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return Outcome::Failed;
        const Outcome ready = Wait(fd, POLLOUT, deadline);
        if (ready != Outcome::Done) return ready;
    }
    return Outcome::Done;
}

Outcome ReceiveFrame(int fd, std::string& body, Deadline deadline) {
    unsigned char header[4];
    Outcome got = ReceiveExactly(fd, reinterpret_cast<char*>(header), 4, deadline);
    if (got != Outcome::Done) return got;
    // The prefix is little-endian: bytes 2C 01 00 00 give 300. The top byte is widened first so
    // that its shift cannot reach the sign bit of int.
    const uint32_t length =
        header[0] | (header[1] << 8) | (header[2] << 16) | (static_cast<uint32_t>(header[3]) << 24);
    // Tested before the resize, so that a wrong prefix cannot ask for a huge buffer.
    if (length > WireProtocol::kMaxFrame) return Outcome::Failed;
    body.resize(length);
    got = ReceiveExactly(fd, body.data(), length, deadline);
    // A peer that ends inside a frame has sent nothing usable.
    return got;
}

std::optional<Peer> PeerOf(int fd) {
    ucred cred{};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return Peer{cred.pid, cred.uid};
}

}  // namespace zuno::WireSocket
