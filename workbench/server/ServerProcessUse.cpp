#include "workbench/server/ServerProcessUse.h"

#include <cstdlib>

#include "host/ProgIds.h"
#include "platform/ComponentRuntime.h"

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
    ComponentRuntime::RegisterClass(ProgIds::kServer,
                                    [factory] { return factory->CreateInstance(); });
}

ServerProcessUse::~ServerProcessUse() {
    RemoteChannel::SetTickSource(nullptr);
    RemoteChannel::SetLostObserver(nullptr);
}

}  // namespace zuno::workbench
