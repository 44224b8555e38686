#include "workbench/server/ServerControl.h"

#include <signal.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "workbench/server/MonitorWire.h"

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

void Describe(const LocalServer& server, int32_t pid, std::ostream& out) {
    out << "instrument server: running, process " << pid << " on " << RemoteClass::SocketOf(server)
        << "\n";
}

bool Running(const ServerProbe& probe) { return probe.state == ServerProbe::State::Ours; }

}  // namespace

ServerProbe Probe(const LocalServer& server) {
    // A monitor's greeting: it makes no client of the instrument.
    return RemoteClass::Probe(server, MonitorWire::kClass);
}

int32_t Pid(const LocalServer& server) {
    const ServerProbe probe = Probe(server);
    return Running(probe) ? probe.pid : 0;
}

int Start(const LocalServer& server, std::ostream& out) {
    ServerProbe probe = Probe(server);
    if (probe.state == ServerProbe::State::NotRunning) {
        RemoteClass::Start(server);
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

int Stop(const LocalServer& server, std::ostream& out) {
    const ServerProbe probe = Probe(server);
    if (probe.state == ServerProbe::State::NotRunning) {
        out << "instrument server: not running\n";
        return 0;
    }
    // Only a listener proven to be our own server is signalled, never a process some file names.
    if (!Running(probe)) {
        out << "instrument server: nothing stopped: " << probe.why << "\n";
        return 1;
    }
    ::kill(probe.pid, SIGTERM);
    if (!Within(server, [&] { return Probe(server).state == ServerProbe::State::NotRunning; })) {
        out << "instrument server: process " << probe.pid << " did not stop\n";
        return 1;
    }
    out << "instrument server: stopped process " << probe.pid << "\n";
    return 0;
}

int Status(const LocalServer& server, std::ostream& out) {
    const ServerProbe probe = Probe(server);
    if (probe.state == ServerProbe::State::NotRunning) {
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

int Run(const std::string& action, const LocalServer& server, std::ostream& out) {
    if (action == "start") return Start(server, out);
    if (action == "stop") return Stop(server, out);
    return Status(server, out);
}

}  // namespace zuno::workbench::ServerControl
