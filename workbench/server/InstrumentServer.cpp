/*
 * Serves one simulated instrument to local clients over a Unix socket, from a single loop in which
 * no connection's reads or writes block. Listen must succeed before Run, which polls the stop
 * signals, the owner process, the listener and the sessions. Bytes pass from Receive to Process,
 * which takes out whole frames, and on to Handle; a session's first frame goes to Greet, later
 * ones to its stub. Send queues the reply and Flush writes what the socket takes. All sessions
 * share the instrument and its clock, and End frees what a client still holds.
 */
#include "workbench/server/InstrumentServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/ProgIds.h"
#include "host/Server.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/RuntimeFolder.h"
#include "platform/TextCase.h"
#include "platform/wire/WireSocket.h"
#include "workbench/server/MonitorWire.h"

namespace zuno::workbench {
namespace {

// Raises with the text of the current errno, so a caller has to set or restore errno right before,
// as Listen does after its close calls.
[[noreturn]] void SocketError(const std::string& what, const std::string& path) {
    Raise(ErrorNumbers::kPathFileAccessError, what + " '" + path + "': " + std::strerror(errno));
}

// Whole milliseconds left, cut toward zero: 1500 microseconds give 1. A time already past gives 0,
// since poll would take a negative timeout as no limit at all.
int64_t MsUntil(std::chrono::steady_clock::time_point when,
                std::chrono::steady_clock::time_point now) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
    return ms < 0 ? 0 : ms;
}

// A descriptor that tells when the process ends, or -1 when the system has none (then the
// owner is looked at every second).
int WatchProcess(pid_t pid) {
#ifdef SYS_pidfd_open
    // The descriptor turns readable when the process ends, which wakes poll at once. For a process
    // already gone the call gives -1, and Run then finds it missing with kill.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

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
    // listenFd_ is set only once this object listens, so one that lost the lock to another server
    // leaves that server's files alone. The files go before lockFd_ is closed; the other way
    // round, a new server could take the lock and have its fresh socket removed.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
        ::unlink((socketPath_ + ".pid").c_str());
        if (ownerGone_) ::unlink((socketPath_ + ".lock").c_str());
    }
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool InstrumentServer::Listen() {
    // Every file beside the socket must be our own: none is opened through a link.
    const std::string lockPath = socketPath_ + ".lock";
    // Kept open as long as the object lives, because closing this descriptor ends the lock.
    lockFd_ = RuntimeFolder::OpenPrivateFile(lockPath, O_RDWR | O_CREAT);
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return false;
        SocketError("Cannot lock", lockPath);
    }
    // Opened, and so emptied, only after the lock is held; a second server's try must not wipe the
    // process number of the running one.
    const int pidFd =
        RuntimeFolder::OpenPrivateFile(socketPath_ + ".pid", O_WRONLY | O_CREAT | O_TRUNC);
    // The lock is ours: a socket file left there is a dead server's.
    ::unlink(socketPath_.c_str());
    sockaddr_un addr{};
    // The path needs room for its closing zero byte: with the 108 bytes Linux gives sun_path, 107
    // characters fit and 108 are refused. The copy below takes that zero along.
    if (socketPath_.size() >= sizeof addr.sun_path) {
        ::close(pidFd);
        errno = ENAMETOOLONG;
        SocketError("Cannot listen on", socketPath_);
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        ::close(pidFd);
        SocketError("Cannot make the socket", socketPath_);
    }
    const mode_t old = ::umask(0177);  // the socket is its owner's alone from the start
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 16) != 0) {
        const int err = errno;
        ::close(fd);
        ::close(pidFd);
        errno = err;
        SocketError("Cannot listen on", socketPath_);
    }
    listenFd_ = fd;
    const std::string pid = std::to_string(::getpid()) + "\n";
    (void)!::write(pidFd, pid.data(), pid.size());
    ::close(pidFd);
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
    // Signals wait for this descriptor only while they are blocked; unblocked, their default
    // action would end the process before any lock is released.
    const int signalFd = ::signalfd(-1, &stops, SFD_CLOEXEC);
    if (signalFd < 0) Raise(ErrorNumbers::kInvalidProcedureCall, "Cannot wait for signals");
    const int ownerFd = owner_ > 0 ? WatchProcess(owner_) : -1;
    for (;;) {
        // Signal 0 sends nothing and only tests that the process exists. Only ESRCH counts as
        // gone, since EPERM would mean that it lives under another user.
        if (owner_ > 0 && (ownerFd < 0 ? ::kill(owner_, 0) != 0 && errno == ESRCH : false)) {
            ownerGone_ = true;
        }
        const auto now = Clock::now();
        int64_t wait = Expire(now);
        if (owner_ > 0 && ownerFd < 0 && (wait < 0 || wait > 1000)) wait = 1000;
        // Slots 0 to 2 are fixed and sessions follow from 3. poll skips a negative descriptor and
        // reports nothing for it, so an absent owner or a resting listener keeps its slot as -1.
        std::vector<pollfd> fds{{signalFd, POLLIN, 0}, {ownerFd, POLLIN, 0}, {-1, POLLIN, 0}};
        // A listener that cannot accept for want of descriptors rests a moment instead of spinning.
        if (now >= acceptPausedUntil_)
            fds[2].fd = listenFd_;
        else if (const int64_t pause = MsUntil(acceptPausedUntil_, now); wait < 0 || pause < wait)
            wait = pause;
        for (const auto& [fd, s] : sessions_) {
            // One call is outstanding at a time: a session whose reply waits is not read on, and
            // one that has a whole frame (or an over-long greeting) unread takes no more.
            const size_t limit = s.greeted ? WireProtocol::kMaxFrame + 4 : kMaxGreetingBytes;
            short events = 0;
            if (!s.out.empty())
                events = POLLOUT;
            else if (s.in.Pending() <= limit)
                events = POLLIN;
            fds.push_back({fd, events, 0});
        }
        // Both ways of noticing the owner's end meet here: the kill test in this same turn, the
        // descriptor through the continue below.
        if (ownerGone_) {
            log_.Event(clock_.Now(), "owner process " + std::to_string(owner_) + " gone: stopping");
            break;
        }
        if (::poll(fds.data(), fds.size(), wait < 0 ? -1 : static_cast<int>(wait)) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) {
            signalfd_siginfo info{};
            (void)!::read(signalFd, &info, sizeof info);
            log_.Event(clock_.Now(), std::string("signal ") +
                                         strsignal(static_cast<int>(info.ssi_signo)) +
                                         ": stopping");
            break;
        }
        if (fds[1].revents) {
            ownerGone_ = true;
            continue;
        }
        if (fds[2].revents) Accept();
        for (size_t i = 3; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            // Looked up again because Accept may have dropped this session for room. Its number
            // may even belong to a new connection by now, which does no harm, as Receive does not
            // wait for data.
            auto it = sessions_.find(fds[i].fd);
            if (it == sessions_.end()) continue;
            Session& s = it->second;
            bool alive = true;
            // Once the waiting reply is out, requests already read into s.in are handled at once;
            // they have left the socket, so poll would not report them again.
            if (!s.out.empty())
                alive = Flush(s) && Process(s);
            else
                alive = Receive(s);
            if (!alive) Close(it, "connection dropped");
        }
    }
    for (auto& [fd, s] : sessions_) {
        End(s, "server stopping");
        ::close(fd);
    }
    // Their descriptors are closed, and the destructor must not close the same numbers again.
    sessions_.clear();
    ::close(signalFd);
    if (ownerFd >= 0) ::close(ownerFd);
    log_.Event(clock_.Now(), "stopped");
}

// Erases the session, so neither the iterator nor a reference to its Session may be used
// afterwards.
void InstrumentServer::Close(std::map<int, Session>::iterator it, const std::string& why) {
    End(it->second, why);
    ::close(it->first);
    sessions_.erase(it);
}

// For example, a session silent for 4000 ms since connecting has 6000 ms left and one whose reply
// has waited 29000 ms has 1000, so the result is 1000. A greeted session with no reply waiting has
// no bound; if no session has one, the result is -1.
int64_t InstrumentServer::Expire(Clock::time_point now) {
    int64_t next = -1;
    auto sooner = [&](Clock::time_point bound) {
        const int64_t ms = MsUntil(bound, now);
        if (next < 0 || ms < next) next = ms;
    };
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        // Moves on before Close can erase the current entry; erasing from a map leaves the other
        // iterators valid.
        auto current = it++;
        Session& s = current->second;
        if (!s.greeted) {
            const auto bound = s.since + std::chrono::milliseconds(kGreetingBoundMs);
            if (now >= bound) {
                Close(current, "no greeting within " + std::to_string(kGreetingBoundMs) + " ms");
                continue;
            }
            sooner(bound);
        }
        if (!s.out.empty()) {
            // Counted from Send; Flush does not move it, so taking part of the reply wins a client
            // no more time.
            const auto bound = s.sendSince + std::chrono::milliseconds(kSendBoundMs);
            if (now >= bound) {
                Close(current,
                      "its reply not taken within " + std::to_string(kSendBoundMs) + " ms");
                continue;
            }
            sooner(bound);
        }
    }
    return next;
}

// Of connections silent for 5000, 2000 and 300 ms the first goes; with only the last there,
// nothing is dropped and Accept pauses instead.
bool InstrumentServer::DropOldestUngreeted(const std::string& why) {
    // Only one that has had its chance: the connection accepted a moment ago may greet yet.
    const auto before = Clock::now() - std::chrono::milliseconds(kRoomAfterMs);
    auto oldest = sessions_.end();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
        if (!it->second.greeted && it->second.since <= before &&
            (oldest == sessions_.end() || it->second.since < oldest->second.since))
            oldest = it;
    if (oldest == sessions_.end()) return false;
    Close(oldest, why);
    return true;
}

void InstrumentServer::Accept() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            const int err = errno;
            if (err == EAGAIN || err == EWOULDBLOCK) return;
            if (err == EINTR || err == ECONNABORTED) continue;
            const std::string why = std::strerror(err);
            // Out of descriptors: silent connections make room first, else the listener rests.
            if ((err == EMFILE || err == ENFILE) &&
                DropOldestUngreeted("dropped for room, the server being out of descriptors (" +
                                    why + ")"))
                continue;
            if (!acceptFailing_)
                log_.Event(clock_.Now(), "cannot accept a connection (" + why +
                                             "): trying again every " +
                                             std::to_string(kAcceptPauseMs) + " ms");
            acceptFailing_ = true;
            // Until then Run leaves the listener out of its poll, where the waiting connection
            // would otherwise wake it again and again.
            acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(kAcceptPauseMs);
            return;
        }
        if (acceptFailing_) log_.Event(clock_.Now(), "accepting connections again");
        acceptFailing_ = false;
        const auto uid = WireSocket::PeerUid(fd);
        if (!uid || *uid != ::geteuid()) {
            log_.Event(clock_.Now(), "refused a connection from user " +
                                         (uid ? std::to_string(*uid) : std::string("unknown")));
            ::close(fd);
            continue;
        }
        Session& s = sessions_[fd];
        s.fd = fd;
        s.since = Clock::now();
    }
}

bool InstrumentServer::Receive(Session& s) {
    char buf[65536];
    const size_t limit = s.greeted ? WireProtocol::kMaxFrame + 4 : kMaxGreetingBytes;
    bool closed = false;
    // Stops once more than the limit is held, so a fast sender takes s.in at most one 65536-byte
    // buffer beyond it.
    while (s.in.Pending() <= limit) {
        const ssize_t n = ::recv(s.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            s.in.Feed(std::string_view(buf, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        closed = true;
        break;
    }
    try {
        // Checked before Process, so that an over-long greeting is refused even when it holds a
        // complete frame.
        if (!s.greeted && s.in.Pending() > kMaxGreetingBytes)
            Raise(ErrorNumbers::kBadFileFormat,
                  "sent " + std::to_string(s.in.Pending()) + " bytes and no greeting");
        if (!Process(s)) {
            End(s, closed ? "connection closed" : "connection dropped");
            return false;
        }
    } catch (const RuntimeError& e) {
        End(s, e.Text());
        return false;
    }
    // Handle what came before the end, then end.
    if (closed) End(s, "connection closed");
    return !closed;
}

// Stops as soon as a reply has to wait, leaving later frames in s.in; Run comes back here once
// Flush has written something. A request that gets no answer leaves s.out empty, so the next frame
// follows directly.
bool InstrumentServer::Process(Session& s) {
    std::string body;
    while (s.out.empty() && s.in.Next(body))
        if (!Handle(s, body)) return false;
    return true;
}

bool InstrumentServer::Flush(Session& s) {
    while (!s.out.empty()) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error; otherwise SIGPIPE
        // would by default end the whole server.
        const ssize_t n = ::send(s.fd, s.out.data(), s.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            s.out.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full socket is no failure: of a 100000-byte reply with 60000 taken, 40000 stay in
        // s.out until poll reports room.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
    return true;
}

// The version is compared before the class name, so a mismatch there is what the client hears of.
// A refusal is sent before false ends the session, so that the client can learn the reason.
bool InstrumentServer::Greet(Session& s, const std::string& body) {
    WireHello hello = WireProtocol::DecodeHello(body);
    WireWelcome welcome;
    welcome.pid = static_cast<int32_t>(::getpid());
    welcome.interfaceId = Server::kIID.name;
    if (hello.version != WireProtocol::kVersion) {
        welcome.text = "this server speaks wire protocol version " +
                       std::to_string(WireProtocol::kVersion) + ", the client version " +
                       std::to_string(hello.version);
    } else if (EqualsNoCase(hello.className, MonitorWire::kClass)) {
        welcome.accepted = true;
        welcome.interfaceId = MonitorWire::kInterface;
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
    try {
        // Comes before any dispatch, so a request whose tick is refused never reaches the
        // instrument.
        serverClock_.Follow(s.offset, request.tick);
    } catch (const RuntimeError& e) {
        // Refused, and answered as a raised call (with an empty buffer journal, so that a
        // buffer's call reads its reply as well): the client learns why, the clock stays.
        log_.Event(clock_.Now(), (s.monitor ? std::string("monitor")
                                            : "client " + std::to_string(s.server->ClientId())) +
                                     ": " + e.Text());
        WireReply refused{request.call, true, e.Number(), e.Text(), std::string(4, '\0')};
        return Send(s, WireProtocol::Encode(refused));
    }
    if (s.monitor) {
        const WireReply reply = s.monitor->Dispatch(request);
        LogCommands();
        return Send(s, WireProtocol::Encode(reply));
    }
    const std::string method = ServerStub::MethodName(request.method);
    // The call is not carried out either, and true keeps the connection open, so the client is
    // left waiting.
    if (settings_.Silent(method)) {
        log_.Event(clock_.Now(), "client " + std::to_string(s.server->ClientId()) + " " + method +
                                     ": not answered (silent)");
        return true;
    }
    const WireReply reply = s.stub->Dispatch(request);
    LogCommands();
    if (reply.raised)
        log_.Event(clock_.Now(), "client " + std::to_string(s.server->ClientId()) + " " + method +
                                     " raised " + std::to_string(reply.number) + " " + reply.text);
    return Send(s, WireProtocol::Encode(reply));
}

bool InstrumentServer::Send(Session& s, const std::string& body) {
    s.out += Frame(body);
    s.sendSince = Clock::now();
    return Flush(s);
}

void InstrumentServer::LogCommands() {
    monitor_.Keep();
    log_.Commands(instrument_);
}

// Leaves the descriptor open for the caller to close. Receive may end a session before Close does
// so again, and the ended flag makes the second call do nothing.
void InstrumentServer::End(Session& s, const std::string& why) {
    if (s.ended) return;  // told once, with the first reason
    s.ended = true;
    if (s.monitor) {
        s.monitor.reset();
        log_.Event(clock_.Now(), "monitor gone (" + why + ")");
        return;
    }
    if (!s.server) {
        // A peer that connects and leaves without a byte is passed over in silence; one that sent
        // something still unread, or was dropped by the server, is logged.
        if (!s.greeted && (s.in.Pending() > 0 || why.rfind("connection closed", 0) != 0))
            log_.Event(clock_.Now(), "a connection without greeting dropped (" + why + ")");
        return;
    }
    const int32_t client = s.server->ClientId();
    std::string what = "client " + std::to_string(client) + " gone (" + why + ")";
    if (instrument_.LockOwner() == client) {
        // Its host died inside a run: the instrument must not go on for nobody, nor stay locked.
        try {
            // An error raised here is swallowed, so that the rest of the session's cleanup still
            // runs.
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
