#pragma once

namespace zuno::workbench {

// The Peltier cell holder: the block ramps towards the set point at a fixed rate and holds it;
// the sample in its cuvette follows the block as a first-order lag. The model is solved in
// closed form between calls, so the result does not depend on how often it is asked.
class TemperatureController {
  public:
    // ratePerMinute in °C/min (> 0), lagSeconds the sample's time constant (0: no lag).
    TemperatureController(double ambient, double ratePerMinute, double lagSeconds);

    // Time in hundredths of a second; a time before the model's own is ignored.
    void AdvanceTo(double tick);
    double Time() const { return tick_; }

    // A new set point; the swing left by the previous one stays in the sample and dies away.
    void SetTarget(double celsius);
    double Target() const { return target_; }
    void SetRate(double ratePerMinute) { ratePerMinute_ = ratePerMinute; }
    void SetLag(double lagSeconds) { lagSeconds_ = lagSeconds; }
    // Once the block reaches a new set point the sample swings past it by `fraction` of the
    // step at the peak and settles with the time constant settleSeconds (> 0); 0: no swing.
    void SetOvershoot(double fraction, double settleSeconds);

    double Block() const { return block_; }
    double Sample() const { return sample_ + Swing(); }

  private:
    // Advances by `seconds` while the block moves with `slope` °C/s (0 while holding).
    void Evolve(double seconds, double slope);

    double Swing() const;  // the controller's overshoot at the model's time

    double block_;
    double sample_;
    double target_;
    double ratePerMinute_;
    double lagSeconds_;
    double tick_ = 0.0;
    double overshoot_ = 0.0;
    double settleSeconds_ = 20.0;
    double step_ = 0.0;        // the last set-point step, from where the block was
    double reachTick_ = -1.0;  // when the block reached the set point; -1: not yet
};

}  // namespace zuno::workbench
