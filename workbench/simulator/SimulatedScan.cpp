/*
 * Holds the points of one run and hands them out in order. A start call clears the old run and
 * fixes the point count; then the caller asks for the next point's time and wavelength, records
 * its value, and reads what has gathered. The number of recorded values doubles as the index of
 * the next point, so each measured point needs one Record call, even if its value is empty.
 */
#include "workbench/simulator/SimulatedScan.h"

#include <cmath>

namespace zuno::workbench {
namespace {

// Tolerance on the last point, so that 600 to 200 in steps of 0.1 has its 4001st point at 200
// despite binary fractions.
constexpr double kEdge = 1e-9;

int64_t CountPoints(double span, double step) {
    // Negated comparisons, so that NaN also gives no points.
    if (!(span >= -kEdge) || !(step > 0)) return 0;
    // The extra 1 counts the start itself: span 10 in steps of 3 gives floor(3.33) + 1 = 4 points,
    // at 0, 3, 6 and 9.
    double n = std::floor((span + kEdge) / step) + 1;
    // Tested before the cast, because converting a double beyond the int64_t range is undefined.
    if (!std::isfinite(n) || n > static_cast<double>(SimulatedScan::kMaxPoints)) {
        return SimulatedScan::kMaxPoints + 1;
    }
    return n < 0 ? 0 : static_cast<int64_t>(n);
}

}  // namespace

int64_t SimulatedScan::ScanPointCount(double start, double end, double interval) {
    return CountPoints(start - end, interval);
}

int64_t SimulatedScan::TimeDrivePointCount(double start, double end, double interval) {
    return CountPoints(end - start, interval);
}

void SimulatedScan::StartScan(double startTick, double start, double end, double interval,
                              double speed) {
    *this = SimulatedScan();
    active_ = true;
    startTick_ = startTick;
    first_ = start;
    step_ = interval;
    // 1 nm steps at 60 nm/min give 1 / 60 * 6000 = 100 ticks, one second per point.
    tickStep_ = interval / speed * 6000.0;  // minutes to hundredths of a second
    count_ = ScanPointCount(start, end, interval);
    if (count_ > kMaxPoints) count_ = kMaxPoints;
    values_.reserve(static_cast<size_t>(count_));
}

void SimulatedScan::StartTimeDrive(double startTick, double start, double end, double interval,
                                   double wavelength) {
    *this = SimulatedScan();
    active_ = true;
    timeDrive_ = true;
    startTick_ = startTick;
    first_ = start;
    step_ = interval;
    wavelength_ = wavelength;
    count_ = TimeDrivePointCount(start, end, interval);
    if (count_ > kMaxPoints) count_ = kMaxPoints;
}

double SimulatedScan::NextTime() const {
    auto j = static_cast<int64_t>(values_.size());
    if (!active_ || j >= count_) return std::numeric_limits<double>::infinity();
    // Each point's time is computed from its index, never accumulated.
    if (timeDrive_) return startTick_ + (first_ + static_cast<double>(j) * step_) * 100.0;
    return startTick_ + static_cast<double>(j) * tickStep_;
}

double SimulatedScan::NextWavelength() const {
    if (timeDrive_) return wavelength_;
    return first_ - static_cast<double>(values_.size()) * step_;
}

void SimulatedScan::Record(const std::string& value) {
    if (active_ && static_cast<int64_t>(values_.size()) < count_) values_.push_back(value);
}

void SimulatedScan::Stop() {
    // With 30 of 100 points recorded the count drops to 30, so NextTime turns infinite and Record
    // ignores further values.
    if (active_) count_ = static_cast<int64_t>(values_.size());
}

SimulatedScan::ReadResult SimulatedScan::Read(std::string& values) {
    values.clear();
    auto recorded = static_cast<int64_t>(values_.size());
    // A reader that has merely caught up gets Nothing below; the end also needs that no point is
    // left to record.
    if (!active_ || (delivered_ >= recorded && recorded >= count_)) {
        active_ = false;
        return ReadResult::EndOfData;
    }
    if (delivered_ >= recorded) return ReadResult::Nothing;
    for (int64_t i = delivered_; i < recorded; ++i) {
        if (i > delivered_) values += ";";
        values += values_[static_cast<size_t>(i)];
    }
    delivered_ = recorded;
    return ReadResult::Values;
}

}  // namespace zuno::workbench
