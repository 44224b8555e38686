/*
 * Lets code that waits on a host run without real delay: the tick count moves only through
 * WaitUntil and Pause, and both return at once.
 */
#include "tests/support/instrument/CountingHostEnv.h"

#include "host/ProgIds.h"
#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace zuno::fakes {

CountingHostEnv::CountingHostEnv(MessageRegistry& messages)
    : stopReason_(messages.RegisterMessage("Host", "TestStop", "Stopped by the test", 0)) {}

void CountingHostEnv::WaitUntil(int32_t tick) {
    // A tick already passed leaves the count as it is.
    if (tick > ticks_) ticks_ = tick;
}

void CountingHostEnv::Pause(double seconds) {
    pauses_.push_back(seconds);
    // Ticks are hundredths of a second, so Pause(0.25) adds 25.
    ticks_ += ToLong(seconds * 100);
    const int n = static_cast<int>(pauses_.size());
    // Once the count is reached, each further pause sets the request again, even after
    // ResetStopRequest.
    if (stopAfter_ > 0 && n >= stopAfter_) stop_ = true;
    // Runs last, so the hook sees the new tick count and stop state.
    if (onPause_) onPause_(n, seconds);
}

FieldDescPtr CountingHostEnv::NewField(const std::string& key, ValueType type,
                                       const std::string& caption, const std::string& unit,
                                       int32_t /*kind*/, const std::string& format,
                                       const std::string& /*text1*/, const std::string& /*text2*/,
                                       int32_t /*flag1*/, int32_t /*flag2*/, int32_t /*flag3*/) {
    auto field = New<FieldDesc>(ProgIds::kFieldDesc);
    field->SetID(key);
    field->SetName(caption);
    field->SetUnit(unit);
    field->SetFormat(format);
    field->SetType(type);
    return field;
}

FieldDescPtr CountingHostEnv::NewCurveDesc(const ResultDefPtr& /*def*/,
                                           const FieldDescPtr& /*second*/) {
    Raise(ErrorNumbers::kActionNotSupported, "The test environment makes no curve descriptors");
}

}  // namespace zuno::fakes
