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

namespace {

// The peak of e^-x sin x (at x = pi/4), so that the swing peaks at the overshoot's fraction.
const double kSwingPeak = std::exp(-0.785398163397448) * std::sin(0.785398163397448);

}  // namespace

void TemperatureController::SetTarget(double celsius) {
    sample_ += Swing();
    reachTick_ = -1.0;
    step_ = celsius - block_;
    target_ = celsius;
    if (block_ == target_) reachTick_ = tick_;
}

void TemperatureController::SetOvershoot(double fraction, double settleSeconds) {
    sample_ += Swing();
    step_ = 0.0;
    overshoot_ = fraction;
    settleSeconds_ = settleSeconds;
}

double TemperatureController::Swing() const {
    if (overshoot_ <= 0.0 || step_ == 0.0 || reachTick_ < 0.0 || !(tick_ > reachTick_)) return 0.0;
    const double x = (tick_ - reachTick_) / 100.0 / settleSeconds_;
    if (x > 50.0) return 0.0;  // settled long ago
    return overshoot_ * step_ * std::exp(-x) * std::sin(x) / kSwingPeak;
}

void TemperatureController::AdvanceTo(double tick) {
    if (!(tick > tick_)) return;
    double seconds = (tick - tick_) / 100.0;
    const double startTick = tick_;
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
        reachTick_ = startTick + rampSeconds * 100.0;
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
