#include "workbench/app/RunProgress.h"

#include <cstdio>

namespace zuno::workbench {
namespace {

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
}

void RunProgress::OnSampleStart(int32_t sample) {
    sample_ = sample;
    done_ = 0;
}

void RunProgress::OnPoint(int32_t sample, int32_t /*point*/, int32_t /*scan*/) {
    if (sample != sample_) {
        sample_ = sample;
        done_ = 0;
    }
    ++done_;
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
    char realText[40];
    std::snprintf(realText, sizeof realText, "%.1f", real);
    std::string times =
        Clock(seconds) + " " + Word("simulated") + ", " + realText + " s " + Word("real");
    // The share of the run done so far, counting whole samples and the values of this one.
    const int32_t perSample = PerSample();
    if (perSample > 0 && samples_ > 0 && sample_ > 0 && seconds > 0) {
        const double total = static_cast<double>(samples_) * perSample;
        const double finished = static_cast<double>(sample_ - 1) * perSample + done_;
        if (finished > 0 && finished <= total) {
            const auto left = static_cast<int64_t>(seconds * (total - finished) / finished + 0.5);
            times += ", " + Clock(left) + " " + Word("to go");
        }
    }
    return "[" + where + " | " + times + "]";
}

}  // namespace zuno::workbench
