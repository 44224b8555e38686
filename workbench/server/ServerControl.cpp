/*
 * Starts, stops and reports on a server process from outside it, judging it by whether its socket
 * answers and by the process id in the file beside that socket. Start and Stop act first, then
 * poll until the change shows or the start bound runs out. What happened goes to the caller's
 * stream, the outcome into the exit code.
 */
#include "workbench/server/ServerControl.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <thread>

namespace zuno::workbench::ServerControl {
namespace {

// Waits at most the server's start bound until `done` holds.
template <class Pred>
bool Within(const LocalServer& server, Pred done) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(server.startTimeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void Describe(const LocalServer& server, std::ostream& out) {
    out << "instrument server: running, process " << Pid(server) << " on "
        << RemoteClass::SocketOf(server) << "\n";
}

}  // namespace

int32_t Pid(const LocalServer& server) {
    // A missing or unreadable file yields 0, which the callers take as no known process.
    std::ifstream in(RemoteClass::SocketOf(server) + ".pid");
    int32_t pid = 0;
    in >> pid;
    return pid;
}

int Start(const LocalServer& server, std::ostream& out) {
    if (!RemoteClass::Answers(server)) {
        RemoteClass::Start(server);
        // An answering socket is not enough: Describe prints the id next, so the id file must hold
        // a number too.
        if (!Within(server, [&] { return RemoteClass::Answers(server) && Pid(server) > 0; })) {
            out << "instrument server: " << server.executable << " did not become ready\n";
            return 1;
        }
        out << "instrument server: started\n";
    }
    Describe(server, out);
    return 0;
}

int Stop(const LocalServer& server, std::ostream& out) {
    const int32_t pid = Pid(server);
    // An id of 0 or below must not reach kill, where it would address process groups instead of
    // one process.
    if (!RemoteClass::Answers(server) || pid <= 0) {
        out << "instrument server: not running\n";
        return 0;
    }
    ::kill(pid, SIGTERM);
    if (!Within(server, [&] { return !RemoteClass::Answers(server); })) {
        out << "instrument server: process " << pid << " did not stop\n";
        return 1;
    }
    out << "instrument server: stopped process " << pid << "\n";
    return 0;
}

int Status(const LocalServer& server, std::ostream& out) {
    if (!RemoteClass::Answers(server)) {
        out << "instrument server: not running (" << RemoteClass::SocketOf(server) << ")\n";
        return 3;
    }
    Describe(server, out);
    return 0;
}

int Run(const std::string& action, const LocalServer& server, std::ostream& out) {
    if (action == "start") return Start(server, out);
    if (action == "stop") return Stop(server, out);
    // Any action other than these two reports the status.
    return Status(server, out);
}

}  // namespace zuno::workbench::ServerControl
