/*
 * Counts the values of a run as they are stored and turns the timing of completed units into a
 * status text with an estimate of the time left. Begin resets the counts and must come first;
 * OnSampleStart and OnPoint then feed them, and Suffix and AtEnd only read them. Times come from
 * the virtual clock in ticks of 1/100 s, apart from the real seconds shown beside them.
 */
#include "workbench/refhost/RunProgress.h"

#include <algorithm>
#include <cstdio>

#include "platform/NumberText.h"

namespace zuno::workbench {
namespace {

// Hours are not wrapped at 24; 1390 s gives 00:23:10.
std::string Clock(int64_t seconds) {
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

void RunProgress::Begin(const AcqDataImpl& data, int32_t samples) {
    begun_ = true;
    startTick_ = clock_.Now();
    startReal_ = std::chrono::steady_clock::now();
    samples_ = samples;
    points_ = data.Grid().DimCount() >= 1 ? data.DimLength(1) : 0;
    scans_ = data.Grid().DimCount() >= 2 ? data.DimLength(2) : 0;
    sample_ = 0;
    done_ = 0;
    units_ = sampleUnits_ = 0;
    spacingSum_ = firstUnitSum_ = sampleSum_ = 0;
    spacings_ = firstUnits_ = samplesDone_ = 0;
    sampleStartTick_ = lastUnitTick_ = startTick_;
}

void RunProgress::OnSampleStart(int32_t sample) {
    sample_ = sample;
    done_ = 0;
    sampleUnits_ = 0;
    sampleStartTick_ = clock_.Now();
}

int32_t RunProgress::UnitsPerSample() const { return scans_ > 0 && points_ > 0 ? scans_ : points_; }

void RunProgress::OnPoint(int32_t sample, int32_t /*point*/, int32_t /*scan*/) {
    if (sample != sample_) OnSampleStart(sample);
    ++done_;
    const int32_t perUnit = scans_ > 0 && points_ > 0 ? points_ : 1;
    // In two-dimensional data only the value that fills a scan goes on to the timing: with 5
    // points, the 5th, 10th and 15th.
    if (done_ % perUnit != 0) return;
    const int64_t now = clock_.Now();
    // The first unit is timed from the sample's start and kept apart, so that the time spent
    // before it does not distort the mean spacing.
    if (sampleUnits_ == 0) {
        firstUnitSum_ += now - sampleStartTick_;
        ++firstUnits_;
    } else {
        spacingSum_ += now - lastUnitTick_;
        ++spacings_;
    }
    lastUnitTick_ = now;
    ++units_;
    if (++sampleUnits_ == UnitsPerSample()) {
        sampleSum_ += now - sampleStartTick_;
        ++samplesDone_;
    }
}

int32_t RunProgress::PerSample() const {
    return scans_ > 0 && points_ > 0 ? points_ * scans_ : points_;
}

bool RunProgress::AtEnd() const {
    // Without PerSample() > 0 a grid with no points would count as finished on reaching the last
    // sample, since 0 >= 0.
    return begun_ && sample_ >= samples_ && PerSample() > 0 && done_ >= PerSample();
}

std::string RunProgress::Suffix() const {
    if (!begun_) return {};
    std::string where = Word("sample") + " " + std::to_string(sample_ > 0 ? sample_ : 1) + "/" +
                        std::to_string(samples_);
    if (scans_ > 0 && points_ > 0) {
        // Two-dimensional data: a scan is complete when all its wavelengths are stored.
        where += ", " + Word("scan") + " " + std::to_string(done_ / points_) + "/" +
                 std::to_string(scans_);
    } else if (points_ > 0) {
        where += ", " + Word("point") + " " + std::to_string(done_) + "/" + std::to_string(points_);
    }
    const int64_t seconds = (clock_.Now() - startTick_) / 100;
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - startReal_).count();
    const std::string realText = NumberText::Fixed(real, 1, separator_);
    std::string times =
        Clock(seconds) + " " + Word("simulated") + ", " + realText + " s " + Word("real");
    // Adding 50 ticks rounds to the nearest second: 150 ticks show as 2 s, 149 as 1 s.
    if (const int64_t left = TicksToGo(); left >= 0)
        times += ", " + Clock((left + 50) / 100) + " " + Word("to go");
    return "[" + where + " | " + times + "]";
}

int64_t RunProgress::TicksToGo() const {
    const int32_t perSample = UnitsPerSample();
    if (perSample <= 0 || samples_ <= 0) return -1;
    const int64_t now = clock_.Now();
    // A sample of one unit never yields a spacing and needs none, so 0 stands in; otherwise -1
    // marks it unknown.
    const double spacing =
        spacings_ > 0 ? static_cast<double>(spacingSum_) / spacings_ : (perSample == 1 ? 0 : -1);
    const double firstUnit =
        firstUnits_ > 0 ? static_cast<double>(firstUnitSum_) / firstUnits_ : -1;
    double sampleLength = -1;
    if (samplesDone_ > 0)
        sampleLength = static_cast<double>(sampleSum_) / samplesDone_;
    else if (spacing >= 0 && firstUnit >= 0)
        sampleLength = firstUnit + spacing * (perSample - 1);
    // This sample's rest: the units to come at the spacing, or, before its first unit, all of it.
    double rest = 0;
    if (sampleUnits_ >= perSample) {
        rest = 0;
    } else if (sampleUnits_ > 0) {
        if (spacing < 0) return -1;
        // Time already waited since the last unit is taken off: 14 of 71 units done at 6000 ticks
        // each, 1000 ticks ago, leaves 57 * 6000 - 1000 = 341000 ticks, or 00:56:50.
        rest = spacing * (perSample - sampleUnits_) - static_cast<double>(now - lastUnitTick_);
    } else {
        if (sampleLength < 0) return -1;
        rest = sampleLength - static_cast<double>(now - sampleStartTick_);
    }
    const int32_t current = sample_ > 0 ? sample_ : 1;
    const int32_t later = std::max(0, samples_ - current);
    if (later > 0 && sampleLength < 0) return -1;
    // An overdue unit makes rest negative; it counts as 0 so that it takes nothing off the later
    // samples and the result cannot be mistaken for the -1 of no estimate.
    const double left = std::max(0.0, rest) + later * std::max(0.0, sampleLength);
    return static_cast<int64_t>(left);
}

}  // namespace zuno::workbench
