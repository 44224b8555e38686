#include "workbench/simulator/InstrumentMonitor.h"

namespace zuno::workbench {

InstrumentMonitor::~InstrumentMonitor() = default;

uint64_t SimulatorMonitor::CommandEnd() { return instrument_.CommandLog().size(); }

std::vector<CommandRecord> SimulatorMonitor::CommandsFrom(uint64_t& from) {
    const auto& log = instrument_.CommandLog();
    // Someone else may have cleared the log; go on from its end.
    if (from > log.size()) from = log.size();
    std::vector<CommandRecord> records(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
    from = log.size();
    return records;
}

}  // namespace zuno::workbench
