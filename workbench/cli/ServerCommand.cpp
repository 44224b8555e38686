/*
 * Carries out the server subcommand against one instrument server address. It first turns the
 * settings into simulator settings and rejects them for other actions, then asks whether a server
 * answers there, because both the start and the stop rules depend on that answer. Start returns
 * from its own branch; stop passes a lock check and then joins status at the common call to
 * ServerControl at the end.
 */
#include "workbench/cli/ServerCommand.h"

#include <iostream>

#include "platform/Error.h"
#include "workbench/cli/Commands.h"
#include "workbench/server/MonitorProxy.h"
#include "workbench/server/ServerControl.h"
#include "workbench/server/ServerProcessUse.h"

namespace zuno::workbench {

int ServerCommand(const std::string& action, const std::vector<std::string>& instrumentSettings,
                  bool force) {
    // The one address used throughout, so the probe, the proxy calls and the control operation all
    // concern the same server.
    const RemoteExecutable server = InstrumentServerProgram();
    HostOptions unused;
    SimulatorSettings settings;
    ApplyBehaviours({}, instrumentSettings, unused, settings);
    if (!instrumentSettings.empty() && action != "start")
        Raise(ErrorNumbers::kInvalidProcedureCall,
              "--instrument: only `server start` takes instrument settings");
    const bool running = RemoteClass::Answers(server);
    if (action == "start") {
        if (running && !instrumentSettings.empty())
            Raise(ErrorNumbers::kInvalidProcedureCall,
                  "--instrument: the instrument server on " + RemoteClass::SocketOf(server) +
                      " runs already and keeps its own settings; stop it first");
        const int code = ServerControl::Start(server, std::cout);
        // Settings go over only after a start that returned 0, because the proxy needs a server
        // that answers. Any other code is returned with the settings left unsent.
        if (code == 0 && !instrumentSettings.empty()) {
            MonitorProxy(server).SetSettings(settings);
            std::cout << "instrument server: instrument settings applied" << std::endl;
        }
        return code;
    }
    if (action == "stop" && running) {
        // A listener that is not our server cannot say who holds the lock: the stop itself
        // then says what it found.
        int32_t owner = 0;
        // An owner of 0 means no lock. If the call raises, owner keeps its 0, so neither the
        // refusal nor the forced notice applies.
        try {
            owner = MonitorProxy(server).LockOwner();
        } catch (const RuntimeError&) {
        }
        if (owner != 0 && !force)
            Raise(ErrorNumbers::kInvalidProcedureCall,
                  "the instrument server on " + RemoteClass::SocketOf(server) +
                      " is in use: a client holds the instrument's lock (a run is "
                      "measuring); `server stop --force` stops it all the same");
        if (owner != 0)
            std::cout << "instrument server: in use, a client holds the instrument's lock; "
                         "stopping it as forced"
                      << std::endl;
    }
    return ServerControl::Run(action, server, std::cout);
}

}  // namespace zuno::workbench
