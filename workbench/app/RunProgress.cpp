/*
 * Counts the values a run stores and turns the counts into a short progress text with an estimate
 * of the time left. Begin sets the sizes and clears the counters, OnSampleStart and OnPoint move
 * them on, and Suffix and AtEnd only read them. Simulated time is counted in clock ticks, 100 to
 * the second, and real time comes from the steady clock.
 */
#include "workbench/app/RunProgress.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace zuno::workbench {
namespace {

// 3725 seconds give 01:02:05; the hours are not wrapped at 24 and may take more than two digits.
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
    // A missing dimension is kept as 0, which the other methods read as having no points or no
    // scans.
    points_ = data.Grid().DimCount() >= 1 ? data.DimLength(1) : 0;
    scans_ = data.Grid().DimCount() >= 2 ? data.DimLength(2) : 0;
    sample_ = 0;
    done_ = 0;
    units_ = 0;
}

void RunProgress::OnSampleStart(int32_t sample) {
    sample_ = sample;
    done_ = 0;
}

void RunProgress::OnPoint(int32_t sample, int32_t /*point*/, int32_t /*scan*/) {
    // Starts the count afresh even when OnSampleStart was not called for this sample.
    if (sample != sample_) {
        sample_ = sample;
        done_ = 0;
    }
    ++done_;
    const int32_t perUnit = scans_ > 0 && points_ > 0 ? points_ : 1;
    // With 50 points per scan only the values 50, 100, 150 and so on complete a unit; without
    // scans each point does.
    if (done_ % perUnit != 0) return;
    lastUnitTick_ = clock_.Now();
    if (units_++ == 0) firstUnitTick_ = lastUnitTick_;
}

int32_t RunProgress::PerSample() const {
    return scans_ > 0 && points_ > 0 ? points_ * scans_ : points_;
}

bool RunProgress::AtEnd() const {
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
    char digits[40];
    // to_chars writes a point whatever the locale, so the loop below has one known character to
    // replace.
    const auto written =
        std::to_chars(digits, digits + sizeof digits, real, std::chars_format::fixed, 1);
    std::string realText(digits, written.ptr);
    for (char& c : realText)
        if (c == '.') c = separator_;
    std::string times =
        Clock(seconds) + " " + Word("simulated") + ", " + realText + " s " + Word("real");
    const int32_t unitsPerSample = scans_ > 0 && points_ > 0 ? scans_ : points_;
    const int64_t total = static_cast<int64_t>(unitsPerSample) * samples_;
    if (units_ >= 2 && units_ <= total) {
        const double pace = static_cast<double>(lastUnitTick_ - firstUnitTick_) / (units_ - 1);
        // If the first unit ended at tick 6000 and the third at 10000, the pace is 2000 ticks.
        // With 10 units in total and 500 ticks since the third, 7 * 2000 - 500 = 13500 ticks
        // remain, shown as 00:02:15. A unit that takes longer than all the time left gives 0, not
        // a negative time.
        const double leftTicks = pace * static_cast<double>(total - units_) -
                                 static_cast<double>(clock_.Now() - lastUnitTick_);
        const auto left = static_cast<int64_t>(std::max(0.0, leftTicks) / 100 + 0.5);
        times += ", " + Clock(left) + " " + Word("to go");
    }
    return "[" + where + " | " + times + "]";
}

}  // namespace zuno::workbench
