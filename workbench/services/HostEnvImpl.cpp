#include "workbench/services/HostEnvImpl.h"

#include "host/ProgIds.h"
#include "platform/Conversions.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "workbench/objects/FieldDescImpl.h"

namespace zuno::workbench {

// The clock is kept by reference and must outlive this object; messages is used only here.
HostEnvImpl::HostEnvImpl(VirtualClock& clock, MessageRegistry& messages) : clock_(clock) {
    defaultStopReason_ = messages.RegisterMessage("Host", "StopByUser", "Stopped by user", 0);
}

int32_t HostEnvImpl::TickCount() const {
    // Two's complement wrap, done on unsigned values to stay defined.
    return static_cast<int32_t>(static_cast<uint32_t>(startOffset_ + clock_.Now()));
}

void HostEnvImpl::SetStartTick(uint32_t tick) {
    // With the clock at 100 and tick 0xFFFFFFF0 the offset is 4294967180, and TickCount reads -16,
    // sixteen ticks before zero.
    startOffset_ = static_cast<int64_t>(tick) - clock_.Now();
}

void HostEnvImpl::WaitUntil(int32_t tick) {
    // The difference taken modulo 2^32 keeps a target just past the wrap in the future.
    auto ahead =
        static_cast<int32_t>(static_cast<uint32_t>(tick) - static_cast<uint32_t>(TickCount()));
    // At 0x7FFFFFFE a target five ticks on is negative as an int32_t, yet the difference is still
    // 5. A target already reached gives zero or less and returns at once.
    if (ahead > 0) clock_.Advance(ahead);
}

void HostEnvImpl::Pause(double seconds) {
    // A tick is a hundredth of a second: 0.5 seconds advance the clock by 50. Zero and negative
    // pauses do nothing.
    int32_t ticks = ToLong(seconds * 100);
    if (ticks > 0) clock_.Advance(ticks);
}

void HostEnvImpl::RequestStop(MessageRef reason) {
    stopRequested_ = true;
    stopReason_ = reason != 0 ? reason : defaultStopReason_;
}

void HostEnvImpl::ResetStopRequest() {
    stopRequested_ = false;
    stopReason_ = 0;
}

void HostEnvImpl::ShowStatus(const std::string& text) {
    // Stored first, so an observer that asks for Status() already gets the new text.
    status_ = text;
    // A copy, so an observer may add or remove observers.
    auto observers = statusObservers_;
    // An observer removed during this round is still called in it; one added has to wait for the
    // next text.
    for (auto& [id, observer] : observers) observer(text);
}

void HostEnvImpl::ShowError(const std::string& text) {
    lastError_ = text;
    auto observers = errorObservers_;
    for (auto& [id, observer] : observers) observer(text);
}

int HostEnvImpl::AddStatusObserver(TextObserver observer) {
    // Both lists draw ids from one counter, so an id names one observer and RemoveObserver can
    // erase it from both without knowing its kind.
    statusObservers_.emplace(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

int HostEnvImpl::AddErrorObserver(TextObserver observer) {
    errorObservers_.emplace(nextObserverId_, std::move(observer));
    return nextObserverId_++;
}

void HostEnvImpl::RemoveObserver(int id) {
    statusObservers_.erase(id);
    errorObservers_.erase(id);
}

FieldDescPtr HostEnvImpl::NewField(const std::string& key, ValueType type,
                                   const std::string& caption, const std::string& unit,
                                   int32_t /*kind*/, const std::string& format,
                                   const std::string& /*text1*/, const std::string& /*text2*/,
                                   int32_t /*flag1*/, int32_t /*flag2*/, int32_t /*flag3*/) {
    // The host makes its own descriptors: a series lays out a thousand columns at a time, and
    // each would otherwise be found by name in the class registry and filled field by field.
    return std::make_shared<FieldDescImpl>(key, type, caption, unit, format);
}

FieldDescPtr HostEnvImpl::NewCurveDesc(const ResultDefPtr& def, const FieldDescPtr& /*second*/) {
    if (!def) Raise(ErrorNumbers::kObjectNotSet, "NewCurveDesc: no result definition");
    auto field = New<FieldDesc>(ProgIds::kFieldDesc);
    // The definition's own field is copied, so changes to the new one leave it alone. Without a
    // field, a numeric one is built from ID and name.
    if (FieldDescPtr source = def->Field()) {
        field->CopyFrom(*source);
    } else {
        field->SetID(def->ID());
        field->SetName(def->Name());
        field->SetType(ValueType::Number);
    }
    return field;
}

}  // namespace zuno::workbench
