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

    void SetTarget(double celsius) { target_ = celsius; }
    double Target() const { return target_; }
    void SetRate(double ratePerMinute) { ratePerMinute_ = ratePerMinute; }
    void SetLag(double lagSeconds) { lagSeconds_ = lagSeconds; }

    double Block() const { return block_; }
    double Sample() const { return sample_; }

  private:
    // Advances by `seconds` while the block moves with `slope` °C/s (0 while holding).
    void Evolve(double seconds, double slope);

    double block_;
    double sample_;
    double target_;
    double ratePerMinute_;
    double lagSeconds_;
    double tick_ = 0.0;
};

}  // namespace zuno::workbench
