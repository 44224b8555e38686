#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Export.h"
#include "platform/wire/WireProtocol.h"

namespace zuno {

// One client connection to a local server, after the handshake: the calls of one remote
// object go over it, one at a time, each waiting at most the call bound for its answer. A call
// that is not answered in time or meets a closed connection kills the channel: that call and
// every later one raise "The remote server machine does not exist or is unavailable" (462).
// The connection ends when the channel is destroyed, which tells the server the object is gone.
// Single-threaded, like the host.
class ZUNO_API RemoteChannel {
  public:
    // Greets the server over the connected socket `fd` (which the channel then owns) for the
    // class `className`, waiting at most `handshakeMs`. Raises cannot create object (429) naming
    // `serverName` when the server refuses, speaks another protocol version or does not answer.
    static std::shared_ptr<RemoteChannel> Open(int fd, const std::string& serverName,
                                               const std::string& className, int64_t handshakeMs,
                                               int64_t callTimeoutMs);
    ~RemoteChannel();
    RemoteChannel(const RemoteChannel&) = delete;
    RemoteChannel& operator=(const RemoteChannel&) = delete;

    // Sends the call with the client's tick and returns the server's reply, also when the method
    // raised there (the caller applies the reply's results, then raises its error). Raises 462
    // for no answer within the bound, a dead connection or a malformed reply.
    WireReply Call(uint16_t method, std::string args);

    bool Dead() const { return fd_ < 0; }
    int32_t ServerPid() const { return pid_; }
    const std::string& InterfaceId() const { return interfaceId_; }
    const std::string& ServerName() const { return serverName_; }

    // The client's clock, sent with every request so that a server can follow it; without a
    // source requests carry no tick and the server keeps its own time. Process-wide.
    static void SetTickSource(std::function<int64_t()> source);
    // Told once for every channel that dies, with the text of its error. Process-wide.
    static void SetLostObserver(std::function<void(const std::string& text)> observer);

  private:
    RemoteChannel(int fd, std::string serverName, int64_t callTimeoutMs)
        : fd_(fd), serverName_(std::move(serverName)), callTimeoutMs_(callTimeoutMs) {}
    [[noreturn]] void Lose(const std::string& why);

    int fd_;
    std::string serverName_;
    int64_t callTimeoutMs_;
    int32_t pid_ = 0;
    std::string interfaceId_;
    uint32_t calls_ = 0;
    std::string lostText_;
};

using RemoteChannelPtr = std::shared_ptr<RemoteChannel>;

}  // namespace zuno
