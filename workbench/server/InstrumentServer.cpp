/*
 * Runs one simulated instrument for other processes over a local stream socket. Listen must have
 * returned true before Run, which polls the stop signal, the listening socket and the sessions and
 * serves them in turn, so the instrument and clock they share need no locking. Received bytes go
 * through Receive into the session's frame assembler, each whole frame through Handle, and the
 * reply out through Send. The first frame is a hello, from which Greet makes the session a client
 * or a monitor. A false from Greet, Handle or Send climbs through Receive to Run, which closes and
 * erases the session.
 */
#include "workbench/server/InstrumentServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/ProgIds.h"
#include "host/Server.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/TextCase.h"
#include "platform/WireSocket.h"
#include "workbench/server/MonitorWire.h"

namespace zuno::workbench {
namespace {

// Sending happens on the one serving thread, so a client that does not read holds up all the
// others for this long.
constexpr int64_t kSendBoundMs = 5000;  // a client that does not take its reply is dropped

[[noreturn]] void SocketError(const std::string& what, const std::string& path) {
    Raise(ErrorNumbers::kPathFileAccessError, what + " '" + path + "': " + std::strerror(errno));
}

}  // namespace

// Members are built in the order the class declares them: clock_ must come before instrument_ and
// serverClock_, and instrument_ before monitor_, because each is passed to the later ones. The log
// is held by reference and must outlive the server.
InstrumentServer::InstrumentServer(std::string socketPath, const ServerSettings& settings,
                                   ServerLog& log)
    : socketPath_(std::move(socketPath)),
      settings_(settings),
      log_(log),
      instrument_(clock_, settings.simulator),
      serverClock_(clock_),
      monitor_(instrument_) {
    settings_.ApplyTo(instrument_);
}

InstrumentServer::~InstrumentServer() {
    for (auto& [fd, s] : sessions_) ::close(fd);
    // Set only when Listen has succeeded, so a server that found the lock taken does not delete
    // the running server's socket and pid file.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
        ::unlink((socketPath_ + ".pid").c_str());
    }
    // Closing the descriptor gives up the lock. It comes last, so that a successor cannot bind its
    // own socket before the old files are removed.
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool InstrumentServer::Listen() {
    const std::string lockPath = socketPath_ + ".lock";
    lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) SocketError("Cannot open the lock file", lockPath);
    // LOCK_NB makes a held lock fail at once instead of waiting. The kernel drops the lock when
    // its holder dies, so a leftover lock file blocks nobody.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        SocketError("Cannot lock", lockPath);
    }
    // The lock is ours: a socket file left there is a dead server's.
    ::unlink(socketPath_.c_str());
    sockaddr_un addr{};
    // The terminator must fit as well, so a path exactly as long as sun_path is refused. No system
    // call has failed here, so errno is set by hand for SocketError to describe.
    if (socketPath_.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        SocketError("Cannot listen on", socketPath_);
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) SocketError("Cannot make the socket", socketPath_);
    // bind creates the file with mode 0777 less the mask, which leaves 0600. The mask belongs to
    // the whole process and is put back right after.
    const mode_t old = ::umask(0177);  // the socket is its owner's alone from the start
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        SocketError("Cannot listen on", socketPath_);
    }
    listenFd_ = fd;
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Failing to open or write the pid file is ignored; the server listens all the same.
    const int pidFd =
        ::open((socketPath_ + ".pid").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (pidFd >= 0) {
        (void)!::write(pidFd, pid.data(), pid.size());
        ::close(pidFd);
    }
    log_.Event(clock_.Now(), "listening on " + socketPath_ + " (process " +
                                 std::to_string(::getpid()) + ", wire protocol version " +
                                 std::to_string(WireProtocol::kVersion) + ")");
    return true;
}

void InstrumentServer::Run() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    const int signalFd = ::signalfd(-1, &stops, SFD_CLOEXEC);
    if (signalFd < 0) Raise(ErrorNumbers::kInvalidProcedureCall, "Cannot wait for signals");
    for (;;) {
        // Entries 0 and 1 are fixed and sessions start at 2. The list is rebuilt each round
        // because sessions come and go.
        std::vector<pollfd> fds{{signalFd, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        for (const auto& [fd, s] : sessions_) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at first, so requests that arrived in the same round as the signal are no longer
        // handled.
        if (fds[0].revents) {
            signalfd_siginfo info{};
            (void)!::read(signalFd, &info, sizeof info);
            log_.Event(clock_.Now(), std::string("signal ") +
                                         strsignal(static_cast<int>(info.ssi_signo)) +
                                         ": stopping");
            break;
        }
        // Runs before any session is closed in this round, so a new connection cannot get a
        // descriptor number that fds still lists for an old one. New sessions are polled from the
        // next round on.
        if (fds[1].revents) Accept();
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            auto it = sessions_.find(fds[i].fd);
            if (it != sessions_.end() && !Receive(it->second)) {
                ::close(it->first);
                sessions_.erase(it);
            }
        }
    }
    for (auto& [fd, s] : sessions_) {
        End(s, "server stopping");
        ::close(fd);
    }
    // Their descriptors are closed now; the destructor would close them a second time if they
    // stayed in the map.
    sessions_.clear();
    ::close(signalFd);
    log_.Event(clock_.Now(), "stopped");
}

void InstrumentServer::Accept() {
    // The listening socket does not block, so this takes every waiting connection and leaves at
    // the first failed accept4, normally because none is left.
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        const auto uid = WireSocket::PeerUid(fd);
        if (!uid || *uid != ::geteuid()) {
            log_.Event(clock_.Now(), "refused a connection from user " +
                                         (uid ? std::to_string(*uid) : std::string("unknown")));
            ::close(fd);
            continue;
        }
        sessions_[fd].fd = fd;
    }
}

bool InstrumentServer::Receive(Session& s) {
    char buf[65536];
    for (;;) {
        // Reads until the socket has nothing more, and only then handles frames; a frame may be
        // spread over several reads.
        const ssize_t n = ::recv(s.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            s.in.Feed(std::string_view(buf, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        // Handle what came before the end, then end.
        std::string body;
        // Requests sent just before the client closed are still carried out. An error or a refusal
        // only stops this loop, as the session ends either way.
        try {
            while (s.in.Next(body))
                if (!Handle(s, body)) break;
        } catch (const RuntimeError&) {
        }
        End(s, "connection closed");
        return false;
    }
    std::string body;
    try {
        while (s.in.Next(body))
            if (!Handle(s, body)) {
                End(s, "connection dropped");
                return false;
            }
    } catch (const RuntimeError& e) {
        // An error raised while decoding ends this session alone; Run goes on with the others.
        End(s, e.Text());
        return false;
    }
    return true;
}

bool InstrumentServer::Greet(Session& s, const std::string& body) {
    WireHello hello = WireProtocol::DecodeHello(body);
    WireWelcome welcome;
    welcome.pid = static_cast<int32_t>(::getpid());
    welcome.interfaceId = Server::kIID.name;
    // Compared before the class name, so a client of another version is told about the version
    // even when its class is unknown too.
    if (hello.version != WireProtocol::kVersion) {
        welcome.text = "this server speaks wire protocol version " +
                       std::to_string(WireProtocol::kVersion) + ", the client version " +
                       std::to_string(hello.version);
    } else if (EqualsNoCase(hello.className, MonitorWire::kClass)) {
        welcome.accepted = true;
        welcome.interfaceId = MonitorWire::kInterface;
        // s.server stays empty for a monitor: Handle chooses its branch by s.monitor, and End
        // finds nothing to release.
        s.monitor = std::make_unique<MonitorStub>(monitor_);
        s.greeted = true;
        log_.Event(clock_.Now(), "monitor connected");
        return Send(s, WireProtocol::Encode(welcome));
    } else if (!EqualsNoCase(hello.className, ProgIds::kServer)) {
        welcome.text = "this server serves class " + std::string(ProgIds::kServer) + ", not '" +
                       hello.className + "'";
    } else {
        welcome.accepted = true;
    }
    if (!welcome.accepted) {
        log_.Event(clock_.Now(), "refused a client: " + welcome.text);
        // The refused client still gets the reason. Whether it arrives does not matter, since the
        // session ends in both cases.
        Send(s, WireProtocol::Encode(welcome));
        return false;
    }
    s.server = std::make_shared<SimulatedServer>(instrument_);
    s.stub = std::make_unique<ServerStub>(s.server,
                                          [] { return New<DataBuffer>(ProgIds::kDataBuffer); });
    s.greeted = true;
    log_.Event(clock_.Now(), "client " + std::to_string(s.server->ClientId()) + " connected");
    return Send(s, WireProtocol::Encode(welcome));
}

bool InstrumentServer::Handle(Session& s, const std::string& body) {
    if (!s.greeted) return Greet(s, body);
    const WireRequest request = WireProtocol::DecodeRequest(body);
    // Comes before the branches, so monitor requests and silenced methods reach the clock too.
    serverClock_.Follow(s.offset, request.tick);
    if (s.monitor) {
        const WireReply reply = s.monitor->Dispatch(request);
        LogCommands();
        return Send(s, WireProtocol::Encode(reply));
    }
    const std::string method = ServerStub::MethodName(request.method);
    // The request is not carried out either, but true keeps the connection open, so the client is
    // left waiting for a reply.
    if (settings_.Silent(method)) {
        log_.Event(clock_.Now(), "client " + std::to_string(s.server->ClientId()) + " " + method +
                                     ": not answered (silent)");
        return true;
    }
    const WireReply reply = s.stub->Dispatch(request);
    // Done before the send, so the commands are logged even if the client never takes the reply.
    LogCommands();
    if (reply.raised)
        log_.Event(clock_.Now(), "client " + std::to_string(s.server->ClientId()) + " " + method +
                                     " raised " + std::to_string(reply.number) + " " + reply.text);
    return Send(s, WireProtocol::Encode(reply));
}

bool InstrumentServer::Send(Session& s, const std::string& body) {
    return WireSocket::SendFrame(s.fd, body, WireSocket::After(kSendBoundMs)) ==
           WireSocket::Outcome::Done;
}

void InstrumentServer::LogCommands() {
    monitor_.Keep();
    log_.Commands(instrument_);
}

void InstrumentServer::End(Session& s, const std::string& why) {
    // Empty for a monitor, a connection not yet greeted and a client already ended, so a second
    // call does nothing.
    if (!s.server) return;
    const int32_t client = s.server->ClientId();
    std::string what = "client " + std::to_string(client) + " gone (" + why + ")";
    if (instrument_.LockOwner() == client) {
        // Its host died inside a run: the instrument must not go on for nobody, nor stay locked.
        try {
            // A failure to stop must not keep the session from being released below.
            instrument_.StopInstrument(client);
        } catch (const RuntimeError&) {
        }
        what += ": running command stopped, lock released";
    }
    s.server.reset();  // disconnects: its lock and its started command go
    s.stub.reset();
    LogCommands();
    log_.Event(clock_.Now(), what);
}

}  // namespace zuno::workbench
