#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/services/VirtualClock.h"

namespace zuno::workbench {

// Progress of a long run for the terminal: which sample, which scan or point of how many, and
// how much simulated and real time has passed since the run began.
class RunProgress {
public:
    explicit RunProgress(const VirtualClock& clock) : clock_(clock) {}

    // The run's data is ready: its grid tells how many points and scans a sample has.
    void Begin(const AcqDataImpl& data, int32_t samples);
    void OnPoint(int32_t sample, int32_t point, int32_t scan);
    // " [sample 2/3, point 14/71 | 00:23:10 simulated, 0.2 s real]", or "" before Begin.
    std::string Suffix() const;

private:
    const VirtualClock& clock_;
    bool begun_ = false;
    int64_t startTick_ = 0;
    std::chrono::steady_clock::time_point startReal_;
    int32_t samples_ = 0, points_ = 0, scans_ = 0;
    int32_t sample_ = 0, done_ = 0;  // the sample being measured and its stored values
};

}  // namespace zuno::workbench
