#include "workbench/simulator/TemperatureController.h"

#include <cmath>

namespace zuno::workbench {

TemperatureController::TemperatureController(double ambient, double ratePerMinute,
                                             double lagSeconds)
    : block_(ambient),
      sample_(ambient),
      target_(ambient),
      ratePerMinute_(ratePerMinute),
      lagSeconds_(lagSeconds) {}

void TemperatureController::AdvanceTo(double tick) {
    if (!(tick > tick_)) return;
    double seconds = (tick - tick_) / 100.0;
    tick_ = tick;

    double rate = ratePerMinute_ / 60.0;
    double gap = target_ - block_;
    if (gap != 0.0 && rate > 0.0) {
        double rampSeconds = std::fabs(gap) / rate;
        double slope = gap > 0 ? rate : -rate;
        if (rampSeconds >= seconds) {
            Evolve(seconds, slope);
            return;
        }
        Evolve(rampSeconds, slope);
        block_ = target_;  // no drift from rounding: the ramp ends exactly on the set point
        seconds -= rampSeconds;
    }
    Evolve(seconds, 0.0);
}

void TemperatureController::Evolve(double seconds, double slope) {
    double blockEnd = block_ + slope * seconds;
    if (lagSeconds_ <= 0.0) {
        block_ = sample_ = blockEnd;
        return;
    }
    // Sample under a linearly moving block: s(t) = b(t) - k*L + (s0 - b0 + k*L) * e^(-t/L).
    double lagOffset = slope * lagSeconds_;
    double decay = std::exp(-seconds / lagSeconds_);
    sample_ = blockEnd - lagOffset + (sample_ - block_ + lagOffset) * decay;
    block_ = blockEnd;
}

}  // namespace zuno::workbench
