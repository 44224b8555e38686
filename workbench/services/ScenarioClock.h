#pragma once

#include "platform/DateTime.h"
#include "workbench/services/VirtualClock.h"

namespace zuno::workbench {

// The platform's "now" during a scenario: a fixed start date plus the simulated time, so that
// dates in questions, corrections and files are the same on every run.
class ScenarioClock : public Clock {
  public:
    ScenarioClock(const VirtualClock& clock, Date start) : clock_(clock), start_(start) {}
    Date Now() override;

  private:
    const VirtualClock& clock_;
    Date start_;
};

}  // namespace zuno::workbench
