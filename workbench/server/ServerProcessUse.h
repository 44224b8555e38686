#pragma once

#include <functional>
#include <string>

#include "platform/RemoteClass.h"
#include "workbench/services/HostServices.h"

namespace zuno::workbench {

// The instrument server program as the workbench finds it: $ZUNO_INSTRUMENT_SERVER, else the
// one built with the workbench; with the bounds of RemoteClass::ForExecutable.
LocalServer InstrumentServerProgram();

// While it lives, the host's modules get the instrument server process instead of the
// in-process simulator: the server class is registered as served by `server` (replacing the
// simulator's registration), every request carries the host's clock so the server follows it,
// and a server that dies or stops answering is reported. Make it after the host, drop it
// before the host.
class ServerProcessUse {
  public:
    using Report = std::function<void(const std::string& line)>;
    ServerProcessUse(HostServices& services, LocalServer server, Report report);
    ~ServerProcessUse();
    ServerProcessUse(const ServerProcessUse&) = delete;
    ServerProcessUse& operator=(const ServerProcessUse&) = delete;

    const LocalServer& Server() const { return server_; }

  private:
    LocalServer server_;
};

}  // namespace zuno::workbench
