#include "workbench/server/ServerProcessUse.h"

#include <cstdlib>

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"
#include "workbench/server/ServerControl.h"

namespace zuno::workbench {

LocalServer InstrumentServerProgram() {
    const char* chosen = std::getenv("ZUNO_INSTRUMENT_SERVER");
    return RemoteClass::ForExecutable(chosen && *chosen ? chosen : ZUNO_INSTRUMENT_SERVER_PATH);
}

ServerProcessUse::ServerProcessUse(HostServices& services, LocalServer server, Report report)
    : server_(std::move(server)) {
    VirtualClock* clock = &services.clock;
    RemoteChannel::SetTickSource([clock] { return clock->Now(); });
    RemoteChannel::SetLostObserver([report](const std::string& text) {
        if (report) report("server died: " + text);
    });
    auto factory = RemoteClass::Factory(server_, ProgIds::kServer);
    // Each object tells which server it came from, once per server process.
    ComponentRuntime::RegisterClass(ProgIds::kServer, [this, factory, report] {
        const bool running = RemoteClass::Answers(server_);
        UnknownPtr object = factory->CreateInstance();
        const int32_t pid = ServerControl::Pid(server_);
        if (report && pid != shownPid_)
            report("instrument server: " + std::string(running ? "process " : "started process ") +
                   std::to_string(pid) + " on " + RemoteClass::SocketOf(server_));
        shownPid_ = pid;
        return object;
    });
}

namespace {
bool chosen = false;
}

void ServerProcessUse::Choose(bool process) { chosen = process; }

std::unique_ptr<ServerProcessUse> ServerProcessUse::IfChosen(HostServices& services,
                                                             Report report) {
    if (!chosen) return nullptr;
    return std::make_unique<ServerProcessUse>(services, InstrumentServerProgram(),
                                              std::move(report));
}

ServerProcessUse::~ServerProcessUse() {
    RemoteChannel::SetTickSource(nullptr);
    RemoteChannel::SetLostObserver(nullptr);
}

}  // namespace zuno::workbench
