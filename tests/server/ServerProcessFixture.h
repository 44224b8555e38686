#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/ProgIds.h"
#include "host/Server.h"
#include "platform/ComponentRuntime.h"
#include "platform/RuntimeFolder.h"
#include "platform/wire/RemoteClass.h"
#include "platform/wire/WireSocket.h"

namespace zuno::testing {

// A private runtime folder for the test, and the instrument server class registered as served
// by the server program there. Whatever server the test started is stopped at the end.
class ServerProcessFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Short: a socket's path has room for about a hundred characters.
        std::string folder = (std::filesystem::temp_directory_path() / "zs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        dir_ = folder;
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("ZUNO_REGISTRY", (dir_ / "registry").c_str(), 1);
        server_ = RemoteClass::ForExecutable(ZUNO_INSTRUMENT_SERVER);
        server_.callTimeoutMs = 10000;
        UseServer();
    }

    void TearDown() override {
        ComponentRuntime::UnregisterClass(ProgIds::kServer);
        RemoteChannel::SetTickSource(nullptr);
        RemoteChannel::SetLostObserver(nullptr);
        StopServer();
        std::filesystem::remove_all(dir_);
    }

    // Registers the class with the current settings of server_.
    void UseServer() {
        auto factory = RemoteClass::Factory(server_, ProgIds::kServer);
        ComponentRuntime::RegisterClass(ProgIds::kServer,
                                        [factory] { return factory->CreateInstance(); });
    }

    std::string Socket() const { return RemoteClass::SocketOf(server_); }

    // The running server's process id from its pid file, or 0.
    pid_t ServerPid() const {
        std::ifstream in(Socket() + ".pid");
        pid_t pid = 0;
        in >> pid;
        return pid;
    }

    // Running, and not a zombie that nobody has reaped yet.
    static bool Alive(pid_t pid) {
        if (pid <= 0 || ::kill(pid, 0) != 0) return false;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        const size_t paren = text.rfind(')');
        return paren == std::string::npos || paren + 2 >= text.size() || text[paren + 2] != 'Z';
    }

    // Waits (bounded, generously) until `done` holds.
    template <class Pred>
    static bool Eventually(Pred done, int ms = 10000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // SIGTERM, and SIGKILL if it does not go within the bound.
    void StopServer() {
        const pid_t pid = ServerPid();
        if (!Alive(pid)) return;
        ::kill(pid, SIGTERM);
        if (!Eventually([&] { return !Alive(pid); })) ::kill(pid, SIGKILL);
    }

    void KillServer() {
        const pid_t pid = ServerPid();
        ASSERT_TRUE(Alive(pid));
        ::kill(pid, SIGKILL);
        ASSERT_TRUE(Eventually([&] { return !Alive(pid); }));
        std::filesystem::remove(Socket() + ".pid");
    }

    // A connection to the running server greeted by hand for `className`, or -1.
    int Greeted(const std::string& className) const {
        const int fd = WireSocket::Connect(Socket());
        if (fd < 0) return -1;
        std::string body;
        if (WireSocket::SendFrame(
                fd, WireProtocol::Encode(WireHello{WireProtocol::kVersion, className}),
                WireSocket::After(10000)) == WireSocket::Outcome::Done &&
            WireSocket::ReceiveFrame(fd, body, WireSocket::After(10000)) ==
                WireSocket::Outcome::Done &&
            WireProtocol::DecodeWelcome(body).accepted)
            return fd;
        ::close(fd);
        return -1;
    }

    // One call by hand on a greeted connection; the reply, or nothing when none came.
    static std::optional<WireReply> RawCall(int fd, uint32_t call, uint16_t method, int64_t tick,
                                            std::string args = {}) {
        const std::string request =
            WireProtocol::Encode(WireRequest{call, method, tick, std::move(args)});
        std::string body;
        if (WireSocket::SendFrame(fd, request, WireSocket::After(10000)) !=
                WireSocket::Outcome::Done ||
            WireSocket::ReceiveFrame(fd, body, WireSocket::After(10000)) !=
                WireSocket::Outcome::Done)
            return std::nullopt;
        return WireProtocol::DecodeReply(body);
    }

    std::string LogPath() const {
        return std::filesystem::path(Socket()).replace_extension(".log").string();
    }

    std::string Log() const {
        std::ifstream in(std::filesystem::path(Socket()).replace_extension(".log"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path dir_;
    RemoteExecutable server_;
};

}  // namespace zuno::testing
