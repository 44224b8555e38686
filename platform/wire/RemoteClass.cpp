#include "platform/wire/RemoteClass.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ErrorNumbers.h"
#include "platform/NumberText.h"
#include "platform/RuntimeFolder.h"
#include "platform/wire/WireSocket.h"

namespace zuno::RemoteClass {
namespace {

std::mutex makersMutex;
std::map<std::string, ProxyMaker>& Makers() {
    static auto* makers = new std::map<std::string, ProxyMaker>;
    return *makers;
}

ProxyMaker FindMaker(const std::string& interfaceId) {
    std::lock_guard<std::mutex> lock(makersMutex);
    auto it = Makers().find(interfaceId);
    return it == Makers().end() ? ProxyMaker() : it->second;
}

[[noreturn]] void CannotCreate(const RemoteExecutable& server, const std::string& why) {
    RaiseAbout(ErrorNumbers::kCannotCreateObject, "the server '" + server.executable + "' " + why);
}

int64_t PositiveEnv(const char* name, int64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    const std::optional<int64_t> value = NumberText::WholeInteger<int64_t>(text);
    return value && *value > 0 ? *value : fallback;
}

class RemoteFactory : public Implements<ClassFactory> {
  public:
    RemoteFactory(RemoteExecutable server, std::string className)
        : server_(std::move(server)), className_(std::move(className)) {}
    UnknownPtr CreateInstance() override { return CreateObject(server_, className_); }

  private:
    RemoteExecutable server_;
    std::string className_;
};

// In the grandchild, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecServer(int reportFd, char* const* argv) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
    }
    // The host's descriptors (its pipes, its files) are none of the server's business: a pipe
    // kept open by the server would never show its end to the host's reader.
    dup2(reportFd, 3);
    fcntl(3, F_SETFD, FD_CLOEXEC);
    for (int fd = 4; fd < 1024; ++fd) close(fd);
    execv(argv[0], argv);
    const int err = errno;
    (void)!write(3, &err, sizeof err);
    _exit(127);
}

}  // namespace

void RegisterInterface(const std::string& interfaceId, ProxyMaker makeProxy) {
    std::lock_guard<std::mutex> lock(makersMutex);
    Makers()[interfaceId] = std::move(makeProxy);
}

RemoteExecutable ForExecutable(const std::string& executable) {
    RemoteExecutable server;
    server.executable = executable;
    server.startTimeoutMs = PositiveEnv("ZUNO_SERVER_START_TIMEOUT_MS", server.startTimeoutMs);
    server.callTimeoutMs = PositiveEnv("ZUNO_SERVER_CALL_TIMEOUT_MS", server.callTimeoutMs);
    return server;
}

std::string SocketOf(const RemoteExecutable& server) {
    if (!server.socketPath.empty()) return server.socketPath;
    return RuntimeFolder::SocketPath(std::filesystem::path(server.executable).filename().string());
}

int32_t Start(const RemoteExecutable& server) {
    if (server.socketPath.empty()) RuntimeFolder::Ensure();
    std::vector<std::string> args{server.executable, "--socket", SocketOf(server)};
    args.insert(args.end(), server.arguments.begin(), server.arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        CannotCreate(server, std::string("cannot be started: ") + std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        CannotCreate(server, std::string("cannot be started: ") + std::strerror(err));
    }
    if (child == 0) {
        // The intermediate child: the server is its child, so the server is nobody's zombie.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) ExecServer(report[1], argv.data());
        const int32_t pid = grandchild;
        (void)!::write(report[1], &pid, sizeof pid);
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int32_t pid = -1;
    int err = 0;
    bool gotPid = false, gotErr = false;
    for (;;) {
        char buf[8];
        const ssize_t n = ::read(report[0], buf, gotPid ? sizeof err : sizeof pid);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (!gotPid && n == sizeof pid) {
            std::memcpy(&pid, buf, sizeof pid);
            gotPid = true;
        } else if (gotPid && n == sizeof err) {
            std::memcpy(&err, buf, sizeof err);
            gotErr = true;
        }
    }
    ::close(report[0]);
    if (!gotPid || pid <= 0) CannotCreate(server, "cannot be started: fork failed");
    if (gotErr) CannotCreate(server, std::string("cannot be started: ") + std::strerror(err));
    return pid;
}

bool Answers(const RemoteExecutable& server) {
    const int fd = WireSocket::Connect(SocketOf(server), WireSocket::After(server.startTimeoutMs));
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

ListenerProbe Probe(const RemoteExecutable& server, const std::string& className) {
    using State = ListenerProbe::State;
    ListenerProbe probe;
    const std::string socket = SocketOf(server);
    try {
        if (server.socketPath.empty())
            RuntimeFolder::Ensure();
        else
            RuntimeFolder::CheckPrivate(std::filesystem::path(socket).parent_path().string());
    } catch (const RuntimeError& e) {
        return {State::NotPrivate, 0, e.Text()};
    }
    const auto deadline = WireSocket::After(server.startTimeoutMs);
    const int fd = WireSocket::Connect(socket, deadline);
    if (fd < 0 && errno == ETIMEDOUT)
        return {State::NoServer, 0, "the listener on '" + socket + "' takes no connections"};
    if (fd < 0) return {State::NotRunning, 0, "nothing listens on '" + socket + "'"};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const auto peer = WireSocket::PeerOf(fd);
    if (!peer) return {State::NoServer, 0, "the listener on '" + socket + "' cannot be identified"};
    if (peer->uid != ::geteuid())
        return {State::OtherUser, 0,
                "the listener on '" + socket + "' is process " + std::to_string(peer->pid) +
                    " of user " + std::to_string(peer->uid) + ", not of this user (" +
                    std::to_string(::geteuid()) + ")"};
    std::string body;
    if (WireSocket::SendFrame(fd,
                              WireProtocol::Encode(WireHello{WireProtocol::kVersion, className}),
                              deadline) != WireSocket::Outcome::Done ||
        WireSocket::ReceiveFrame(fd, body, deadline) != WireSocket::Outcome::Done)
        return {State::NoServer, 0,
                "process " + std::to_string(peer->pid) + " listens on '" + socket +
                    "' but does not answer the greeting"};
    WireWelcome welcome;
    try {
        welcome = WireProtocol::DecodeWelcome(body);
    } catch (const RuntimeError&) {
        return {State::NoServer, 0,
                "process " + std::to_string(peer->pid) + " listens on '" + socket +
                    "' but does not greet as a server"};
    }
    if (welcome.version != WireProtocol::kVersion)
        return {State::OtherVersion, 0,
                "the server on '" + socket + "' (process " + std::to_string(peer->pid) +
                    ") speaks wire protocol version " + std::to_string(welcome.version) +
                    "; this client speaks version " + std::to_string(WireProtocol::kVersion)};
    if (!welcome.accepted)
        return {State::Refused, 0,
                "the server on '" + socket + "' (process " + std::to_string(peer->pid) +
                    ") refused: " + welcome.text};
    if (welcome.pid != peer->pid)
        return {State::NoServer, 0,
                "the listener on '" + socket + "' is process " + std::to_string(peer->pid) +
                    " but names process " + std::to_string(welcome.pid)};
    return {State::Ours, peer->pid, ""};
}

RemoteChannelPtr Connect(const RemoteExecutable& server, const std::string& className) {
    if (server.socketPath.empty()) RuntimeFolder::Ensure();
    const std::string socket = SocketOf(server);
    int fd = WireSocket::Connect(socket, WireSocket::After(server.startTimeoutMs));
    // No socket, or a dead server's: start one. Anything else would not change by starting.
    if (fd < 0 && errno != ENOENT && errno != ECONNREFUSED)
        CannotCreate(server, "cannot be reached at '" + socket + "': " + std::strerror(errno));
    if (fd < 0) {
        const int32_t pid = Start(server);
        const auto deadline = WireSocket::After(server.startTimeoutMs);
        bool exited = false;
        while ((fd = WireSocket::Connect(socket)) < 0) {
            // A server that ended without listening (a bad setting, another one serving the
            // socket after all) gets one more try to connect, then is reported at once.
            if (exited) CannotCreate(server, "ended before it became ready (its log may say why)");
            exited = ::kill(pid, 0) != 0;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGTERM);  // ours, and of no use to anybody
                CannotCreate(server, "did not become ready within " +
                                         std::to_string(server.startTimeoutMs) +
                                         " ms (its log may say why)");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return RemoteChannel::Open(fd, server.executable, className, server.startTimeoutMs,
                               server.callTimeoutMs);
}

UnknownPtr CreateObject(const RemoteExecutable& server, const std::string& className) {
    RemoteChannelPtr channel = Connect(server, className);
    const ProxyMaker make = FindMaker(channel->InterfaceId());
    if (!make)
        CannotCreate(server, "serves interface '" + channel->InterfaceId() +
                                 "', for which this process has no proxy");
    return make(std::move(channel));
}

std::shared_ptr<ClassFactory> Factory(RemoteExecutable server, std::string className) {
    return std::make_shared<RemoteFactory>(std::move(server), std::move(className));
}

}  // namespace zuno::RemoteClass
