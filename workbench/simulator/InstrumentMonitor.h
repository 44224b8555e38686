#pragma once

#include <cstdint>
#include <vector>

#include "workbench/simulator/FaultPlan.h"
#include "workbench/simulator/SimulatedInstrument.h"

namespace zuno::workbench {

// What a scenario watches and changes on the simulated instrument besides the server calls of
// its modules: the log of answered commands, the lock, the cell's temperature, the planned
// faults and the simulator's settings. The instrument may be in this process or in the
// instrument server; either way the same script sees the same values. Single-threaded, like
// the host; a monitor of an instrument that can no longer be reached raises 462.
class InstrumentMonitor {
  public:
    virtual ~InstrumentMonitor();

    // The position after the last command logged so far.
    virtual uint64_t CommandEnd() = 0;
    // The commands logged from position `from` on, in order; `from` is set to the end. A log
    // that has been cut back since (cleared, or older records dropped) gives what it still holds.
    virtual std::vector<CommandRecord> CommandsFrom(uint64_t& from) = 0;

    virtual int32_t LockOwner() = 0;         // 0 when unlocked
    virtual double SampleTemperature() = 0;  // without noise, at the clock's time
    virtual void AddFault(const Fault& fault) = 0;
    virtual void ClearFaults() = 0;
    virtual SimulatorSettings Settings() = 0;
    // Takes effect from now; a setting the simulator cannot take raises 380.
    virtual void SetSettings(const SimulatorSettings& settings) = 0;
};

// The monitor of an instrument in this process. The instrument must outlive it.
class SimulatorMonitor : public InstrumentMonitor {
  public:
    explicit SimulatorMonitor(SimulatedInstrument& instrument) : instrument_(instrument) {}

    uint64_t CommandEnd() override;
    std::vector<CommandRecord> CommandsFrom(uint64_t& from) override;
    int32_t LockOwner() override { return instrument_.LockOwner(); }
    double SampleTemperature() override { return instrument_.SampleTemperature(); }
    void AddFault(const Fault& fault) override { instrument_.Faults().Add(fault); }
    void ClearFaults() override { instrument_.Faults().Clear(); }
    SimulatorSettings Settings() override { return instrument_.Settings(); }
    void SetSettings(const SimulatorSettings& settings) override {
        instrument_.SetSettings(settings);
    }

  private:
    SimulatedInstrument& instrument_;
};

}  // namespace zuno::workbench
