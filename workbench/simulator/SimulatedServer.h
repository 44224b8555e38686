#pragma once

#include "host/Server.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// One client of the simulated instrument: every call goes to the shared instrument with this
// client's id. Destroying the client releases its lock, as the instrument notices a client that
// went away. The instrument must outlive the client.
class SimulatedServer : public Implements<Server> {
  public:
    explicit SimulatedServer(SimulatedInstrument& instrument);
    ~SimulatedServer() override;
    SimulatedServer(const SimulatedServer&) = delete;
    SimulatedServer& operator=(const SimulatedServer&) = delete;

    int32_t ClientId() const { return client_; }

    void ReadMessageList(DataBuffer& buffer) override;
    std::string BusyText() override;
    std::string EndOfDataText() override;
    bool SimulationActive() override;
    void ApplyInstConfig(DataBuffer& buffer) override;
    void ResetInstrument() override;
    void ReadSetupDesc(DataBuffer& buffer) override;
    void ReadCurrSetup(DataBuffer& buffer) override;
    void ReadInstInfo(DataBuffer& buffer) override;
    void ApplyCalibration(DataBuffer& buffer) override;
    bool LockState() override;
    void ReadStatus(int32_t& status, double& intensity, double& temperature) override;
    std::string LockInstrument(bool lock) override;
    void StopInstrument() override;
    std::string RunCommand(const std::string& command, std::string& answer) override;
    std::string StartCommand(const std::string& command) override;
    std::string PollCommand(std::string& answer) override;

  private:
    SimulatedInstrument& instrument_;
    int32_t client_;
};

// Registers the instrument server class (ProgIds::kServer) in process: each creation gives a
// new client of `instrument`, which must outlive every client created.
void RegisterSimulatedServer(SimulatedInstrument& instrument);

}  // namespace zuno::workbench
