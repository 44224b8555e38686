#pragma once

#include "platform/wire/RemoteClass.h"
#include "workbench/simulator/InstrumentMonitor.h"

namespace zuno::workbench {

// The monitor of the instrument server's simulated instrument, over a connection of its own
// that is no client of the instrument (so it takes no client number and no lock). It connects
// on first use; reading the log before any server answers, or after the server has gone, gives
// no commands (there are none to tell), while the other members raise as calls of a server do
// (429 when it cannot be started, 462 when it is gone).
class MonitorProxy : public InstrumentMonitor {
  public:
    explicit MonitorProxy(RemoteExecutable server) : server_(std::move(server)) {}

    uint64_t CommandEnd() override;
    std::vector<CommandRecord> CommandsFrom(uint64_t& from) override;
    int32_t LockOwner() override;
    double SampleTemperature() override;
    void AddFault(const Fault& fault) override;
    void ClearFaults() override;
    SimulatorSettings Settings() override;
    void SetSettings(const SimulatorSettings& settings) override;

  private:
    // The results of one call, after raising its error here as the server raised it; connects
    // on first use.
    template <class Method, class... Args>
    auto Call(const Method& method, const Args&... arguments);
    // Whether there is a live connection for reading the log, connecting when a server answers.
    bool LogReachable();

    RemoteExecutable server_;
    RemoteChannelPtr channel_;
};

}  // namespace zuno::workbench
