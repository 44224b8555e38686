#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "host/TextCatalog.h"
#include "workbench/objects/AcqDataImpl.h"
#include "workbench/services/VirtualClock.h"

namespace zuno::workbench {

// Progress of a long run for the terminal: which sample, which scan or point of how many, how
// much simulated and real time has passed since the run began and how much simulated time is
// still to go. The words are looked up in the user's language and the real seconds use its
// decimal separator.
class RunProgress {
  public:
    RunProgress(const VirtualClock& clock, const TextCatalog& catalog, char decimalSeparator = '.')
        : clock_(clock), catalog_(catalog), separator_(decimalSeparator) {}

    // The run's data is ready: its grid tells how many points and scans a sample has.
    void Begin(const AcqDataImpl& data, int32_t samples);
    void OnSampleStart(int32_t sample);
    void OnPoint(int32_t sample, int32_t point, int32_t scan);
    // Every value of the last sample is stored.
    bool AtEnd() const;
    // "[sample 2/3, point 14/71 | 00:23:10 simulated, 0.2 s real, 00:40:00 to go]", or ""
    // before Begin. The time to go follows from the measured durations of the units (scans of
    // two-dimensional data, else points): the units still to come in this sample at the mean
    // spacing of the units measured within a sample, and each sample still to come as long as
    // the samples measured (or, before one is complete, its first unit as long as the first one
    // measured and the rest at that spacing). It is left out until the spacing is known.
    std::string Suffix() const;

  private:
    std::string Word(const char* english) const { return catalog_.Lookup(english, english); }
    int32_t PerSample() const;       // values stored for one sample
    int32_t UnitsPerSample() const;  // scans, else points, of one sample
    int64_t TicksToGo() const;       // the estimate, or -1 while it cannot be made

    const VirtualClock& clock_;
    const TextCatalog& catalog_;
    char separator_;
    bool begun_ = false;
    int64_t startTick_ = 0;
    std::chrono::steady_clock::time_point startReal_;
    int32_t samples_ = 0, points_ = 0, scans_ = 0;
    int32_t sample_ = 0, done_ = 0;  // the sample being measured and its stored values
    int32_t units_ = 0;              // units completed in the whole run
    int32_t sampleUnits_ = 0;        // units completed in the sample being measured
    int64_t sampleStartTick_ = 0, lastUnitTick_ = 0;
    // Measured durations, in ticks: the spacing of units within a sample, the time from a
    // sample's start to its first unit, and whole samples.
    int64_t spacingSum_ = 0, firstUnitSum_ = 0, sampleSum_ = 0;
    int32_t spacings_ = 0, firstUnits_ = 0, samplesDone_ = 0;
};

}  // namespace zuno::workbench
