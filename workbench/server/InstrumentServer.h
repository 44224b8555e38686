#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/ServerStub.h"
#include "platform/WireProtocol.h"
#include "workbench/server/MonitorStub.h"
#include "workbench/server/ServedMonitor.h"
#include "workbench/server/ServerClock.h"
#include "workbench/server/ServerLog.h"
#include "workbench/server/ServerSettings.h"
#include "workbench/services/VirtualClock.h"
#include "workbench/simulator/SimulatedInstrument.h"
#include "workbench/simulator/SimulatedServer.h"

namespace zuno::workbench {

// The instrument server program's core: the simulated instrument on its own clock, one server
// object per client connection, served over a local socket one request at a time. Only
// connections from this process's own user are taken. A client whose connection ends without
// unlocking (its host died) has its running command stopped and its lock released at once.
// A connection may instead be a monitor of the instrument (MonitorWire), which is no client.
// Single-threaded: one loop waits for connections, requests and the stop signal.
class InstrumentServer {
  public:
    InstrumentServer(std::string socketPath, const ServerSettings& settings, ServerLog& log);
    ~InstrumentServer();
    InstrumentServer(const InstrumentServer&) = delete;
    InstrumentServer& operator=(const InstrumentServer&) = delete;

    // Takes the socket (and its lock file, so that one server serves it); false when another
    // server already serves it. Raises for a socket that cannot be made.
    bool Listen();

    // Serves until SIGTERM or SIGINT (which must be blocked in every thread before the call):
    // then stops what runs, releases every lock, removes the socket and returns.
    void Run();

  private:
    struct Session {
        int fd = -1;
        FrameAssembler in;
        bool greeted = false;
        std::shared_ptr<SimulatedServer> server;
        std::unique_ptr<ServerStub> stub;
        std::unique_ptr<MonitorStub> monitor;  // a monitor connection instead of a client
        int64_t offset = -1;
    };

    void Accept();
    // Handles what arrived on the session; false when the session ends.
    bool Receive(Session& s);
    bool Handle(Session& s, const std::string& body);
    bool Greet(Session& s, const std::string& body);
    bool Send(Session& s, const std::string& body);
    // Ends the session: a client that still holds the lock or runs a command is stopped.
    void End(Session& s, const std::string& why);
    // Hands what the instrument logged to the monitor, then to the log file.
    void LogCommands();

    std::string socketPath_;
    ServerSettings settings_;
    ServerLog& log_;
    VirtualClock clock_;
    SimulatedInstrument instrument_;
    ServerClock serverClock_;
    ServedMonitor monitor_;
    int listenFd_ = -1;
    int lockFd_ = -1;
    std::map<int, Session> sessions_;
};

}  // namespace zuno::workbench
