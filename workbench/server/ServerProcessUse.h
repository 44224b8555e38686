#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/wire/RemoteClass.h"
#include "workbench/services/HostServices.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// The instrument server program as the workbench finds it: $ZUNO_INSTRUMENT_SERVER, else the
// one built with the workbench; with the bounds of RemoteClass::ForExecutable.
RemoteExecutable InstrumentServerProgram();

// While it lives, the host's modules get the instrument server process instead of the
// in-process simulator: the server class is registered as served by `server` (replacing the
// simulator's registration), every request carries the host's clock so the server follows it,
// and a server that dies or stops answering is reported. Make it after the host, drop it
// before the host. With `ownServer` the server is this use's alone: it is started now on
// `server`'s socket (a leftover server there is stopped first) and stopped when the use ends.
class ServerProcessUse {
  public:
    using Report = std::function<void(const std::string& line)>;
    ServerProcessUse(HostServices& services, RemoteExecutable server, Report report,
                     bool ownServer = false);
    ~ServerProcessUse();
    ServerProcessUse(const ServerProcessUse&) = delete;
    ServerProcessUse& operator=(const ServerProcessUse&) = delete;

    const RemoteExecutable& Program() const { return server_; }

    // The instrument settings for a server that this use starts, given to it (through its
    // monitor) before the first object is made; a server that runs already keeps its own, and
    // the report says so.
    void SetInstrumentSettings(const SimulatorSettings& settings) { settings_ = settings; }

    // The command line's choice for every host made after it.
    struct Choice {
        bool process = false;  // --server process
        // A server of the host's own on a socket of its own, started and stopped with the
        // host, so that nothing another run did to a shared server shows (scenario scripts).
        bool ownServer = false;
    };
    static void Choose(Choice choice);
    // A use for the host when the server process was chosen, else nothing.
    static std::unique_ptr<ServerProcessUse> IfChosen(HostServices& services, Report report);

  private:
    RemoteExecutable server_;
    bool ownServer_;
    std::optional<SimulatorSettings> settings_;
    int32_t shownPid_ = 0;
};

}  // namespace zuno::workbench
