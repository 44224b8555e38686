/*
 * Puts the instrument server process behind the host's server class for as long as a use lives.
 * The constructor hooks the host's clock and the loss report into RemoteChannel and registers a
 * factory; the destructor takes the hooks out again and stops a server of its own. Each creation
 * through the factory probes the socket, passes settings on if no server ran, makes the object and
 * reports a process not shown before.
 */
#include "workbench/server/ServerProcessUse.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "platform/ErrorNumbers.h"
#include "platform/RuntimeFolder.h"
#include "workbench/server/MonitorProxy.h"
#include "workbench/server/ServerControl.h"

namespace zuno::workbench {

RemoteExecutable InstrumentServerProgram() {
    const char* chosen = std::getenv("ZUNO_INSTRUMENT_SERVER");
    // A variable that is set but empty counts as not set.
    return RemoteClass::ForExecutable(chosen && *chosen ? chosen : ZUNO_INSTRUMENT_SERVER_PATH);
}

ServerProcessUse::ServerProcessUse(HostServices& services, RemoteExecutable server, Report report,
                                   bool ownServer)
    : server_(std::move(server)), ownServer_(ownServer) {
    if (ownServer_) {
        std::ostringstream ignored;
        (void)ServerControl::Stop(server_, ignored);
        // A server of this process's alone ends when this process does, however it ends.
        server_.arguments.push_back("--owner");
        server_.arguments.push_back(std::to_string(::getpid()));
    }
    // The hook keeps this pointer, not a copy of the clock, so the services must outlive the use,
    // whose destructor removes the hook.
    VirtualClock* clock = &services.clock;
    RemoteChannel::SetTickSource([clock] { return clock->Now(); });
    RemoteChannel::SetLostObserver([report](const std::string& text) {
        if (report) report("server died: " + text);
    });
    auto factory = RemoteClass::Factory(server_, ProgIds::kServer);
    // Each object tells which server it came from, once per server process.
    ComponentRuntime::RegisterClass(ProgIds::kServer, [this, factory, report] {
        try {
            const ListenerProbe found = ServerControl::Probe(server_);
            // Noted before anything below can start a server: it decides whether settings are sent
            // and whether the report says "process" or "started process".
            const bool running = found.state == ListenerProbe::State::Ours;
            if (!running && found.state != ListenerProbe::State::NotRunning)
                RaiseAbout(ErrorNumbers::kCannotCreateObject,
                           "the server '" + server_.executable + "' cannot be used: " + found.why);
            if (!running && settings_) MonitorProxy(server_).SetSettings(*settings_);
            UnknownPtr object = factory->CreateInstance();
            // Asked again because the first probe names no process when none ran. An id that
            // differs from the last one shown means another server process, as after one that
            // died, and is reported anew.
            const int32_t pid = ServerControl::Pid(server_);
            if (report && pid != shownPid_) {
                report(
                    "instrument server: " + std::string(running ? "process " : "started process ") +
                    std::to_string(pid) + " on " + RemoteClass::SocketOf(server_));
                if (running && settings_)
                    report("instrument server: already running, its instrument keeps its settings");
            }
            shownPid_ = pid;
            return object;
        } catch (const RuntimeError& e) {
            // The module sees only the error's number: the user is told here why.
            if (report) report("instrument server: " + e.Text());
            throw;
        }
    });
}

namespace {
ServerProcessUse::Choice chosen;
}

void ServerProcessUse::Choose(Choice choice) { chosen = std::move(choice); }

std::unique_ptr<ServerProcessUse> ServerProcessUse::IfChosen(HostServices& services,
                                                             Report report) {
    if (!chosen.process) return nullptr;
    RemoteExecutable server = InstrumentServerProgram();
    // The process id in the name keeps the servers of simultaneous runs apart: process 4711 gets
    // "zuno-instrument-server-run4711".
    if (chosen.ownServer) {
        RuntimeFolder::Ensure();
        server.socketPath =
            RuntimeFolder::SocketPath("zuno-instrument-server-run" + std::to_string(::getpid()));
    }
    return std::make_unique<ServerProcessUse>(services, std::move(server), std::move(report),
                                              chosen.ownServer);
}

ServerProcessUse::~ServerProcessUse() {
    RemoteChannel::SetTickSource(nullptr);
    RemoteChannel::SetLostObserver(nullptr);
    // A shared server keeps running for other hosts; only the hooks go.
    if (!ownServer_) return;
    std::ostringstream ignored;
    // Its lock file and log go with it, unless it did not stop: then the log may tell why.
    if (ServerControl::Stop(server_, ignored) == 0) {
        const std::filesystem::path socket = RemoteClass::SocketOf(server_);
        std::error_code ec;
        std::filesystem::remove(socket.string() + ".lock", ec);
        // The lock's name is appended to the socket's while the log's replaces its extension:
        // "a.sock" has "a.sock.lock", "a.log" and "a.log.1". The log's name must match the default
        // that the server program derives from its socket.
        const std::string log = std::filesystem::path(socket).replace_extension(".log").string();
        std::filesystem::remove(log, ec);
        std::filesystem::remove(log + ".1", ec);
    }
}

}  // namespace zuno::workbench
