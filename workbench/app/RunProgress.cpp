#include "workbench/app/RunProgress.h"

#include <cstdio>

namespace zuno::workbench {

void RunProgress::Begin(const AcqDataImpl& data, int32_t samples) {
    begun_ = true;
    startTick_ = clock_.Now();
    startReal_ = std::chrono::steady_clock::now();
    samples_ = samples;
    points_ = data.Grid().DimCount() >= 1 ? data.DimLength(1) : 0;
    scans_ = data.Grid().DimCount() >= 2 ? data.DimLength(2) : 0;
    sample_ = 0;
    done_ = 0;
}

void RunProgress::OnPoint(int32_t sample, int32_t /*point*/, int32_t /*scan*/) {
    if (sample != sample_) {
        sample_ = sample;
        done_ = 0;
    }
    ++done_;
}

std::string RunProgress::Suffix() const {
    if (!begun_) return {};
    std::string where = "sample " + std::to_string(sample_ > 0 ? sample_ : 1) + "/" +
                        std::to_string(samples_);
    if (scans_ > 0 && points_ > 0) {
        // Two-dimensional data: a scan is complete when all its wavelengths are stored.
        where += ", scan " + std::to_string(done_ / points_) + "/" + std::to_string(scans_);
    } else if (points_ > 0) {
        where += ", point " + std::to_string(done_) + "/" + std::to_string(points_);
    }
    const int64_t seconds = (clock_.Now() - startTick_) / 100;
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - startReal_).count();
    char times[80];
    std::snprintf(times, sizeof times, "%02lld:%02lld:%02lld simulated, %.1f s real",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), real);
    return " [" + where + " | " + times + "]";
}

}  // namespace zuno::workbench
