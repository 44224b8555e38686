// The time to go of a long run follows the scans' measured durations.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "workbench/objects/AcqDataImpl.h"
#include "workbench/objects/HostMethodImpl.h"
#include "workbench/refhost/RunProgress.h"
#include "workbench/services/TextCatalogImpl.h"

namespace zuno::workbench {
namespace {

constexpr int64_t kSecond = 100;  // ticks

// A 3D series of `scans` scans of two wavelengths per sample.
std::shared_ptr<AcqDataImpl> Series(int32_t scans) {
    HostMethodImpl method;
    method.SetDimCount(2);
    method.SetDimLength(1, 2);
    method.SetDimLength(2, scans);
    auto data = std::make_shared<AcqDataImpl>();
    data->InitFromMethod(method);
    return data;
}

// The "hh:mm:ss to go" of a suffix, or "" when it has none.
std::string ToGo(const std::string& suffix) {
    const size_t at = suffix.find(" to go]");
    return at == std::string::npos || at < 8 ? std::string() : suffix.substr(at - 8, 8);
}

std::string Clock(int64_t seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// Each sample: 7 scans planned 300 s apart, each taking 39 s, so a sample lasts 6 x 300 + 39 s
// and the next starts at once. The estimate after each scan is the time truly left, also across
// the change of sample, where a pace averaged over all scans so far runs short or long.
TEST(RunProgressTest, TheTimeToGoFollowsTheMeasuredScans) {
    VirtualClock clock;
    TextCatalogImpl catalog;
    RunProgress progress(clock, catalog);
    const int32_t scans = 7, samples = 2;
    const int64_t spacing = 300, scanLength = 39;
    const int64_t sampleLength = (scans - 1) * spacing + scanLength;
    const int64_t end = samples * sampleLength;
    progress.Begin(*Series(scans), samples);
    for (int32_t sample = 1; sample <= samples; ++sample) {
        const int64_t start = (sample - 1) * sampleLength;
        clock.AdvanceTo(start * kSecond);
        progress.OnSampleStart(sample);
        for (int32_t scan = 1; scan <= scans; ++scan) {
            clock.AdvanceTo((start + (scan - 1) * spacing + scanLength) * kSecond);
            progress.OnPoint(sample, 1, scan);
            progress.OnPoint(sample, 2, scan);
            const int64_t now = clock.Now() / kSecond;
            SCOPED_TRACE("sample " + std::to_string(sample) + " scan " + std::to_string(scan));
            if (sample == 1 && scan == 1) {
                EXPECT_EQ(ToGo(progress.Suffix()), "") << "no spacing measured yet";
            } else {
                EXPECT_EQ(ToGo(progress.Suffix()), Clock(end - now)) << progress.Suffix();
            }
        }
    }
    EXPECT_TRUE(progress.AtEnd());
}

}  // namespace
}  // namespace zuno::workbench
