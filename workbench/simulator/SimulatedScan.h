#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zuno::workbench {

// One run of the instrument: a wavelength scan (from the high start down to the low end at the
// scan speed) or a time drive (readings at one wavelength at fixed times). Each point has its
// measuring time; the instrument records the point's value when time reaches it, and a reader
// takes the values recorded since its previous read.
class SimulatedScan {
  public:
    // The largest run the instrument accepts (1100 nm to 190 nm in 0.01 nm steps fits).
    static constexpr int64_t kMaxPoints = 200000;

    // Points Start - j*Interval down to End (within 1e-9 nm), point j measured
    // j*Interval/Speed minutes after `startTick`. Start > End, Interval > 0 and Speed > 0.
    static int64_t ScanPointCount(double start, double end, double interval);
    void StartScan(double startTick, double start, double end, double interval, double speed);
    // Points at start + j*interval seconds up to `end` (within 1e-9 s), all at `wavelength`.
    static int64_t TimeDrivePointCount(double start, double end, double interval);
    void StartTimeDrive(double startTick, double start, double end, double interval,
                        double wavelength);

    bool Active() const { return active_; }
    // Whether a read would deliver values now or later (false once only the end is left).
    bool HasMore() const {
        auto recorded = static_cast<int64_t>(values_.size());
        return active_ && (delivered_ < recorded || recorded < count_);
    }

    // The next point to measure: its time (infinity when every point is measured) and
    // wavelength.
    double NextTime() const;
    double NextWavelength() const;
    void Record(const std::string& value);  // the value of the next point

    // Measuring ends now: no further point is recorded, what was recorded is still delivered.
    void Stop();

    enum class ReadResult { Values, Nothing, EndOfData };
    // The values recorded since the previous read, ";"-separated. EndOfData once every value
    // was delivered; the run is then over.
    ReadResult Read(std::string& values);

    int64_t PointCount() const { return count_; }
    int64_t Delivered() const { return delivered_; }

  private:
    bool active_ = false;
    bool timeDrive_ = false;
    double startTick_ = 0.0;
    double first_ = 0.0;     // nm for a scan, s for a time drive
    double step_ = 0.0;      // nm or s
    double tickStep_ = 0.0;  // ticks between points of a scan
    double wavelength_ = 0.0;
    int64_t count_ = 0;
    std::vector<std::string> values_;  // recorded, in order
    int64_t delivered_ = 0;
};

}  // namespace zuno::workbench
