#include "platform/wire/RemoteChannel.h"

#include <unistd.h>

#include <mutex>

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/wire/WireSocket.h"

namespace zuno {
namespace {

std::mutex hooksMutex;
std::function<int64_t()>& TickSource() {
    static auto* source = new std::function<int64_t()>;
    return *source;
}
std::function<void(const std::string&)>& LostObserver() {
    static auto* observer = new std::function<void(const std::string&)>;
    return *observer;
}

int64_t ClientTick() {
    std::lock_guard<std::mutex> lock(hooksMutex);
    return TickSource() ? TickSource()() : WireProtocol::kNoTick;
}

[[noreturn]] void CannotCreate(const std::string& serverName, const std::string& why) {
    RaiseAbout(ErrorNumbers::kCannotCreateObject, "the server '" + serverName + "' " + why);
}

std::string Seconds(int64_t ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string frac = std::to_string(1000 + ms % 1000).substr(1);
        while (frac.back() == '0') frac.pop_back();
        text += "." + frac;
    }
    return text + " s";
}

}  // namespace

void RemoteChannel::SetTickSource(std::function<int64_t()> source) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    TickSource() = std::move(source);
}

void RemoteChannel::SetLostObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    LostObserver() = std::move(observer);
}

std::shared_ptr<RemoteChannel> RemoteChannel::Open(int fd, const std::string& serverName,
                                                   const std::string& className,
                                                   int64_t handshakeMs, int64_t callTimeoutMs) {
    std::shared_ptr<RemoteChannel> channel(new RemoteChannel(fd, serverName, callTimeoutMs));
    if (auto uid = WireSocket::PeerUid(fd); !uid || *uid != ::geteuid())
        CannotCreate(serverName,
                     "runs as another user (" +
                         (uid ? "user " + std::to_string(*uid) : std::string("unknown")) +
                         "), not as this user (" + std::to_string(::geteuid()) + ")");
    const auto deadline = WireSocket::After(handshakeMs);
    std::string body;
    if (WireSocket::SendFrame(fd,
                              WireProtocol::Encode(WireHello{WireProtocol::kVersion, className}),
                              deadline) != WireSocket::Outcome::Done ||
        WireSocket::ReceiveFrame(fd, body, deadline) != WireSocket::Outcome::Done)
        CannotCreate(serverName, "did not answer the greeting within " + Seconds(handshakeMs));
    WireWelcome welcome;
    try {
        welcome = WireProtocol::DecodeWelcome(body);
    } catch (const RuntimeError& e) {
        CannotCreate(serverName, "answered the greeting with a " + e.Text());
    }
    if (welcome.version != WireProtocol::kVersion)
        CannotCreate(serverName, "speaks wire protocol version " + std::to_string(welcome.version) +
                                     "; this client speaks version " +
                                     std::to_string(WireProtocol::kVersion));
    if (!welcome.accepted) CannotCreate(serverName, "refused the connection: " + welcome.text);
    channel->pid_ = welcome.pid;
    channel->interfaceId_ = welcome.interfaceId;
    return channel;
}

RemoteChannel::~RemoteChannel() {
    if (fd_ >= 0) ::close(fd_);
}

void RemoteChannel::Lose(const std::string& why) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        lostText_ = ErrorText(ErrorNumbers::kServerUnavailable) + ": the server '" + serverName_ +
                    "' (process " + std::to_string(pid_) + ") " + why;
        std::function<void(const std::string&)> observer;
        {
            std::lock_guard<std::mutex> lock(hooksMutex);
            observer = LostObserver();
        }
        if (observer) observer(lostText_);
    }
    Raise(ErrorNumbers::kServerUnavailable, lostText_);
}

WireReply RemoteChannel::Call(uint16_t method, std::string args) {
    if (fd_ < 0) Raise(ErrorNumbers::kServerUnavailable, lostText_);
    WireRequest request{++calls_, method, ClientTick(), std::move(args)};
    const auto deadline = WireSocket::After(callTimeoutMs_);
    auto check = [&](WireSocket::Outcome outcome) {
        if (outcome == WireSocket::Outcome::TimedOut)
            Lose("did not answer within " + Seconds(callTimeoutMs_));
        if (outcome != WireSocket::Outcome::Done) Lose("has gone away");
    };
    check(WireSocket::SendFrame(fd_, WireProtocol::Encode(request), deadline));
    std::string body;
    check(WireSocket::ReceiveFrame(fd_, body, deadline));
    WireReply reply;
    try {
        reply = WireProtocol::DecodeReply(body);
    } catch (const RuntimeError& e) {
        Lose("sent a malformed reply (" + e.Text() + ")");
    }
    if (reply.call != request.call) Lose("answered another call");
    return reply;
}

}  // namespace zuno
