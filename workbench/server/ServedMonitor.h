#pragma once

#include <cstdint>
#include <deque>

#include "workbench/simulator/InstrumentMonitor.h"

namespace zuno::workbench {

// The instrument server's own monitor of its instrument, which its monitor connections are
// served from. The server writes the instrument's command log to its log file and clears it
// after every call, so the monitor keeps the records itself, numbered from the server's start:
// the latest kKept of them, enough for a watcher that reads after every event.
class ServedMonitor : public SimulatorMonitor {
  public:
    static constexpr size_t kKept = 1 << 16;

    explicit ServedMonitor(SimulatedInstrument& instrument)
        : SimulatorMonitor(instrument), instrument_(instrument) {}

    // Takes over what the instrument logged since the last call; call it before the log is
    // cleared.
    void Keep();

    uint64_t CommandEnd() override { return first_ + kept_.size(); }
    std::vector<CommandRecord> CommandsFrom(uint64_t& from) override;

  private:
    SimulatedInstrument& instrument_;
    std::deque<CommandRecord> kept_;
    uint64_t first_ = 0;  // the number of kept_.front()
};

}  // namespace zuno::workbench
