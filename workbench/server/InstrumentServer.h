#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "host/wire/ServerStub.h"
#include "platform/wire/WireProtocol.h"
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
// Single-threaded: one loop waits for connections, requests and the stop signal. No connection
// can hold it: replies that a client does not take wait in that connection's queue (one call
// is outstanding at a time, so the queue holds one reply), a connection that has not greeted
// within kGreetingBoundMs or leaves its reply untaken for kSendBoundMs is dropped, and when the
// process runs out of descriptors it drops its oldest connection that has not greeted within
// kRoomAfterMs, or stops accepting for a moment, rather than spin.
class InstrumentServer {
  public:
    static constexpr int64_t kGreetingBoundMs = 10000;
    static constexpr int64_t kSendBoundMs = 30000;
    static constexpr size_t kMaxGreetingBytes = 4096;  // a Hello is a few dozen bytes
    static constexpr int64_t kAcceptPauseMs = 200;
    static constexpr int64_t kRoomAfterMs = 1000;  // a silent connection this old may be dropped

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

    // A server of one process's alone: it stops as SIGTERM would when that process ends, and
    // then removes its lock file too.
    void SetOwner(pid_t owner) { owner_ = owner; }
    // Whether Run ended because the owner was gone.
    bool OwnerGone() const { return ownerGone_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct Session {
        int fd = -1;
        FrameAssembler in;
        std::string out;              // the reply not yet taken by the client
        Clock::time_point since;      // connected
        Clock::time_point sendSince;  // the reply began to wait
        bool greeted = false;
        bool ended = false;
        std::shared_ptr<SimulatedServer> server;
        std::unique_ptr<ServerStub> stub;
        std::unique_ptr<MonitorStub> monitor;  // a monitor connection instead of a client
        int64_t offset = -1;
    };

    void Accept();
    // Closes the connection longest without a greeting, to make room; false when there is none.
    bool DropOldestUngreeted(const std::string& why);
    // Drops connections past their greeting or send bound; the time until the next such bound.
    int64_t Expire(Clock::time_point now);
    // Handles what arrived on the session; false when the session ends.
    bool Receive(Session& s);
    // Handles the requests received, as long as no reply waits; false when the session ends.
    bool Process(Session& s);
    // Sends what waits of the reply; false when the connection failed.
    bool Flush(Session& s);
    bool Handle(Session& s, const std::string& body);
    bool Greet(Session& s, const std::string& body);
    bool Send(Session& s, const std::string& body);
    // Ends the session: a client that still holds the lock or runs a command is stopped.
    void End(Session& s, const std::string& why);
    void Close(std::map<int, Session>::iterator it, const std::string& why);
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
    pid_t owner_ = 0;
    bool ownerGone_ = false;
    Clock::time_point acceptPausedUntil_{};
    bool acceptFailing_ = false;
    std::map<int, Session> sessions_;
};

}  // namespace zuno::workbench
