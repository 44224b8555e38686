/*
 * Starts, stops and reports on the instrument server from outside it, through its socket. Each
 * action first probes and then branches on whether nothing listens, our own server does, or
 * something unusable does. Starting and stopping afterwards poll, within one and the same time
 * bound, until the server answers or its process has ended. Nothing is remembered between calls,
 * so every answer rests on a fresh probe.
 */
#include "workbench/server/ServerControl.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <ostream>
#include <thread>

#include "workbench/server/MonitorWire.h"

namespace zuno::workbench::ServerControl {
namespace {

// Waits at most the server's start bound until `done` holds.
template <class Pred>
bool Within(const RemoteExecutable& server, Pred done) {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(server.startTimeoutMs);
    // The condition is tested before the deadline, so it runs at least once even with a bound of
    // 0, and once more after each sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void Describe(const RemoteExecutable& server, int32_t pid, std::ostream& out) {
    out << "instrument server: running, process " << pid << " on " << RemoteClass::SocketOf(server)
        << "\n";
}

bool Running(const ListenerProbe& probe) { return probe.state == ListenerProbe::State::Ours; }

// Whether the process has ended (a zombie that its new parent has not reaped yet has ended).
bool Ended(int32_t pid) {
    // Signal 0 delivers nothing and only asks whether the process exists. Of the errors only ESRCH
    // means it is gone; a refusal for lack of permission means it still runs.
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    // The program's name stands in parentheses and may contain some itself, so the last one
    // counts: in "42 (a) b) Z 1" it is at 8 and the state letter two further, at 10.
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

ListenerProbe Probe(const RemoteExecutable& server) {
    // A monitor's greeting: it makes no client of the instrument.
    return RemoteClass::Probe(server, MonitorWire::kClass);
}

int32_t Pid(const RemoteExecutable& server) {
    const ListenerProbe probe = Probe(server);
    return Running(probe) ? probe.pid : 0;
}

int Start(const RemoteExecutable& server, std::ostream& out) {
    ListenerProbe probe = Probe(server);
    if (probe.state == ListenerProbe::State::NotRunning) {
        RemoteClass::Start(server);
        // Each try overwrites the outer probe, so the process id described below is that of the
        // server just started, not of the first, empty probe.
        if (!Within(server, [&] { return Running(probe = Probe(server)); })) {
            out << "instrument server: " << server.executable << " did not become ready\n";
            return 1;
        }
        out << "instrument server: started\n";
    }
    if (!Running(probe)) {
        out << "instrument server: cannot be used: " << probe.why << "\n";
        return 1;
    }
    Describe(server, probe.pid, out);
    return 0;
}

int Stop(const RemoteExecutable& server, std::ostream& out) {
    const ListenerProbe probe = Probe(server);
    if (probe.state == ListenerProbe::State::NotRunning) {
        out << "instrument server: not running\n";
        return 0;
    }
    // Only a listener proven to be our own server is signalled, never a process some file names.
    if (!Running(probe)) {
        out << "instrument server: nothing stopped: " << probe.why << "\n";
        return 1;
    }
    ::kill(probe.pid, SIGTERM);
    // Stopped means the process is gone, not only its socket.
    if (!Within(server, [&] { return Ended(probe.pid); })) {
        out << "instrument server: process " << probe.pid << " did not stop\n";
        return 1;
    }
    out << "instrument server: stopped process " << probe.pid << "\n";
    return 0;
}

int Status(const RemoteExecutable& server, std::ostream& out) {
    const ListenerProbe probe = Probe(server);
    if (probe.state == ListenerProbe::State::NotRunning) {
        out << "instrument server: not running (" << RemoteClass::SocketOf(server) << ")\n";
        return 3;
    }
    if (!Running(probe)) {
        out << "instrument server: cannot be used: " << probe.why << "\n";
        return 1;
    }
    Describe(server, probe.pid, out);
    return 0;
}

int Run(const std::string& action, const RemoteExecutable& server, std::ostream& out) {
    if (action == "start") return Start(server, out);
    if (action == "stop") return Stop(server, out);
    // Any other word ends up here too, at the one action that changes nothing.
    return Status(server, out);
}

}  // namespace zuno::workbench::ServerControl
