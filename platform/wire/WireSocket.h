#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Export.h"

namespace zuno {

// The local stream sockets that carry the wire protocol, as thin POSIX calls. Nothing here
// raises: each call says how it went, and the caller decides what that means.
namespace WireSocket {

using Deadline = std::chrono::steady_clock::time_point;

enum class Outcome { Done, Closed, TimedOut, Failed };

// A deadline `ms` milliseconds from now.
inline Deadline After(int64_t ms) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// A connected socket to `path`, or -1 with errno set (ETIMEDOUT when the listener took no
// connection before the deadline, its backlog full). The descriptor is close-on-exec.
ZUNO_API int Connect(const std::string& path, Deadline deadline);
inline int Connect(const std::string& path) { return Connect(path, After(10000)); }

// Sends one frame (length prefix and body) whole, waiting for room until the deadline. Never
// raises SIGPIPE: a peer that went away is Closed.
ZUNO_API Outcome SendFrame(int fd, std::string_view body, Deadline deadline);

// Receives one whole frame body, waiting until the deadline. A frame longer than the protocol
// allows is Failed.
ZUNO_API Outcome ReceiveFrame(int fd, std::string& body, Deadline deadline);

// Who is on the other end (SO_PEERCRED): for a client, the process that listens.
struct Peer {
    pid_t pid = 0;
    uid_t uid = 0;
};
ZUNO_API std::optional<Peer> PeerOf(int fd);

// The user id of the process on the other end, if the system tells it.
inline std::optional<uid_t> PeerUid(int fd) {
    const auto peer = PeerOf(fd);
    return peer ? std::optional<uid_t>(peer->uid) : std::nullopt;
}

}  // namespace WireSocket
}  // namespace zuno
