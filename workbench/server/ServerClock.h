#pragma once

#include <chrono>
#include <cstdint>

#include "workbench/services/VirtualClock.h"

namespace zuno::workbench {

// The instrument server's time. A client that sends its tick with each request is followed:
// the simulated clock moves on by as much as that client's clock moved since its first request
// (a first request brings a clock that is behind up to the client's tick), so a script over the
// server runs in the client's virtual time, and a single client sees exactly its own clock. A
// clock that another client has moved further is not moved by this one. A client without ticks
// gets real time since the server started. No request moves the clock by more than kMaxStep.
class ServerClock {
  public:
    // Thirty days in ticks of 10 ms: more than any wait of a scenario, less than a broken clock.
    static constexpr int64_t kMaxStep = 30LL * 24 * 3600 * 100;

    explicit ServerClock(VirtualClock& clock)
        : clock_(clock), started_(std::chrono::steady_clock::now()) {}

    // Brings the clock up to date for a request carrying `tick` (WireProtocol::kNoTick for a
    // client in real time); `offset` is the connection's lead of the server over its client,
    // -1 before its first request. Raises invalid procedure call (5), changing nothing, for a
    // tick that would move the clock by more than kMaxStep.
    void Follow(int64_t& offset, int64_t tick);

  private:
    VirtualClock& clock_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace zuno::workbench
