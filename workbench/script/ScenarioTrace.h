#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "workbench/services/VirtualClock.h"
#include "workbench/simulator/InstrumentMonitor.h"

namespace zuno::workbench {

// The trace of a scenario run: one line per event, each prefixed by the simulated time. The
// instrument's command log is written out in order ahead of every other line, so a command
// appears before the status text or event that followed it. Nothing in it depends on real time,
// addresses or hash order, so the same script gives the same trace.
class ScenarioTrace {
  public:
    ScenarioTrace(std::ostream& out, const VirtualClock& clock, bool times);

    // The instrument whose commands are traced, through its monitor; its log from now on.
    void AttachInstrument(InstrumentMonitor* instrument);
    void ShowCommands(bool on);

    void Line(const std::string& text);
    void FlushCommands();

    // "text" with \" \\ \n \t \r and other control characters as \xHH.
    static std::string Quote(const std::string& text);
    // Hundredths of a second as seconds with two decimals: "12.34".
    static std::string Seconds(int64_t ticks);

  private:
    void Write(int64_t tick, const std::string& text);

    std::ostream& out_;
    const VirtualClock& clock_;
    bool times_;
    InstrumentMonitor* instrument_ = nullptr;
    uint64_t seen_ = 0;
    bool commands_ = true;
};

}  // namespace zuno::workbench
